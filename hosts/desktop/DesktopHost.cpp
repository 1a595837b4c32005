/*
 * Runs the desktop host from options to exit status. Start assembles the platform's services, puts
 * them in the run context, builds the main window over a map loader, loads the map and makes the
 * clicks the options ask for. RunDesktop then either exports by script or enters Qt's event loop.
 * Callbacks among the services reach back into the session, and window_ is still null while they
 * are being assembled, so they test it before use.
 */
#include "hosts/desktop/DesktopHost.h"

#include "dialog/FrmExportDialog.h"
#include "errors/CaughtError.h"
#include "hosts/desktop/SaveFolder.h"
#include "hosts/desktop/ScriptedChoice.h"
#include "hosts/desktop/WorkbookOpener.h"
#include "hosts/qtview/ExportDialogView.h"
#include "platform/Error.h"
#include "platform/NoticesAtRunEnd.h"
#include "platform/console/ConsoleCommonDialog.h"
#include "platform/gdal/GdalConfigOptions.h"
#include "platform/gdal/GdalMapDocument.h"
#include "platform/gdal/ProtectedDatasets.h"
#include "platform/geometry/EllipsoidalMeasureService.h"
#include "platform/posix/AvailableCores.h"
#include "platform/qt/QtPlatform.h"

#include <QApplication>
#include <QStatusBar>
#include <iostream>

