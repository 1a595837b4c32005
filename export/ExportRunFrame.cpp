#include "export/ExportRunFrame.h"

#include "command/Identity.h"
#include "command/Mod_PublicFunctions.h"
#include "errors/CaughtError.h"
#include "errors/ErrorHandling.h"
#include "export/ValueText.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IMap.h"
#include "platform/Platform.h"

namespace tarnwick {

namespace {

template <class T> T& Required(const std::shared_ptr<T>& object) {
    if (!object) {
        Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
    }
    return *object;
}

template <class T, class U> std::shared_ptr<T> RequiredView(const std::shared_ptr<U>& shape) {
    Required(shape);
    auto view = QueryInterface<T>(shape);
    if (!view) {
        Raise(errors::kTypeMismatch, identity::kLibraryTitle,
              std::string(errors::kTypeMismatchText) +
                  ": the feature's shape does not fit the chosen layer kind.");
    }
    return view;
}

std::shared_ptr<ISpatialReference> FocusMapReference() {
    return Required(gFocusMap()).SpatialReference();
}

} // namespace

std::optional<std::string> PromptSaveTarget(FrmExportDialog& dialog,
                                            const SaveTargetSettings& settings) {
    ICommonDialog& saveDialog = Required(dialog.CmnDlgSaveFile);
    saveDialog.SetFileName("");
    saveDialog.SetDefaultExt(settings.defaultExt);
    saveDialog.SetFilter(settings.filter);
    saveDialog.SetDialogTitle(kSaveDialogTitle);
    saveDialog.ShowSave();
    const std::string target = saveDialog.FileName();
    if (target.empty()) {
        dialog.CurrentLayer = nullptr;
        return std::nullopt;
    }
    if (FileExists(target)) {
        const int32_t answer = MessageBox().MsgBox(
            "The file '" + target + "' already exists, \r\ndo you want to overwrite it?",
            msgbox::kYesNo | msgbox::kDefaultButton1, kSaveDialogTitle);
        if (answer != msgbox::kYes) {
            dialog.CurrentLayer = nullptr;
            return std::nullopt;
        }
        if (settings.deletesExisting) {
            FileSystem().Kill(target);
        }
    }
    return target;
}

void WaitCursor(bool on) {
    Screen().SetMousePointer(on ? pointer::kHourglass : pointer::kDefault);
}

void Progress(int64_t featuresDone) {
    Screen().Progress(featuresDone);
}

std::shared_ptr<IFeatureCursor> OpenFeatureSource(FrmExportDialog& dialog) {
    // Held, not borrowed: a map model may make the feature class anew at each asking.
    const auto featureClassHeld = Required(dialog.CurrentLayer).FeatureClass();
    IFeatureClass& featureClass = Required(featureClassHeld);
    QueryFilter filter;
    filter.SetWhereClause("");
    if (dialog.OptAllFeatures.value) {
        return featureClass.Search(&filter, false);
    }
    if (dialog.OptSelectedFeatures.value) {
        auto selection = RequiredView<IFeatureSelection>(dialog.CurrentLayer);
        auto cursor = Required(selection->SelectionSet()).Search(&filter, false);
        auto featureCursor = QueryInterface<IFeatureCursor>(cursor);
        if (!featureCursor) {
            Raise(errors::kTypeMismatch, identity::kLibraryTitle, errors::kTypeMismatchText);
        }
        return featureCursor;
    }
    Raise(errors::kObjectNotSet, identity::kLibraryTitle, errors::kObjectNotSetText);
}

FieldValue FieldValueOf(IFeature& feature, const std::string& text, FrmExportDialog& dialog) {
    const auto fieldsHeld = feature.Fields();
    IFields& fields = Required(fieldsHeld);
    int32_t index = fields.FindField(text);
    if (index < 0) {
        // The lists show alias names; find the field by its alias when no name matches.
        const int32_t count = fields.FieldCount();
        for (int32_t i = 0; i < count && index < 0; ++i) {
            if (fields.Field(i)->AliasName() == text) {
                index = i;
            }
        }
    }
    if (index < 0) {
        const std::string layer = dialog.CurrentLayer ? dialog.CurrentLayer->Name() : "";
        Raise(errors::kFieldNotFound, identity::kLibraryTitle,
              "The layer '" + layer + "' has no field named '" + text + "'.");
    }
    return feature.Value(index);
}

namespace {

PreparedShape ProjectedShape(IFeature& feature, LayerKind kind) {
    PreparedShape prepared;
    prepared.shape = feature.Shape();
    IGeometry& shape = Required(prepared.shape);
    switch (kind) {
    case LayerKind::Point:
        if (shape.GeometryType() == geometry_type::kPoint) {
            prepared.singlePoint = true;
            prepared.point = RequiredView<IPoint>(prepared.shape);
            prepared.point->Project(FocusMapReference());
        } else {
            auto multipoint = RequiredView<IMultipoint>(prepared.shape);
            multipoint->Project(FocusMapReference());
            prepared.vertices = RequiredView<IPointCollection>(multipoint);
        }
        break;
    case LayerKind::Polyline:
    case LayerKind::Polygon:
        prepared.curve = RequiredView<ICurve>(prepared.shape);
        prepared.curve->Project(FocusMapReference());
        shape.Project(FocusMapReference());
        if (kind == LayerKind::Polygon) {
            prepared.area = RequiredView<IArea>(prepared.shape);
        }
        prepared.vertices = RequiredView<IPointCollection>(prepared.shape);
        break;
    }
    return prepared;
}

} // namespace

PreparedShape PrepareShape(IFeature& feature, LayerKind kind, const FieldValue& identifier,
                           const FrmExportDialog& dialog) {
    try {
        return ProjectedShape(feature, kind);
    } catch (const Error& error) {
        if (error.Number() != errors::kProjectionError) {
            throw;
        }
        // The shape does not know whose it is; the user knows the feature by its identifier.
        const std::string layer = dialog.CurrentLayer ? dialog.CurrentLayer->Name() : "";
        Raise(error.Number(), error.Source(),
              "Feature with ID '" + ValueText(identifier, Platform().regionalSettings) +
                  "' of layer '" + layer + "': " + error.Description());
    }
}

int32_t VertexCount(const PreparedShape& prepared) {
    return prepared.singlePoint ? 1 : prepared.vertices->PointCount();
}

PointZM Vertex(const PreparedShape& prepared, int32_t index) {
    if (prepared.singlePoint) {
        IPoint& p = *prepared.point;
        return PointZM{p.X(), p.Y(), p.Z(), p.M()};
    }
    return prepared.vertices->Point(index);
}

void ErrorRoute(const std::string& writerName, ITextOutput* output) {
    const Error error = CaughtError();
    std::string description = error.Description();
    if (output != nullptr && output->IsOpen()) {
        // A failing close must not hide the error that brought us here: tell both.
        try {
            output->Close();
        } catch (...) {
            // An output that keeps its first failure raises it again at the close: told once.
            const std::string closing = CaughtError().Description();
            if (closing != error.Description()) {
                description += " (Closing the file failed too: " + closing + ")";
            }
        }
    }
    Screen().SetMousePointer(pointer::kDefault);
    ReportError(true, writerName + " " + FormatErrorLine(0), error.Number(), error.Source(),
                description, kReportModeRecorder, 0, 0, 0, 0);
}

} // namespace tarnwick
