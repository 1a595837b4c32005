/*
 * Looks for the layer's name in the dialog's point, polyline and polygon lists in that order,
 * switches the dialog to the first kind that has it, and picks the layer by its position in the
 * list box.
 */
#include "hosts/desktop/ScriptedChoice.h"

#include <algorithm>

namespace tarnwick::desktop {

namespace {

bool Lists(const std::vector<std::shared_ptr<IFeatureLayer>>& layers, const std::string& name) {
    return std::any_of(layers.begin(), layers.end(),
                       [&name](const auto& layer) { return layer->Name() == name; });
}

} // namespace

bool ChooseLayerAsUser(FrmExportDialog& dialog, const std::string& name) {
    const std::vector<std::shared_ptr<IFeatureLayer>>* kinds[] = {
        &dialog.PointLayers, &dialog.PolylineLayers, &dialog.PolygonLayers};
    for (int kind = 0; kind < 3; ++kind) {
        if (!Lists(*kinds[kind], name)) {
            continue;
        }
        // A kind that is already chosen is not clicked again.
        if (!dialog.opLayerType[kind].value) {
            dialog.ClickLayerType(kind);
        }
        // Read only after the kind is settled; CboPolygonLayer is searched for all three kinds.
        const auto& items = dialog.CboPolygonLayer.items;
        const auto found = std::find(items.begin(), items.end(), name);
        // By now the kind may have been clicked, unlike at the last return.
        if (found == items.end()) {
            return false;
        }
        dialog.ChooseLayerItem(static_cast<int32_t>(found - items.begin()));
        return true;
    }
    return false;
}

} // namespace tarnwick::desktop
