/*
 * Drives the export dialog's Qt widgets with simulated clicks and keys, then checks both the form
 * object's state and what the window shows. Tests open the dialog over in-memory layers through
 * the base fixture, find widgets by their form control, and follow the action to a filled list, a
 * counted export, a written file or a closed window. The dialog has to be open before a widget
 * helper is called, because the helpers dereference what the current view returns. The saved-file
 * test runs once for each of three output options, and the last tests compare the window's layout,
 * button groups and tab order with the form's own control table.
 */
#include "hosts/qtview/CaptionFit.h"
#include "hosts/qtview/ExportDialogView.h"
#include "platform/memory/MemoryFeatureClass.h"
#include "tests/hosts/qtview/DialogWindowFixture.h"
#include "tests/support/FixedShape.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
using memory::MakeFeatureLayer;
namespace gt = geometry_type;
namespace ft = field_type;

// Two straight lines, 42 and 7 long, so the two rows have perimeters that can't be confused in an
// exported file. NAME carries the alias "Road name", which lets a test see whether a list or a
// heading shows the alias or the field name.
std::shared_ptr<memory::MemoryFeatureLayer> Roads() {
    auto layer = MakeFeatureLayer("Roads", gt::kPolyline,
                                  {{"OBJECTID", ft::kOID}, {"NAME", ft::kString, "Road name"}});
    layer->Data()->AddFeature({int32_t{1}, std::string("Main")},
                              FixedPolyline({0, 42, 0, 0, {{0, 0, 0, 0}, {42, 0, 0, 0}}}));
    layer->Data()->AddFeature({int32_t{2}, std::string("Mill")},
                              FixedPolyline({0, 7, 0, 0, {{0, 0, 0, 0}, {0, 7, 0, 0}}}));
    return layer;
}

// A layer without features whose fields have no alias, so its lists show OBJECTID and KIND
// themselves. Callers that need a row add it through Data().
std::shared_ptr<memory::MemoryFeatureLayer> Plain(const std::string& name, int32_t shapeType) {
    return MakeFeatureLayer(name, shapeType, {{"OBJECTID", ft::kOID}, {"KIND", ft::kString}});
}

// Binary mode keeps \r\n and non-text bytes as they were written. A file that can't be opened
// gives an empty string, so a comparison with expected text fails instead of the read stopping the
// test.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the entries of the drop-down list only. What stands in the edit field is checked
// separately through currentText(), since the list can be full while the text is empty.
QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) {
        items << combo.itemText(i);
    }
    return items;
}

QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items << list.item(i)->text();
    }
    return items;
}

class ExportDialogViewTest : public DialogWindowFixture {
protected:
    // One point, one polyline and two polygon layers, so each kind of layer gives a different
    // list. Only Lakes has a selection, which is what the tests of the "selected features" option
    // rely on. Its one feature has a null shape.
    void OpenOverRoadsAndLakes() {
        auto lakes = Plain("Lakes", gt::kPolygon);
        lakes->Data()->AddFeature({int32_t{1}, std::string("deep")}, nullptr);
        lakes->Select({0});
        Open({Plain("Wells", gt::kPoint), Roads(), lakes, Plain("Coast", gt::kPolygon)});
    }
    // Looked up anew at each call, because reopening the dialog builds new widgets and a kept
    // reference would dangle. These helpers dereference without a check, so the dialog must be
    // loaded.
    QComboBox& LayerCombo() { return *Widget<QComboBox>(dialog->CboPolygonLayer); }
    QComboBox& IdentifierCombo() { return *Widget<QComboBox>(dialog->CboIdentifierField); }
    QListWidget& Fields() { return *Widget<QListWidget>(dialog->LstFields); }
    QRadioButton& Radio(const OptionButton& option) { return *Widget<QRadioButton>(option); }
    // Sends real mouse events to the widget's centre, so the path from the widget to the form is
    // tested as well, not just the form's own methods.
    void Click(const Control& control) {
        QTest::mouseClick(View()->WidgetOf(control), Qt::LeftButton);
    }
    // Writers that count instead of writing, for the tests of the keys.
    void CountExports() {
        // The three writers share one counter: it tells how often an export ran, not which writer
        // was chosen.
        dialog->SetWriters({[this](FrmExportDialog&) { ++exports; },
                            [this](FrmExportDialog&) { ++exports; },
                            [this](FrmExportDialog&) { ++exports; }});
    }
    int exports = 0;
};

