/*
 * Checks the save dialog wrapper in three stages: filter strings turned into Qt name filters, a
 * dialog built but not shown, and the modal ShowSave. ShowSave does not return until its dialog
 * ends, so those tests queue an answer with WhenTheDialogIsUp first and read FileName afterwards.
 * The answered flag shows that the queued answer really met a file dialog.
 */
#include "platform/qt/QtCommonDialog.h"
#include "tests/hosts/qtview/DialogWindowFixture.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using qt::QtNameFilters;

struct FilterCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::string filter;
    QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of its raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class NameFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NameFilters, BecomeQtsDescriptionWithPatterns) {
    EXPECT_EQ(QtNameFilters(GetParam().filter), GetParam().expected);
}

// Patterns after the bar are put in Qt's form, with spaces for semicolons:
// "Workbooks|*.xls;*.xlsx" gives "Workbooks (*.xls *.xlsx)". A description that already shows its
// patterns does not get them twice.
INSTANTIATE_TEST_SUITE_P(
    Filters, NameFilters,
    ::testing::Values(
        FilterCase{"Workbook", "MS Excel (*.xls)|*.xls", {"MS Excel (*.xls)"}},
        FilterCase{"Text", "Text (*.txt)|*.txt", {"Text (*.txt)"}},
        FilterCase{"PatternsNotShown", "Workbooks|*.xls;*.xlsx", {"Workbooks (*.xls *.xlsx)"}},
        FilterCase{"ShownWithSemicolons",
                   "Workbooks (*.xls;*.xlsx)|*.xls;*.xlsx",
                   {"Workbooks (*.xls *.xlsx)"}},
        FilterCase{"Several", "Text (*.txt)|*.txt|All|*.*", {"Text (*.txt)", "All (*.*)"}},
        FilterCase{"Empty", "", {}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(QtCommonDialog, SaveDialogIsSetUpAsThePropertiesSay) {
    qt::QtCommonDialog control;
    control.SetDefaultExt(".xls");
    control.SetFilter("MS Excel (*.xls)|*.xls");
    control.SetDialogTitle("Export Polygon Properties to Excel File");
    auto dialog = control.BuildSaveDialog(nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The extension goes in with its dot and Qt holds the suffix without it.
    EXPECT_EQ(dialog->defaultSuffix(), "xls");
    EXPECT_EQ(dialog->nameFilters(), QStringList{"MS Excel (*.xls)"});
    EXPECT_EQ(dialog->windowTitle(), "Export Polygon Properties to Excel File");
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite))
        << "the system asks its own question";
}

// Answers the Save As dialog once it is up.
void WhenTheDialogIsUp(std::function<void(QFileDialog&)> answer, bool& answered) {
    // A zero timer fires only once an event loop runs, here the dialog's own loop inside ShowSave.
    // If no file dialog is the active modal widget, answered stays false. It is captured by
    // reference and must outlive the timer.
    QTimer::singleShot(0, [answer = std::move(answer), &answered] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            answer(*dialog);
            answered = true;
        }
    });
}

TEST(QtCommonDialog, CancelLeavesNoFileName) {
    qt::QtCommonDialog control;
    // An earlier name is set so that the empty result shows cancelling clears it.
    control.SetFileName("/tmp/earlier.xls");
    bool answered = false;
    WhenTheDialogIsUp([](QFileDialog& dialog) { dialog.reject(); }, answered);
    control.ShowSave();
    EXPECT_TRUE(answered);
    EXPECT_EQ(control.FileName(), "");
}

TEST(QtCommonDialog, ANameWithoutExtensionGetsTheDefaultOne) {
    testing::ScratchFolder folder;
    qt::QtCommonDialog control;
    control.SetDefaultExt(".xls");
    control.SetFilter("MS Excel (*.xls)|*.xls");
    control.SetFileName(folder.Path("roads"));
    bool answered = false;
    // QFileDialog::accept is protected, so the slot is called by name through the meta-object.
    WhenTheDialogIsUp([](QFileDialog& dialog) { QMetaObject::invokeMethod(&dialog, "accept"); },
                      answered);
    control.ShowSave();
    EXPECT_TRUE(answered);
    EXPECT_EQ(control.FileName(), folder.Path("roads.xls"));
}

// The host names the folder of the data; a name typed with another of the format's extensions
// keeps it, so that "roads.xlsx" gives a .xlsx workbook.
TEST(QtCommonDialog, OpensInTheHostsFolderAndKeepsATypedExtension) {
    testing::ScratchFolder folder;
    int asked = 0;
    qt::QtCommonDialog control([&] {
        ++asked;
        return folder.Path("");
    });
    control.SetDefaultExt(".xls");
    control.SetFilter("MS Excel (*.xls)|*.xls");
    control.SetFileName("");
    QString openedIn;
    bool answered = false;
    WhenTheDialogIsUp(
        [&](QFileDialog& dialog) {
            openedIn = dialog.directory().absolutePath();
            dialog.selectFile(QStringLiteral("roads.xlsx"));
            QMetaObject::invokeMethod(&dialog, "accept");
        },
        answered);
    control.ShowSave();
    EXPECT_TRUE(answered);
    EXPECT_EQ(asked, 1);
    // absolutePath has no trailing slash while folder.Path("") ends in one, hence the added "/".
    EXPECT_EQ(openedIn.toStdString() + "/", folder.Path(""));
    EXPECT_EQ(control.FileName(), folder.Path("roads.xlsx"));

    qt::QtCommonDialog nowhere([] { return std::string("/no/such/folder"); });
    EXPECT_NE(nowhere.BuildSaveDialog(nullptr)->directory().absolutePath(), "/no/such/folder")
        << "a folder that is not there is not opened";
}

} // namespace
} // namespace tarnwick
