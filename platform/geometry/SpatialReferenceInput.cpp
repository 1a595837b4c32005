// A reference as a user types it: the forms GDAL's tools take for a target reference, plus exact
// names. PROJ's own reading of free text guesses from parts of names ("foo" is Amersfoort), so
// names are looked up here, exactly, and every guess is refused.

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/ProjContext.h"
#include "platform/geometry/ReferenceCatalog.h"
#include "platform/geometry/SpatialReference.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace tarnwick::geometry {
namespace {

using PjPtr = std::unique_ptr<PJ, PjDeleter>;

struct ObjectListDeleter {
    void operator()(PJ_OBJ_LIST* list) const noexcept { proj_list_destroy(list); }
};

// References suggested for a name that is none.
constexpr size_t kSuggestions = 4;

// Larger than any reference's definition; a bigger file is not one.
constexpr std::uintmax_t kLargestDefinitionFile = 1 << 20;

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The short names GDAL's tools know besides the database's own.
std::string WellKnownCode(const std::string& text) {
    static const std::pair<const char*, const char*> kWellKnown[] = {
        {"WGS84", "EPSG:4326"}, {"WGS72", "EPSG:4322"}, {"NAD27", "EPSG:4267"},
        {"NAD83", "EPSG:4269"}, {"CRS84", "OGC:CRS84"}, {"CRS83", "OGC:CRS83"},
        {"CRS27", "OGC:CRS27"}};
    const std::string upper = Upper(text);
    for (const auto& [name, code] : kWellKnown) {
        if (upper == name) {
            return code;
        }
    }
    return {};
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool IsLetter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// WKT 1 or 2: a keyword (GEOGCS, PROJCS, ..., or any word ending in CRS), then its bracket.
bool LooksLikeWkt(const std::string& text) {
    size_t end = 0;
    std::string word;
    while (end < text.size() && (IsLetter(text[end]) || text[end] == '_')) {
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[end++])));
    }
    static const char* const kKeywords[] = {"GEOGCS",   "GEOCCS",   "PROJCS",   "VERT_CS",
                                            "COMPD_CS", "LOCAL_CS", "FITTED_CS"};
    bool keyword = std::any_of(std::begin(kKeywords), std::end(kKeywords),
                               [&](const char* k) { return word == k; });
    if (!keyword && word.size() >= 3 && word.ends_with("CRS")) {
        keyword = word.find('_') == std::string::npos;
    }
    while (end < text.size() && IsSpace(text[end])) {
        ++end;
    }
    return keyword && end < text.size() && (text[end] == '[' || text[end] == '(');
}

// AUTHORITY:CODE, a URN or a URL: a name of letters, digits, '_', '.' or '-' before the first
// colon, and no blank after it.
bool LooksLikeCode(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !IsLetter(text[0]) ||
        colon + 1 == text.size()) {
        return false;
    }
    for (size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-')) {
            return false;
        }
    }
    return std::none_of(text.begin() + static_cast<std::ptrdiff_t>(colon) + 1, text.end(), IsSpace);
}

// Text whose form says what it is: a PROJ string, PROJJSON, WKT, or an authority's code, URN or
// URL. Anything else is a name or a file.
bool HasDefinitionForm(const std::string& text) {
    return text[0] == '+' || text[0] == '{' || LooksLikeWkt(text) || LooksLikeCode(text);
}

std::string CodeOf(PJ* object) {
    const char* authority = proj_get_id_auth_name(object, 0);
    const char* code = proj_get_id_code(object, 0);
    return authority != nullptr && code != nullptr ? std::string(authority) + ":" + code
                                                   : std::string();
}

std::string NameOf(PJ* object) {
    const char* name = proj_get_name(object);
    return name != nullptr ? name : "";
}

std::string Listed(PJ* object) {
    const std::string code = CodeOf(object);
    // Appended piece by piece: GCC 12 at -O3 takes "literal" + temporary for an overlapping copy.
    std::string text = "'";
    text += NameOf(object);
    text += '\'';
    if (!code.empty()) {
        text += " (";
        text += code;
        text += ')';
    }
    return text;
}

class Reader {
public:
    Reader(const std::string& text, const std::string& what)
        : context_(ProjContext::ForThisThread()), text_(text), what_(what) {}

