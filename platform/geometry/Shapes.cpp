/*
 * Builds points, multipoints, polylines and polygons, and refills them for readers that go through
 * many features. The Make functions bring the caller's vertices into one flat buffer with ring and
 * part starts, checked or built so that the shape classes can rely on them without checking again.
 * Projection changes the vertices in place, and the reference, the tally of outlying vertices and
 * the change counter move with them. The Remake functions reuse the slot's shape when its class
 * fits and the slot is its sole holder; otherwise they put a new shape there.
 */
#include "platform/geometry/Shapes.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/geometry/Measures.h"
#include "platform/geometry/Projection.h"

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <utility>

namespace tarnwick::geometry {
namespace {

// Stands both for the coordinates of an empty point and for a Z or M that the shape does not have.
// NaN compares unequal even to itself, so test for it with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kSource = "Geometry";

// Works on its own copy: the stored vertex keeps whatever Z and M it came with, and they are
// hidden only on the way out.
PointZM Masked(PointZM p, Dimensions d) {
    if (!d.z) {
        p.Z = kNaN;
    }
    if (!d.m) {
        p.M = kNaN;
    }
    return p;
}

// Exact comparison without a tolerance, in X and Y only: a ring whose ends differ just in Z or M
// counts as closed and gets no extra vertex.
bool Closed(const PointZM& first, const PointZM& last) {
    return first.X == last.X && first.Y == last.Y;
}

// The reference a shape's vertices stand in: the one they were read in, or the last one they
// were projected into. Both are kept, so that a shape filled again for the next feature of a
// layer changes no reference count that the threads reading that layer all share.
class ShapeReference {
public:
    explicit ShapeReference(std::shared_ptr<ISpatialReference> read) : read_(std::move(read)) {}

    // Hands out a reference to the member rather than a copy, so that asking does not touch the
    // shared count either.
    const std::shared_ptr<ISpatialReference>& Current() const {
        return projected_ ? projectedTo_ : read_;
    }
    void ProjectedTo(const std::shared_ptr<ISpatialReference>& target) {
        // Compares pointers, not definitions. Projecting feature after feature into the same
        // target object skips the assignment, and with it the count update.
        if (projectedTo_ != target) {
            projectedTo_ = target;
        }
        projected_ = true;
    }
    void ReadIn(const std::shared_ptr<ISpatialReference>& read) {
        if (read_ != read) {
            read_ = read;
        }
        // Only the flag goes back; projectedTo_ stays held, so that the next projection into the
        // same target finds it already there.
        projected_ = false;
    }

private:
    std::shared_ptr<ISpatialReference> read_;
    std::shared_ptr<ISpatialReference> projectedTo_;
    bool projected_ = false;
};

// A single vertex kept as it was given, with the dimensions deciding on each read whether Z and M
// are shown. Being empty is not a separate state: a NaN in X or Y is what makes the point empty.
class PointShape final : public IPoint, public IProjectionAdvice {
public:
    PointShape(PointZM p, Dimensions d, std::shared_ptr<ISpatialReference> sr)
        : point_(p), dimensions_(d), reference_(std::move(sr)) {}

    void Refill(PointZM p, Dimensions d, const std::shared_ptr<ISpatialReference>& sr) {
        point_ = p;
        dimensions_ = d;
        reference_.ReadIn(sr);
        // The tally belongs to the vertex just replaced, so it starts again with the new one.
        outsideAreaOfUse_ = 0;
    }