TEST_F(ExportDialogViewTest, FirstOpeningShowsPolylineAllFeaturesAndWorkbookWithEmptyLists) {
    OpenOverRoadsAndLakes();
    ASSERT_NE(View(), nullptr);
    EXPECT_TRUE(View()->isVisible());
    EXPECT_EQ(View()->windowTitle(), "Export Features  Properties");
    EXPECT_EQ(View()->parentWidget(), &mainWindow) << "the main window owns the dialog";
    EXPECT_TRUE(Radio(dialog->opLayerType[1]).isChecked());
    EXPECT_FALSE(Radio(dialog->opLayerType[0]).isChecked());
    EXPECT_TRUE(Radio(dialog->OptAllFeatures).isChecked());
    EXPECT_FALSE(Radio(dialog->OptSelectedFeatures).isChecked());
    EXPECT_TRUE(Radio(dialog->opExport[0]).isChecked());
    // The list already holds the polyline layers because that kind is preset, yet no entry is
    // taken as chosen: the text, the identifier list and the field list stay empty.
    EXPECT_EQ(Items(LayerCombo()), QStringList{"Roads"});
    EXPECT_EQ(LayerCombo().currentText(), "");
    EXPECT_EQ(IdentifierCombo().count(), 0);
    EXPECT_EQ(IdentifierCombo().currentText(), "");
    EXPECT_EQ(Fields().count(), 0);
    EXPECT_TRUE(Widget<QPushButton>(dialog->CmdExport)->isDefault());
}

TEST_F(ExportDialogViewTest, WindowIsFixedSizedWithoutMinimiseOrMaximiseAndCentred) {
    OpenOverRoadsAndLakes();
    QWidget& window = *View();
    EXPECT_EQ(window.size(), qt::ScaledRect(QRect(0, 0, 332, 479), View()->Scale()).size())
        << "4980 x 7185 twips at 96 DPI, grown as the font needs";
    // Equal least and greatest sizes are how Qt fixes a window's size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Dialog));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    // QRect::center() rounds to whole pixels, so a centred window may be one pixel off.
    EXPECT_LE((window.frameGeometry().center() - screenCentre).manhattanLength(), 1);
}

TEST_F(ExportDialogViewTest, ChoosingALayerFillsBothListsWithAliasesAndFollowsItsSelection) {
    OpenOverRoadsAndLakes();
    // Polylines are preset, so the kind must change first or "Lakes" would not be in the list to
    // choose.
    Click(dialog->opLayerType[2]);
    ChooseFromList(LayerCombo(), "Lakes");
    EXPECT_EQ(dialog->CurrentLayer->Name(), "Lakes");
    EXPECT_EQ(Items(IdentifierCombo()), (QStringList{"OBJECTID", "KIND"}));
    EXPECT_EQ(IdentifierCombo().currentText(), "OBJECTID");
    EXPECT_EQ(Items(Fields()), (QStringList{"OBJECTID", "KIND"}));
    for (int i = 0; i < Fields().count(); ++i) {
        EXPECT_TRUE(Fields().item(i)->flags().testFlag(Qt::ItemIsUserCheckable));
        // In Qt the checkable flag alone draws no box; the item must also hold a value for the
        // check state role. Hence both are checked.
        EXPECT_TRUE(Fields().item(i)->data(Qt::CheckStateRole).isValid()) << "a box is drawn";
        EXPECT_EQ(Fields().item(i)->checkState(), Qt::Unchecked);
    }
    EXPECT_TRUE(Radio(dialog->OptSelectedFeatures).isEnabled()) << "Lakes has a selection";

    ChooseFromList(LayerCombo(), "Coast");
    EXPECT_EQ(dialog->CurrentLayer->Name(), "Coast");
    EXPECT_FALSE(Radio(dialog->OptSelectedFeatures).isEnabled()) << "Coast has none";

    Click(dialog->opLayerType[1]);
    ChooseFromList(LayerCombo(), "Roads");
    EXPECT_EQ(Items(IdentifierCombo()), (QStringList{"OBJECTID", "Road name"}));
}

TEST_F(ExportDialogViewTest, SwitchingTheKindRefillsTheLayerListAndEmptiesTheFieldLists) {
    OpenOverRoadsAndLakes();
    ChooseFromList(LayerCombo(), "Roads");
    // The list must be full before the switch, or finding it empty afterwards would prove nothing.
    ASSERT_EQ(Fields().count(), 2);

    Click(dialog->opLayerType[2]);
    EXPECT_TRUE(dialog->opLayerType[2].value);
    EXPECT_FALSE(Radio(dialog->opLayerType[1]).isChecked());
    // The layers keep the order in which the map holds them.
    EXPECT_EQ(Items(LayerCombo()), (QStringList{"Lakes", "Coast"}));
    EXPECT_EQ(LayerCombo().currentText(), "");
    EXPECT_EQ(IdentifierCombo().count(), 0);
    EXPECT_EQ(IdentifierCombo().currentText(), "");
    EXPECT_EQ(Fields().count(), 0);

    Click(dialog->opLayerType[0]);
    EXPECT_EQ(Items(LayerCombo()), QStringList{"Wells"});
}