    struct Read {
        std::string definition;
        std::string name;
    };

    Read Resolve() {
        context_.ClearMessage();
        std::string input = Trimmed(text_);
        if (input.empty()) {
            Refuse("is empty");
        }
        if (!HasDefinitionForm(input)) {
            if (const std::string code = WellKnownCode(input); !code.empty()) {
                input = code;
            } else if (auto content = FileContent(input)) {
                input = Trimmed(*content);
                if (input.empty()) {
                    Refuse("names an empty file");
                }
            }
        }
        Read read;
        PjPtr crs;
        if (HasDefinitionForm(input)) {
            crs = FromDefinition(input);
            read.definition = input;
        } else {
            crs = ByName(input);
            // The code reads back without a search; WKT for what the database names alone.
            read.definition = CodeOf(crs.get());
            if (read.definition.empty()) {
                const char* wkt = proj_as_wkt(context_.Get(), crs.get(), PJ_WKT2_2019, nullptr);
                read.definition = wkt != nullptr ? wkt : input;
            }
        }
        RequireHorizontal(crs.get());
        read.name = NameOf(crs.get());
        if (read.name.empty()) {
            read.name = input;
        }
        return read;
    }

private:
    [[noreturn]] void Refuse(const std::string& why) const {
        Raise(errors::kProjectionError, "PROJ", what_ + " '" + text_ + "' " + why);
    }

