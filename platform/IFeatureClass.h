#pragma once
// A feature class: its shape type, its fields, and searches over its rows.

#include "platform/Unknown.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick {

class IFeatureCursor;
class ISpatialReference;
class IQueryFilter;

// Shape type codes of a feature class and geometry type codes of a shape.
namespace geometry_type {
inline constexpr int32_t kNull = 0;
inline constexpr int32_t kPoint = 1;
inline constexpr int32_t kMultipoint = 2;
inline constexpr int32_t kPolyline = 3;
inline constexpr int32_t kPolygon = 4;
inline constexpr int32_t kEnvelope = 5;
inline constexpr int32_t kPath = 6;
inline constexpr int32_t kAny = 7;
inline constexpr int32_t kMultiPatch = 9;
inline constexpr int32_t kRing = 11;
inline constexpr int32_t kLine = 13;
inline constexpr int32_t kBag = 17;
} // namespace geometry_type

// Field type codes; 0 to 6 are the ones the dialog lists.
namespace field_type {
inline constexpr int32_t kSmallInteger = 0;
inline constexpr int32_t kInteger = 1;
inline constexpr int32_t kSingle = 2;
inline constexpr int32_t kDouble = 3;
inline constexpr int32_t kString = 4;
inline constexpr int32_t kDate = 5;
inline constexpr int32_t kOID = 6;
inline constexpr int32_t kGeometry = 7;
inline constexpr int32_t kBlob = 8;
inline constexpr int32_t kRaster = 9;
inline constexpr int32_t kGUID = 10;
inline constexpr int32_t kGlobalID = 11;
inline constexpr int32_t kXML = 12;
} // namespace field_type

class IField : public virtual IUnknown {
public:
    virtual std::string Name() = 0;
    virtual std::string AliasName() = 0;
    virtual int32_t Type() = 0;
};

class IFields : public virtual IUnknown {
public:
    virtual int32_t FieldCount() = 0;
    virtual std::shared_ptr<IField> Field(int32_t index) = 0;
    // Index of the field of that name (letter case ignored), or -1.
    virtual int32_t FindField(const std::string& name) = 0;
};

// Fields whose map model names their types more finely than the type codes do (a 64-bit integer
// apart from a 32-bit one), as its own tools show them.
class IFieldTypeNames : public virtual IUnknown {
public:
    // The name of the type of the field at that index; empty where the model has none of its own.
    virtual std::string TypeName(int32_t index) = 0;
};

class IFeatureClass : public virtual IUnknown {
public:
    virtual int32_t ShapeType() = 0;
    virtual std::shared_ptr<IFields> Fields() = 0;
    // A cursor over the rows that pass the filter; recycling is accepted and may be ignored.
    virtual std::shared_ptr<IFeatureCursor> Search(const IQueryFilter* filter, bool recycling) = 0;
    // Number of rows that pass the filter; -1 when it cannot be known cheaply.
    virtual int64_t FeatureCount(const IQueryFilter* filter) = 0;
};

// A feature class whose shapes are stored in a spatial reference of their own, before any
// projection into the map's.
class IGeoDataset : public virtual IUnknown {
public:
    // None when the source states none.
    virtual std::shared_ptr<ISpatialReference> SpatialReference() = 0;
};

} // namespace tarnwick
