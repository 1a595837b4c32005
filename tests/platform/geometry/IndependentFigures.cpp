#include "IndependentFigures.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace tarnwick::geometry::testing {
namespace {

class TempFile {
public:
    explicit TempFile(const std::string& content) {
        std::string name =
            (std::filesystem::temp_directory_path() / "geometry_tests_XXXXXX").string();
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            throw std::runtime_error("cannot make a temporary file");
        }
        close(fd);
        path_ = name;
        std::ofstream(path_) << content;
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Makes one shell word of the text. Within single quotes only the quote itself is special, so it
// is written as close, escaped quote, reopen: it's becomes 'it'\''s'. The Python scripts contain
// such quotes.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// Returns what the command prints to standard output. The pipe is read to its end before pclose,
// which waits for the command and gives its status; any status but 0 throws, with the output in
// the message.
std::string Run(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + command);
    }
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    if (pclose(pipe) != 0) {
        throw std::runtime_error("failed: " + command + "\n" + out);
    }
    return out;
}

// "*" is how cs2cs prints a coordinate it cannot transform, and stod would throw on it.
double Parse(const std::string& token) {
    if (token == "*" || token == "inf") {
        return std::numeric_limits<double>::infinity();
    }
    if (token == "nan") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return std::stod(token);
}

// A sign counts without a look at what follows, since in WKT it stands only before a number; a dot
// needs a digit after it. The casts matter because isdigit is undefined for negative char values.
bool StartsNumber(const std::string& s, size_t i) {
    const char c = s[i];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' ||
           (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])));
}

} // namespace

GeosMeasures MeasureWithShapely(const std::string& wkt) {
    TempFile input(wkt);
    // repr prints enough digits to read back the same double, so the text step loses nothing.
    const std::string script = "import sys\n"
                               "from shapely import wkt\n"
                               "g = wkt.loads(sys.stdin.read())\n"
                               "c = g.centroid\n"
                               "xy = (c.x, c.y) if not c.is_empty else (float('nan'),) * 2\n"
                               "print(repr(g.area), repr(g.length), repr(xy[0]), repr(xy[1]))\n";
    std::istringstream out(Run("/usr/bin/python3 -c " + Quote(script) + " < " + input.Path()));
    std::string a, l, x, y;
    out >> a >> l >> x >> y;
    return GeosMeasures{Parse(a), Parse(l), Parse(x), Parse(y)};
}

PyprojGeodesic GeodesicWithPyproj(const std::string& reference, const std::string& wkt) {
    TempFile input(wkt);
    // always_xy keeps X as longitude, even for EPSG:4326, which declares latitude first. orient
    // turns holes against their exterior, so their signed areas subtract.
    const std::string script =
        "import sys\n"
        "from pyproj import CRS, Transformer\n"
        "from shapely import wkt, ops\n"
        "from shapely.geometry.polygon import orient\n"
        "crs = CRS.from_user_input(sys.argv[1])\n"
        "geod = crs.get_geod()\n"
        "t = Transformer.from_crs(crs, crs.geodetic_crs, always_xy=True)\n"
        "g = ops.transform(t.transform, wkt.loads(sys.stdin.read()))\n"
        "parts = list(getattr(g, 'geoms', [g]))\n"
        "area = perimeter = 0.0\n"
        "if g.geom_type.endswith('Polygon'):\n"
        "    for p in parts:\n"
        "        a, _ = geod.geometry_area_perimeter(orient(p))\n"
        "        # a ring across the antimeridian or around a pole has no planar orientation\n"
        "        if len(p.interiors) == 0: a = abs(a)\n"
        "        area += a\n"
        "        for ring in [p.exterior, *p.interiors]:\n"
        "            perimeter += geod.geometry_length(ring)\n"
        "elif g.geom_type != 'Point':\n"
        "    perimeter = geod.geometry_length(g)\n"
        "lon, lat = (g.x, g.y) if g.geom_type == 'Point' else (0.0, 0.0)\n"
        "print(repr(area), repr(perimeter), repr(lon), repr(lat))\n";
    std::istringstream out(Run("/usr/bin/python3 -c " + Quote(script) + " " + Quote(reference) +
                               " < " + input.Path()));
    std::string a, l, x, y;
    out >> a >> l >> x >> y;
    return PyprojGeodesic{Parse(a), Parse(l), Parse(x), Parse(y)};
}

std::vector<std::array<double, 3>>
TransformWithCs2cs(const std::string& from, const std::string& to,
                   const std::vector<std::array<double, 3>>& in) {
    std::ostringstream text;
    // 17 significant digits are enough to restore any double exactly.
    text.precision(17);
    for (const auto& c : in) {
        text << c[0] << ' ' << c[1] << ' ' << c[2] << '\n';
    }
    TempFile input(text.str());
    std::istringstream out(Run("cs2cs -f %.17g " + Quote(from) + " " + Quote(to) + " < " +
                               input.Path() + " 2>/dev/null"));
    std::vector<std::array<double, 3>> result;
    std::string line;
    while (std::getline(out, line)) {
        std::istringstream fields(line);
        std::string x, y, z;
        fields >> x >> y >> z;
        // A row without a third field gets a Z of 0.
        result.push_back({Parse(x), Parse(y), z.empty() ? 0.0 : Parse(z)});
    }
    return result;
}

std::vector<std::array<double, 2>> CoordinatesOf(const std::string& wkt) {
    std::vector<double> numbers;
    for (size_t i = 0; i < wkt.size();) {
        if (StartsNumber(wkt, i)) {
            size_t used = 0;
            numbers.push_back(std::stod(wkt.substr(i), &used));
            i += used;
        } else {
            ++i;
        }
    }
    std::vector<std::array<double, 2>> pairs;
    // Numbers are paired by position alone, so the text must be 2D. Writing i + 1 < size avoids
    // the wrap-around that size - 1 would have for an empty list; an odd last number is dropped.
    for (size_t i = 0; i + 1 < numbers.size(); i += 2) {
        pairs.push_back({numbers[i], numbers[i + 1]});
    }
    return pairs;
}

std::string WithCoordinates(const std::string& wkt,
                            const std::vector<std::array<double, 2>>& coordinates) {
    std::ostringstream out;
    out.precision(17);
    size_t number = 0;
    for (size_t i = 0; i < wkt.size();) {
        if (StartsNumber(wkt, i)) {
            size_t used = 0;
            (void)std::stod(wkt.substr(i), &used);
            // number counts single ordinates: number 5 is pair 2, ordinate 1, so the Y of the
            // third pair. at() throws when there are fewer pairs than the text needs. stod above
            // serves only to measure how many characters to replace.
            out << coordinates.at(number / 2)[number % 2];
            ++number;
            i += used;
        } else {
            out << wkt[i++];
        }
    }
    return out.str();
}

} // namespace tarnwick::geometry::testing
