#pragma once
// Shapes and the views taken of them. A point answers to IPoint; a multipoint to IMultipoint and
// IPointCollection; a polyline to IPolyline, ICurve and IPointCollection; a polygon to IPolygon,
// ICurve, IArea and IPointCollection. All but the point answer to IShapeParts too. Coordinates are
// X easting/longitude, Y northing/latitude.

#include "platform/Unknown.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick {

class ISpatialReference : public virtual IUnknown {
public:
    // Any definition PROJ understands ("EPSG:4326", WKT, a PROJ string); empty when unknown.
    virtual std::string Definition() = 0;
    // A short name for messages and listings.
    virtual std::string Name() = 0;
};

class IGeometry : public virtual IUnknown {
public:
    virtual int32_t GeometryType() = 0;
    virtual bool IsEmpty() = 0;
    virtual std::shared_ptr<ISpatialReference> SpatialReference() = 0;
    // Transforms the shape in place into the reference. Nothing happens when either reference
    // is unknown or both are the same; a failure raises an error.
    virtual void Project(const std::shared_ptr<ISpatialReference>& target) = 0;
    virtual bool ZAware() = 0;
    virtual bool MAware() = 0;
};

// What the projection of a shape found out about its vertices.
class IProjectionAdvice : public virtual IUnknown {
public:
    // How many vertices the projections that moved the shape found outside the area of use of
    // the reference they moved it into. Those vertices are projected all the same.
    virtual int64_t VerticesOutsideAreaOfUse() = 0;
};

// One vertex; Z and M are not a number when the shape carries none.
struct PointZM {
    double X = 0;
    double Y = 0;
    double Z = 0;
    double M = 0;
};

class IPoint : public virtual IGeometry {
public:
    virtual double X() = 0;
    virtual double Y() = 0;
    virtual double Z() = 0;
    virtual double M() = 0;
};

class IPointCollection : public virtual IUnknown {
public:
    virtual int32_t PointCount() = 0;
    // Index from 0, in stored order; rings are closed by a repeat of their first vertex.
    virtual PointZM Point(int32_t index) = 0;
    // Every point as Point gives it, in order, appended: one call for a shape's vertices.
    virtual void AppendPoints(std::vector<PointZM>& out) {
        const int32_t count = PointCount();
        out.reserve(out.size() + static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            out.push_back(Point(i));
        }
    }
};

// How the vertices of a multipoint, polyline or polygon fall into parts and rings, so that a
// list of vertices can say where each stands.
class IShapeParts : public virtual IUnknown {
public:
    // Index of the first vertex of each path or ring, ascending from 0; empty for a multipoint,
    // each of whose vertices is a part of its own.
    virtual const std::vector<int32_t>& RingStarts() = 0;
    // Polygons: index in RingStarts of each part's exterior ring, the rings up to the next part
    // being its holes; empty for the other kinds.
    virtual const std::vector<int32_t>& PartStarts() = 0;
};

class IMultipoint : public virtual IGeometry {};

class ICurve : public virtual IGeometry {
public:
    // Length of all paths, or of all ring boundaries of a polygon.
    virtual double Length() = 0;
};

class IArea : public virtual IUnknown {
public:
    // Planar area, holes subtracted, parts added.
    virtual double Area() = 0;
    // The centre of gravity of the area.
    virtual std::shared_ptr<IPoint> Centroid() = 0;
    // Its X and Y, Z and M 0, without a point object.
    virtual PointZM CentroidXY() {
        const auto centroid = Centroid();
        return PointZM{centroid->X(), centroid->Y(), 0, 0};
    }
};

class IPolyline : public virtual ICurve {};
class IPolygon : public virtual ICurve {};

} // namespace tarnwick