    int32_t GeometryType() override { return geometry_type::kPoint; }
    bool IsEmpty() override { return std::isnan(point_.X) || std::isnan(point_.Y); }
    std::shared_ptr<ISpatialReference> SpatialReference() override { return reference_.Current(); }
    void Project(const std::shared_ptr<ISpatialReference>& target) override {
        size_t outside = 0;
        // An empty point is passed as zero vertices, because its NaN coordinates could not give
        // the finite result that ProjectVertices demands. The reference changes only after a true
        // return; on false or a raised error the point and its reference still belong together.
        if (ProjectVertices(&point_, IsEmpty() ? 0 : 1, dimensions_.z, reference_.Current(), target,
                            &outside)) {
            reference_.ProjectedTo(target);
            // Adds up over successive projections: a point outside the area of use in two of them
            // counts 2.
            outsideAreaOfUse_ += static_cast<int64_t>(outside);
        }
    }
    int64_t VerticesOutsideAreaOfUse() override { return outsideAreaOfUse_; }
    bool ZAware() override { return dimensions_.z; }
    bool MAware() override { return dimensions_.m; }
    double X() override { return point_.X; }
    double Y() override { return point_.Y; }
    double Z() override { return dimensions_.z ? point_.Z : kNaN; }
    double M() override { return dimensions_.m ? point_.M : kNaN; }

private:
    PointZM point_;
    Dimensions dimensions_;
    ShapeReference reference_;
    int64_t outsideAreaOfUse_ = 0;
};

// What multipoints, polylines and polygons share: their vertices in one buffer.
template <class Kind>
class VertexShape : public Kind,
                    public IPointCollection,
                    public IShapeParts,
                    public HoldsVertices,
                    public IProjectionAdvice {
public:
    // Takes the buffer as it is. The starts must already be consistent and polygon rings closed,
    // which the factories see to before they come here.
    VertexShape(int32_t type, VertexBuffer vertices, Dimensions d,
                std::shared_ptr<ISpatialReference> sr)
        : vertices_(std::move(vertices)), dimensions_(d), reference_(std::move(sr)), type_(type) {}

    // Takes the buffer's vertices and gives it the room of the ones it held, emptied.
    void Refill(VertexBuffer& vertices, Dimensions d,
                const std::shared_ptr<ISpatialReference>& sr) {
        // Swapping exchanges the allocations without copying a vertex. As in the constructor,
        // nothing is checked here, so the buffer must have been through Normalise first.
        std::swap(vertices_, vertices);
        ++changes_;
        // Clearing drops the elements but keeps the capacity, which is what lets the caller read
        // the next feature into this buffer without allocating.
        vertices.points.clear();
        vertices.ringStarts.clear();
        vertices.partStarts.clear();
        dimensions_ = d;
        reference_.ReadIn(sr);
        outsideAreaOfUse_ = 0;
    }

    int32_t GeometryType() override { return type_; }
    bool IsEmpty() override { return vertices_.points.empty(); }
    std::shared_ptr<ISpatialReference> SpatialReference() override { return reference_.Current(); }
    void Project(const std::shared_ptr<ISpatialReference>& target) override {
        size_t outside = 0;
        if (ProjectVertices(vertices_.points.data(), vertices_.points.size(), dimensions_.z,
                            reference_.Current(), target, &outside)) {
            // The coordinates have moved, so an area and centroid worked out before are stale.
            // When ProjectVertices returns false or raises, the vertices are untouched and the
            // kept values still hold.
            ++changes_;
            reference_.ProjectedTo(target);
            outsideAreaOfUse_ += static_cast<int64_t>(outside);
        }
    }
    int64_t VerticesOutsideAreaOfUse() override { return outsideAreaOfUse_; }
    bool ZAware() override { return dimensions_.z; }
    bool MAware() override { return dimensions_.m; }

    // The cast cannot overflow, since the factories refuse more vertices than an int32_t can count
    // and projection does not change their number.
    int32_t PointCount() override { return static_cast<int32_t>(vertices_.points.size()); }
    // The index counts from 0 through all rings and parts without a break. With 9 vertices, 0 to 8
    // are valid; -1 and 9 raise, as does any index on an empty shape.
    PointZM Point(int32_t index) override {
        if (index < 0 || static_cast<size_t>(index) >= vertices_.points.size()) {
            Raise(errors::kSubscriptOutOfRange, kSource, errors::kSubscriptOutOfRangeText);
        }
        return Masked(vertices_.points[static_cast<size_t>(index)], dimensions_);
    }
    // Adds behind what the vector already holds, with Z and M masked as in Point.
    void AppendPoints(std::vector<PointZM>& out) override {
        out.reserve(out.size() + vertices_.points.size());
        for (const PointZM& p : vertices_.points) {
            out.push_back(Masked(p, dimensions_));
        }
    }

    const std::vector<int32_t>& RingStarts() override { return vertices_.ringStarts; }
    const std::vector<int32_t>& PartStarts() override { return vertices_.partStarts; }
    // Gives the vertices unmasked, unlike Point and AppendPoints: Z and M may hold leftover values
    // here when the shape's dimensions lack them.
    const VertexBuffer& Vertices() const override { return vertices_; }

protected:
    VertexBuffer vertices_;
    Dimensions dimensions_;
    ShapeReference reference_;
    int32_t type_;
    int64_t outsideAreaOfUse_ = 0;
    // Counts every change of the vertices, for what is worked out from them and kept.
    uint64_t changes_ = 0;
};

// Has neither ring nor part starts; both lists stay empty.
class MultipointShape final : public VertexShape<IMultipoint> {
public:
    using VertexShape::VertexShape;
};

// Each ring start begins a path, and the part starts stay empty.
class PolylineShape final : public VertexShape<IPolyline> {
public:
    using VertexShape::VertexShape;
    // Worked out anew on each call, so a caller that needs it repeatedly should keep the result.
    double Length() override { return TotalLength(vertices_); }
};

// Adds area and centroid to the shared vertex handling. Both come through Measured, so that the
// order in which they are asked for does not matter.
class PolygonShape final : public VertexShape<IPolygon>, public IArea {
public:
    using VertexShape::VertexShape;
    double Length() override { return TotalLength(vertices_); }
    double Area() override { return Measured().area; }
    std::shared_ptr<IPoint> Centroid() override {
        // The new point stands in the reference the vertices have now, after any projection. With
        // default dimensions its Z and M read as NaN.
        return std::make_shared<PointShape>(Measured().centroid, Dimensions{},
                                            reference_.Current());
    }
    // The same position as Centroid without creating a shape for it. Z and M are 0 here, not NaN.
    PointZM CentroidXY() override {
        const PointZM centroid = Measured().centroid;
        return PointZM{centroid.X, centroid.Y, 0, 0};
    }

private:
    // An export asks for the area and then the centroid of the same vertices: both come from
    // one pass, kept until the vertices change.
    const AreaAndCentroid& Measured() {
        // Compares counters instead of vertices: Refill and Project each raise changes_, so a
        // difference means that the kept result is for earlier coordinates.
        if (measuredAt_ != changes_) {
            measured_ = PolygonAreaAndCentroid(vertices_);
            measuredAt_ = changes_;
        }
        return measured_;
    }
    AreaAndCentroid measured_{};
    // Starts at the largest value while changes_ starts at 0, so the first request is sure to
    // measure.
    uint64_t measuredAt_ = ~uint64_t{0};
};

// Starts and counts are handed out as int32_t, so 2147483647 vertices are still accepted and one
// more raises an overflow.
void CheckCount(size_t count) {
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        Raise(errors::kOverflow, kSource, errors::kOverflowText);
    }
}

[[noreturn]] void RaiseBadBuffer(const std::string& what) {
    Raise(errors::kInvalidProcedureCall, kSource, "Invalid vertex buffer: " + what);
}

// Checks the starts, drops empty rings and parts, and closes rings that are open.
void Normalise(int32_t type, VertexBuffer& v) {
    // Comes first because the steps below rely on each vertex index fitting an int32_t.
    CheckCount(v.points.size());
    const size_t n = v.points.size();
    if (type == geometry_type::kMultipoint) {
        v.ringStarts.clear();
        v.partStarts.clear();
        return;
    }
    if (v.ringStarts.empty()) {
        v.ringStarts.push_back(0);
    }
    if (v.ringStarts.front() != 0) {
        RaiseBadBuffer("the first path must start at vertex 0");
    }
    for (size_t i = 1; i < v.ringStarts.size(); ++i) {
        // Equal neighbours pass, as they merely describe an empty ring that is dropped later.
        // Since the first start is 0 and none may fall below the one before, a negative value is
        // caught before the cast to size_t.
        if (v.ringStarts[i] < v.ringStarts[i - 1] || static_cast<size_t>(v.ringStarts[i]) > n) {
            RaiseBadBuffer("path starts must ascend within the vertices");
        }
    }
    if (type == geometry_type::kPolygon) {
        if (v.partStarts.empty()) {
            v.partStarts.push_back(0);
        }
        if (v.partStarts.front() != 0) {
            RaiseBadBuffer("the first part must start at ring 0");
        }
        for (size_t i = 1; i < v.partStarts.size(); ++i) {
            // Stricter than for rings: each part must own at least its exterior ring, so two parts
            // cannot start at the same one, and a start equal to the number of rings is refused
            // too.
            if (v.partStarts[i] <= v.partStarts[i - 1] ||
                static_cast<size_t>(v.partStarts[i]) >= v.ringStarts.size()) {
                RaiseBadBuffer("part starts must ascend within the rings");
            }
        }
    } else {
        v.partStarts.clear();
    }

    // A ring ends where the next begins, and the last ends with the vertices. With 9 vertices and
    // starts 0 and 5, ring 0 covers 0 to 4 and ring 1 covers 5 to 8.
    auto ringEnd = [&](size_t ring) {
        return ring + 1 < v.ringStarts.size() ? static_cast<size_t>(v.ringStarts[ring + 1]) : n;
    };
    bool tidy = true;
    for (size_t ring = 0; ring < v.ringStarts.size() && tidy; ++ring) {
        const size_t begin = static_cast<size_t>(v.ringStarts[ring]);
        const size_t end = ringEnd(ring);
        // The test for an empty ring must come first, since points[end - 1] belongs to another
        // ring, or lies outside the vector, when end equals begin.
        tidy = end > begin &&
               (type != geometry_type::kPolygon || Closed(v.points[begin], v.points[end - 1]));
    }
    if (tidy) {
        return;
    }

    // Rebuild once; only shapes that need it pay for the copy.
    VertexBuffer out;
    // Each ring gains at most one closing vertex, so this room is enough and the vector does not
    // grow while copying.
    out.points.reserve(n + v.ringStarts.size());
    size_t part = 0;
    for (size_t ring = 0; ring < v.ringStarts.size(); ++ring) {
        // part is the next entry of partStarts still to be met; a ring is an exterior when that
        // entry names it. For polylines this is false throughout, so empty paths are simply left
        // out.
        const bool exterior = type == geometry_type::kPolygon && part < v.partStarts.size() &&
                              static_cast<size_t>(v.partStarts[part]) == ring;
        if (exterior) {
            ++part;
        }
        const size_t begin = static_cast<size_t>(v.ringStarts[ring]);
        const size_t end = ringEnd(ring);
        if (end == begin) {
            if (exterior) {
                // Without its exterior a part is nothing: skip its holes too.
                const size_t next = part < v.partStarts.size()
                                        ? static_cast<size_t>(v.partStarts[part])
                                        : v.ringStarts.size();
                // One less than the next part's ring because the loop adds one. With ring starts
                // 0, 0, 4, part starts 0, 2 and 7 vertices, ring 0 is an empty exterior: next is
                // 2, its hole of 4 vertices is passed over, and ring 2 becomes the only part.
                ring = next - 1;
            }
            continue;
        }
        if (exterior) {
            // Taken before the ring itself is added, so the size is the index this exterior is
            // about to get. Starts are renumbered because dropped rings shift those after them.
            out.partStarts.push_back(static_cast<int32_t>(out.ringStarts.size()));
        }
        out.ringStarts.push_back(static_cast<int32_t>(out.points.size()));
        out.points.insert(out.points.end(), v.points.begin() + static_cast<ptrdiff_t>(begin),
                          v.points.begin() + static_cast<ptrdiff_t>(end));
        if (type == geometry_type::kPolygon && !Closed(v.points[begin], v.points[end - 1])) {
            out.points.push_back(v.points[begin]);
        }
    }
    // Closing rings may have carried the count past the limit that the incoming vertices still
    // met.
    CheckCount(out.points.size());
    if (out.points.empty()) {
        out.ringStarts.clear();
        out.partStarts.clear();
    }
    v = std::move(out);
}

// Picks the class for the type and expects a buffer already in order. Points are not among the
// cases: callers deal with them beforehand, and any type not listed raises.
std::shared_ptr<IGeometry> Build(int32_t type, VertexBuffer v, Dimensions d,
                                 std::shared_ptr<ISpatialReference> sr) {
    switch (type) {
    case geometry_type::kMultipoint:
        return std::make_shared<MultipointShape>(type, std::move(v), d, std::move(sr));
    case geometry_type::kPolyline:
        return std::make_shared<PolylineShape>(type, std::move(v), d, std::move(sr));
    case geometry_type::kPolygon:
        return std::make_shared<PolygonShape>(type, std::move(v), d, std::move(sr));
    default:
        break;
    }
    Raise(errors::kInvalidProcedureCall, kSource,
          "Shapes of geometry type " + std::to_string(type) + " are not supported");
}

// An empty buffer has no rings at all, so that measures and counts see nothing.
VertexBuffer EmptyBuffer() {
    return VertexBuffer{};
}

// The slot's shape as that class, when it is exactly one and the slot holds it alone. The
// most-derived address and the exact type are all it takes: no cast through the hierarchy.
template <class Shape> Shape* Refillable(const std::shared_ptr<IGeometry>& slot) {
    // The order matters: the slot must hold something before typeid looks at the object. A shape
    // held elsewhere too is left alone, as refilling it would change the geometry under its other
    // holders.
    if (!slot || slot.use_count() != 1 || typeid(*slot) != typeid(Shape)) {
        return nullptr;
    }
    // The cast to void* gives the address of the complete object, and the typeid test has shown
    // that object to be exactly a Shape, so the static_cast from there is valid.
    return static_cast<Shape*>(dynamic_cast<void*>(slot.get()));
}

template <class Shape>
bool RefillAs(std::shared_ptr<IGeometry>& slot, VertexBuffer& vertices, Dimensions d,
              const std::shared_ptr<ISpatialReference>& sr) {
    if (Shape* shape = Refillable<Shape>(slot)) {
        // Reached only when the slot can be reused; otherwise the buffer is untouched and still
        // holds the vertices for the caller to build from.
        shape->Refill(vertices, d, sr);
        return true;
    }
    return false;
}

} // namespace