TEST_F(ExportDialogViewTest, TypingALayerNameChoosesNoLayerEvenWhenItMatchesOne) {
    OpenOverRoadsAndLakes();
    CountExports();
    LayerCombo().setFocus();
    QTest::keyClicks(&LayerCombo(), "Roads");
    EXPECT_EQ(dialog->CboPolygonLayer.text, "Roads");
    EXPECT_EQ(LayerCombo().currentText(), "Roads") << "the typing stays";
    // Return in an editable Qt combo can itself select a matching entry or add a new one. Here it
    // must run the export once and still leave the form without a layer.
    QTest::keyClick(&LayerCombo(), Qt::Key_Return);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(dialog->CurrentLayer, nullptr);
    EXPECT_EQ(IdentifierCombo().count(), 0);
    EXPECT_EQ(Fields().count(), 0);
}

TEST_F(ExportDialogViewTest, TypingAnIdentifierAndTickingGoToTheForm) {
    OpenOverRoadsAndLakes();
    ChooseFromList(LayerCombo(), "Roads");
    ChooseFromList(IdentifierCombo(), "OBJECTID");
    EXPECT_EQ(dialog->CboIdentifierField.listIndex, 0);
    QLineEdit& edit = *IdentifierCombo().lineEdit();
    // The form hears of each key. If its text were written back into the edit field after the X,
    // the cursor would jump to the end and the Y would land there, giving OBJXECTIDY instead of
    // OBJXYECTID.
    edit.setCursorPosition(3);
    QTest::keyClicks(&IdentifierCombo(), "XY");
    EXPECT_EQ(dialog->CboIdentifierField.text, "OBJXYECTID") << "the cursor stayed where typed";
    edit.selectAll();
    QTest::keyClicks(&IdentifierCombo(), "NAME");
    EXPECT_EQ(dialog->CboIdentifierField.text, "NAME");

    Click(dialog->ChkPerimeter);
    EXPECT_EQ(dialog->ChkPerimeter.value, 1);
    QListWidgetItem* name = Fields().item(1);
    // The form's selected flags run parallel to the list's rows, so ticking row 1 of two must give
    // {false, true}.
    name->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog->LstFields.selected, (std::vector<bool>{false, true}));

    // And back: what the form changes, the window shows.
    dialog->SetCheck(dialog->ChkArea, true);
    dialog->SetFieldChecked(0, true);
    EXPECT_TRUE(Widget<QCheckBox>(dialog->ChkArea)->isChecked());
    EXPECT_EQ(Fields().item(0)->checkState(), Qt::Checked);
}

TEST_F(ExportDialogViewTest, EnterRunsExportFromEveryKindOfControl) {
    OpenOverRoadsAndLakes();
    CountExports();
    // Combos, option buttons, check boxes, lists and buttons each handle Return in their own way,
    // so one of each is tried. The count must rise by exactly one per key, which catches a
    // swallowed key as well as a doubled export.
    const Control* focused[] = {&dialog->CboPolygonLayer, &dialog->CboIdentifierField,
                                &dialog->opLayerType[2],  &dialog->ChkArea,
                                &dialog->LstFields,       &dialog->CmdExport};
    int expected = 0;
    for (const Control* control : focused) {
        SCOPED_TRACE(control->name);
        QWidget* widget = View()->WidgetOf(*control);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Return);
        EXPECT_EQ(exports, ++expected);
        // The next round looks its widget up in the open window, so the test stops here if the
        // export unloaded the form.
        ASSERT_TRUE(dialog->Loaded());
    }
    EXPECT_EQ(dialog->CurrentLayer, nullptr) << "Enter in the layer field chose nothing";
}

