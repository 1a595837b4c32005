/*
 * Checks the lookup of a layer by name, the file test and the showing of an owned modeless dialog
 * against fakes and an in-memory map. The lookup tests build layers, put them in the focus map
 * through UseMap, search, and then check both the layer returned and the Selectable flags. The
 * flags matter because the search changes them on the group members it passes, so they show how
 * far it went. Errors are observed as entries in the fake message box, with a null result.
 */
#include "command/Mod_PublicFunctions.h"
#include "dialog/FrmExportDialog.h"
#include "platform/memory/MemoryMap.h"
#include "tests/support/Fakes.h"
#include "tests/support/MapFixtures.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
using geometry_type::kPoint;
using geometry_type::kPolygon;
using geometry_type::kPolyline;
using memory::MakeGroup;

class FindLayerByNameTest : public ::testing::Test {
protected:
    // The search takes its map from the global gFocusMap, so this has to run before
    // FindLayerByName. The member keeps the fixture for the rest of the test.
    void UseMap(std::vector<std::shared_ptr<ILayer>> layers) {
        fixture = memory::MakeMapApplication(std::move(layers));
        gFocusMap() = fixture.map;
    }
    FakePlatform platform;
    memory::MemoryMapFixture fixture;
};

TEST_F(FindLayerByNameTest, TopLevelLayerMatchesWhateverTheCaseAndWinsOverLaterMembers) {
    auto top = Layer("Roads", kPolyline);
    auto member = Layer("roads", kPolyline);
    UseMap({top, MakeGroup("G", {member})});
    EXPECT_EQ(FindLayerByName("roads"), top);
    // Still selectable, which shows that the search ended before it entered the group.
    EXPECT_TRUE(member->Selectable());
}