std::shared_ptr<IPoint> MakePoint(PointZM p, Dimensions d, std::shared_ptr<ISpatialReference> sr) {
    return std::make_shared<PointShape>(p, d, std::move(sr));
}

std::shared_ptr<IGeometry> MakeMultipoint(std::vector<PointZM> points, Dimensions d,
                                          std::shared_ptr<ISpatialReference> sr) {
    CheckCount(points.size());
    VertexBuffer v;
    v.points = std::move(points);
    return std::make_shared<MultipointShape>(geometry_type::kMultipoint, std::move(v), d,
                                             std::move(sr));
}

std::shared_ptr<IGeometry> MakePolyline(std::vector<std::vector<PointZM>> paths, Dimensions d,
                                        std::shared_ptr<ISpatialReference> sr) {
    VertexBuffer v;
    size_t total = 0;
    size_t filled = 0;
    for (const auto& path : paths) {
        total += path.size();
        filled += path.empty() ? 0 : 1;
    }
    CheckCount(total);
    // With a single path that has vertices, its vector is taken over instead of copied.
    if (filled == 1) {
        for (auto& path : paths) {
            if (!path.empty()) {
                v.points = std::move(path);
            }
        }
        v.ringStarts.push_back(0);
    } else if (filled > 1) {
        v.points.reserve(total);
        v.ringStarts.reserve(filled);
        for (const auto& path : paths) {
            if (!path.empty()) {
                // The start is recorded before the path is added. Paths of 3, 0 and 2 vertices
                // give the starts 0 and 3.
                v.ringStarts.push_back(static_cast<int32_t>(v.points.size()));
                v.points.insert(v.points.end(), path.begin(), path.end());
            }
        }
    }
    return std::make_shared<PolylineShape>(geometry_type::kPolyline, std::move(v), d,
                                           std::move(sr));
}

