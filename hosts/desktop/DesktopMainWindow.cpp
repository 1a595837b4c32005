/*
 * Builds the host's main window and keeps the open map, the tree of its layers and the command's
 * button in step. A load, or a selection that was accepted, ends in MapChanged, which has the
 * button ask the command again whether it is enabled. LoadMap lets failures through, so that its
 * caller can decide what they mean; Reload, which runs as a Qt handler, catches them and shows a
 * box instead.
 */
#include "hosts/desktop/DesktopMainWindow.h"

#include "command/ClassFactory.h"
#include "command/Identity.h"
#include "errors/CaughtError.h"
#include "platform/IFeatureCursor.h"
#include "platform/IMessageBox.h"
#include "platform/Platform.h"
#include "platform/qt/QtText.h"

#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace tarnwick::desktop {

namespace {

constexpr const char* kSelectTitle = "Select by attribute";

// The host's own box for a failure of its own; nothing may leave a Qt handler.
void ShowHostError(const std::string& description, const char* title) {
    try {
        MessageBox().MsgBox(description, msgbox::kOKOnly | msgbox::kExclamation, title);
    } catch (...) {
        // The box can fail as well, and then the log takes the text. The "%s" keeps a percent sign
        // in the description from being read as a format.
        qWarning("%s", description.c_str());
    }
}

} // namespace

DesktopMainWindow::DesktopMainWindow(qt::QtWindowSystem& windows, MapOpener openMap)
    : openMap_(std::move(openMap)) {
    setObjectName(QStringLiteral("DesktopMainWindow"));
    setWindowTitle(QString::fromLatin1(kHostTitle));
    resize(720, 520);
    // LoadMap passes this handle to the application object, so the window has to be registered
    // before the first load.
    handle_ = windows.RegisterWindow(this);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TableOfContents"));
    // Without this policy Qt does not emit customContextMenuRequested, and the connection below
    // would never fire.
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(tree_);
    layers_ = std::make_unique<LayerTree>(*tree_);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { ShowContextMenu(position); });

    command_ = std::make_unique<CommandAction>(CreateObject(identity::kProgId), this);
    QToolBar* tools = addToolBar(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("Tools"));
    tools->addAction(&command_->Action());

    QMenu* mapMenu = menuBar()->addMenu(QStringLiteral("&Map"));
    reload_ = mapMenu->addAction(QStringLiteral("&Reload"), this, [this] { Reload(); });
    reload_->setShortcut(QKeySequence::Refresh);
    mapMenu->addSeparator();
    mapMenu->addAction(
        QStringLiteral("&Quit"), this, [this] { close(); }, QKeySequence::Quit);
    // The first call creates the bar, so that it is there before any message needs it.
    statusBar();
}

DesktopMainWindow::~DesktopMainWindow() = default;

void DesktopMainWindow::LoadMap() {
    // Nothing is replaced until the opener has returned, so a throw here leaves the application
    // and the tree as they were.
    auto document = openMap_();
    application_ = std::make_shared<gdal::GdalApplication>(document, handle_);
    // A reload keeps the same command and button, and gives the command the new application
    // through another OnCreate.
    command_->Command().OnCreate(application_);
    layers_->Show(*document->FocusMap());
    MapChanged();
}

void DesktopMainWindow::Reload() {
    try {
        LoadMap();
        statusBar()->showMessage(QStringLiteral("Map reloaded"));
    } catch (...) {
        ShowHostError(CaughtError().Description(), kHostTitle);
    }
}

void DesktopMainWindow::MapChanged() {
    command_->Refresh();
}

void DesktopMainWindow::SelectWhere(gdal::GdalFeatureLayer& layer, const std::string& where) {
    try {
        layer.SetSelectionWhere(where);
    } catch (...) {
        // GDAL may only find a bad filter when it runs it, and then speaks of counting.
        ShowHostError("The filter '" + where + "' is refused: " + CaughtError().Description(),
                      kSelectTitle);
        return;
    }
    // A layer that is not in the tree has no item, and then there is no row to update.
    if (QTreeWidgetItem* item = layers_->ItemOf(layer)) {
        layers_->ShowSelection(*item);
    }
    const int32_t count = layer.SelectionSet()->Count();
    statusBar()->showMessage(
        QString::number(count) +
        (count == 1 ? QStringLiteral(" feature") : QStringLiteral(" features")) +
        QStringLiteral(" selected in ") + qt::ToQString(layer.Name()));
    MapChanged();
}

void DesktopMainWindow::ShowContextMenu(const QPoint& position) {
    // The result is null for a click below the last row, where itemAt finds no item, and for a
    // layer of another type; neither gets a menu.
    auto layer = std::dynamic_pointer_cast<gdal::GdalFeatureLayer>(
        layers_->LayerOf(tree_->itemAt(position)));
    if (!layer) {
        return;
    }
    QMenu menu(this);
    // The lambdas share ownership of the layer, so it outlives a reload that happens while the
    // menu or the input box is open.
    menu.addAction(QString::fromUtf8("Select by attribute\u2026"), this,
                   [this, layer] { PromptSelection(*layer); });
    QAction* clear = menu.addAction(QStringLiteral("Clear selection"), this,
                                    [this, layer] { SelectWhere(*layer, ""); });
    clear->setEnabled(!layer->SelectionWhere().empty());
    // The position is relative to the viewport, as itemAt expects, but exec takes screen
    // coordinates.
    menu.exec(tree_->viewport()->mapToGlobal(position));
}

void DesktopMainWindow::PromptSelection(gdal::GdalFeatureLayer& layer) {
    bool ok = false;
    const QString where = QInputDialog::getText(
        this, QString::fromLatin1(kSelectTitle),
        QStringLiteral("OGR attribute filter for ") + qt::ToQString(layer.Name()) +
            QStringLiteral(" (empty clears the selection):"),
        QLineEdit::Normal, qt::ToQString(layer.SelectionWhere()), &ok);
    // Cancelling also returns an empty text, so ok alone tells it from an emptied field, which
    // clears the selection.
    if (ok) {
        SelectWhere(layer, qt::ToStdString(where));
    }
}

} // namespace tarnwick::desktop
