#pragma once
// How OGR's geometry and field types show through the map's shape type and field type codes.
// Types the dialog does not list get codes above 6: binary fields kBlob, every other OGR type
// (time of day, lists) kXML, and their values are OGR's text for them.

#include "platform/gdal/GdalValueKind.h"

#include <cstdint>
#include <ogr_core.h>

class OGRFieldDefn;

namespace tarnwick::gdal {

struct FieldTypeCode {
    int32_t type;
    ValueKind kind;
};

// Curves count as the linear kind they are read as; collections are kBag, TIN, triangles and
// polyhedral surfaces kMultiPatch, wkbNone kNull. wkbUnknown also gives kNull: the caller
// resolves it from the data.
int32_t ShapeTypeOf(OGRwkbGeometryType type);

// The kind a layer of several kinds of shape offers a geometry of that type in: kPoint for points
// and multipoints, kPolyline, kPolygon; 0 for the types no kind holds.
int32_t ShapeKindOf(OGRwkbGeometryType type);

// The name of a layer's part of that kind, as QGIS names such sublayers: "roads LineString".
const char* ShapeKindName(int32_t kind);

FieldTypeCode FieldTypeOf(const OGRFieldDefn& field);

} // namespace tarnwick::gdal
