/*
 * Builds the window and sends each change of map through LoadMap, which asks the opener for a
 * document made from datasets_, wraps it in a new application object for the command and refills
 * the tree. OpenDatasets and Reload catch what LoadMap raises and show it in a box; a direct
 * caller of LoadMap gets the exception itself. Selections start at the tree's context menu and
 * pass through SelectWhere, which brings the tree, the status bar and the command up to date.
 * SetDatasets only records the paths and the title, so LoadMap must follow it before the map shows
 * them.
 */
#include "hosts/desktop/DesktopMainWindow.h"

#include "command/ClassFactory.h"
#include "command/Identity.h"
#include "errors/CaughtError.h"
#include "platform/IFeatureCursor.h"
#include "platform/IMessageBox.h"
#include "platform/Platform.h"
#include "platform/SecretMask.h"
#include "platform/qt/QtText.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace tarnwick::desktop {

namespace {

constexpr const char* kSelectTitle = "Select by attribute";
constexpr const char* kOpenTitle = "Open datasets";
// What GDAL reads most often as files; any other file may be chosen under "All files".
constexpr const char* kDatasetFilter =
    "GIS datasets (*.gpkg *.shp *.geojson *.json *.fgb *.kml *.kmz *.gml *.csv *.sqlite *.gdb "
    "*.tab *.mif *.dxf *.gpx *.zip);;All files (*)";

std::vector<std::string> ChooseWithQtDialog(QWidget* parent, const QString& folder) {
    std::vector<std::string> files;
    // A cancelled dialog returns an empty list, so the result is empty too, and ChooseAndOpen
    // takes that as nothing to do.
    for (const QString& file :
         QFileDialog::getOpenFileNames(parent, QString::fromLatin1(kOpenTitle), folder,
                                       QString::fromLatin1(kDatasetFilter))) {
        files.push_back(qt::ToStdString(file));
    }
    return files;
}

// The host's own box for a failure of its own; nothing may leave a Qt handler.
void ShowHostError(const std::string& description, const char* title) {
    try {
        MessageBox().MsgBox(description, msgbox::kOKOnly | msgbox::kExclamation, title);
    } catch (...) {
        // The box can fail as well, and then the text goes to Qt's log. Passing it through "%s"
        // keeps a percent sign in the description from being read as a format.
        qWarning("%s", description.c_str());
    }
}

} // namespace

DesktopMainWindow::DesktopMainWindow(qt::QtWindowSystem& windows, MapOpener openMap)
    : openMap_(std::move(openMap)) {
    setObjectName(QStringLiteral("DesktopMainWindow"));
    setWindowTitle(QString::fromLatin1(kHostTitle));
    resize(720, 520);
    handle_ = windows.RegisterWindow(this);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TableOfContents"));
    // Without this policy Qt does not emit customContextMenuRequested, and ShowContextMenu would
    // not run.
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    setCentralWidget(tree_);
    layers_ = std::make_unique<LayerTree>(*tree_);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { ShowContextMenu(position); });

    command_ = std::make_unique<CommandAction>(CreateObject(identity::kProgId), this);
    QToolBar* tools = addToolBar(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("Tools"));
    tools->addAction(&command_->Action());

    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    open_ =
        fileMenu->addAction(QString::fromUtf8("&Open\u2026"), this, [this] { ChooseAndOpen(); });
    open_->setShortcut(QKeySequence::Open);
    recentMenu_ = fileMenu->addMenu(QStringLiteral("Open &Recent"));
    connect(recentMenu_, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    FillRecentMenu();
    fileMenu->addSeparator();
    fileMenu->addAction(
        QStringLiteral("&Quit"), this, [this] { close(); }, QKeySequence::Quit);
    QMenu* mapMenu = menuBar()->addMenu(QStringLiteral("&Map"));
    reload_ = mapMenu->addAction(QStringLiteral("&Reload"), this, [this] { Reload(); });
    reload_->setShortcut(QKeySequence::Refresh);
    QMenu* toolsMenu = menuBar()->addMenu(QStringLiteral("&Tools"));
    // The same QAction sits on the toolbar and in this menu, so its text and enabled state agree
    // in both places.
    toolsMenu->addAction(&command_->Action());
    statusBar();
    // The default chooser, which SetFileChooser can replace. It reads datasets_ when called, not
    // now, so the dialog follows the current map: with /data/roads.gpkg first it starts in /data,
    // and with no datasets Qt picks the folder.
    chooseFiles_ = [this](QWidget* parent) {
        const QString folder = datasets_.empty()
                                   ? QString()
                                   : QFileInfo(qt::ToQString(datasets_.front())).absolutePath();
        return ChooseWithQtDialog(parent, folder);
    };
    ShowTitle();
}

void DesktopMainWindow::SetDatasets(std::vector<std::string> datasets) {
    datasets_ = std::move(datasets);
    ShowTitle();
}

void DesktopMainWindow::ShowTitle() {
    QStringList names;
    for (const std::string& path : datasets_) {
        // The whole string is masked before it is cut to a file name, because a dataset may be a
        // connection string, and what follows its last slash can still hold a secret.
        names << QFileInfo(qt::ToQString(MaskSecrets(path))).fileName();
    }
    setWindowTitle(names.isEmpty() ? QString::fromLatin1(kHostTitle)
                                   : QString::fromLatin1(kHostTitle) + QStringLiteral(" - ") +
                                         names.join(QStringLiteral(", ")));
}

