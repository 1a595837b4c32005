// The XML writer: a declaration, a root element per layer kind and an element per feature with
// its identifier, measures and fields as attributes, and its vertices as child lines.
//
// Values and field names are escaped so that every file is well-formed, and lines are written in
// windows-1251, as the declaration says, with characters it lacks as character references.

#include "dialog/FrmExportDialog.h"
#include "export/ExportRunFrame.h"
#include "export/ValueText.h"
#include "export/Writers.h"
#include "export/XmlText.h"
#include "platform/Platform.h"

#include <memory>

namespace tarnwick {

namespace {

constexpr const char* kWriterName = "ExportGoogleMapXML ";
constexpr SaveTargetSettings kSaveTarget{".xml", "Text (*.xml)|*.xml", true};
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

struct ElementNames {
    const char* root;
    const char* head;
    const char* closing;
};

ElementNames NamesOf(LayerKind kind, bool singlePoint) {
    switch (kind) {
    case LayerKind::Point:
        return singlePoint ? ElementNames{"points", "<point> id=", ""}
                           : ElementNames{"points", "<mpoint id=", "</mpoint>"};
    case LayerKind::Polyline:
        return {"lines", "<line id=", "</line>"};
    case LayerKind::Polygon:
        break;
    }
    return {"polygons", "<polygon id=", "</polygon>"};
}

bool Ticked(const CheckBox& box) {
    return box.value == 1;
}

void AppendMeasure(std::string& text, const char* name, double value) {
    text += name;
    text += '"';
    AppendMeasureText(text, value);
    text += '"';
}

void AppendValue(std::string& text, const FieldValue& value, const RegionalSettings& settings) {
    text += '"';
    AppendXmlEscaped(text, ValueText(value, settings));
    text += '"';
}

void AppendCoordinates(std::string& text, const PointZM& p) {
    AppendMeasure(text, " Lng=", p.X);
    AppendMeasure(text, " Lat=", p.Y);
    AppendMeasure(text, " PointZ=", p.Z);
    AppendMeasure(text, " PointM=", p.M);
}

bool IsAscii(std::string_view text) {
    unsigned char high = 0;
    for (char c : text) {
        high |= static_cast<unsigned char>(c);
    }
    return high < 0x80;
}

class LineWriter {
public:
    explicit LineWriter(ITextOutput& output) : output_(output) {}
    void Write(std::string_view utf8) {
        if (IsAscii(utf8)) {
            // The same bytes in both encodings: most lines, all markup and numbers.
            output_.WriteLine(utf8);
            return;
        }
        bytes_.clear();
        AppendWindows1251(bytes_, utf8);
        output_.WriteLine(bytes_);
    }

private:
    ITextOutput& output_;
    std::string bytes_;
};

} // namespace

void ExportGoogleMapXML(FrmExportDialog& dialog) {
    std::unique_ptr<ITextOutput> output;
    try {
        auto target = PromptSaveTarget(dialog, kSaveTarget);
        if (!target) {
            return;
        }
        WaitCursor(true);
        output = FileSystem().OpenForOutput(*target);
        LineWriter lines(*output);
        lines.Write(kDeclaration);
        const std::string root = NamesOf(dialog.CurrentLayerKind(), false).root;
        lines.Write("<" + root + ">");

        const RegionalSettings& settings = Platform().regionalSettings;
        auto cursor = OpenFeatureSource(dialog);
        std::string element;
        std::string vertexLine;
        int64_t done = 0;
        for (auto feature = cursor->NextFeature(); feature; feature = cursor->NextFeature()) {
            const LayerKind kind = dialog.CurrentLayerKind();
            const FieldValue identifier =
                FieldValueOf(*feature, dialog.CboIdentifierField.text, dialog);
            const PreparedShape shape = PrepareShape(*feature, kind, identifier, dialog);
            const ElementNames names = NamesOf(kind, shape.singlePoint);

            element = names.head;
            AppendValue(element, identifier, settings);
            if (Ticked(dialog.ChkArea) && kind == LayerKind::Polygon) {
                AppendMeasure(element, " Area=", shape.area->Area());
            }
            if (Ticked(dialog.ChkPerimeter) && kind != LayerKind::Point) {
                AppendMeasure(element, " Perimeter=", shape.curve->Length());
            }
            if (Ticked(dialog.ChkCentroidCoordinates) && kind == LayerKind::Polygon) {
                auto centroid = shape.area->Centroid();
                AppendMeasure(element, " CentroidX=", centroid->X());
                AppendMeasure(element, " CentroidY=", centroid->Y());
            }
            for (int32_t i = 0; i < dialog.LstFields.ListCount(); ++i) {
                if (dialog.LstFields.Selected(i)) {
                    element += ' ';
                    element += XmlName(dialog.LstFields.List(i));
                    element += '=';
                    AppendValue(element, FieldValueOf(*feature, dialog.LstFields.List(i), dialog),
                                settings);
                }
            }

            const bool vertices = Ticked(dialog.chkPointsCoordinates);
            if (shape.singlePoint) {
                if (vertices) {
                    AppendCoordinates(element, Vertex(shape, 0));
                    element += " </point>";
                } else {
                    element += "</point>";
                }
                lines.Write(element);
            } else {
                element += '>';
                lines.Write(element);
                if (vertices) {
                    const int32_t count = VertexCount(shape);
                    for (int32_t v = 0; v < count; ++v) {
                        vertexLine = "<point ";
                        AppendCoordinates(vertexLine, Vertex(shape, v));
                        vertexLine += "/>";
                        lines.Write(vertexLine);
                    }
                }
                lines.Write(names.closing);
            }
            Progress(++done);
        }
        lines.Write("</" + root + ">");
        output->Close();
        WaitCursor(false);
    } catch (...) {
        ErrorRoute(kWriterName, output.get());
    }
}

} // namespace tarnwick
