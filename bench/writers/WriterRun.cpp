/*
 * Times one export driven through the real command and dialog. RunWriter installs a console
 * platform, builds a map over a generated layer, clicks the command, sets the dialog and then
 * clicks Export. The order matters: the platform comes before the objects that run on it, and the
 * layer is chosen before its fields are ticked.
 */
#include "bench/writers/WriterRun.h"

#include "bench/writers/GeneratedLayer.h"
#include "command/ClassFactory.h"
#include "command/Identity.h"
#include "dialog/FrmExportDialog.h"
#include "platform/console/ConsolePlatform.h"
#include "platform/geometry/SpatialReference.h"
#include "platform/memory/MemoryMap.h"

#include <chrono>
#include <sstream>
#include <stdexcept>

namespace tarnwick::bench {

ExportTiming RunWriter(OutputFormat format, int64_t features, const std::string& target) {
    // Boxes and reports are kept out of the benchmark's own output and shown on failure.
    std::ostringstream messages;
    // The messages stream also keeps this text off standard output, where the parent process
    // expects just the figures.
    ConsolePlatform platform = MakeConsolePlatform({.out = &messages,
                                                    .terminal = false,
                                                    .quiet = true,
                                                    .yesNoAnswer = msgbox::kYes,
                                                    .saveAsPath = target,
                                                    .regionalSettings = RegionalSettings{}});
    InstallPlatform(platform.services);

    auto featureClass = std::make_shared<GeneratedFeatureClass>(
        features, geometry::SpatialReference::FromDefinition("EPSG:4326"));
    auto layer = std::make_shared<GeneratedLayer>("Lakes", featureClass);
    memory::MemoryMapFixture fixture = memory::MakeMapApplication({layer});
    // The map's reference differs from the layer's, to match the projection RunDirect makes from
    // EPSG:4326 to EPSG:3857.
    fixture.map->SetSpatialReference(geometry::SpatialReference::FromDefinition("EPSG:3857"));

    auto command = CreateObject(identity::kProgId);
    command->OnCreate(fixture.application);
    if (!command->Enabled()) {
        throw std::runtime_error("the command is not enabled over the generated map: " +
                                 messages.str());
    }
    command->OnClick();

    FrmExportDialog& dialog = ExportDialogInstance();
    dialog.ClickLayerType(static_cast<int>(LayerKind::Polygon));
    dialog.ChooseLayerItem(0);
    // These boxes and the ticked fields correspond to the columns the direct loop writes.
    for (CheckBox* box : {&dialog.ChkArea, &dialog.ChkPerimeter, &dialog.ChkCentroidCoordinates,
                          &dialog.chkPointsCoordinates}) {
        dialog.SetCheck(*box, true);
    }
    for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
        dialog.SetFieldChecked(i, true);
    }
    dialog.ClickExportOption(format == OutputFormat::Text ? 2 : 1);

    const auto start = std::chrono::steady_clock::now();
    dialog.CmdExport_Click();
    const auto stop = std::chrono::steady_clock::now();

    // Text in messages counts as a failure even when the recorder holds no report, so a timing is
    // returned only for a silent export.
    if (platform.recorder->Reported() || !messages.str().empty()) {
        throw std::runtime_error("the writer reported an error: " + messages.str());
    }
    return {std::chrono::duration<double>(stop - start).count()};
}

} // namespace tarnwick::bench
