#pragma once
// The spatial references PROJ's database holds that a map can take (geographic, projected or
// compound, not superseded), for listing, completing and suggesting a reference by the words of
// its name.

#include <cstddef>
#include <string>
#include <vector>

namespace tarnwick::geometry {

struct ReferenceEntry {
    std::string code; // "EPSG:3035"
    std::string name; // "ETRS89-extended / LAEA Europe"
};

// Every such reference, by authority and code; empty when PROJ cannot open its database.
std::vector<ReferenceEntry> MapReferences();

// At most `limit` references whose names hold the words of `text`, best first: the Earth's
// before other bodies', then the most words found (a word of three letters or more may begin a
// longer one; a known short form stands for its long one, "LAEA" for "Lambert Azimuthal Equal
// Area", "Web Mercator" for Pseudo-Mercator), then the fewest other words in the projection's
// part of the name, then EPSG's before other authorities', those on WGS 84 first, then the
// widest area of use. Empty when no word is found.
std::vector<ReferenceEntry> ReferencesNamedLike(const std::string& text, std::size_t limit);

} // namespace tarnwick::geometry
