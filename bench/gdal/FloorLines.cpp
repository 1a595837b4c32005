/*
 * Turns features into tab-separated rows or XML elements and puts them into an OutputBuffer that
 * the caller owns and must keep alive as long as the writer. The two factories at the end pick the
 * form; the caller then asks for the header once, for each feature in turn, and for the footer,
 * which has content only in XML. Both forms take the same FloorFeature, blank or leave out the
 * measures that the layer's kind lacks, and share one date routine.
 */
#include "bench/gdal/FloorLines.h"

#include "bench/writers/Windows1251.h"

namespace tarnwick::bench {
namespace {

// The short date of the C locale's regional settings.
void PutDay(OutputBuffer& out, const FloorFeature& f) {
    // Holds for 0 to 99 and pads with a zero, so month 9 and day 6 of 2021 give 09/06/2021; the
    // year goes through PutInteger without padding.
    const auto two = [&out](int value) {
        out.Put(static_cast<char>('0' + value / 10));
        out.Put(static_cast<char>('0' + value % 10));
    };
    two(f.month);
    out.Put('/');
    two(f.day);
    out.Put('/');
    out.PutInteger(static_cast<int64_t>(f.year));
}

class TextLines final : public FloorLines {
public:
    TextLines(OutputBuffer& out, FloorKind kind, bool vertices)
        : out_(out), kind_(kind), vertices_(vertices) {}

    void Header() override {
        // Ten columns, and four more with vertices. The tabs in Feature and Vertex are counted
        // against this order, so a new column means changing all three.
        out_.Put("ID\tArea\tPerimeter\tCentroid_X\tCentroid_Y\tfid\tid\tname\tvalue\tday");
        if (vertices_) {
            out_.Put("\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M");
        }
        out_.EndLine();
    }

    void Feature(const FloorFeature& f) override {
        out_.PutInteger(f.fid);
        out_.Put('\t');
        // A measure the kind lacks still gets its tab, which keeps the later columns in place.
        if (kind_ == FloorKind::Polygon) {
            out_.PutNumber(f.area);
        }
        out_.Put('\t');
        if (kind_ != FloorKind::Point) {
            out_.PutNumber(f.length);
        }
        out_.Put('\t');
        if (kind_ == FloorKind::Polygon) {
            out_.PutNumber(f.centroidX);
            out_.Put('\t');
            out_.PutNumber(f.centroidY);
        } else {
            // Stands for the tab between the two centroid columns, so that points and lines also
            // reach fid at the sixth column.
            out_.Put('\t');
        }
        out_.Put('\t');
        out_.PutInteger(f.fid);
        out_.Put('\t');
        out_.PutInteger(f.id);
        out_.Put('\t');
        out_.Put(f.name);
        out_.Put('\t');
        out_.PutNumber(f.value);
        out_.Put('\t');
        PutDay(out_, f);
        // A feature with no vertices ends at the day even under the longer header.
        if (!vertices_ || f.count == 0) {
            out_.EndLine();
            return;
        }
        // The first vertex completes the feature's own row; each further one gets a row of its
        // own.
        Vertex(f.x[0], f.y[0]);
        for (int k = 1; k < f.count; ++k) {
            out_.PutInteger(f.fid);
            // Nine tabs lead from the first column to the tenth, and the tab that opens Vertex
            // moves on to Point_X.
            out_.Put("\t\t\t\t\t\t\t\t\t");
            Vertex(f.x[k], f.y[k]);
        }
    }

private:
    void Vertex(double x, double y) {
        out_.Put('\t');
        out_.PutNumber(x);
        out_.Put('\t');
        out_.PutNumber(y);
        // Leaves Point_Z and Point_M empty.
        out_.Put("\t\t");
        out_.EndLine();
    }

    OutputBuffer& out_;
    FloorKind kind_;
    bool vertices_;
};

class XmlLines final : public FloorLines {
public:
    XmlLines(OutputBuffer& out, FloorKind kind, bool vertices)
        : out_(out), kind_(kind), vertices_(vertices) {}

    void Header() override {
        out_.Put("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
        out_.EndLine();
        out_.Put(Root());
        out_.EndLine();
    }

    void Feature(const FloorFeature& f) override {
        out_.Put(kind_ == FloorKind::Point     ? "<point> id=\""
                 : kind_ == FloorKind::Polygon ? "<polygon id=\""
                                               : "<line id=\"");
        out_.PutInteger(f.fid);
        out_.Put('"');
        if (kind_ == FloorKind::Polygon) {
            Attribute(" Area=\"", f.area);
        }
        if (kind_ != FloorKind::Point) {
            Attribute(" Perimeter=\"", f.length);
        }
        if (kind_ == FloorKind::Polygon) {
            Attribute(" CentroidX=\"", f.centroidX);
            Attribute(" CentroidY=\"", f.centroidY);
        }
        out_.Put(" fid=\"");
        out_.PutInteger(f.fid);
        // The field "id" is named apart from the element's own id attribute.
        out_.Put("\" _x0069_d=\"");
        // _x0069_ spells the letter i by its code, since XML allows an attribute name only once in
        // an element.
        out_.PutInteger(f.id);
        out_.Put("\" name=\"");
        PutXmlAttribute1251(out_, f.name);
        // The leading quote ends the name attribute, which was opened by hand because its value is
        // text and Attribute takes numbers.
        Attribute("\" value=\"", f.value);
        out_.Put(" day=\"");
        PutDay(out_, f);
        out_.Put('"');
        if (kind_ == FloorKind::Point) {
            if (vertices_) {
                Coordinates(f.x[0], f.y[0]);
                out_.Put(" </point>");
            } else {
                out_.Put("</point>");
            }
            out_.EndLine();
            return;
        }
        out_.Put('>');
        out_.EndLine();
        if (vertices_) {
            for (int k = 0; k < f.count; ++k) {
                out_.Put("<point ");
                Coordinates(f.x[k], f.y[k]);
                out_.Put("/>");
                out_.EndLine();
            }
        }
        out_.Put(kind_ == FloorKind::Polygon ? "</polygon>" : "</line>");
        out_.EndLine();
    }

    void Footer() override {
        out_.Put("</");
        // Dropping the first character turns <points> into points>, which completes the closing
        // tag.
        out_.Put(Root().substr(1));
        out_.EndLine();
    }

private:
    std::string_view Root() const {
        return kind_ == FloorKind::Point     ? "<points>"
               : kind_ == FloorKind::Polygon ? "<polygons>"
                                             : "<lines>";
    }
    // The text before the number must bring the attribute's name, equals sign and opening quote;
    // only the closing quote is added here.
    void Attribute(std::string_view before, double value) {
        out_.Put(before);
        out_.PutNumber(value);
        out_.Put('"');
    }
    void Coordinates(double x, double y) {
        Attribute(" Lng=\"", x);
        Attribute(" Lat=\"", y);
        out_.Put(" PointZ=\"\" PointM=\"\"");
    }

    OutputBuffer& out_;
    FloorKind kind_;
    bool vertices_;
};

} // namespace

std::unique_ptr<FloorLines> MakeTextLines(OutputBuffer& out, FloorKind kind, bool vertices) {
    return std::make_unique<TextLines>(out, kind, vertices);
}

std::unique_ptr<FloorLines> MakeXmlLines(OutputBuffer& out, FloorKind kind, bool vertices) {
    return std::make_unique<XmlLines>(out, kind, vertices);
}

} // namespace tarnwick::bench