TEST_F(ExportDialogViewTest, EscCancelAndTheCloseBoxUnloadTheForm) {
    // Each way takes both the window and the Cancel button so that all share one signature; a way
    // ignores what it doesn't need.
    const std::vector<std::pair<std::string, std::function<void(QWidget&, QPushButton&)>>> ways{
        {"Esc", [](QWidget& window, QPushButton&) { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"Cancel",
         [](QWidget&, QPushButton& cancel) { QTest::mouseClick(&cancel, Qt::LeftButton); }},
        {"close box", [](QWidget& window, QPushButton&) { window.close(); }},
    };
    OpenOverRoadsAndLakes();
    CountExports();
    for (const auto& [name, closeIt] : ways) {
        SCOPED_TRACE(name);
        Reopen();
        // A QPointer turns null when its widget is deleted, so it can be tested after the window
        // is gone, where a plain pointer would dangle.
        QPointer<QWidget> window = View();
        ASSERT_TRUE(window);
        closeIt(*window, *Widget<QPushButton>(dialog->CmdCancel));
        EXPECT_FALSE(dialog->Loaded());
        // No event loop runs here, so the deferred deletion has to be carried out by hand before
        // the pointer is checked.
        DeleteClosedWindows();
        EXPECT_TRUE(window.isNull()) << "the window is gone";
    }
    EXPECT_EQ(exports, 0);
}

TEST_F(ExportDialogViewTest, ReopeningRebuildsTheListsAndKeepsTheCurrentLayer) {
    OpenOverRoadsAndLakes();
    ChooseFromList(LayerCombo(), "Roads");
    auto roads = dialog->CurrentLayer;
    View()->close();
    DeleteClosedWindows();
    // Added while the dialog is closed, so "Rails" can appear only if reopening reads the map
    // again.
    map->AddLayer(Plain("Rails", gt::kPolyline));

    Reopen();
    EXPECT_EQ(Items(LayerCombo()), (QStringList{"Roads", "Rails"}));
    EXPECT_EQ(LayerCombo().currentText(), "");
    EXPECT_EQ(Fields().count(), 0);
    // The form still holds the layer although the window shows none as chosen and lists no fields.
    EXPECT_EQ(dialog->CurrentLayer, roads);
}

TEST_F(ExportDialogViewTest, CancelledSaveAsWritesNothingAndForgetsTheLayer) {
    OpenOverRoadsAndLakes();
    ChooseFromList(LayerCombo(), "Roads");
    saveAs->answer = "";
    Click(dialog->CmdExport);
    EXPECT_EQ(saveAs->shown, 1);
    EXPECT_EQ(saveAs->filter, "MS Excel (*.xls)|*.xls");
    // A cancelled save drops the current layer, unlike closing and reopening the dialog, which
    // keeps it.
    EXPECT_EQ(dialog->CurrentLayer, nullptr);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{}) << "no file, not even a partial one";
    EXPECT_TRUE(recorder->reports.empty());
    EXPECT_TRUE(dialog->Loaded()) << "the dialog stays open";
}

// One output option: its index in opExport, the file name to save under, and the bytes the file
// must begin with. Bytes after that start are not compared.
struct OutputCase {
    int option;
    std::string file;
    std::string expectedStart;
};

// GoogleTest finds this by argument-dependent lookup and prints the file name for a case instead
// of a dump of the struct's bytes.
void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.file;
}

class ExportDialogOutput : public ExportDialogViewTest,
                           public ::testing::WithParamInterface<OutputCase> {};

TEST_P(ExportDialogOutput, ExportClickWritesTheChosenFile) {
    const OutputCase& c = GetParam();
    OpenOverRoadsAndLakes();
    ChooseFromList(LayerCombo(), "Roads");
    Click(dialog->ChkPerimeter);
    // Row 1 is NAME, shown as "Road name". With the perimeter ticked too, the text file has the
    // columns ID, Perimeter and Road name, and its first row reads 1, 42, Main.
    Fields().item(1)->setCheckState(Qt::Checked);
    Click(dialog->opExport[c.option]);
    saveAs->answer = folder.Path(c.file);

    Click(dialog->CmdExport);

    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(recorder->reports.empty()) << recorder->reports.front();
    const std::string written = FileText(folder.Path(c.file));
    EXPECT_EQ(written.substr(0, c.expectedStart.size()), c.expectedStart);
    EXPECT_TRUE(dialog->Loaded());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
}

