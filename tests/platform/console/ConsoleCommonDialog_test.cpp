/*
 * Checks a save dialog that asks nobody: a preset answer becomes the file name when the dialog is
 * shown, with the default extension added where the answer has none. Most cases run through one
 * parameterised test fed by a table, and a last test checks that the settings survive repeated
 * showing.
 */
#include "platform/console/ConsoleCommonDialog.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tarnwick {
namespace {

struct SaveCase {
    const char* name;
    const char* answer;
    const char* defaultExt;
    const char* fileName;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class ConsoleCommonDialogShowSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ConsoleCommonDialogShowSave, AnswersTheConfiguredPath) {
    const SaveCase& c = GetParam();
    ConsoleCommonDialog dialog(c.answer);
    // An earlier name is set first so that the cancelled case proves ShowSave clears it: an empty
    // answer must leave an empty file name, not this one.
    dialog.SetFileName("left over from before.txt");
    dialog.SetDefaultExt(c.defaultExt);
    dialog.ShowSave();
    EXPECT_EQ(dialog.FileName(), c.fileName);
}

// Only the last path component decides whether an extension is present, and a leading dot does not
// count as one: "/data.d/out" and "/data/.out" both gain ".txt". A default given as ".xml" adds no
// second dot.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConsoleCommonDialogShowSave,
    ::testing::Values(SaveCase{"Cancelled", "", "xls", ""},
                      SaveCase{"WithExtension", "/data/out.txt", "xls", "/data/out.txt"},
                      SaveCase{"OtherExtensionKept", "/data/out.csv", "xls", "/data/out.csv"},
                      SaveCase{"DefaultExtAdded", "/data/out", "xls", "/data/out.xls"},
                      SaveCase{"DefaultExtWithDot", "out", ".xml", "out.xml"},
                      SaveCase{"DotInFolderOnly", "/data.d/out", "txt", "/data.d/out.txt"},
                      SaveCase{"HiddenName", "/data/.out", "txt", "/data/.out.txt"},
                      SaveCase{"NoDefaultExt", "/data/out", "", "/data/out"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleCommonDialog, KeepsWhatTheFormSet) {
    ConsoleCommonDialog dialog;
    dialog.SetDefaultExt("xls");
    dialog.SetFilter("Excel Files (*.xls)|*.xls");
    dialog.SetDialogTitle("Save As");
    dialog.SetAnswer("/data/out.xls");
    dialog.ShowSave();
    dialog.ShowSave();
    EXPECT_EQ(dialog.DefaultExt(), "xls");
    EXPECT_EQ(dialog.Filter(), "Excel Files (*.xls)|*.xls");
    EXPECT_EQ(dialog.DialogTitle(), "Save As");
    EXPECT_EQ(dialog.FileName(), "/data/out.xls");
    EXPECT_EQ(dialog.ShowSaveCount(), 2);
}

} // namespace
} // namespace tarnwick