std::shared_ptr<IGeometry> MakePolygon(std::vector<PolygonPart> parts, Dimensions d,
                                       std::shared_ptr<ISpatialReference> sr) {
    VertexBuffer v;
    size_t total = 0;
    size_t rings = 0;
    size_t filledParts = 0;
    for (const auto& part : parts) {
        if (part.exterior.empty()) {
            continue;
        }
        ++filledParts;
        // Allows one closing vertex per ring, whether or not the ring needs it, so the total is an
        // upper bound. An open exterior of 4 and an open hole of 3 count 5 + 4 = 9, and the hole
        // starts at 5.
        total += part.exterior.size() + 1;
        ++rings;
        for (const auto& hole : part.holes) {
            total += hole.empty() ? 0 : hole.size() + 1;
            rings += hole.empty() ? 0 : 1;
        }
    }
    CheckCount(total);
    if (filledParts == 1 && rings == 1) {
        // The common case: one ring, taken over as it is.
        for (auto& part : parts) {
            if (!part.exterior.empty()) {
                v.points = std::move(part.exterior);
            }
        }
        // Reading front and back is fine here, because the ring taken over is known to have at
        // least one vertex.
        if (!Closed(v.points.front(), v.points.back())) {
            v.points.push_back(v.points.front());
        }
        v.ringStarts.push_back(0);
        v.partStarts.push_back(0);
    } else if (filledParts > 0) {
        v.points.reserve(total);
        v.ringStarts.reserve(rings);
        v.partStarts.reserve(filledParts);
        auto addRing = [&v](const std::vector<PointZM>& ring) {
            v.ringStarts.push_back(static_cast<int32_t>(v.points.size()));
            v.points.insert(v.points.end(), ring.begin(), ring.end());
            if (!Closed(ring.front(), ring.back())) {
                v.points.push_back(ring.front());
            }
        };
        for (const auto& part : parts) {
            if (part.exterior.empty()) {
                continue;
            }
            // Must precede addRing, which lengthens ringStarts: the size now is the index the
            // exterior will have.
            v.partStarts.push_back(static_cast<int32_t>(v.ringStarts.size()));
            addRing(part.exterior);
            for (const auto& hole : part.holes) {
                if (!hole.empty()) {
                    addRing(hole);
                }
            }
        }
    }
    return std::make_shared<PolygonShape>(geometry_type::kPolygon, std::move(v), d, std::move(sr));
}

