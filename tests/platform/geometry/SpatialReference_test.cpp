#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/SpatialReference.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace tarnwick::geometry {
namespace {

struct DefinitionCase {
    std::string name;
    std::string definition;
    std::string crsName;
};

void PrintTo(const DefinitionCase& c, std::ostream* os) {
    *os << c.name;
}

class UnderstandsDefinition : public ::testing::TestWithParam<DefinitionCase> {};

TEST_P(UnderstandsDefinition, KeepingItsTextAndGivingPROJsName) {
    auto sr = SpatialReference::FromDefinition(GetParam().definition);
    EXPECT_EQ(sr->Definition(), GetParam().definition);
    EXPECT_EQ(sr->Name(), GetParam().crsName);
}

INSTANTIATE_TEST_SUITE_P(
    DefinitionForms, UnderstandsDefinition,
    ::testing::Values(
        DefinitionCase{"Code", "EPSG:27700", "OSGB36 / British National Grid"},
        DefinitionCase{"Urn", "urn:ogc:def:crs:EPSG::3857", "WGS 84 / Pseudo-Mercator"},
        DefinitionCase{"Wkt",
                       "GEOGCRS[\"NAD27\",DATUM[\"North American Datum 1927\",ELLIPSOID["
                       "\"Clarke 1866\",6378206.4,294.978698213898]],CS[ellipsoidal,2],"
                       "AXIS[\"latitude\",north],AXIS[\"longitude\",east],"
                       "ANGLEUNIT[\"degree\",0.0174532925199433]]",
                       "NAD27"},
        DefinitionCase{"ProjStringWithoutType", "+proj=utm +zone=31 +datum=WGS84", "unknown"}),
    [](const auto& test) { return test.param.name; });

struct RejectCase {
    std::string name;
    std::string definition;
    std::string description;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << c.name;
}

class RejectsDefinition : public ::testing::TestWithParam<RejectCase> {};

TEST_P(RejectsDefinition, WithPROJsMessage) {
    try {
        SpatialReference::FromDefinition(GetParam().definition);
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kProjectionError);
        EXPECT_EQ(e.Source(), "PROJ");
        EXPECT_EQ(e.Description(), GetParam().description);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadDefinitions, RejectsDefinition,
    ::testing::Values(
        RejectCase{
            "UnknownCode", "EPSG:999999",
            "The spatial reference 'EPSG:999999' is not understood: proj_create: crs not found"},
        RejectCase{"Gibberish", "no such thing",
                   "The spatial reference 'no such thing' is not understood: "
                   "proj_create: unrecognized format / unknown name"},
        RejectCase{"NotAReference", "+proj=pipeline +step +proj=unitconvert +xy_in=deg",
                   "The spatial reference '+proj=pipeline +step +proj=unitconvert +xy_in=deg' "
                   "is not understood: it is not a coordinate reference system"}),
    [](const auto& test) { return test.param.name; });

} // namespace
} // namespace tarnwick::geometry
