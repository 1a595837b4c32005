#pragma once
// The services of the platform that the system reaches without an object handed to it: the
// window system, message boxes, the screen, files, the recorder, the regional settings and the
// spreadsheet application. They belong to a run: a host fills them in the run context it binds
// (platform/RunContext.h).

#include "platform/ICallStackRecorder.h"
#include "platform/ICommonDialog.h"
#include "platform/IEllipsoidalMeasures.h"
#include "platform/IFileSystem.h"
#include "platform/IMessageBox.h"
#include "platform/IRunNotices.h"
#include "platform/IScreen.h"
#include "platform/IWindowSystem.h"
#include "platform/RegionalSettings.h"
#include "platform/excel/ExcelApplication.h"

#include <functional>
#include <memory>

namespace tarnwick {

// Measures and columns a host may add to what the dialog asks for; all off unless the user
// chooses them there.
struct ExtraMeasures {
    bool ellipsoidal = false;    // Area and Perimeter on the ellipsoid, in m² and m
    bool centroidLonLat = false; // Centroid_Lon and Centroid_Lat after the centroid
    bool vertexIndex = false;    // Part, Ring and Vertex after each vertex
};

struct PlatformServices {
    std::shared_ptr<IWindowSystem> windowSystem;
    std::shared_ptr<IMessageBox> messageBox;
    std::shared_ptr<IBeep> beep;
    std::shared_ptr<IScreen> screen;
    std::shared_ptr<IFileSystem> fileSystem;
    // Told of what a run found besides errors; may be left out.
    std::shared_ptr<IRunNotices> runNotices;
    RegionalSettings regionalSettings;
    // How many threads an export and the saving of its file may use; 1 runs them on the
    // calling thread alone.
    int exportThreads = 1;
    ExtraMeasures extraMeasures;
    // Makes measures on the ellipsoid of the reference's datum; raises when it has none.
    std::function<std::shared_ptr<IEllipsoidalMeasures>(const std::shared_ptr<ISpatialReference>&)>
        createEllipsoidalMeasures;
    // Creates the Save As dialog control of a form.
    std::function<std::shared_ptr<ICommonDialog>()> createCommonDialog;
    // Creates the outside call-stack recorder.
    std::function<std::shared_ptr<ICallStackRecorder>()> createCallStackRecorder;
    // Starts a new spreadsheet application.
    std::function<std::shared_ptr<excel::IApplication>()> createExcelApplication;
};

// The services of the run context bound on this thread; empty until a host installs them.
PlatformServices& Platform();
void InstallPlatform(PlatformServices services);

// Each raises error 91 when the service is not installed.
IWindowSystem& WindowSystem();
IMessageBox& MessageBox();
IBeep& SystemBeep();
IScreen& Screen();
IFileSystem& FileSystem();

} // namespace tarnwick