// Test names may hold only letters, digits and underscores, so the cases are named by option
// number; a file name would bring in a dot.
INSTANTIATE_TEST_SUITE_P(
    EachWriter, ExportDialogOutput,
    ::testing::Values(
        OutputCase{0, "roads.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)},
        OutputCase{1, "roads.xml", "<?xml version=\"1.0\" encoding=\"windows-1251\"?>"},
        OutputCase{2, "roads.txt", "ID\tPerimeter\tRoad name\r\n1\t42\tMain\r\n2\t7\tMill\r\n"}),
    [](const auto& param) { return std::to_string(param.param.option); });

TEST_F(ExportDialogViewTest, ControlsAreTheirKindAndSitWhereTheTwipsSayAt96Dpi) {
    OpenOverRoadsAndLakes();
    // The divisions by 15 below hold only at 96 DPI: an inch has 1440 twips, and 1440 / 96 = 15
    // twips to a pixel.
    ASSERT_EQ(View()->logicalDpiX(), 96);
    ASSERT_EQ(View()->logicalDpiY(), 96);
    const std::map<ControlKind, const char*> classes{
        {ControlKind::Frame, "QGroupBox"},           {ControlKind::Label, "QLabel"},
        {ControlKind::OptionButton, "QRadioButton"}, {ControlKind::CheckBox, "QCheckBox"},
        {ControlKind::ComboBox, "QComboBox"},        {ControlKind::CheckListBox, "QListWidget"},
        {ControlKind::CommandButton, "QPushButton"}};
    // The class name must match exactly, so a subclass with its own meta-object would fail. A
    // control kind absent from the table makes at() throw, which fails the test too.
    for (const Control* control : dialog->AllControls()) {
        SCOPED_TRACE(control->name);
        QWidget* widget = View()->WidgetOf(*control);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), classes.at(control->kind));
        const TwipsRect& r = control->rect;
        EXPECT_EQ(widget->geometry(),
                  qt::ScaledRect(QRect(r.left / 15, r.top / 15, r.width / 15, r.height / 15),
                                 View()->Scale()));
        // A control without a frame belongs directly to the window. Otherwise the frame is found
        // by name, and a name that matches no control leaves null, so the parent check fails.
        QWidget* frame = control->frame.empty() ? View() : nullptr;
        for (const Control* other : dialog->AllControls()) {
            if (other->name == control->frame) {
                frame = View()->WidgetOf(*other);
            }
        }
        EXPECT_EQ(widget->parentWidget(), frame);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text().toStdString(), control->caption);
        }
        if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(box->title(), "");
        }
    }
    // Two places written out, in case the table and the conversion were both wrong.
    EXPECT_EQ(View()->WidgetOf(dialog->LstFields)->geometry(),
              qt::ScaledRect(QRect(104, 16, 209, 184), View()->Scale()));
    EXPECT_EQ(View()->WidgetOf(dialog->Frame4)->geometry(),
              qt::ScaledRect(QRect(8, 360, 321, 113), View()->Scale()));
    EXPECT_EQ(Widget<QPushButton>(dialog->CmdExport)->text(), "&Export");
    EXPECT_EQ(Widget<QRadioButton>(dialog->opExport[2])->text(), "TabDelimitedText.txt ");
}

TEST_F(ExportDialogViewTest, OptionButtonsOfAFrameFormOneGroup) {
    OpenOverRoadsAndLakes();
    // Buttons in one exclusive group switch each other off. The layer kinds, the all-or-selected
    // choice and the output options must therefore stay apart, or choosing in one frame would
    // clear another.
    QButtonGroup* kinds = Radio(dialog->opLayerType[0]).group();
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(kinds->buttons().size(), 3);
    EXPECT_EQ(Radio(dialog->opLayerType[2]).group(), kinds);
    EXPECT_NE(Radio(dialog->OptAllFeatures).group(), kinds);
    EXPECT_EQ(Radio(dialog->OptAllFeatures).group(), Radio(dialog->OptSelectedFeatures).group());
    EXPECT_EQ(Radio(dialog->opExport[0]).group()->buttons().size(), 3);
}

TEST_F(ExportDialogViewTest, TabGoesThroughTheControlsTopToBottom) {
    OpenOverRoadsAndLakes();
    std::vector<QWidget*> expected;
    for (const Control* control : dialog->AllControls()) {
        QWidget* widget = View()->WidgetOf(*control);
        if (widget->focusPolicy() != Qt::NoFocus) {
            expected.push_back(widget);
        }
    }
    ASSERT_EQ(expected.size(), 17u) << "every control but frames and labels";
    std::vector<QWidget*> chain;
    QWidget* w = expected.front();
    // Qt's focus chain is a ring that also passes through widgets outside the form's table, so
    // those are skipped. The walk ends after as many hits as expected, or after 1000 steps; a
    // wrong order or a repeat then shows in the comparison.
    for (int steps = 0; chain.size() < expected.size() && steps < 1000; ++steps) {
        if (std::find(expected.begin(), expected.end(), w) != expected.end()) {
            chain.push_back(w);
        }
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(chain, expected);
}

} // namespace
} // namespace tarnwick
