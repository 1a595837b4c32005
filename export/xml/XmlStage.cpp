// The XML writer: a declaration, a root element per layer kind and an element per feature with
// its identifier, measures and fields as attributes, and its vertices as child lines.
//
// Values and field names are escaped so that every file is well-formed, and lines are written in
// windows-1251, as the declaration says, with characters it lacks as character references.

#include "export/xml/XmlStage.h"

#include "export/CountedLines.h"
#include "export/ValueText.h"
#include "export/XmlText.h"
#include "platform/Platform.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarnwick {

namespace {

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

struct ElementNames {
    const char* root;
    std::string_view head;
    std::string_view closing;
};

ElementNames NamesOf(LayerKind kind, bool singlePoint) {
    switch (kind) {
    case LayerKind::Point:
        return singlePoint ? ElementNames{"points", "<point> id=\"", ""}
                           : ElementNames{"points", "<mpoint id=\"", "</mpoint>"};
    case LayerKind::Polyline:
        return {"lines", "<line id=\"", "</line>"};
    case LayerKind::Polygon:
        break;
    }
    return {"polygons", "<polygon id=\"", "</polygon>"};
}

// Each name carries its opening quote.
void AppendMeasure(std::string& text, std::string_view name, double value) {
    text += name;
    AppendMeasureText(text, value);
    text += '"';
}

// Which values' text may hold bytes to escape. A string may; an integer's digits never do; a
// number's or a date's only where the regional separator or formats bring such bytes.
class ValueEscaping {
public:
    explicit ValueEscaping(const RegionalSettings& settings)
        : numbers_(!IsPlainAttributeText(settings.decimalSeparator)),
          dates_(!IsPlainAttributeText(settings.shortDateFormat) ||
                 !IsPlainAttributeText(settings.longTimeFormat)) {}

    bool MayNeed(const FieldValue& value) const {
        if (std::holds_alternative<double>(value) || std::holds_alternative<float>(value)) {
            return numbers_;
        }
        return std::holds_alternative<Date>(value) && dates_;
    }

private:
    bool numbers_;
    bool dates_;
};

// The value and its closing quote. A string is its own text, so it is escaped from where it is
// held; text that needs no escaping is written straight into the element. Inlined, as it runs
// for every attribute and its call cost as much as its own work.
[[gnu::always_inline]] inline void AppendValue(std::string& text, const FieldValue& value,
                                               const RegionalSettings& settings,
                                               const ValueEscaping& escaping) {
    if (const auto* string = std::get_if<std::string>(&value)) {
        AppendXmlEscaped1251(text, *string);
    } else if (escaping.MayNeed(value)) {
        thread_local std::string valueText;
        valueText.clear();
        AppendValueText(valueText, value, settings);
        AppendXmlEscaped1251(text, valueText);
    } else {
        AppendValueText(text, value, settings);
    }
    text += '"';
}

// After the caller's ` Lng="`, joined to what stands before it in one piece; each name after
// it carries the quote that closes the value before.
void AppendCoordinates(std::string& text, const PointZM& p) {
    AppendMeasureText(text, p.X);
    text += "\" Lat=\"";
    AppendMeasureText(text, p.Y);
    text += "\" PointZ=\"";
    AppendMeasureText(text, p.Z);
    text += "\" PointM=\"";
    AppendMeasureText(text, p.M);
    text += '"';
}

void AppendNumbered(std::string& text, std::string_view name, int32_t number) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text += name;
    text.append(digits, end);
    text += '"';
}

void AppendPlace(std::string& text, const FeatureRecord::Place& place) {
    AppendNumbered(text, " Part=\"", place.part);
    AppendNumbered(text, " Ring=\"", place.ring);
    AppendNumbered(text, " Vertex=\"", place.vertex);
}

// The attribute names a feature's element has of its own in this export, which no field on it
// may take: the identifier and the measures written on it, and a single point's coordinates
// (which stand as text inside it, but a reader takes them as names all the same). A vertex's
// coordinates on a child line are that line's, not the element's.
std::vector<std::string> OwnAttributes(const ExportPlan& plan, bool singlePoint) {
    std::vector<std::string> own{"id"};
    if (plan.area && plan.kind == LayerKind::Polygon) {
        own.emplace_back("Area");
    }
    if (plan.perimeter && plan.kind != LayerKind::Point) {
        own.emplace_back("Perimeter");
    }
    if (plan.centroid && plan.kind == LayerKind::Polygon) {
        own.insert(own.end(), {"CentroidX", "CentroidY"});
        if (plan.centroidLonLat) {
            own.insert(own.end(), {"CentroidLon", "CentroidLat"});
        }
    }
    if (singlePoint && plan.vertices) {
        own.insert(own.end(), {"Lng", "Lat", "PointZ", "PointM"});
        if (plan.vertexIndex) {
            own.insert(own.end(), {"Part", "Ring", "Vertex"});
        }
    }
    return own;
}

