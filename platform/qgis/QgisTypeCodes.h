#pragma once
// How QGIS's geometry and field types show through the map's shape type and field type codes.
// Field types the dialog does not list get codes above 6: binary fields kBlob, every other type
// (booleans, times of day, lists, maps) kXML, and their values are QGIS's text for them.

#include <cstdint>
#include <qgswkbtypes.h>

class QgsField;

namespace tarnwick::qgis {

// How a value is read from a feature's attributes.
enum class ValueKind : uint8_t {
    ObjectId,
    Int16,
    Int32,
    Int64,
    Float,
    Double,
    Text,
    Date,
    Binary,
    Other
};

struct FieldTypeCode {
    int32_t type;
    ValueKind kind;
};

// Curves count as the linear kind they are read as; collections are kBag, triangles kMultiPatch; no
// geometry and unknown kNull.
int32_t ShapeTypeOf(QgsWkbTypes::Type type);

// A 16-bit integer is an int field whose provider type name says so ("int2", "smallint",
// "int16"), since QGIS keeps the width in the type name alone.
FieldTypeCode FieldTypeOf(const QgsField& field);

} // namespace tarnwick::qgis
