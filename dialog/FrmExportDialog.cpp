/*
 * Keeps the export dialog's state: it lays out the controls, sorts the map's feature layers by
 * shape type, and turns the user's choices into an export request. Loading resets the controls and
 * then fills the layer lists from gFocusMap, so the map has to be captured before the window is
 * loaded. Picking a layer sets CurrentLayer and fills the field lists. Export calls the writer
 * paired by index with the chosen option; the standard writers read the controls through
 * RequestFromControls and report back through ExportEnded. One dialog is kept for a run and
 * outlives its window.
 */
#include "dialog/FrmExportDialog.h"

#include "command/Identity.h"
#include "command/Mod_PublicFunctions.h"
#include "dialog/Writers.h"
#include "errors/CaughtError.h"
#include "export/ExportFormats.h"
#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/IMap.h"
#include "platform/Int16.h"
#include "platform/Platform.h"
#include "platform/RunContext.h"

#include <unordered_map>

namespace tarnwick {

namespace {

template <class C>
void Place(C& control, const char* name, ControlKind kind, const char* caption, const char* frame,
           TwipsRect rect) {
    // Starting from a fresh object drops the items, ticks and values of an earlier load, not just
    // the layout.
    control = C{};
    control.name = name;
    control.kind = kind;
    control.caption = caption;
    control.frame = frame;
    control.rect = rect;
}

// Leaves at most one option of the group on; an index outside the group turns them all off.
void TurnOn(OptionButton* group, size_t count, int index) {
    for (size_t i = 0; i < count; ++i) {
        group[i].value = (static_cast<int>(i) == index);
    }
}

// The formats the dialog offers, in the registry's order.
std::vector<const ExportFormat*> DialogFormats() {
    std::vector<const ExportFormat*> offered;
    for (const ExportFormat& format : ExportFormats()) {
        // A format without a caption gets no option. This filter decides both opExport and
        // writers_, which keeps their indexes in step.
        if (format.dialogOption.caption != nullptr) {
            offered.push_back(&format);
        }
    }
    return offered;
}

// The writer of a format: the procedure of its name, or the general one.
FrmExportDialog::Writer WriterOf(const ExportFormat& format) {
    const std::string name = format.name;
    if (name == "excel") {
        return ExportExcell;
    }
    if (name == "xml") {
        return ExportGoogleMapXML;
    }
    if (name == "txt") {
        return ExportTXT;
    }
    // The lambda holds its own copy of the name, since the writer is called after this function
    // has returned.
    return [name](FrmExportDialog& dialog) { ExportInFormat(dialog, name); };
}

bool IsUsableShapeType(int32_t type, int32_t a, int32_t b = -1) {
    return type == a || type == b;
}

} // namespace

FrmExportDialog::FrmExportDialog() {
    InitializeControls();
    // The writers are built once and not on each load, so a set put in by SetWriters survives
    // closing and reopening the window.
    for (const ExportFormat* format : DialogFormats()) {
        writers_.push_back(WriterOf(*format));
    }
}

void FrmExportDialog::InitializeControls() {
    using K = ControlKind;
    Place(Frame2, "Frame2", K::Frame, "", "", {80, 0, 4815, 1575});
    Place(opLayerType[0], "opLayerType(0)", K::OptionButton, "Point", "Frame2",
          {120, 240, 855, 375});
    Place(opLayerType[1], "opLayerType(1)", K::OptionButton, "Polyline", "Frame2",
          {1080, 240, 855, 375});
    Place(opLayerType[2], "opLayerType(2)", K::OptionButton, "Polygon", "Frame2",
          {2160, 240, 1095, 375});
    // Polyline starts on, so after a load the layer box lists PolylineLayers.
    opLayerType[1].value = true;
    Place(Label1, "Label1", K::Label, "Select Layer:", "Frame2", {120, 840, 1815, 255});
    Place(Label2, "Label2", K::Label, "Identifier Field:", "Frame2", {2520, 840, 1695, 255});
    Place(CboPolygonLayer, "CboPolygonLayer", K::ComboBox, "", "Frame2", {120, 1080, 2175, 315});
    Place(CboIdentifierField, "CboIdentifierField", K::ComboBox, "", "Frame2",
          {2520, 1080, 2175, 315});

    Place(Frame3, "Frame3", K::Frame, "", "", {80, 1560, 4815, 615});
    // Both feature options start off; Form_Load turns All Features on near its end, and until then
    // a request says NotChosen.
    Place(OptAllFeatures, "OptAllFeatures", K::OptionButton, "All Features", "Frame3",
          {240, 240, 1455, 255});
    Place(OptSelectedFeatures, "OptSelectedFeatures", K::OptionButton, "Selected Features",
          "Frame3", {1800, 240, 1695, 255});

    Place(Frame1, "Frame1", K::Frame, "", "", {80, 2160, 4815, 3135});
    Place(ChkArea, "ChkArea", K::CheckBox, "Area", "Frame1", {240, 240, 975, 255});
    Place(ChkPerimeter, "ChkPerimeter", K::CheckBox, "Perimeter", "Frame1", {240, 600, 1095, 255});
    Place(ChkCentroidCoordinates, "ChkCentroidCoordinates", K::CheckBox, "Centroid", "Frame1",
          {240, 960, 1095, 255});
    Place(chkPointsCoordinates, "chkPointsCoordinates", K::CheckBox, "Vertex", "Frame1",
          {240, 1320, 975, 255});
    Place(LstFields, "LstFields", K::CheckListBox, "", "Frame1", {1560, 240, 3135, 2760});

    Place(Frame4, "Frame4", K::Frame, "", "", {120, 5400, 4815, 1695});
    const std::vector<const ExportFormat*> formats = DialogFormats();
    opExport.resize(formats.size());
    for (size_t i = 0; i < formats.size(); ++i) {
        const DialogOption& option = formats[i]->dialogOption;
        const std::string name = "opExport(" + std::to_string(i) + ")";
        Place(opExport[i], name.c_str(), K::OptionButton, option.caption, "Frame4",
              {option.left, option.top, option.width, option.height});
    }
    // front() needs an element, so the registry has to offer at least one format with a caption.
    opExport.front().value = true;
    Place(CmdExport, "CmdExport", K::CommandButton, "&Export", "Frame4", {3600, 720, 1095, 375});
    CmdExport.isDefault = true;
    Place(CmdCancel, "CmdCancel", K::CommandButton, "&Cancel", "Frame4", {3600, 1200, 1095, 375});
    CmdCancel.isCancel = true;

    // The save dialog is made once and kept through later loads; while the platform has no factory
    // for it the pointer stays null.
    if (!CmnDlgSaveFile && Platform().createCommonDialog) {
        CmnDlgSaveFile = Platform().createCommonDialog();
    }
}

// The pointers lead to the form's own members, so they must not be used after the form is gone.
std::vector<const Control*> FrmExportDialog::AllControls() const {
    std::vector<const Control*> controls{
        &Frame2,    &opLayerType[0], &opLayerType[1],         &opLayerType[2],
        &Label1,    &Label2,         &CboPolygonLayer,        &CboIdentifierField,
        &Frame3,    &OptAllFeatures, &OptSelectedFeatures,    &Frame1,
        &ChkArea,   &ChkPerimeter,   &ChkCentroidCoordinates, &chkPointsCoordinates,
        &LstFields, &Frame4};
    for (const OptionButton& option : opExport) {
        controls.push_back(&option);
    }
    controls.push_back(&CmdExport);
    controls.push_back(&CmdCancel);
    return controls;
}

LayerKind FrmExportDialog::CurrentLayerKind() const {
    if (opLayerType[0].value) {
        return LayerKind::Point;
    }
    if (opLayerType[1].value) {
        return LayerKind::Polyline;
    }
    return LayerKind::Polygon;
}

void FrmExportDialog::Form_Load() {
    try {
        // The lists outlive the window, so without clearing them a second load would list the same
        // layers twice.
        PointLayers.clear();
        PolylineLayers.clear();
        PolygonLayers.clear();

        auto sort = [this](const std::shared_ptr<IFeatureLayer>& layer) {
            auto featureClass = layer->FeatureClass();
            if (!featureClass) {
                Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
            }
            const int32_t type = featureClass->ShapeType();
            // Points and multipoints share one list; a shape type outside the four tested here
            // goes into none.
            if (IsUsableShapeType(type, geometry_type::kPoint, geometry_type::kMultipoint)) {
                PointLayers.push_back(layer);
            }
            if (type == geometry_type::kPolyline) {
                PolylineLayers.push_back(layer);
            }
            if (type == geometry_type::kPolygon) {
                PolygonLayers.push_back(layer);
            }
        };

        auto map = gFocusMap();
        if (!map) {
            Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
        }
        const int16_t last = ToInt16(static_cast<int64_t>(map->LayerCount()) - 1);
        for (int32_t i = 0; i <= last; ++i) {
            auto layer = map->Layer(i);
            // The walk matches FindLayerByName: top-level layers and the direct members of groups,
            // nothing deeper.
            if (QueryInterface<IGroupLayer>(layer)) {
                auto composite = QueryInterface<ICompositeLayer>(layer);
                const int16_t lastMember = ToInt16(static_cast<int64_t>(composite->Count()) - 1);
                for (int32_t j = 0; j <= lastMember; ++j) {
                    if (auto member = QueryInterface<IFeatureLayer>(composite->Layer(j))) {
                        sort(member);
                    }
                }
            } else if (auto featureLayer = QueryInterface<IFeatureLayer>(layer)) {
                sort(featureLayer);
            }
        }

        OptAllFeatures.value = true;
        OptSelectedFeatures.value = false;
        FillLayerList();
    } catch (...) {
        ShowErrorBox(CaughtError().Description(), identity::kLibraryTitle);
    }
}

void FrmExportDialog::FillLayerList() {
    CboPolygonLayer.Clear();
    const auto& list = opLayerType[0].value   ? PointLayers
                       : opLayerType[1].value ? PolylineLayers
                                              : PolygonLayers;
    const int16_t count = ToInt16(static_cast<int64_t>(list.size()));
    // k counts from 1 and the vector from 0: three layers run k = 1 to 3 and read entries 0 to 2.
    for (int32_t k = 1; k <= count; ++k) {
        CboPolygonLayer.AddItem(list[static_cast<size_t>(k - 1)]->Name());
    }
    // The fields shown belonged to the layer picked before; CboPolygonLayer_Click fills both lists
    // again for the next one.
    CboIdentifierField.Clear();
    LstFields.Clear();
}

void FrmExportDialog::opLayerType_Click(int) {
    try {
        // The index is not needed, as FillLayerList reads the option values, which ClickLayerType
        // sets beforehand.
        FillLayerList();
    } catch (...) {
        // This click has no handler of its own; its errors are shown like the others'.
        ShowErrorBox(CaughtError().Description(), identity::kLibraryTitle);
    }
}

void FrmExportDialog::CboPolygonLayer_Click() {
    try {
        // The layer is found by the text in the box, not by listIndex; with no match CurrentLayer
        // becomes null and the field lists stay as they are.
        CurrentLayer = FindLayerByName(CboPolygonLayer.text);
        if (!CurrentLayer) {
            return;
        }
        auto featureClass = CurrentLayer->FeatureClass();
        if (!featureClass) {
            Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
        }
        auto fields = featureClass->Fields();
        CboIdentifierField.Clear();
        LstFields.Clear();
        const int32_t count = fields->FieldCount();
        for (int32_t i = 0; i < count; ++i) {
            auto field = fields->Field(i);
            // Relies on the numeric order of the field types: those above kOID are left out of
            // both lists. Entry numbers can therefore differ from field numbers: if field 1 of
            // three is left out, field 2 becomes entry 1.
            if (field->Type() <= field_type::kOID) {
                const std::string alias = field->AliasName();
                CboIdentifierField.AddItem(alias);
                LstFields.AddItem(alias);
            }
        }
        // Only the text is set; listIndex stays at -1 from Clear. The test avoids calling front()
        // when no field was listed.
        CboIdentifierField.text =
            CboIdentifierField.items.empty() ? std::string() : CboIdentifierField.items.front();

        auto selection = QueryInterface<IFeatureSelection>(CurrentLayer);
        if (!selection) {
            Raise(errors::kTypeMismatch, identity::kLibraryTitle, errors::kTypeMismatchText);
        }
        OptSelectedFeatures.enabled = selection->SelectionSet()->Count() != 0;
    } catch (...) {
        ShowErrorBox(CaughtError().Description(), identity::kLibraryTitle);
    }
}

void FrmExportDialog::ClickLayerType(int index) {
    TurnOn(opLayerType, 3, index);
    opLayerType_Click(index);
    NotifyChanged();
}

// Typing changes the text and index alone: CurrentLayer and the field lists stay as they were,
// since CboPolygonLayer_Click is not run.
void FrmExportDialog::TypeLayerText(const std::string& text) {
    CboPolygonLayer.text = text;
    CboPolygonLayer.listIndex = -1;
    NotifyChanged();
}

void FrmExportDialog::ChooseLayerItem(int32_t index) {
    CboPolygonLayer.listIndex = index;
    // The text has to be in place before the click handler, which looks the layer up by it. An
    // index outside the items makes at() throw std::out_of_range.
    CboPolygonLayer.text = CboPolygonLayer.items.at(static_cast<size_t>(index));
    CboPolygonLayer_Click();
    NotifyChanged();
}

void FrmExportDialog::TypeIdentifierText(const std::string& text) {
    // Typed text need not match an item; RequestFromControls passes it on unchanged as the
    // identifier.
    CboIdentifierField.text = text;
    CboIdentifierField.listIndex = -1;
    NotifyChanged();
}

void FrmExportDialog::ChooseIdentifierItem(int32_t index) {
    CboIdentifierField.listIndex = index;
    CboIdentifierField.text = CboIdentifierField.items.at(static_cast<size_t>(index));
    NotifyChanged();
}

void FrmExportDialog::ClickAllFeatures() {
    if (OptAllFeatures.enabled) {
        OptAllFeatures.value = true;
        OptSelectedFeatures.value = false;
    }
    NotifyChanged();
}

void FrmExportDialog::ClickSelectedFeatures() {
    if (OptSelectedFeatures.enabled) {
        OptSelectedFeatures.value = true;
        OptAllFeatures.value = false;
    }
    NotifyChanged();
}

void FrmExportDialog::SetCheck(CheckBox& box, bool checked) {
    box.value = checked ? 1 : 0;
    NotifyChanged();
}

void FrmExportDialog::SetFieldChecked(int32_t index, bool checked) {
    LstFields.selected.at(static_cast<size_t>(index)) = checked;
    NotifyChanged();
}

void FrmExportDialog::ClickExportOption(int index) {
    TurnOn(opExport.data(), opExport.size(), index);
    NotifyChanged();
}

void FrmExportDialog::CmdExport_Click() {
    // Cleared first, so LastResult does not show an earlier result when no writer runs or one
    // throws.
    lastResult_.reset();
    // The second bound covers a SetWriters list shorter than the options: an option beyond it runs
    // nothing.
    for (size_t i = 0; i < opExport.size() && i < writers_.size(); ++i) {
        if (opExport[i].value) {
            writers_[i](*this);
            break;
        }
    }
    NotifyChanged();
}

ExportRequest FrmExportDialog::RequestFromControls(const std::string& format) const {
    ExportRequest request;
    request.map = gFocusMap();
    LayerRequest layer;
    layer.layer = CurrentLayer;
    layer.kind = CurrentLayerKind();
    layer.features = OptAllFeatures.value        ? FeatureChoice::All
                     : OptSelectedFeatures.value ? FeatureChoice::Selected
                                                 : FeatureChoice::NotChosen;
    layer.identifier = CboIdentifierField.text;
    // An entry is looked up by its text, and as the n-th of its text where texts repeat.
    std::unordered_map<std::string, int32_t> entriesBefore;
    for (int32_t i = 0; i < LstFields.ListCount(); ++i) {
        const std::string& text = LstFields.List(i);
        // Counted for unticked entries too: with Name, Name, Area and the last two ticked, the
        // request gets {Name, 1} and {Area, 0}.
        const int32_t sameTextBefore = entriesBefore[text]++;
        if (LstFields.Selected(i)) {
            layer.fields.push_back({text, sameTextBefore});
        }
    }
    request.layers.push_back(std::move(layer));
    request.measures = {.area = ChkArea.value == 1,
                        .perimeter = ChkPerimeter.value == 1,
                        .centroid = ChkCentroidCoordinates.value == 1,
                        .vertices = chkPointsCoordinates.value == 1};
    // The host's own choices beyond the dialog's controls.
    request.extra = Platform().extraMeasures;
    request.threads = Platform().exportThreads;
    request.format = format;
    request.target.saveAs = CmnDlgSaveFile;
    return request;
}

void FrmExportDialog::ExportEnded(ExportResult result) {
    if (result.refusal && (result.refusal->reason == Refusal::Reason::SaveAsCancelled ||
                           result.refusal->reason == Refusal::Reason::OverwriteDeclined)) {
        // Other results keep CurrentLayer, so Export can be clicked again at once; after these two
        // the layer has to be picked anew.
        CurrentLayer = nullptr;
    }
    lastResult_ = std::move(result);
}

// Closes the window but not the object: the form stays with its owner, and its controls are reset
// at the next load.
void FrmExportDialog::CmdCancel_Click() {
    Unload();
}

namespace {

// The one dialog of a run, made when first asked for.
struct DialogInstance {
    std::unique_ptr<FrmExportDialog> dialog;
};

} // namespace

FrmExportDialog& ExportDialogInstance() {
    // Constructing the form makes no window; that waits for the first hWnd call.
    auto& instance = CurrentRunContext().Kept<DialogInstance>().dialog;
    if (!instance) {
        instance = std::make_unique<FrmExportDialog>();
    }
    return *instance;
}

bool ExportDialogExists() {
    return CurrentRunContext().Kept<DialogInstance>().dialog != nullptr;
}

} // namespace tarnwick
