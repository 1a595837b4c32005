// Reads shapes from well-known text, for tests and in-memory map fixtures.

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/geometry/Shapes.h"

#include <cctype>
#include <charconv>
#include <string>
#include <vector>

namespace tarnwick::geometry {
namespace {

using Ring = std::vector<PointZM>;

// A recursive-descent parser: pos_ is the one cursor, the reading methods move it forward, and a
// mismatch ends in Fail, which does not return. The dimensions found on the way stay in the
// reader, so one reader serves one text, and that text must outlive it.
class WktReader {
public:
    explicit WktReader(std::string_view text) : text_(text) {}

    // Takes the tag, then an optional dimension word, then EMPTY or the bracketed body that the
    // tag calls for.
    std::shared_ptr<IGeometry> Read(std::shared_ptr<ISpatialReference> sr) {
        const std::string tag = Upper(Word("a geometry type"));
        int32_t type = geometry_type::kNull;
        bool multi = false;
        std::string kind = tag;
        // Also take the glued forms (POINTZ, LINESTRINGZM).
        for (const char* suffix : {"ZM", "Z", "M"}) {
            const std::string s = suffix;
            // A suffix counts only when a known kind is left: POINTZM splits into POINT and ZM,
            // while FOOZ stays whole and is refused below under its full name.
            if (kind.size() > s.size() && kind.ends_with(s) &&
                KnownKind(kind.substr(0, kind.size() - s.size()))) {
                SetDimensions(s);
                kind.resize(kind.size() - s.size());
                break;
            }
        }
        if (kind == "POINT") {
            type = geometry_type::kPoint;
        } else if (kind == "MULTIPOINT") {
            type = geometry_type::kMultipoint;
            multi = true;
        } else if (kind == "LINESTRING") {
            type = geometry_type::kPolyline;
        } else if (kind == "MULTILINESTRING") {
            type = geometry_type::kPolyline;
            multi = true;
        } else if (kind == "POLYGON") {
            type = geometry_type::kPolygon;
        } else if (kind == "MULTIPOLYGON") {
            type = geometry_type::kPolygon;
            multi = true;
        } else {
            // start_ still marks the tag, as no other word has been read yet.
            Fail(start_, "'" + tag + "' is not a geometry type that can be read");
        }
        // Skipped after a glued suffix, so "POINTZ M (...)" fails at the M in the next check.
        if (!declared_ && PeekWord()) {
            const size_t at = pos_;
            const std::string word = Upper(Word("a dimension"));
            if (word == "EMPTY") {
                // Finish runs for empty shapes too, so "POINT EMPTY 5" is refused.
                return Finish(MakeShape(type, VertexBuffer{}, dims_, std::move(sr)));
            }
            if (word != "Z" && word != "M" && word != "ZM") {
                Fail(at, "expected Z, M, ZM, EMPTY or '('");
            }
            SetDimensions(word);
        }
        if (PeekWord()) {
            const size_t at = pos_;
            if (Upper(Word("EMPTY")) != "EMPTY") {
                Fail(at, "expected EMPTY or '('");
            }
            return Finish(MakeShape(type, VertexBuffer{}, dims_, std::move(sr)));
        }

        std::shared_ptr<IGeometry> shape;
        switch (type) {
        case geometry_type::kPoint: {
            Expect('(');
            PointZM p = Coordinate();
            Expect(')');
            // dims_ is settled only once the coordinate has been read, because an undeclared width
            // is taken from its numbers.
            shape = MakePoint(p, dims_, std::move(sr));
            break;
        }
        case geometry_type::kMultipoint:
            shape = MakeMultipoint(MultipointBody(), dims_, std::move(sr));
            break;
        case geometry_type::kPolyline: {
            std::vector<Ring> paths;
            if (multi) {
                paths = List<Ring>([this] { return RingBody(); });
            } else {
                paths.push_back(RingBody());
            }
            shape = MakePolyline(std::move(paths), dims_, std::move(sr));
            break;
        }
        // Only polygons get here; the chain above has refused unknown kinds.
        default: {
            std::vector<PolygonPart> parts;
            if (multi) {
                parts = List<PolygonPart>([this] { return PolygonBody(); });
            } else {
                parts.push_back(PolygonBody());
            }
            shape = MakePolygon(std::move(parts), dims_, std::move(sr));
            break;
        }
        }
        return Finish(std::move(shape));
    }

private:
    // Has to list the same kinds as the chain in Read. One missing here would lose its glued
    // forms, such as POINTZ, though "POINT Z" would still be read.
    static bool KnownKind(const std::string& kind) {
        return kind == "POINT" || kind == "MULTIPOINT" || kind == "LINESTRING" ||
               kind == "MULTILINESTRING" || kind == "POLYGON" || kind == "MULTIPOLYGON";
    }