    std::optional<std::string> FileContent(const std::string& path) const {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            return std::nullopt;
        }
        if (std::filesystem::file_size(path, error) > kLargestDefinitionFile) {
            Refuse("names a file too large to hold a reference");
        }
        std::ifstream in(path, std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(in), {}};
        if (!in && !in.eof()) {
            Refuse("names a file that cannot be read");
        }
        return content;
    }

    PjPtr FromDefinition(const std::string& definition) {
        PjPtr crs(context_.CreateCrs(definition));
        if (!crs) {
            Refuse(context_.WhyNoReference("it is not a coordinate reference system"));
        }
        return crs;
    }

    // The one reference of that exact name (any case), or a refusal that says why there is none.
    PjPtr ByName(const std::string& name) {
        std::vector<PjPtr> found = Search(name, false, 0);
        if (found.empty()) {
            std::string why = "names no reference PROJ knows: a name must be written as PROJ "
                              "has it, or give a code such as EPSG:3857";
            // The references whose names hold its words; else PROJ's own likeness of spelling.
            std::vector<std::string> like;
            for (const auto& entry : ReferencesNamedLike(name, kSuggestions)) {
                like.push_back("'" + entry.name + "' (" + entry.code + ")");
            }
            if (like.empty()) {
                for (const auto& pj : Search(name, true, kSuggestions)) {
                    like.push_back(Listed(pj.get()));
                }
            }
            for (size_t i = 0; i < like.size(); ++i) {
                why += (i == 0 ? "; names like it: " : ", ") + like[i];
            }
            Refuse(why);
        }
        // Of the references with a name, the current ones; the superseded only if all are.
        const bool someCurrent = std::any_of(found.begin(), found.end(), [](const PjPtr& pj) {
            return !proj_is_deprecated(pj.get());
        });
        std::erase_if(found,
                      [&](const PjPtr& pj) { return someCurrent && proj_is_deprecated(pj.get()); });
        // "WGS 84" is EPSG:4326, 4979 and 4978 at once: the map's plane is the two-dimensional
        // one, and a name that still means more than one reference is refused.
        std::vector<PjPtr> plane;
        for (PjPtr& pj : found) {
            const PJ_TYPE type = proj_get_type(pj.get());
            if (type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_PROJECTED_CRS ||
                type == PJ_TYPE_COMPOUND_CRS) {
                plane.push_back(std::move(pj));
            }
        }
        std::erase_if(found, [](const PjPtr& pj) { return !pj; });
        // Authorities that register the same reference under one name give one reference.
        std::vector<PjPtr> chosen;
        for (PjPtr& pj : plane.empty() ? found : plane) {
            const bool known = std::any_of(chosen.begin(), chosen.end(), [&](const PjPtr& one) {
                return proj_is_equivalent_to_with_ctx(context_.Get(), one.get(), pj.get(),
                                                      PJ_COMP_EQUIVALENT) != 0;
            });
            if (!known) {
                chosen.push_back(std::move(pj));
            }
        }
        if (chosen.size() > 1) {
            std::string why =
                "is ambiguous: " + std::to_string(chosen.size()) + " references have that name (";
            for (size_t i = 0; i < chosen.size(); ++i) {
                why += (i == 0 ? "" : ", ") + Listed(chosen[i].get());
            }
            Refuse(why + "); give the code of the one meant");
        }
        return std::move(chosen.front());
    }

    std::vector<PjPtr> Search(const std::string& name, bool approximate, size_t limit) {
        std::unique_ptr<PJ_OBJ_LIST, ObjectListDeleter> list(proj_create_from_name(
            context_.Get(), nullptr, name.c_str(), nullptr, 0, approximate ? 1 : 0, 0, nullptr));
        if (!list) {
            Refuse("cannot be looked up: " + context_.Reason("the name search failed"));
        }
        std::vector<PjPtr> references;
        const int count = proj_list_get_count(list.get());
        for (int i = 0; i < count && (limit == 0 || references.size() < limit); ++i) {
            PjPtr object(proj_list_get(context_.Get(), list.get(), i));
            if (object && proj_is_crs(object.get())) {
                references.push_back(std::move(object));
            }
        }
        return references;
    }

    // Shapes are drawn on a plane: the reference must give X and Y across the Earth's surface,
    // itself or as the first part of a compound one.
    void RequireHorizontal(PJ* crs) {
        PJ_CONTEXT* ctx = context_.Get();
        PjPtr unwrapped;
        if (proj_get_type(crs) == PJ_TYPE_BOUND_CRS) {
            unwrapped.reset(proj_get_source_crs(ctx, crs));
            crs = unwrapped.get();
        }
        PjPtr part;
        const bool compound = crs != nullptr && proj_get_type(crs) == PJ_TYPE_COMPOUND_CRS;
        if (compound) {
            part.reset(proj_crs_get_sub_crs(ctx, crs, 0));
            crs = part.get();
        }
        const std::string kind = crs == nullptr ? "not a reference" : Kind(crs);
        if (kind.empty()) {
            return;
        }
        Refuse(compound ? "is a compound reference whose first part is " + kind +
                              ": the map needs a horizontal reference (geographic or projected)"
                        : "is " + Listed(crs) + ", " + kind +
                              ": the map needs a horizontal reference (geographic or projected, "
                              "or a compound one with a horizontal part)");
    }

    // Empty for a horizontal reference; else what it is.
    std::string Kind(PJ* crs) {
        switch (proj_get_type(crs)) {
        case PJ_TYPE_GEOGRAPHIC_2D_CRS:
        case PJ_TYPE_GEOGRAPHIC_3D_CRS:
        case PJ_TYPE_PROJECTED_CRS:
        case PJ_TYPE_ENGINEERING_CRS:
            return {};
        case PJ_TYPE_GEODETIC_CRS:
        case PJ_TYPE_GEOCENTRIC_CRS:
            return IsEllipsoidal(crs) ? std::string()
                                      : "a geocentric reference (X, Y and Z from the Earth's "
                                        "centre)";
        case PJ_TYPE_VERTICAL_CRS:
            return "a vertical reference (heights or depths only)";
        case PJ_TYPE_TEMPORAL_CRS:
            return "a temporal reference";
        default:
            return "not a horizontal reference";
        }
    }

    bool IsEllipsoidal(PJ* crs) {
        PjPtr system(proj_crs_get_coordinate_system(context_.Get(), crs));
        return system && proj_cs_get_type(context_.Get(), system.get()) == PJ_CS_TYPE_ELLIPSOIDAL;
    }

    ProjContext& context_;
    const std::string& text_;
    const std::string& what_;
};

} // namespace

std::shared_ptr<SpatialReference> SpatialReference::FromUserInput(const std::string& text,
                                                                  const std::string& what) {
    auto read = Reader(text, what).Resolve();
    return std::make_shared<SpatialReference>(Token{}, std::move(read.definition),
                                              std::move(read.name));
}

} // namespace tarnwick::geometry
