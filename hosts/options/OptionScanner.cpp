/*
 * Turns a command line into a flat list of options and operands, and guesses which option a
 * mistyped name meant. ScanArguments walks the arguments with a single index and throws
 * OptionError at the first one that does not fit, so the caller gets the whole list or nothing. An
 * unknown option goes through UnknownOption, which turns to NearestName for words longer than one
 * letter. The names in the result are views into the specs' text, which must outlive it.
 */
#include "hosts/options/OptionScanner.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <cctype>

namespace tarnwick::hostopts {

namespace {

// Letters added, dropped, changed, or two neighbours swapped (optimal string alignment).
size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j of b. 'ouptut'
    // against 'output' costs 1 through the swap below, where changes alone would cost 2.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

std::string UnknownOption(const std::string& given, std::span<const OptionSpec> options) {
    std::vector<std::string_view> names;
    for (const auto& option : options) {
        names.push_back(option.name);
    }
    // The dashes go, and so does a value after '=', whose letters would count as edits.
    std::string word = given.substr(given.starts_with("--") ? 2 : 1);
    word = word.substr(0, word.find('='));
    std::string message = "unknown option '" + given + "'";
    // A single letter is too short to be near anything but a long option it begins.
    std::string nearest;
    if (word.size() == 1) {
        std::vector<std::string_view> starting;
        std::copy_if(names.begin(), names.end(), std::back_inserter(starting),
                     [&](std::string_view name) { return name.front() == word.front(); });
        if (starting.size() == 1) {
            nearest = starting.front();
        }
    } else {
        nearest = NearestName(word, names);
    }
    if (!nearest.empty()) {
        message += "; did you mean '--" + nearest + "'?";
    }
    return message;
}

} // namespace

std::string NearestName(std::string_view word, std::span<const std::string_view> candidates) {
    const std::string lower = AsciiLower(word);
    if (lower.empty()) {
        return {};
    }
    std::vector<std::string_view> extending;
    for (const auto candidate : candidates) {
        if (AsciiLower(candidate) == lower) {
            return std::string(candidate);
        }
        if (AsciiLower(candidate).starts_with(lower)) {
            extending.push_back(candidate);
        }
    }
    if (extending.size() == 1) {
        return std::string(extending.front());
    }
    // Two edits in a short word already make another word; a third fits a long one.
    const size_t allowed = lower.size() <= 4 ? 1 : lower.size() <= 8 ? 2 : 3;
    std::string_view best;
    // Starting one past the limit keeps out candidates beyond it. 'spa' begins both 'spat' and
    // 'spat-srs', so the prefix rule decides nothing; with one edit allowed, 'spat' wins at
    // distance 1.
    size_t bestDistance = allowed + 1;
    bool tie = false;
    for (const auto candidate : candidates) {
        const size_t distance = EditDistance(lower, AsciiLower(candidate));
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
            tie = false;
        } else if (distance == bestDistance) {
            // Two names equally near leave the guess open, so none is offered unless a nearer one
            // follows.
            tie = true;
        }
    }
    return best.empty() || tie ? std::string() : std::string(best);
}

std::vector<ScannedArgument> ScanArguments(std::span<const OptionSpec> options,
                                           const std::vector<std::string>& arguments) {
    std::vector<ScannedArgument> scanned;
    // Moves the caller's index on to the value, so that the main loop does not scan it again. The
    // value is taken as it stands, which lets '--spat -5 40 10 50' carry a negative number.
    auto next = [&](size_t& i, const std::string& given) -> std::string {
        if (i + 1 >= arguments.size()) {
            throw OptionError(given + " needs a value");
        }
        return arguments[++i];
    };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            for (++i; i < arguments.size(); ++i) {
                scanned.push_back({{}, arguments[i], {}, {}});
            }
            break;
        }
        if (argument.size() < 2 || argument[0] != '-') {
            scanned.push_back({{}, argument, {}, {}});
            continue;
        }
        if (argument.starts_with("--")) {
            const auto equals = argument.find('=');
            // Without '=' the position is npos and the whole argument is the name; with it, the
            // value stays out of the messages built from given.
            const std::string given = argument.substr(0, equals);
            const std::string_view name = std::string_view(given).substr(2);
            const auto option = std::find_if(options.begin(), options.end(),
                                             [&](const OptionSpec& o) { return o.name == name; });
            if (option == options.end()) {
                throw OptionError(UnknownOption(given, options));
            }
            if (!option->takesValue && equals != std::string::npos) {
                throw OptionError(given + " takes no value");
            }
            std::vector<std::string> values;
            if (option->takesValue && equals != std::string::npos) {
                values.push_back(argument.substr(equals + 1));
            } else if (option->takesValue) {
                // The values are counted before one is taken: '--spat 1 2 3' alone has i 0 and
                // size 4, and 0 + 4 >= 4 raises the error.
                if (option->valueCount > 1 &&
                    i + static_cast<size_t>(option->valueCount) >= arguments.size()) {
                    throw OptionError(given + " needs " + std::to_string(option->valueCount) +
                                      " values");
                }
                for (int k = 0; k < option->valueCount; ++k) {
                    values.push_back(next(i, given));
                }
            }
            scanned.push_back(
                {option->name, values.empty() ? std::string() : values.front(), given, values});
            continue;
        }
        // One or more letters after a single dash; a letter that takes a value takes the rest of
        // the argument, or the next argument when it ends this one.
        for (size_t at = 1; at < argument.size(); ++at) {
            const std::string given = std::string("-") + argument[at];
            const auto option =
                std::find_if(options.begin(), options.end(),
                             [&](const OptionSpec& o) { return o.letter == argument[at]; });
            if (option == options.end()) {
                // An unknown first letter may begin a long name written with one dash, such as
                // '-sql', so the whole argument is looked up; further on, just the letter is.
                throw OptionError(UnknownOption(at == 1 ? argument : given, options));
            }
            if (!option->takesValue) {
                scanned.push_back({option->name, {}, given, {}});
                continue;
            }
            // argument still refers to the group after next has moved i. '=' is not special here:
            // '-o=x' gives the value '=x'.
            const std::string value =
                at + 1 < argument.size() ? argument.substr(at + 1) : next(i, given);
            scanned.push_back({option->name, value, given, {value}});
            break;
        }
    }
    return scanned;
}

} // namespace tarnwick::hostopts
