/*
 * Reads the coordinate reference systems PROJ's database lists, keeps those a map can take, and
 * either returns them all or ranks them against a search text. Both public functions walk the
 * database through one visitor, which owns PROJ's list only during the walk, so a callback must
 * copy whatever it keeps. A search cuts the text and each name into words by the same rules,
 * counts the words that fit and those left over, and orders the candidates by these figures before
 * any other.
 */
#include "platform/geometry/ReferenceCatalog.h"

#include "platform/geometry/ProjContext.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string_view>

namespace tarnwick::geometry {
namespace {

// PROJ allocates the entries together with the array, so the list must go back through PROJ's own
// function; unique_ptr skips the call for a null list.
struct InfoListDeleter {
    void operator()(PROJ_CRS_INFO** list) const noexcept { proj_crs_info_list_destroy(list); }
};

// Kinds not named here, such as geocentric or vertical references, fall to the default and are
// refused.
bool TakesMap(const PROJ_CRS_INFO& info) {
    switch (info.type) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
    case PJ_TYPE_PROJECTED_CRS:
    case PJ_TYPE_COMPOUND_CRS:
        return info.deprecated == 0;
    default:
        return false;
    }
}

// Visits every reference a map can take, as PROJ's database lists them.
template <typename Visit> void ForEachMapReference(Visit visit) {
    int count = 0;
    // The two nulls ask for every authority with PROJ's default filter. A null list makes the loop
    // below visit nothing.
    std::unique_ptr<PROJ_CRS_INFO*, InfoListDeleter> list(proj_get_crs_info_list_from_database(
        ProjContext::ForThisThread().Get(), nullptr, nullptr, &count));
    for (int i = 0; list && i < count; ++i) {
        if (TakesMap(*list.get()[i])) {
            visit(*list.get()[i]);
        }
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Letters are ASCII ones in any case and every byte of a multibyte character.
bool IsLetter(char c) {
    // Where char is signed, the bytes of a multibyte character are negative, so without the cast
    // the comparison with 0x80 would never hold.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Long forms and the short form each stands for, as words.
struct ShortForm {
    std::string_view shortForm;
    std::vector<std::vector<std::string_view>> longForms;
};

// Long forms must be spelt as Words first cuts a text, in lower case and without punctuation, or
// they never match. The views point at string literals, which last as long as the program.
const std::vector<ShortForm>& ShortForms() {
    static const std::vector<ShortForm> kShortForms = {
        {"laea", {{"lambert", "azimuthal", "equal", "area"}}},
        {"utm", {{"universal", "transverse", "mercator"}}},
        {"webmercator", {{"web", "mercator"}, {"pseudo", "mercator"}, {"google", "mercator"}}},
        {"tm", {{"transverse", "mercator"}}},
        {"lcc", {{"lambert", "conformal", "conic"}}},
        {"aea", {{"albers", "equal", "area"}}},
        {"gk", {{"gauss", "kruger"}, {"gauss", "krüger"}, {"gauss", "krueger"}}},
        {"bng", {{"british", "national", "grid"}}},
    };
    return kShortForms;
}

// The words of a text in lower case, letters and digits apart ("WGS84" is "wgs", "84", as
// "WGS 84" is), each long form made its short one.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    auto end = [&] {
        // Runs of separators and the end of the text call this with nothing gathered, which must
        // not add an empty word.
        if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    };
    for (const char c : text) {
        if (!IsLetter(c) && !IsDigit(c)) {
            end();
            continue;
        }
        // A change between letters and digits ends a word too: "UTM32N" gives "utm", "32", "n".
        if (!word.empty() && IsDigit(word.back()) != IsDigit(c)) {
            end();
        }
        word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    end();
    std::vector<std::string> shortened;
    // Replaces from left to right, each match using up its words: "Pseudo-Mercator" arrives as
    // "pseudo", "mercator" and leaves as "webmercator". "Universal Transverse Mercator" becomes
    // "utm" before "transverse" could start a match for "tm".
    for (size_t i = 0; i < words.size();) {
        size_t taken = 0;
        for (const auto& form : ShortForms()) {
            for (const auto& longForm : form.longForms) {
                // The length test comes first because std::equal would otherwise read past the
                // last word.
                if (i + longForm.size() <= words.size() &&
                    std::equal(longForm.begin(), longForm.end(), words.begin() + i)) {
                    shortened.emplace_back(form.shortForm);
                    taken = longForm.size();
                    break;
                }
            }
            if (taken > 0) {
                break;
            }
        }
        if (taken == 0) {
            shortened.push_back(words[i]);
            taken = 1;
        }
        i += taken;
    }
    return shortened;
}

// Only the asked word may be the shorter one: "eur" fits "europe", but "eu" does not, and "europe"
// does not fit "eur". Numbers follow the same rule.
bool WordFits(const std::string& asked, const std::string& word) {
    return word == asked || (asked.size() >= 3 && word.starts_with(asked));
}

// How far a reference's area of use stretches, in a measure proportional to its surface; 0 when
// the database gives none.
double AreaOfUseExtent(const PROJ_CRS_INFO& info) {
    if (!info.bbox_valid) {
        return 0;
    }
    // An area from 177 east to 178 west gives -178 - 177 = -355, and adding 360 makes it 5 degrees
    // wide.
    double width = info.east_lon_degree - info.west_lon_degree;
    if (width < 0) {
        width += 360; // across the antimeridian
    }
    const double toRadians = std::numbers::pi / 180;
    // On a sphere the surface between two latitudes grows with the difference of their sines: 0 to
    // 30 degrees counts 0.5, as much as 30 to 90.
    return width * (std::sin(info.north_lat_degree * toRadians) -
                    std::sin(info.south_lat_degree * toRadians));
}

struct Candidate {
    ReferenceEntry entry;
    size_t found = 0;
    size_t otherWords = 0;
    double extent = 0;
    // Of the Earth, not of another body (IAU's references).
    bool earth = true;
    bool epsg = false;
    // On WGS 84, the datum a name without one most likely means ("UTM zone 32N").
    bool worldDatum = false;
    long number = 0;
};

// The first figure that differs decides. Full equals give false both ways, as the strict ordering
// std::partial_sort needs.
bool Better(const Candidate& a, const Candidate& b) {
    if (a.earth != b.earth) {
        return a.earth;
    }
    if (a.found != b.found) {
        return a.found > b.found;
    }
    if (a.otherWords != b.otherWords) {
        return a.otherWords < b.otherWords;
    }
    if (a.epsg != b.epsg) {
        return a.epsg;
    }
    if (a.worldDatum != b.worldDatum) {
        return a.worldDatum;
    }
    if (a.extent != b.extent) {
        return a.extent > b.extent;
    }
    return a.number < b.number;
}

} // namespace

std::vector<ReferenceEntry> MapReferences() {
    std::vector<ReferenceEntry> references;
    ForEachMapReference([&](const PROJ_CRS_INFO& info) {
        references.push_back({std::string(info.auth_name) + ":" + info.code, info.name});
    });
    return references;
}

std::vector<ReferenceEntry> ReferencesNamedLike(const std::string& text, std::size_t limit) {
    // Sorted only so that unique can drop repeats; a word typed twice would otherwise count twice
    // in found.
    std::vector<std::string> asked = Words(text);
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    std::vector<Candidate> candidates;
    if (asked.empty()) {
        return {};
    }
    ForEachMapReference([&](const PROJ_CRS_INFO& info) {
        const std::string_view name = info.name;
        const std::vector<std::string> words = Words(name);
        Candidate candidate;
        for (const auto& word : asked) {
            if (std::any_of(words.begin(), words.end(),
                            [&](const std::string& w) { return WordFits(word, w); })) {
                ++candidate.found;
            }
        }
        if (candidate.found == 0) {
            return;
        }
        // "ETRS89-extended / LAEA Europe": the projection's own words, after the datum's.
        const auto slash = name.rfind('/');
        // Without a slash the whole name is counted. For "utm 32n", the name "WGS 84 / UTM zone
        // 32N" leaves only "zone" over, so otherWords is 1.
        for (const auto& word :
             slash == std::string_view::npos ? words : Words(name.substr(slash + 1))) {
            if (std::none_of(asked.begin(), asked.end(),
                             [&](const std::string& a) { return WordFits(a, word); })) {
                ++candidate.otherWords;
            }
        }
        candidate.entry = {std::string(info.auth_name) + ":" + info.code, info.name};
        candidate.extent = AreaOfUseExtent(info);
        const std::string_view authority = info.auth_name;
        candidate.earth = !authority.starts_with("IAU");
        candidate.epsg = authority == "EPSG";
        candidate.worldDatum = name.starts_with("WGS 84");
        // A code that does not begin with a number gives 0.
        candidate.number = std::strtol(info.code, nullptr, 10);
        candidates.push_back(std::move(candidate));
    });
    // Capped at the number of candidates, since partial_sort's middle must lie within the range;
    // only that many are put in order.
    const size_t kept = std::min(limit, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(kept),
                      candidates.end(), Better);
    std::vector<ReferenceEntry> best;
    for (size_t i = 0; i < kept; ++i) {
        best.push_back(std::move(candidates[i].entry));
    }
    return best;
}

} // namespace tarnwick::geometry
