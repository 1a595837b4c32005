/*
 * Translates OGR's type enumerations into the map's codes with switches that keep no state. The
 * coarser kind of a geometry is derived from its shape type, not from OGR's type, so a type added
 * to the first switch reaches the second by itself. A field type gives two answers at once, the
 * code shown and the way to read the value.
 */
#include "platform/gdal/GdalTypeCodes.h"

#include "platform/IFeatureClass.h"

#include <ogr_feature.h>

namespace tarnwick::gdal {

int32_t ShapeTypeOf(OGRwkbGeometryType type) {
    // Flattening drops the Z and M variants, so wkbLineString25D is handled as wkbLineString;
    // unflattened it would fall through to kNull.
    switch (wkbFlatten(type)) {
    case wkbPoint:
        return geometry_type::kPoint;
    case wkbMultiPoint:
        return geometry_type::kMultipoint;
    case wkbLineString:
    case wkbLinearRing:
    case wkbMultiLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
    case wkbMultiCurve:
    case wkbCurve:
        return geometry_type::kPolyline;
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface:
    case wkbSurface:
        return geometry_type::kPolygon;
    case wkbTriangle:
    case wkbTIN:
    case wkbPolyhedralSurface:
        return geometry_type::kMultiPatch;
    case wkbGeometryCollection:
        return geometry_type::kBag;
    default:
        return geometry_type::kNull;
    }
}

int32_t ShapeKindOf(OGRwkbGeometryType type) {
    const int32_t shape = ShapeTypeOf(type);
    // For example, wkbMultiCurve becomes kPolyline and is returned as such, while wkbTIN becomes
    // kMultiPatch and ends as 0.
    switch (shape) {
    case geometry_type::kPoint:
    case geometry_type::kMultipoint:
        return geometry_type::kPoint;
    case geometry_type::kPolyline:
    case geometry_type::kPolygon:
        return shape;
    default:
        return 0;
    }
}

// Expects a result of ShapeKindOf: kMultipoint itself, like 0, gives an empty name.
const char* ShapeKindName(int32_t kind) {
    switch (kind) {
    case geometry_type::kPoint:
        return "Point";
    case geometry_type::kPolyline:
        return "LineString";
    case geometry_type::kPolygon:
        return "Polygon";
    default:
        return "";
    }
}

FieldTypeCode FieldTypeOf(const OGRFieldDefn& field) {
    switch (field.GetType()) {
    case OFTInteger:
        if (field.GetSubType() == OFSTInt16) {
            return {field_type::kSmallInteger, ValueKind::Int16};
        }
        return {field_type::kInteger, ValueKind::Int32};
    case OFTInteger64:
        // Shares its code with 32-bit integers, so only the ValueKind tells a reader that the
        // value may not fit in 32 bits.
        return {field_type::kInteger, ValueKind::Int64};
    case OFTReal:
        if (field.GetSubType() == OFSTFloat32) {
            return {field_type::kSingle, ValueKind::Float};
        }
        return {field_type::kDouble, ValueKind::Double};
    case OFTString:
        return {field_type::kString, ValueKind::Text};
    case OFTDate:
    case OFTDateTime:
        return {field_type::kDate, ValueKind::Date};
    case OFTBinary:
        return {field_type::kBlob, ValueKind::Other};
    default:
        return {field_type::kXML, ValueKind::Other};
    }
}

} // namespace tarnwick::gdal
