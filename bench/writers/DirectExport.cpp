/*
 * Generates, projects, measures and writes polygon features in a single loop and times the whole
 * of it. RunDirect fills a ring, copies it into separate x and y arrays, has PROJ overwrite them
 * in place, and measures the projected coordinates. A FeatureWriter then formats the feature as
 * tab-separated text or XML into the shared OutputBuffer. Header comes first, Feature once per
 * index, Footer last, and Close must follow, since the buffer's destructor does not flush.
 */
#include "bench/writers/DirectExport.h"

#include "bench/writers/GeneratedFeatures.h"
#include "bench/writers/OutputBuffer.h"
#include "bench/writers/Windows1251.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <proj.h>
#include <stdexcept>

namespace tarnwick::bench {
namespace {

struct Measures {
    double area;
    double length;
    double centroidX;
    double centroidY;
};

// The shoelace sums about the first vertex, which keeps large projected coordinates precise.
Measures Measure(const double* x, const double* y) {
    // The ring must repeat its first vertex at the end: the loop takes edges from i to i + 1 and
    // adds no closing edge itself.
    const double ox = x[0];
    const double oy = y[0];
    double area2 = 0;
    double x6 = 0;
    double y6 = 0;
    double length = 0;
    for (int i = 0; i + 1 < kRingPoints; ++i) {
        const double x0 = x[i] - ox;
        const double y0 = y[i] - oy;
        const double x1 = x[i + 1] - ox;
        const double y1 = y[i + 1] - oy;
        const double cross = x0 * y1 - x1 * y0;
        area2 += cross;
        x6 += (x0 + x1) * cross;
        y6 += (y0 + y1) * cross;
        const double dx = x[i + 1] - x[i];
        const double dy = y[i + 1] - y[i];
        length += std::sqrt(dx * dx + dy * dy);
    }
    // area2 is twice the signed area, negative for a clockwise ring. The centroid divides by it
    // with its sign, so the signs cancel: the clockwise unit square from the origin has area2 -2
    // and x6 -3, giving area 1 and centroid x -3 / -6 = 0.5.
    return {std::fabs(area2) / 2, length, ox + x6 / (3 * area2), oy + y6 / (3 * area2)};
}

struct ProjDeleter {
    void operator()(PJ* pj) const { proj_destroy(pj); }
};

std::unique_ptr<PJ, ProjDeleter> MakeOperation() {
    std::unique_ptr<PJ, ProjDeleter> declared(
        proj_create_crs_to_crs(nullptr, "EPSG:4326", "EPSG:3857", nullptr));
    // EPSG:4326 declares latitude first; the normalised operation takes longitude as x, which is
    // how MakeRing fills the ring. It is a separate object, so declared may be destroyed on
    // return. A null declared passes through, and one check covers both failures.
    std::unique_ptr<PJ, ProjDeleter> normalised(
        declared ? proj_normalize_for_visualization(nullptr, declared.get()) : nullptr);
    if (!normalised) {
        throw std::runtime_error("PROJ has no operation from EPSG:4326 to EPSG:3857");
    }
    return normalised;
}

class FeatureWriter {
public:
    explicit FeatureWriter(OutputBuffer& out) : out_(out) {}
    virtual ~FeatureWriter() = default;
    virtual void Header() = 0;
    virtual void Feature(int64_t index, const double* x, const double* y, const Measures& m,
                         const std::string& name) = 0;
    virtual void Footer() {}

protected:
    OutputBuffer& out_;
};

class TextLines final : public FeatureWriter {
public:
    using FeatureWriter::FeatureWriter;
    void Header() override {
        out_.Put("ID\tArea\tPerimeter\tCentroid_X\tCentroid_Y\tid\tname\tvalue\t"
                 "Point_X\tPoint_Y\tPoint_Z\tPoint_M");
        out_.EndLine();
    }
    void Feature(int64_t index, const double* x, const double* y, const Measures& m,
                 const std::string& name) override {
        const int32_t id = FeatureId(index);
        out_.PutInteger(id);
        for (double value : {m.area, m.length, m.centroidX, m.centroidY}) {
            out_.Put('\t');
            out_.PutNumber(value);
        }
        out_.Put('\t');
        out_.PutInteger(id);
        out_.Put('\t');
        out_.Put(name);
        out_.Put('\t');
        out_.PutNumber(FeatureValue(index));
        Vertex(x[0], y[0]);
        // The first vertex shares its line with the attributes; the other 15 repeat only the ID.
        // Seven tabs here and the one that opens Vertex put Point_X in column 9, under its
        // heading.
        for (int k = 1; k < kRingPoints; ++k) {
            out_.PutInteger(id);
            out_.Put("\t\t\t\t\t\t\t");
            Vertex(x[k], y[k]);
        }
    }

private:
    // Z and M are empty: the shapes carry neither.
    void Vertex(double x, double y) {
        out_.Put('\t');
        out_.PutNumber(x);
        out_.Put('\t');
        out_.PutNumber(y);
        out_.Put("\t\t");
        out_.EndLine();
    }
};

class XmlLines final : public FeatureWriter {
public:
    using FeatureWriter::FeatureWriter;
    void Header() override {
        out_.Put("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
        out_.EndLine();
        out_.Put("<polygons>");
        out_.EndLine();
    }
    void Feature(int64_t index, const double* x, const double* y, const Measures& m,
                 const std::string& name) override {
        const int32_t id = FeatureId(index);
        out_.Put("<polygon id=\"");
        out_.PutInteger(id);
        Attribute("\" Area=\"", m.area);
        Attribute("\" Perimeter=\"", m.length);
        Attribute("\" CentroidX=\"", m.centroidX);
        Attribute("\" CentroidY=\"", m.centroidY);
        out_.Put("\" id=\"");
        out_.PutInteger(id);
        out_.Put("\" name=\"");
        PutXmlAttribute1251(out_, name);
        Attribute("\" value=\"", FeatureValue(index));
        out_.Put("\">");
        out_.EndLine();
        // The blanks and the order of the attributes count: the benchmark compares this output
        // byte for byte with the writer's.
        for (int k = 0; k < kRingPoints; ++k) {
            Attribute("<point  Lng=\"", x[k]);
            Attribute("\" Lat=\"", y[k]);
            out_.Put("\" PointZ=\"\" PointM=\"\"/>");
            out_.EndLine();
        }
        out_.Put("</polygon>");
        out_.EndLine();
    }
    void Footer() override {
        out_.Put("</polygons>");
        out_.EndLine();
    }

private:
    // The text before a value usually also closes the quote of the previous attribute, so the
    // caller must close the last one. A NaN leaves the quotes empty, as PutNumber writes nothing
    // for it.
    void Attribute(std::string_view before, double value) {
        out_.Put(before);
        out_.PutNumber(value);
    }
};

} // namespace

ExportTiming RunDirect(OutputFormat format, int64_t features, const std::string& target) {
    const auto start = std::chrono::steady_clock::now();
    auto operation = MakeOperation();
    OutputBuffer out(target);
    TextLines text(out);
    XmlLines xml(out);
    // The two writers are siblings with no common type for the conditional operator, so one side
    // is cast to the base. Both hold just a reference to out, and the unused one writes nothing.
    FeatureWriter& writer = format == OutputFormat::Text ? static_cast<FeatureWriter&>(text) : xml;

    writer.Header();
    PointZM ring[kRingPoints];
    double x[kRingPoints];
    double y[kRingPoints];
    std::string name;
    for (int64_t index = 0; index < features; ++index) {
        MakeRing(index, ring);
        for (int k = 0; k < kRingPoints; ++k) {
            x[k] = ring[k].X;
            y[k] = ring[k].Y;
        }
        // One call projects the 16 vertices in place, stepping one double at a time through each
        // array; there are no Z or time values.
        proj_trans_generic(operation.get(), PJ_FWD, x, sizeof(double), kRingPoints, y,
                           sizeof(double), kRingPoints, nullptr, 0, 0, nullptr, 0, 0);
        name.clear();
        AppendFeatureName(index, name);
        writer.Feature(index, x, y, Measure(x, y), name);
    }
    writer.Footer();
    // Closed before the clock stops, so the final write and the fsync are part of the measured
    // time.
    out.Close();
    const auto stop = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(stop - start).count()};
}

} // namespace tarnwick::bench
