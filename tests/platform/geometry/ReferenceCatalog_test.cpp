#include "platform/geometry/ReferenceCatalog.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tarnwick::geometry {
namespace {

struct LikenessCase {
    const char* name;
    const char* text;
    const char* first; // the code suggested first
};

void PrintTo(const LikenessCase& c, std::ostream* os) {
    *os << c.name;
}

class ReferencesNamedLikeText : public ::testing::TestWithParam<LikenessCase> {};

TEST_P(ReferencesNamedLikeText, OfferTheOneMeantFirst) {
    const auto like = ReferencesNamedLike(GetParam().text, 4);
    ASSERT_FALSE(like.empty());
    EXPECT_EQ(like.front().code, GetParam().first) << like.front().name;
    EXPECT_LE(like.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ReferencesNamedLikeText,
    ::testing::Values(
        // Several references share the words: the one whose area of use is the whole region.
        LikenessCase{"ShortFormAndRegion", "LAEA Europe", "EPSG:3035"},
        LikenessCase{"LongFormAndRegion", "lambert azimuthal equal area europe", "EPSG:3035"},
        // Planetary references of the same projection come after the Earth's.
        LikenessCase{"ShortFormAlone", "laea", "EPSG:3035"},
        LikenessCase{"ZoneWithoutADatum", "UTM zone 32N", "EPSG:32632"},
        LikenessCase{"DatumAndZoneRunTogether", "wgs84 utm 33n", "EPSG:32633"},
        LikenessCase{"DatumBeforeOtherAuthorities", "ETRS89 UTM 32", "EPSG:25832"},
        LikenessCase{"CommonName", "Web Mercator", "EPSG:3857"},
        LikenessCase{"BeginningOfAWord", "etrs laea eur", "EPSG:3035"},
        LikenessCase{"NationalGridByItsShortName", "RD New", "EPSG:28992"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ReferencesNamedLike, NothingForWordsNoNameHolds) {
    EXPECT_TRUE(ReferencesNamedLike("qqqq zzzz", 4).empty());
    EXPECT_TRUE(ReferencesNamedLike(" / ", 4).empty());
}

TEST(MapReferences, TheCurrentHorizontalAndCompoundOnes) {
    const auto references = MapReferences();
    auto has = [&](const std::string& code) {
        return std::any_of(references.begin(), references.end(),
                           [&](const ReferenceEntry& entry) { return entry.code == code; });
    };
    EXPECT_TRUE(has("EPSG:3035"));
    EXPECT_TRUE(has("EPSG:4326"));
    EXPECT_TRUE(has("ESRI:54009"));
    EXPECT_TRUE(has("EPSG:5972")) << "compound: ETRS89 / UTM zone 32N + NN2000 height";
    EXPECT_FALSE(has("EPSG:4978")) << "geocentric";
    EXPECT_FALSE(has("EPSG:5714")) << "vertical";
    EXPECT_FALSE(has("EPSG:22832")) << "superseded";
}

} // namespace
} // namespace tarnwick::geometry