// The fields' attribute names on an element, in windows-1251, each with its blank, "=" and
// quote. An XML name holds only characters the code page has, so none becomes a reference.
std::vector<std::string> FieldAttributes(const std::vector<std::string>& fields,
                                         const std::vector<std::string>& own) {
    std::vector<std::string> attributes;
    for (const std::string& name : XmlAttributeNames(fields, own)) {
        attributes.push_back(' ' + Utf8ToWindows1251(name) + "=\"");
    }
    return attributes;
}

// Lines are built in windows-1251, as the declaration says: the markup and the numbers are
// ASCII, the field names are converted once here, and values are converted as they are escaped.
class XmlLines final : public FeatureWriter {
public:
    XmlLines(ITextOutput& output, const ExportPlan& plan)
        : output_(output), element_(NamesOf(plan.kind, false)),
          singlePoint_(NamesOf(plan.kind, true)), escaping_(plan.settings) {
        // Field names are made into XML names once, not for every element.
        std::vector<std::string> fields;
        for (const PlannedField& field : plan.fields) {
            fields.push_back(field.text);
        }
        // A field is renamed only where it meets a name the element has of its own.
        names_ = FieldAttributes(fields, OwnAttributes(plan, false));
        singlePointNames_ = plan.kind == LayerKind::Point
                                ? FieldAttributes(fields, OwnAttributes(plan, true))
                                : names_;
    }

    void Format(const ExportPlan& plan, const FeatureRecord& record,
                FeatureLines& lines) const override {
        const ElementNames& names = record.singlePoint ? singlePoint_ : element_;
        thread_local std::string element;
        element = names.head;
        AppendValue(element, record.identifier, plan.settings, escaping_);
        if (plan.area && plan.kind == LayerKind::Polygon) {
            AppendMeasure(element, " Area=\"", record.area);
        }
        if (plan.perimeter && plan.kind != LayerKind::Point) {
            AppendMeasure(element, " Perimeter=\"", record.perimeter);
        }
        if (plan.centroid && plan.kind == LayerKind::Polygon) {
            AppendMeasure(element, " CentroidX=\"", record.centroid.X);
            AppendMeasure(element, " CentroidY=\"", record.centroid.Y);
            if (plan.centroidLonLat) {
                AppendMeasure(element, " CentroidLon=\"", record.centroidLonLat.X);
                AppendMeasure(element, " CentroidLat=\"", record.centroidLonLat.Y);
            }
        }
        const std::vector<std::string>& fieldNames =
            record.singlePoint ? singlePointNames_ : names_;
        for (size_t i = 0; i < record.fields.size(); ++i) {
            element += fieldNames[i];
            AppendValue(element, record.fields[i], plan.settings, escaping_);
        }

        if (record.singlePoint) {
            if (plan.vertices) {
                element += " Lng=\"";
                AppendCoordinates(element, record.vertices.front());
                if (plan.vertexIndex) {
                    AppendPlace(element, record.places.front());
                }
                element += " </point>";
            } else {
                element += "</point>";
            }
            lines.Add(element);
            return;
        }
        element += '>';
        lines.Add(element);
        if (plan.vertices) {
            thread_local std::string vertexLine;
            for (size_t v = 0; v < record.vertices.size(); ++v) {
                vertexLine = "<point  Lng=\"";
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
    ITextOutput* LinesOutput() override { return &output_; }

private:
    ITextOutput& output_;
    const ElementNames element_;
    const ElementNames singlePoint_;
    const ValueEscaping escaping_;
    // In windows-1251, each with its blank, "=" and quote; a single point's apart, as its own
    // attributes differ.
    std::vector<std::string> names_;
    std::vector<std::string> singlePointNames_;
};

// The declaration, the layer kind's root element, and an element per feature within it.
class XmlStage final : public WriterStage {
public:
    void Open(const SaveTarget& target) override {
        output_ = FileSystem().OpenForOutput(target.path, target.replaceExisting);
        output_->WriteLine(kDeclaration);
    }
    void BeginLayer(const ExportPlan& plan) override {
        root_ = NamesOf(plan.kind, false).root;
        output_->WriteLine("<" + root_ + ">");
        lines_.Reset(*output_);
    }
    FeatureWriter& Features(const ExportPlan& plan) override {
        xml_.emplace(lines_, plan);
        return *xml_;
    }
    void EndLayer() override {
        xml_.reset();
        output_->WriteLine("</" + root_ + ">");
    }
    void Close() override { output_->Close(); }
    void Abandon() override {
        if (output_ && output_->IsOpen()) {
            output_->Discard();
        }
    }
    int64_t Rows() const override { return lines_.Count(); }

private:
    std::unique_ptr<ITextOutput> output_;
    std::string root_;
    CountedLines lines_;
    std::optional<XmlLines> xml_;
};

} // namespace

std::unique_ptr<WriterStage> MakeXmlStage() {
    return std::make_unique<XmlStage>();
}

} // namespace tarnwick