    static std::string Upper(std::string s) {
        for (char& c : s) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return s;
    }

    // Expects upper case. width_ becomes the count of numbers each coordinate must have: 3 for Z
    // or M, 4 for ZM.
    void SetDimensions(const std::string& word) {
        declared_ = true;
        dims_.z = word.find('Z') != std::string::npos;
        dims_.m = word.find('M') != std::string::npos;
        width_ = 2 + (dims_.z ? 1 : 0) + (dims_.m ? 1 : 0);
    }

    std::shared_ptr<IGeometry> Finish(std::shared_ptr<IGeometry> shape) {
        SkipSpace();
        if (pos_ != text_.size()) {
            Fail(pos_, "unexpected text after the geometry");
        }
        return shape;
    }

    // `at` counts from zero and the message from one. The position refers to the whole text, so it
    // can lie beyond the 80 characters shown.
    [[noreturn]] void Fail(size_t at, const std::string& what) const {
        constexpr size_t kShown = 80;
        std::string shown(text_.substr(0, kShown));
        if (text_.size() > kShown) {
            shown += "...";
        }
        Raise(errors::kMapDataError, "WKT",
              "Invalid WKT '" + shown + "' at character " + std::to_string(at + 1) + ": " + what);
    }

    void SkipSpace() {
        // The cast is needed because isspace is undefined for a negative char, which bytes outside
        // ASCII can be.
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
    }