namespace tarnwick::desktop {

namespace {

constexpr int32_t kCritical = 16;

// A map whose reference cannot give --geodesic's measures would leave their columns empty in
// every row of every export: refused as the map is opened, with the reason.
void RefuseUnfitReference(gdal::GdalMapDocument& document) {
    try {
        // The measures made here are dropped; the call serves only to provoke the error that an
        // unfit reference raises.
        geometry::MakeEllipsoidalMeasures(document.FocusMap()->SpatialReference());
    } catch (const Error& error) {
        // Number and source are kept and only the description gains a lead, so a handler that goes
        // by the number sees the same error.
        Raise(error.Number(), error.Source(), "--geodesic is refused: " + error.Description());
    }
}

} // namespace

DesktopSession::DesktopSession(DesktopOptions options, DesktopHooks hooks)
    : options_(std::move(options)), hooks_(std::move(hooks)) {
    // Only an unset hook gets the default, so one supplied by a test is kept.
    if (!hooks_.openWorkbook) {
        hooks_.openWorkbook = OpenWorkbookIfPossible;
    }
}

DesktopSession::~DesktopSession() {
    // The window goes first, while the services it may call are still in place. The services are
    // then released by hand while the context is still bound; left to member destruction, they
    // would go only after the binding.
    window_.reset();
    context_.services = {};
}

int DesktopSession::Start() {
    // Before anything is opened: some are read once, when GDAL's drivers are registered.
    gdal::SetConfigOptions(options_.config);
    PlatformServices services = qt::MakeQtPlatform(
        {.sheetEvents = {.saved =
                             [open = hooks_.openWorkbook](const std::string& path) { open(path); }},
         .saveFolder = [this] { return window_ ? DataFolder(window_->Datasets()) : std::string(); },
         .formViews = qt::MakeExportDialogView});
    services.exportThreads = posix::AvailableCores();
    services.extraMeasures.ellipsoidal = options_.geodesic;
    services.createEllipsoidalMeasures = geometry::MakeEllipsoidalMeasures;
    // A notice goes to standard error in any case, and to the status bar as well once there is a
    // window.
    services.runNotices = std::make_shared<NoticesAtRunEnd>([this](const std::string& warning) {
        std::cerr << kHostTitle << ": warning: " << warning << "\n";
        if (window_) {
            window_->statusBar()->showMessage(QStringLiteral("Warning: ") +
                                              QString::fromStdString(warning));
        }
    });
    if (!options_.exportTo.empty()) {
        // A script is not there to click a box away: each goes to standard error, answered.
        scriptedBoxes_ = std::make_shared<ConsoleMessageBox>(std::cerr, msgbox::kYes);
        scriptedBoxes_->SetLead(kHostTitle);
        scriptedReports_ = std::make_shared<ConsoleRecorder>(std::cerr);
        scriptedReports_->SetLead(std::string(kHostTitle) + ": export failed");
        services.messageBox = scriptedBoxes_;
        // The path is captured by value and each request gets a fresh dialog, so no dialog state
        // passes from one request to the next.
        services.createCommonDialog = [file = options_.exportTo] {
            auto saveAs = std::make_shared<ConsoleCommonDialog>(file);
            saveAs->SetAppendDefaultExt(false);
            return saveAs;
        };
        // The same recorder is handed out at each request, unlike the dialog above, so the run's
        // reports share one object and its lead.
        services.createCallStackRecorder = [reports = scriptedReports_] { return reports; };
        hooks_.openWorkbook = [](const std::string&) {};
    }
    // Called after the scripted services are set, so a hook can replace those too, and before the
    // window system is fetched and the context filled, so its replacements reach both.
    if (hooks_.adjustPlatform) {
        hooks_.adjustPlatform(services);
    }
    // The window below is built on this pointer without a null test, so a hook that replaces the
    // window system must supply a QtWindowSystem. The pointer outlives the local services because
    // the context's copy shares the object.
    auto* windows = dynamic_cast<qt::QtWindowSystem*>(services.windowSystem.get());
    context_.services = services;

    // The loader holds its own copies of the options, as the window keeps it for later reloads.
    window_ = std::make_unique<DesktopMainWindow>(
        *windows, [srs = options_.srs, source = options_.source,
                   geodesic = options_.geodesic](const std::vector<std::string>& datasets) {
            auto document = gdal::OpenDatasets(datasets, srs, source);
            // The check throws before the files are protected, so a refused map does not change
            // which files are protected.
            if (geodesic) {
                RefuseUnfitReference(*document);
            }
            // Opened anew at each reload, perhaps from other files: protect those.
            gdal::ProtectDatasetFiles(datasets, document->DatasetFiles());
            return document;
        });
    window_->SetDatasets(options_.datasets);
    try {
        window_->LoadMap();
    } catch (...) {
        // CaughtError takes no argument and has to be called inside the handler, while the
        // exception is still the current one.
        const std::string description = CaughtError().Description();
        std::cerr << kHostTitle << ": " << description << "\n";
        MessageBox().MsgBox(description, msgbox::kOKOnly | kCritical, kHostTitle);
        return kExitDatasetError;
    }
    window_->show();

    if (options_.openDialog) {
        // Goes the way of a user's click. A disabled action ignores the trigger, so there may be
        // no dialog afterwards, which is why its existence is tested below.
        window_->Command().Action().trigger();
    }
    // A name the dialog does not list is only reported here, and Start still returns kExitDone. In
    // a scripted run ExportAsScripted then finds no current layer and returns kExitUsage.
    if (!options_.chooseLayer.empty() && ExportDialogExists() &&
        !ChooseLayerAsUser(ExportDialogInstance(), options_.chooseLayer)) {
        std::cerr << kHostTitle << ": the dialog lists no layer named '" << options_.chooseLayer
                  << "'\n";
    }
    return kExitDone;
}

int DesktopSession::ExportAsScripted() {
    if (!ExportDialogExists() || !ExportDialogInstance().CurrentLayer) {
        return kExitUsage; // the layer was not chosen, as standard error says
    }
    FrmExportDialog& dialog = ExportDialogInstance();
    dialog.CmdExport_Click();
    // The export says how it went; its boxes and its report told the user why on standard error.
    const auto& result = dialog.LastResult();
    // An absent result counts as a failure too, so status 0 needs a result that says the export
    // was done.
    return result && result->Done() ? kExitDone : kExitFailed;
}

int RunDesktop(const DesktopOptions& options, DesktopHooks hooks) {
    DesktopSession session(options, std::move(hooks));
    // A map that could not be opened ends the run here, before any export or event loop.
    const int started = session.Start();
    if (started != kExitDone) {
        return started;
    }
    if (!options.exportTo.empty()) {
        return session.ExportAsScripted();
    }
    // Any nonzero code from Qt becomes kExitFailed, which keeps the status within the host's own
    // set. The session is a local, so its window outlives the loop and is destroyed on return.
    return QApplication::exec() == 0 ? kExitDone : kExitFailed;
}

} // namespace tarnwick::desktop
