#pragma once
// The map context the command captures at each click, and the helpers the command, the dialog
// and the writers share: finding a feature layer by name, testing for a file, and showing a form
// modeless in front of the host's main window.

#include "platform/IApplication.h"
#include "platform/ILayer.h"
#include "platform/IMap.h"

#include <memory>
#include <string>

namespace tarnwick {

class Form;

// Module state, in the run context bound on this thread; empty until first set, never cleared.
std::shared_ptr<IApplication>& gApplication();
std::shared_ptr<IMxDocument>& gDocument();
std::shared_ptr<IMap>& gFocusMap();

// Stores the application's current document and its focus map.
void CaptureMapContext();

// The first feature layer of the focus map with that name, or none. Top-level layers match
// whatever the letter case, members of group layers only with the same case; every member that
// is compared and does not match is left not selectable. Errors show a box and give none.
std::shared_ptr<IFeatureLayer> FindLayerByName(const std::string& name);

// Whether an ordinary, not hidden file matches the path.
bool FileExists(const std::string& path);

// Loads the form if need be, makes the host's main window its owner and shows it modeless.
void ShowOwnedModeless(Form& form);

// The error box of handlers that have no title of their own.
void ShowErrorBox(const std::string& description, const std::string& title);

} // namespace tarnwick