    bool PeekWord() {
        SkipSpace();
        return pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]));
    }

    bool Peek(char c) {
        SkipSpace();
        return pos_ < text_.size() && text_[pos_] == c;
    }

    // Reads letters only, so "POINTZ(" gives POINTZ and leaves the cursor at the bracket.
    // `expected` serves the error message alone.
    std::string Word(const char* expected) {
        SkipSpace();
        start_ = pos_;
        while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) {
            ++pos_;
        }
        if (pos_ == start_) {
            Fail(pos_, std::string("expected ") + expected);
        }
        return std::string(text_.substr(start_, pos_ - start_));
    }

    void Expect(char c) {
        if (!Peek(c)) {
            Fail(pos_, std::string("expected '") + c + "'");
        }
        ++pos_;
    }

    // Returns false, with only blanks consumed, when no letter comes next, so the caller can go on
    // to read a body. A word other than EMPTY is an error.
    bool TakeEmpty() {
        if (!PeekWord()) {
            return false;
        }
        const size_t at = pos_;
        if (Upper(Word("EMPTY")) != "EMPTY") {
            Fail(at, "expected EMPTY or '('");
        }
        return true;
    }

    double Number() {
        SkipSpace();
        size_t at = pos_;
        // from_chars does not accept a leading plus, so it is stepped over here. pos_ stays put
        // until the number is read, which makes an error point at the sign.
        if (at < text_.size() && text_[at] == '+') {
            ++at;
        }
        double value = 0;
        const char* begin = text_.data() + at;
        const char* end = text_.data() + text_.size();
        auto [next, ec] = std::from_chars(begin, end, value);
        // A value outside the range of double, such as 1e999, also sets ec and is refused.
        if (ec != std::errc() || next == begin) {
            Fail(pos_, "expected a number");
        }
        pos_ = static_cast<size_t>(next - text_.data());
        return value;
    }

    // Tells an optional third or fourth number from the comma or bracket that ends a coordinate,
    // without consuming anything but blanks. NAN and INF need their own test because they begin
    // with a letter.
    bool NumberFollows() {
        SkipSpace();
        if (pos_ >= text_.size()) {
            return false;
        }
        const char c = text_[pos_];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' ||
               PeekWordIs("NAN") || PeekWordIs("INF");
    }

    // Matches a prefix in any case, so INFINITY passes as INF; `word` itself must be upper case.
    // pos_ must not be past the end, or the unsigned subtraction would wrap.
    bool PeekWordIs(const char* word) {
        const std::string_view w(word);
        return text_.size() - pos_ >= w.size() &&
               Upper(std::string(text_.substr(pos_, w.size()))) == w;
    }

    PointZM Coordinate() {
        const size_t at = (SkipSpace(), pos_);
        double values[4] = {0, 0, 0, 0};
        int count = 0;
        // The first two numbers are required, and Number fails if one is absent. A fifth is left
        // unread, and the caller then fails on it when it looks for a comma or bracket.
        while (count < 4 && (count < 2 || NumberFollows())) {
            values[count++] = Number();
        }
        // In "LINESTRING (1 2 3, 4 5)" the first vertex sets Z and a width of 3, so the second is
        // refused with 2 numbers found.
        if (width_ == 0) {
            // Undeclared: the first vertex's width sets the dimensions of all.
            if (count == 3) {
                SetDimensions("Z");
            } else if (count == 4) {
                SetDimensions("ZM");
            } else {
                // Fixing the width alone is enough: dims_ stays as it was, and a later vertex with
                // three numbers is refused.
                width_ = 2;
            }
        } else if (count != width_) {
            Fail(at, "expected " + std::to_string(width_) + " numbers in this coordinate, found " +
                         std::to_string(count));
        }
        PointZM p{values[0], values[1], 0, 0};
        if (dims_.z) {
            p.Z = values[2];
        }
        if (dims_.m) {
            // M comes after Z if there is one: "1 2 3 9" under ZM gives Z 3 and M 9, while "1 2 9"
            // under M gives M 9.
            p.M = values[dims_.z ? 3 : 2];
        }
        return p;
    }

    // Reads one item before looking for a comma, so the result is never empty; "()" fails inside
    // the item reader.
    template <class T, class Item> std::vector<T> List(Item item) {
        Expect('(');
        std::vector<T> items;
        do {
            items.push_back(item());
        } while (Peek(',') && (++pos_, true));
        Expect(')');
        return items;
    }

    Ring RingBody() {
        if (TakeEmpty()) {
            return {};
        }
        return List<PointZM>([this] { return Coordinate(); });
    }

    PolygonPart PolygonBody() {
        PolygonPart part;
        if (TakeEmpty()) {
            return part;
        }
        std::vector<Ring> rings = List<Ring>([this] { return RingBody(); });
        // front() is valid because List returns at least one ring. The first is the exterior and
        // the rest are holes.
        part.exterior = std::move(rings.front());
        for (size_t i = 1; i < rings.size(); ++i) {
            part.holes.push_back(std::move(rings[i]));
        }
        // "(EMPTY)" passes as an empty part, but "(EMPTY, (0 0, 1 0, 1 1, 0 0))" would be a hole
        // in nothing.
        if (part.exterior.empty() && !part.holes.empty()) {
            Fail(pos_, "a polygon with holes needs an exterior ring");
        }
        return part;
    }

    // Accepts both "(1 2, 3 4)" and "((1 2), (3 4))", even mixed in one list.
    Ring MultipointBody() {
        Ring points;
        Expect('(');
        do {
            if (TakeEmpty()) {
                // In a do-while, continue jumps to the condition, so the comma is still taken:
                // "(EMPTY, 3 4)" gives one point.
                continue;
            }
            if (Peek('(')) {
                ++pos_;
                points.push_back(Coordinate());
                Expect(')');
            } else {
                points.push_back(Coordinate());
            }
        } while (Peek(',') && (++pos_, true));
        Expect(')');
        return points;
    }

    std::string_view text_;
    size_t pos_ = 0;
    // Where the last word read began, for messages about that word.
    size_t start_ = 0;
    bool declared_ = false;
    Dimensions dims_;
    // Numbers per coordinate; 0 until a dimension word or the first vertex settles it.
    int width_ = 0;
};

} // namespace

// Each call has its own reader, so no dimensions carry over from one text to the next.
std::shared_ptr<IGeometry> ShapeFromWkt(std::string_view wkt,
                                        std::shared_ptr<ISpatialReference> sr) {
    return WktReader(wkt).Read(std::move(sr));
}

} // namespace tarnwick::geometry
