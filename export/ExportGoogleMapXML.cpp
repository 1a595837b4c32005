// The XML writer: a declaration, a root element per layer kind and an element per feature with
// its identifier, measures and fields as attributes, and its vertices as child lines.
//
// Values and field names are escaped so that every file is well-formed, and lines are written in
// windows-1251, as the declaration says, with characters it lacks as character references.

#include "dialog/FrmExportDialog.h"
#include "export/ExportRunFrame.h"
#include "export/FeatureRun.h"
#include "export/ValueText.h"
#include "export/Writers.h"
#include "export/XmlText.h"
#include "platform/Platform.h"

#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

namespace {

constexpr const char* kWriterName = "ExportGoogleMapXML ";
constexpr SaveTargetSettings kSaveTarget{".xml", "Text (*.xml)|*.xml"};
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

void AppendMeasure(std::string& text, const char* name, double value) {
    text += name;
    text += '"';
    AppendMeasureText(text, value);
    text += '"';
}

void AppendValue(std::string& text, const FieldValue& value, const RegionalSettings& settings) {
    thread_local std::string valueText;
    valueText.clear();
    AppendValueText(valueText, value, settings);
    text += '"';
    AppendXmlEscaped(text, valueText);
    text += '"';
}

void AppendCoordinates(std::string& text, const PointZM& p) {
    AppendMeasure(text, " Lng=", p.X);
    AppendMeasure(text, " Lat=", p.Y);
    AppendMeasure(text, " PointZ=", p.Z);
    AppendMeasure(text, " PointM=", p.M);
}

void AppendPlace(std::string& text, const FeatureRecord::Place& place) {
    text += " Part=\"" + std::to_string(place.part) + "\" Ring=\"" + std::to_string(place.ring) +
            "\" Vertex=\"" + std::to_string(place.vertex) + '"';
}

bool IsAscii(std::string_view text) {
    unsigned char high = 0;
    for (char c : text) {
        high |= static_cast<unsigned char>(c);
    }
    return high < 0x80;
}

// Lines go out in windows-1251, as the declaration says.
void AddLine(FeatureLines& lines, std::string_view utf8) {
    if (IsAscii(utf8)) {
        // The same bytes in both encodings: most lines, all markup and numbers.
        lines.Add(utf8);
        return;
    }
    thread_local std::string bytes;
    bytes.clear();
    AppendWindows1251(bytes, utf8);
    lines.Add(bytes);
}

// The element's own attribute names (a single point's stand as text inside it, but a reader
// takes them as names all the same); no field may take one of them.
const std::vector<std::string> kOwnAttributes{"id",  "Area", "Perimeter", "CentroidX", "CentroidY",
                                              "Lng", "Lat",  "PointZ",    "PointM"};

class XmlLines final : public FeatureWriter {
public:
    XmlLines(ITextOutput& output, const ExportPlan& plan) : output_(output) {
        // Field names are made into XML names once, not for every element.
        std::vector<std::string> fields;
        for (const PlannedField& field : plan.fields) {
            fields.push_back(field.text);
        }
        // The extra measures' names are taken only when they are written, so that a field of
        // that name keeps its name otherwise.
        std::vector<std::string> own = kOwnAttributes;
        if (plan.centroidLonLat) {
            own.insert(own.end(), {"CentroidLon", "CentroidLat"});
        }
        if (plan.vertexIndex) {
            own.insert(own.end(), {"Part", "Ring", "Vertex"});
        }
        for (const std::string& name : XmlAttributeNames(fields, own)) {
            names_.push_back(' ' + name + '=');
        }
    }

    void Format(const ExportPlan& plan, const FeatureRecord& record,
                FeatureLines& lines) const override {
        const ElementNames names = NamesOf(plan.kind, record.singlePoint);
        thread_local std::string element;
        element = names.head;
        AppendValue(element, record.identifier, plan.settings);
        if (plan.area && plan.kind == LayerKind::Polygon) {
            AppendMeasure(element, " Area=", record.area);
        }
        if (plan.perimeter && plan.kind != LayerKind::Point) {
            AppendMeasure(element, " Perimeter=", record.perimeter);
        }
        if (plan.centroid && plan.kind == LayerKind::Polygon) {
            AppendMeasure(element, " CentroidX=", record.centroid.X);
            AppendMeasure(element, " CentroidY=", record.centroid.Y);
            if (plan.centroidLonLat) {
                AppendMeasure(element, " CentroidLon=", record.centroidLonLat.X);
                AppendMeasure(element, " CentroidLat=", record.centroidLonLat.Y);
            }
        }
        for (size_t i = 0; i < record.fields.size(); ++i) {
            element += names_[i];
            AppendValue(element, record.fields[i], plan.settings);
        }

        if (record.singlePoint) {
            if (plan.vertices) {
                AppendCoordinates(element, record.vertices.front());
                if (plan.vertexIndex) {
                    AppendPlace(element, record.places.front());
                }
                element += " </point>";
            } else {
                element += "</point>";
            }
            AddLine(lines, element);
            return;
        }
        element += '>';
        AddLine(lines, element);
        if (plan.vertices) {
            thread_local std::string vertexLine;
            for (size_t v = 0; v < record.vertices.size(); ++v) {
                vertexLine = "<point ";
                AppendCoordinates(vertexLine, record.vertices[v]);
                if (plan.vertexIndex) {
                    AppendPlace(vertexLine, record.places[v]);
                }
                vertexLine += "/>";
                lines.Add(vertexLine);
            }
        }
        lines.Add(names.closing);
    }

    void Put(const FeatureRecord& /*record*/, const FeatureLines& lines, size_t first, size_t count,
             bool /*complete*/) override {
        for (size_t i = first; i < first + count; ++i) {
            output_.WriteLine(lines.Line(i));
        }
    }

private:
    ITextOutput& output_;
    std::vector<std::string> names_;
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
        output = FileSystem().OpenForOutput(target->path, target->replaceExisting);
        output->WriteLine(kDeclaration);
        const std::string root = NamesOf(dialog.CurrentLayerKind(), false).root;
        output->WriteLine("<" + root + ">");

        auto cursor = OpenFeatureSource(dialog);
        const ExportPlan plan = PlanExport(dialog, PlanSettings{});
        XmlLines lines(*output, plan);
        RunFeatures(*cursor, plan, lines);
        cursor.reset();
        output->WriteLine("</" + root + ">");
        output->Close();
        WaitCursor(false);
        RunEnded(true);
    } catch (...) {
        ErrorRoute(kWriterName, output.get());
    }
}

} // namespace tarnwick
