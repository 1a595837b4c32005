#pragma once
// The export dialog: the user picks a layer kind, a layer of that kind, the identifier field,
// all or the selected features, the measures and fields, and the output; Export runs one writer.

#include "dialog/Controls.h"
#include "dialog/Form.h"
#include "export/ExportRequest.h"
#include "export/ExportResult.h"
#include "platform/ICommonDialog.h"
#include "platform/ILayer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

inline constexpr const char* kExportDialogCaption = "Export Features  Properties";
inline constexpr int32_t kExportDialogWidthTwips = 4980;
inline constexpr int32_t kExportDialogHeightTwips = 7185;

class FrmExportDialog final : public Form {
public:
    FrmExportDialog();

    // Controls, in four frames stacked from top to bottom.
    Control Frame2, Frame3, Frame1, Frame4;
    OptionButton opLayerType[3];
    Control Label1, Label2;
    ComboBox CboPolygonLayer, CboIdentifierField;
    OptionButton OptAllFeatures, OptSelectedFeatures;
    CheckBox ChkArea, ChkPerimeter, ChkCentroidCoordinates, chkPointsCoordinates;
    CheckListBox LstFields;
    // One a format of the export's registry that the dialog offers, in its order.
    std::vector<OptionButton> opExport;
    CommandButton CmdExport, CmdCancel;
    std::shared_ptr<ICommonDialog> CmnDlgSaveFile;

    // Members; they keep their values while the window is closed.
    std::vector<std::shared_ptr<IFeatureLayer>> PointLayers, PolylineLayers, PolygonLayers;
    std::shared_ptr<IFeatureLayer> CurrentLayer;

    // Every control, in tab order, for views.
    std::vector<const Control*> AllControls() const;
    LayerKind CurrentLayerKind() const;

    // What the user does. Each sets the control as a click or typing would and runs the
    // control's event, if it has one.
    void ClickLayerType(int index);
    void TypeLayerText(const std::string& text);
    void ChooseLayerItem(int32_t index);
    void CboPolygonLayer_Click();
    void TypeIdentifierText(const std::string& text);
    void ChooseIdentifierItem(int32_t index);
    void ClickAllFeatures();
    void ClickSelectedFeatures();
    void SetCheck(CheckBox& box, bool checked);
    void SetFieldChecked(int32_t index, bool checked);
    void ClickExportOption(int index);
    void CmdExport_Click();
    void CmdCancel_Click();

    void FillLayerList();

    // What the controls ask for, as an export request in the format of that name.
    ExportRequest RequestFromControls(const std::string& format) const;
    // What a writer's export gave: a run that the save-target prompt ended clears CurrentLayer.
    void ExportEnded(ExportResult result);
    // The result of the last Export clicked, none when it ran no writer.
    const std::optional<ExportResult>& LastResult() const { return lastResult_; }

    // The writers Export dispatches to, one an option of opExport; a test may put its own in
    // their place.
    using Writer = std::function<void(FrmExportDialog&)>;
    void SetWriters(std::vector<Writer> writers) { writers_ = std::move(writers); }

protected:
    void InitializeControls() override;
    void Form_Load() override;

private:
    void opLayerType_Click(int index);
    std::vector<Writer> writers_;
    std::optional<ExportResult> lastResult_;
};

// The one dialog of the library, in the run context bound on this thread.
FrmExportDialog& ExportDialogInstance();
bool ExportDialogExists();

} // namespace tarnwick