std::shared_ptr<IGeometry> MakeShape(int32_t geometryType, VertexBuffer vertices, Dimensions d,
                                     std::shared_ptr<ISpatialReference> sr) {
    if (geometryType == geometry_type::kPoint) {
        // Only the first vertex counts for a point; further vertices and the starts are neither
        // used nor checked.
        PointZM p =
            vertices.points.empty() ? PointZM{kNaN, kNaN, kNaN, kNaN} : vertices.points.front();
        return MakePoint(p, d, std::move(sr));
    }
    if (geometryType != geometry_type::kMultipoint && geometryType != geometry_type::kPolyline &&
        geometryType != geometry_type::kPolygon) {
        // Goes to Build just for its error, which names the type, so that Normalise sees only the
        // three kinds it handles.
        return Build(geometryType, EmptyBuffer(), d, std::move(sr));
    }
    Normalise(geometryType, vertices);
    return Build(geometryType, std::move(vertices), d, std::move(sr));
}

std::shared_ptr<IGeometry> MakeEmpty(int32_t geometryType, std::shared_ptr<ISpatialReference> sr) {
    if (geometryType == geometry_type::kPoint) {
        return MakePoint(PointZM{kNaN, kNaN, kNaN, kNaN}, Dimensions{}, std::move(sr));
    }
    return Build(geometryType, EmptyBuffer(), Dimensions{}, std::move(sr));
}

