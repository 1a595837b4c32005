#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/SpatialReference.h"
#include "tests/support/ScopedEnv.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>

namespace tarnwick::geometry {
namespace {

// A definition and the name PROJ gives it. The definition serves both as input and as the expected
// text.
struct DefinitionCase {
    std::string name;
    std::string definition;
    std::string crsName;
};

void PrintTo(const DefinitionCase& c, std::ostream* os) {
    *os << c.name;
}

class UnderstandsDefinition : public ::testing::TestWithParam<DefinitionCase> {};

// The definition must come back character for character and not in a form rewritten by PROJ. Only
// the name is PROJ's.
TEST_P(UnderstandsDefinition, KeepingItsTextAndGivingPROJsName) {
    auto sr = SpatialReference::FromDefinition(GetParam().definition);
    EXPECT_EQ(sr->Definition(), GetParam().definition);
    EXPECT_EQ(sr->Name(), GetParam().crsName);
}

// The last case lacks +type=crs and must still be taken as a reference. A PROJ string carries no
// name, so it is called "unknown".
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

// A definition that must be refused, with the full message expected for it.
struct RejectCase {
    std::string name;
    std::string definition;
    std::string description;
};

void PrintTo(const RejectCase& c, std::ostream* os) {
    *os << c.name;
}

class RejectsDefinition : public ::testing::TestWithParam<RejectCase> {};

// The whole description is compared, so the expected texts also depend on the wording of PROJ's
// own messages.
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

// The first two fail inside PROJ, and its message ends the description. The third can be read by
// PROJ but describes an operation and not a reference, so the reason is our own text.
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

// The last two fields differ on purpose: the name is what PROJ calls the reference, and the
// definition is the text that finds it again, which for a name is a code.
struct InputCase {
    std::string name;
    std::string input; // "FILE:" and a text stands for a file holding the text
    std::string crsName;
    std::string definition; // what is kept to read the reference again
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class TakesUserInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(TakesUserInput, AsGdalsToolsDoAndExactNames) {
    // Copied because a case that needs a file replaces it with the path.
    std::string input = GetParam().input;
    // Cases run side by side: each its own file.
    const std::string file =
        ::testing::TempDir() + "/" + GetParam().name + "_" + std::to_string(::getpid()) + ".prj";
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    if (input.rfind("FILE:", 0) == 0) {
        // The stream is a temporary that ends with this statement, so the text is written out and
        // the file closed before it is read below. The 5 skips the prefix.
        std::ofstream(file) << input.substr(5);
        input = file;
    }
    auto sr = SpatialReference::FromUserInput(input);
    EXPECT_EQ(sr->Name(), GetParam().crsName);
    EXPECT_EQ(sr->Definition(), GetParam().definition);
    // Cases without a file have nothing to remove; the call then fails and its result is ignored.
    std::remove(file.c_str());
}

// Calls itself ETRS_1989_LAEA, yet the case expects the name "ETRS89-extended / LAEA Europe", so
// the name must come from the reference it is matched to and not from the text.
const char* const kLaeaEsriWkt =
    "PROJCS[\"ETRS_1989_LAEA\",GEOGCS[\"GCS_ETRS_1989\",DATUM[\"D_ETRS_1989\",SPHEROID["
    "\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\","
    "0.0174532925199433]],PROJECTION[\"Lambert_Azimuthal_Equal_Area\"],PARAMETER["
    "\"False_Easting\",4321000.0],PARAMETER[\"False_Northing\",3210000.0],PARAMETER["
    "\"Central_Meridian\",10.0],PARAMETER[\"Latitude_Of_Origin\",52.0],UNIT[\"Meter\",1.0]]";

// Raw strings spare the escaping of quotes, and the adjacent pieces join into one line of JSON.
// The definition must come back as exactly this text.
const char* const kNad27Json =
    R"({"type":"GeographicCRS","name":"NAD27","datum":{"type":"GeodeticReferenceFrame",)"
    R"("name":"North American Datum 1927","ellipsoid":{"name":"Clarke 1866",)"
    R"("semi_major_axis":6378206.4,"semi_minor_axis":6356583.8}},"coordinate_system":)"
    R"({"subtype":"ellipsoidal","axis":[{"name":"Geodetic latitude","abbreviation":"Lat",)"
    R"("direction":"north","unit":"degree"},{"name":"Geodetic longitude",)"
    R"("abbreviation":"Lon","direction":"east","unit":"degree"}]}})";

// Text that PROJ can read is kept, with surrounding blanks and line ends removed but its case
// untouched: " epsg:3035 " becomes "epsg:3035". A file gives its content and not its path. A name
// is replaced by a code, so "etrs89 / laea europe" is kept as EPSG:3035. Where several references
// share a name, one has to be picked: "WGS 84" gives the two-dimensional EPSG:4326.
INSTANTIATE_TEST_SUITE_P(
    Forms, TakesUserInput,
    ::testing::Values(
        InputCase{"Code", "EPSG:3857", "WGS 84 / Pseudo-Mercator", "EPSG:3857"},
        InputCase{"CodeInLowerCaseWithBlanks", " epsg:3035 ", "ETRS89-extended / LAEA Europe",
                  "epsg:3035"},
        InputCase{"EsriCode", "ESRI:54009", "World_Mollweide", "ESRI:54009"},
        InputCase{"CompoundOfCodes", "EPSG:4326+5773", "WGS 84 + EGM96 height", "EPSG:4326+5773"},
        InputCase{"Url", "http://www.opengis.net/def/crs/EPSG/0/27700",
                  "OSGB36 / British National Grid", "http://www.opengis.net/def/crs/EPSG/0/27700"},
        InputCase{"ProjString", "+proj=utm +zone=31 +datum=WGS84", "unknown",
                  "+proj=utm +zone=31 +datum=WGS84"},
        InputCase{"ProjJson", kNad27Json, "NAD27", kNad27Json},
        InputCase{"EsriWktInAFile", std::string("FILE:") + kLaeaEsriWkt + "\n",
                  "ETRS89-extended / LAEA Europe", kLaeaEsriWkt},
        InputCase{"CodeInAFile", "FILE:EPSG:32633\n", "WGS 84 / UTM zone 33N", "EPSG:32633"},
        InputCase{"ExactName", "ETRS89-extended / LAEA Europe", "ETRS89-extended / LAEA Europe",
                  "EPSG:3035"},
        InputCase{"FormerNameInAnyCase", "etrs89 / laea europe", "ETRS89-extended / LAEA Europe",
                  "EPSG:3035"},
        InputCase{"NameOfAReferenceAndOfItsThreeDimensionalForm", "WGS 84", "WGS 84", "EPSG:4326"},
        InputCase{"NameOneAuthorityRepeatsFromAnother", "ECML14_NB-IRF", "ECML14_NB-IRF",
                  "EPSG:9758"},
        InputCase{"GdalsShortName", "NAD83", "NAD83", "EPSG:4269"}),
    [](const auto& test) { return test.param.name; });

// Input that must be refused, with the complete message, including the suggestions or the reason.
struct RefusalCase {
    std::string name;
    std::string input;
    std::string description;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusesUserInput : public ::testing::TestWithParam<RefusalCase> {};

// The second argument becomes the start of the message, so that users are told which setting is
// wrong.
TEST_P(RefusesUserInput, SayingWhy) {
    try {
        SpatialReference::FromUserInput(GetParam().input, "The map's spatial reference");
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kProjectionError);
        EXPECT_EQ(e.Description(), GetParam().description);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusesUserInput,
    ::testing::Values(
        RefusalCase{"PartOfAName", "foo",
                    "The map's spatial reference 'foo' names no reference PROJ knows: a name "
                    "must be written as PROJ has it, or give a code such as EPSG:3857; names "
                    "like it: 'Amersfoort' (EPSG:4289), 'Amersfoort / RD Old' (EPSG:28991), "
                    "'Amersfoort / RD New' (EPSG:28992), 'Amersfoort / RD New + NAP height' "
                    "(EPSG:7415)"},
        RefusalCase{"WordsOfANameWithAShortForm", "LAEA Europe",
                    "The map's spatial reference 'LAEA Europe' names no reference PROJ knows: a "
                    "name must be written as PROJ has it, or give a code such as EPSG:3857; "
                    "names like it: 'ETRS89-extended / LAEA Europe' (EPSG:3035), 'PTRA08 / LAEA "
                    "Europe' (EPSG:5633), 'TUREF / LAEA Europe' (EPSG:5636), 'ISN2004 / LAEA "
                    "Europe' (EPSG:5638)"},
        RefusalCase{"NameOfSeveralReferences", "AT_MGI / Austria GK",
                    "The map's spatial reference 'AT_MGI / Austria GK' is ambiguous: 3 "
                    "references have that name ('MGI / Austria GK West' (EPSG:31254), 'MGI / "
                    "Austria GK East' (EPSG:31256), 'MGI / Austria GK Central' (EPSG:31255)); "
                    "give the code of the one meant"},
        RefusalCase{"Vertical", "EPSG:5714",
                    "The map's spatial reference 'EPSG:5714' is 'MSL height' (EPSG:5714), a "
                    "vertical reference (heights or depths only): the map needs a horizontal "
                    "reference (geographic or projected, or a compound one with a horizontal "
                    "part)"},
        RefusalCase{"VerticalByName", "EGM96 height",
                    "The map's spatial reference 'EGM96 height' is 'EGM96 height' (EPSG:5773), "
                    "a vertical reference (heights or depths only): the map needs a horizontal "
                    "reference (geographic or projected, or a compound one with a horizontal "
                    "part)"},
        RefusalCase{"Geocentric", "EPSG:4978",
                    "The map's spatial reference 'EPSG:4978' is 'WGS 84' (EPSG:4978), a "
                    "geocentric reference (X, Y and Z from the Earth's centre): the map needs a "
                    "horizontal reference (geographic or projected, or a compound one with a "
                    "horizontal part)"},
        RefusalCase{"UnknownCode", "EPSG:999999",
                    "The map's spatial reference 'EPSG:999999' is not understood: proj_create: "
                    "crs not found"},
        RefusalCase{"Blank", "  ", "The map's spatial reference '  ' is empty"}),
    [](const auto& test) { return test.param.name; });

// The lookup runs on a new thread, started once the variable is set, because this thread may
// already have a context that found the database in an earlier test.
TEST(SpatialReference, WithoutPROJsDatabaseSaysSo) {
    // A context made while PROJ_DATA names an empty folder finds no database.
    const std::string empty = ::testing::TempDir() + "/no-proj-data-" + std::to_string(::getpid());
    std::filesystem::create_directories(empty);
    // Has to be in place before the thread starts and stay until it is joined.
    tarnwick::testing::ScopedEnv data("PROJ_DATA", empty.c_str());
    // Stays empty if nothing is raised, and the prefix check at the end then fails.
    std::string description;
    std::thread([&] {
        try {
            // The error is caught inside the thread, since an exception that leaves a thread's
            // function ends the program.
            SpatialReference::FromUserInput("EPSG:3857", "The map's spatial reference");
        } catch (const Error& e) {
            description = e.Description();
        }
    }).join();
    // Removed only after the join, when nothing looks into the folder any more. The call can
    // delete the folder because nothing was put in it.
    std::filesystem::remove(empty);
    // Only the start of the message is fixed; whatever follows the database's file name is left
    // open, and the full text is printed on failure.
    EXPECT_EQ(description.rfind("The map's spatial reference 'EPSG:3857' cannot be read: PROJ "
                                "cannot open its database of references (proj.db)",
                                0),
              0u)
        << description;
}

} // namespace
} // namespace tarnwick::geometry
