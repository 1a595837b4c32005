#include "platform/geometry/LeanPipeline.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::geometry {
namespace {

using Step = std::vector<std::string>;

// The steps of a pipeline's PROJ string; empty for anything else, or for a pipeline with
// options of its own, which every step would share.
std::vector<Step> StepsOf(const char* definition) {
    std::istringstream words(definition);
    std::string word;
    if (!(words >> word) || word != "+proj=pipeline") {
        return {};
    }
    std::vector<Step> steps;
    while (words >> word) {
        if (word == "+step") {
            steps.emplace_back();
        } else if (steps.empty()) {
            return {};
        } else {
            steps.back().push_back(word);
        }
    }
    return steps;
}

bool Converts(const Step& step, const char* from, const char* to) {
    return step.size() == 3 && step[0] == "+proj=unitconvert" &&
           step[1] == std::string("+xy_in=") + from && step[2] == std::string("+xy_out=") + to;
}

// What the conversion step multiplies X and Y by: its result for 1, as PROJ computes it.
double FactorOf(PJ_CONTEXT* context, const Step& step) {
    std::string definition;
    for (const auto& word : step) {
        definition += word + ' ';
    }
    std::unique_ptr<PJ, PjDeleter> conversion(proj_create(context, definition.c_str()));
    if (!conversion) {
        return 0;
    }
    const PJ_COORD one = proj_trans(conversion.get(), PJ_FWD, proj_coord(1, 1, 0, 0));
    return one.xy.x == one.xy.y && std::isfinite(one.xy.x) ? one.xy.x : 0;
}

std::string Joined(const std::vector<Step>& steps, size_t first, size_t last) {
    std::string definition;
    const bool one = last - first == 1;
    bool inverse = false;
    for (size_t k = first; k < last; ++k) {
        for (const auto& word : steps[k]) {
            inverse = inverse || word == "+inv";
        }
    }
    // A step taken alone keeps everything but the pipeline around it; an inverse stays a step.
    if (!one || inverse) {
        definition = "+proj=pipeline";
    }
    for (size_t k = first; k < last; ++k) {
        if (!one || inverse) {
            definition += " +step";
        }
        for (const auto& word : steps[k]) {
            definition += ' ';
            definition += word;
        }
    }
    return definition;
}

} // namespace

LeanPipeline MakeLeanPipeline(PJ_CONTEXT* context, PJ* operation) {
    LeanPipeline lean;
    const char* definition = proj_as_proj_string(context, operation, PJ_PROJ_5, nullptr);
    if (definition == nullptr) {
        return lean;
    }
    const auto steps = StepsOf(definition);
    if (steps.size() < 2) {
        return lean;
    }
    size_t first = 0;
    size_t last = steps.size();
    if (Converts(steps.front(), "deg", "rad")) {
        lean.before = FactorOf(context, steps.front());
        ++first;
    }
    if (last - first >= 2 && Converts(steps.back(), "rad", "deg")) {
        lean.after = FactorOf(context, steps.back());
        --last;
    }
    if (lean.before == 0 || lean.after == 0) {
        return {};
    }
    if (first == 0 && last == steps.size()) {
        return lean;
    }
    lean.pj.reset(proj_create(context, Joined(steps, first, last).c_str()));
    if (!lean.pj) {
        lean.before = lean.after = 1;
    }
    return lean;
}

} // namespace tarnwick::geometry