// One row of the table: name becomes the test's suffix, layer is the name in the map, sought is
// the name asked for.
struct NameCase {
    const char* name;
    const char* layer;
    const char* sought;
    bool found;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw fields,
// some of which are not valid UTF-8.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class TopLevelNames : public FindLayerByNameTest, public ::testing::WithParamInterface<NameCase> {};

// A top-level layer's name and the name sought are compared in their Unicode upper-case forms.
TEST_P(TopLevelNames, MatchWhenTheirUpperCaseFormsAreEqual) {
    auto layer = Layer(GetParam().layer, kPolygon);
    UseMap({layer});
    EXPECT_EQ(FindLayerByName(GetParam().sought), GetParam().found ? layer : nullptr);
}

// Upper case may change the length, as the sharp s becomes SS, and may merge letters, as both
// forms of the small sigma give one capital. In text that is not UTF-8 the ASCII letters still
// match across case, while a byte such as E4 equals just itself and not C4.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopLevelNames,
    ::testing::Values(NameCase{"AsciiLetterCase", "Roads", "rOADS", true},
                      NameCase{"LatinWithDiaeresis", "ärzte", "ÄRZTE", true},
                      NameCase{"SharpSAsTwoLetters", "Straße", "STRASSE", true},
                      NameCase{"GreekWithTonos", "Σίσυφος", "ΣΊΣΥΦΟΣ", true},
                      NameCase{"Cyrillic", "Участок", "УЧАСТОК", true},
                      NameCase{"AccentIsNoLetterCase", "Ärzte", "Arzte", false},
                      NameCase{"PrefixIsNoMatch", "Roads", "Road", false},
                      NameCase{"BytesThatAreNotUtf8ComparedAsThey", "a\xE4", "A\xE4", true},
                      NameCase{"BytesThatAreNotUtf8DifferAsThey", "a\xE4", "a\xC4", false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(FindLayerByNameTest, GroupMemberNeedsTheSameCaseInEveryScript) {
    auto member = Layer("Ärzte", kPolygon);
    UseMap({MakeGroup("G", {member})});
    EXPECT_EQ(FindLayerByName("ÄRZTE"), nullptr);
    // The failed search before this one does not keep the member from being found.
    EXPECT_EQ(FindLayerByName("Ärzte"), member);
}

TEST_F(FindLayerByNameTest, MembersBeforeTheMatchAreLeftNotSelectable) {
    auto parcels = Layer("Parcels", kPolygon);
    auto roads = Layer("Roads", kPolyline);
    auto after = Layer("After", kPolyline);
    UseMap({MakeGroup("G", {parcels, roads, after})});
    EXPECT_EQ(FindLayerByName("Roads"), roads);
    EXPECT_FALSE(parcels->Selectable());
    EXPECT_TRUE(roads->Selectable());
    // Members after the match are not reached and keep their flag.
    EXPECT_TRUE(after->Selectable());
}

TEST_F(FindLayerByNameTest, TopLevelLayerAfterAGroupLeavesTheGroupsMembersNotSelectable) {
    auto a = Layer("A", kPoint);
    auto b = Layer("B", kPoint);
    auto c = Layer("C", kPoint);
    UseMap({MakeGroup("G", {a, b}), c});
    EXPECT_EQ(FindLayerByName("C"), c);
    // The group is searched first, so its members lose their flag although the match lies outside
    // it.
    EXPECT_FALSE(a->Selectable());
    EXPECT_FALSE(b->Selectable());
    EXPECT_TRUE(c->Selectable());
}

TEST_F(FindLayerByNameTest, GroupMemberNeedsTheSameCase) {
    auto roads = Layer("Roads", kPolyline);
    UseMap({MakeGroup("G", {roads})});
    EXPECT_EQ(FindLayerByName("ROADS"), nullptr);
    EXPECT_FALSE(roads->Selectable());
}

TEST_F(FindLayerByNameTest, RasterMemberIsNeitherComparedNorChanged) {
    auto top = Layer("Roads", kPolyline);
    // The raster bears the sought name and comes first, so returning the later layer proves that
    // it was passed over.
    UseMap({MakeGroup("G", {Raster("Roads")}), top});
    EXPECT_EQ(FindLayerByName("Roads"), top);
}

TEST_F(FindLayerByNameTest, TheUpperOfTwoLayersOfTheSameNameIsFound) {
    auto upper = Layer("Same", kPoint);
    auto lower = Layer("Same", kPolyline);
    UseMap({upper, lower});
    EXPECT_EQ(FindLayerByName("Same"), upper);
}

TEST_F(FindLayerByNameTest, NestedGroupsAreMembersWhoseMembersAreNeverVisited) {
    auto deep = Layer("Deep", kPolygon);
    UseMap({MakeGroup("Outer", {MakeGroup("Inner", {deep})})});
    EXPECT_EQ(FindLayerByName("Deep"), nullptr);
    // The flag is untouched, so the inner group was not entered, not merely searched without a
    // match.
    EXPECT_TRUE(deep->Selectable());
}

TEST_F(FindLayerByNameTest, NoMatchGivesNone) {
    UseMap({Layer("A", kPoint)});
    EXPECT_EQ(FindLayerByName("Z"), nullptr);
    // A plain miss is no error and shows no message.
    EXPECT_TRUE(platform.messageBox->shown.empty());
}

TEST_F(FindLayerByNameTest, LayerCountPastTheSixteenBitBoundShowsOverflowAndGivesNone) {
    // A signed 16-bit count ends at 32767, and 32769 lies two past it. The vector repeats one
    // shared pointer, so a single raster stands for all the entries.
    std::vector<std::shared_ptr<ILayer>> many(32769, Raster("r"));
    UseMap(many);
    EXPECT_EQ(FindLayerByName("x"), nullptr);
    ASSERT_EQ(platform.messageBox->shown.size(), 1u);
    EXPECT_EQ(platform.messageBox->shown[0].prompt, "Overflow");
    EXPECT_EQ(platform.messageBox->shown[0].title, "Prj_Tarnwick2Xl");
}

TEST_F(FindLayerByNameTest, MemberThatCannotBeMadeNotSelectableShowsTheErrorAndGivesNone) {
    auto stubborn = Layer("Stubborn", kPoint);
    stubborn->FailSetSelectable(true);
    // The failing member comes before the wanted one, so the null result shows that the error ends
    // the search.
    UseMap({MakeGroup("G", {stubborn, Layer("Wanted", kPoint)})});
    EXPECT_EQ(FindLayerByName("Wanted"), nullptr);
    ASSERT_EQ(platform.messageBox->shown.size(), 1u);
    EXPECT_EQ(platform.messageBox->shown[0].title, "Prj_Tarnwick2Xl");
}

TEST(FileExists, AsksTheFileSystemForTheFileOfThatExactName) {
    FakePlatform platform;
    platform.files->files["/data/out.txt"] = "x";
    platform.files->files["/data/.hidden.txt"] = "x";
    EXPECT_TRUE(FileExists("/data/out.txt"));
    EXPECT_TRUE(FileExists("/data/.hidden.txt"));
    // The asterisk is taken as a plain character, not as a pattern that out.txt would satisfy.
    EXPECT_FALSE(FileExists("/data/*.txt"));
    EXPECT_FALSE(FileExists("/data/other.txt"));
}

TEST(ShowOwnedModeless, LoadsOnceSetsTheOwnerEachTimeAndShows) {
    FakePlatform platform;
    auto fixture = memory::MakeMapApplication({});
    // 77 is the window handle expected below as the dialog's owner.
    gApplication() = std::make_shared<memory::MemoryApplication>(fixture.document, 77);
    gFocusMap() = fixture.map;
    FrmExportDialog dialog;

    ShowOwnedModeless(dialog);
    ShowOwnedModeless(dialog);

    // An assertion that stops the test, because the next line dereferences the first window.
    ASSERT_EQ(platform.windows->created, 1);
    const auto& window = platform.windows->windows.begin()->second;
    EXPECT_EQ(window.owner, 77);
    EXPECT_TRUE(window.shown);
    EXPECT_EQ(window.showCount, 2);
}

} // namespace
} // namespace tarnwick