bool RemakePoint(std::shared_ptr<IGeometry>& slot, PointZM p, Dimensions d,
                 const std::shared_ptr<ISpatialReference>& sr) {
    if (PointShape* point = Refillable<PointShape>(slot)) {
        point->Refill(p, d, sr);
        return true;
    }
    // Other holders of the former shape keep it unchanged; only this slot moves on to the new
    // point.
    slot = MakePoint(p, d, sr);
    return false;
}

bool RemakeShape(std::shared_ptr<IGeometry>& slot, int32_t geometryType, VertexBuffer& vertices,
                 Dimensions d, const std::shared_ptr<ISpatialReference>& sr) {
    bool refilled = false;
    switch (geometryType) {
    case geometry_type::kPoint: {
        // Copied by value, since the clear that follows destroys the vertex in the buffer. The
        // buffer keeps its room for the next feature.
        const PointZM p =
            vertices.points.empty() ? PointZM{kNaN, kNaN, kNaN, kNaN} : vertices.points.front();
        vertices.points.clear();
        return RemakePoint(slot, p, d, sr);
    }
    case geometry_type::kMultipoint:
        // Runs before the refill so that inconsistent starts raise while the slot's shape still
        // has its former contents.
        Normalise(geometryType, vertices);
        refilled = RefillAs<MultipointShape>(slot, vertices, d, sr);
        break;
    case geometry_type::kPolyline:
        Normalise(geometryType, vertices);
        refilled = RefillAs<PolylineShape>(slot, vertices, d, sr);
        break;
    case geometry_type::kPolygon:
        Normalise(geometryType, vertices);
        refilled = RefillAs<PolygonShape>(slot, vertices, d, sr);
        break;
    default:
        break;
    }
    if (!refilled) {
        // Serves an empty slot, a shared shape, a shape of another class and an unsupported type.
        // For the last, MakeShape raises before the assignment, so the slot keeps what it held.
        // The buffer's room goes to the new shape, so the next read has to allocate again.
        slot = MakeShape(geometryType, std::move(vertices), d, sr);
        vertices = VertexBuffer{};
    }
    return refilled;
}

} // namespace tarnwick::geometry