bool DesktopMainWindow::OpenDatasets(const std::vector<std::string>& datasets) {
    // LoadMap reads datasets_, so the new list has to be in place before the call, and the old one
    // is kept here to put back if it throws. The title changes only after success and needs no
    // undoing.
    std::vector<std::string> earlier = datasets_;
    datasets_ = datasets;
    try {
        LoadMap();
    } catch (...) {
        datasets_ = std::move(earlier);
        ShowHostError(CaughtError().Description(), kOpenTitle);
        return false;
    }
    ShowTitle();
    // Existing files are stored by absolute path, so that an entry still works when a later
    // session starts in another folder.
    QStringList files;
    for (const std::string& path : datasets_) {
        const QFileInfo file(qt::ToQString(path));
        // A connection string or a /vsi path is no file to keep.
        files << (file.exists() ? file.absoluteFilePath() : qt::ToQString(path));
    }
    recent_.Add(files);
    statusBar()->showMessage(
        QStringLiteral("Opened ") + QString::number(files.size()) +
        (files.size() == 1 ? QStringLiteral(" dataset") : QStringLiteral(" datasets")));
    return true;
}

void DesktopMainWindow::ChooseAndOpen() {
    const std::vector<std::string> chosen = chooseFiles_(this);
    if (!chosen.empty()) {
        OpenDatasets(chosen);
    }
}

void DesktopMainWindow::FillRecentMenu() {
    recentMenu_->clear();
    const QStringList files = recent_.List();
    for (const QString& file : files) {
        // The file is captured by value, since the loop variable and the list are gone by the time
        // the entry is clicked.
        recentMenu_->addAction(file, this, [this, file] { OpenDatasets({qt::ToStdString(file)}); });
    }
    if (!files.isEmpty()) {
        recentMenu_->addSeparator();
        recentMenu_->addAction(QStringLiteral("&Clear list"), this, [this] { recent_.Clear(); });
    }
    recentMenu_->setEnabled(!files.isEmpty());
}

// Members are destroyed before the QMainWindow base deletes its child widgets, so layers_, which
// refers to the tree, goes while tree_ still exists.
DesktopMainWindow::~DesktopMainWindow() = default;

void DesktopMainWindow::LoadMap() {
    // The opener runs first because it is the step expected to fail: if it throws, the
    // application, the command and the tree have not been touched. It is called for an empty list
    // as well and then supplies the empty map.
    auto document = openMap_(datasets_);
    application_ = std::make_shared<gdal::GdalApplication>(document, handle_);
    command_->Command().OnCreate(application_);
    layers_->Show(*document->FocusMap());
    MapChanged();
    if (datasets_.empty()) {
        statusBar()->showMessage(QStringLiteral("No map yet: File > Open chooses its datasets"));
    }
}

// datasets_ is left alone even when opening fails, so the user can repair the data and reload
// without choosing the files again.
void DesktopMainWindow::Reload() {
    try {
        LoadMap();
        statusBar()->showMessage(QStringLiteral("Map reloaded"));
    } catch (...) {
        ShowHostError(CaughtError().Description(), kHostTitle);
    }
}

// Called after a load and after each accepted selection, so that the command's action can follow
// the map.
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
    // A layer without an item in the tree skips only this step; the count and the command are
    // still updated.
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
    // The cast gives null for a group layer, or when there is no layer at all, and then no menu
    // appears.
    auto layer = std::dynamic_pointer_cast<gdal::GdalFeatureLayer>(
        layers_->LayerOf(tree_->itemAt(position)));
    if (!layer) {
        return;
    }
    // The menu may live on the stack because exec returns only once it is closed. Its actions hold
    // the layer by shared_ptr, which keeps the layer alive while the prompt is open even if the
    // map lets go of it.
    QMenu menu(this);
    menu.addAction(QString::fromUtf8("Select by attribute\u2026"), this,
                   [this, layer] { PromptSelection(*layer); });
    QAction* clear = menu.addAction(QStringLiteral("Clear selection"), this,
                                    [this, layer] { SelectWhere(*layer, ""); });
    clear->setEnabled(!layer->SelectionWhere().empty());
    // An item view reports the position in its viewport's coordinates, as itemAt expects above;
    // mapping it from tree_ itself would misplace the menu by the header's height.
    menu.exec(tree_->viewport()->mapToGlobal(position));
}

void DesktopMainWindow::PromptSelection(gdal::GdalFeatureLayer& layer) {
    // Tells a cancel from an empty answer: both can return empty text, but only an empty text
    // confirmed with OK clears the selection.
    bool ok = false;
    const QString where = QInputDialog::getText(
        this, QString::fromLatin1(kSelectTitle),
        QStringLiteral("OGR attribute filter for ") + qt::ToQString(layer.Name()) +
            QStringLiteral(" (empty clears the selection):"),
        QLineEdit::Normal, qt::ToQString(layer.SelectionWhere()), &ok);
    if (ok) {
        SelectWhere(layer, qt::ToStdString(where));
    }
}

} // namespace tarnwick::desktop
