#pragma once
// The user's part in the dialog played for a script or a demonstration: the kind a layer is
// listed under, then the layer from the list, each as the user would click it.

#include "dialog/FrmExportDialog.h"

#include <string>

namespace tarnwick::desktop {

// False, with nothing clicked, when no kind lists the layer.
bool ChooseLayerAsUser(FrmExportDialog& dialog, const std::string& name);

} // namespace tarnwick::desktop
