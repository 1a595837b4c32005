/*
 * Maps QGIS's geometry and field types to the map's codes through two independent switches that
 * keep no state. A field's answer pairs the code shown to the user with the way its values are
 * read, and the two can differ in width.
 */
#include "platform/qgis/QgisTypeCodes.h"

#include "platform/IFeatureClass.h"

#include <QVariant>
#include <qgsfield.h>

namespace tarnwick::qgis {

int32_t ShapeTypeOf(QgsWkbTypes::Type type) {
    // The flat type has no Z or M, so PointZ and PointZM both arrive here as Point.
    switch (QgsWkbTypes::flatType(type)) {
    case QgsWkbTypes::Point:
        return geometry_type::kPoint;
    case QgsWkbTypes::MultiPoint:
        return geometry_type::kMultipoint;
    case QgsWkbTypes::LineString:
    case QgsWkbTypes::MultiLineString:
    case QgsWkbTypes::CircularString:
    case QgsWkbTypes::CompoundCurve:
    case QgsWkbTypes::MultiCurve:
        return geometry_type::kPolyline;
    case QgsWkbTypes::Polygon:
    case QgsWkbTypes::MultiPolygon:
    case QgsWkbTypes::CurvePolygon:
    case QgsWkbTypes::MultiSurface:
        return geometry_type::kPolygon;
    case QgsWkbTypes::Triangle:
        return geometry_type::kMultiPatch;
    case QgsWkbTypes::GeometryCollection:
        return geometry_type::kBag;
    default:
        return geometry_type::kNull;
    }
}

FieldTypeCode FieldTypeOf(const QgsField& field) {
    switch (static_cast<int>(field.type())) {
    case QVariant::Int: {
        // Lower case lets "INT2" match as "int2" does.
        const QString name = field.typeName().toLower();
        if (name == QLatin1String("int2") || name == QLatin1String("smallint") ||
            name == QLatin1String("int16")) {
            return {field_type::kSmallInteger, ValueKind::Int16};
        }
        return {field_type::kInteger, ValueKind::Int32};
    }
    // An unsigned value can reach 4294967295, beyond Int32's 2147483647, so it is read as 64 bits
    // although its type code is the plain integer one.
    case QVariant::UInt:
    case QVariant::LongLong:
        return {field_type::kInteger, ValueKind::Int64};
    // Float has no enumerator in QVariant's own list, hence the switch over int.
    case QMetaType::Float:
        return {field_type::kSingle, ValueKind::Float};
    case QVariant::Double:
        return {field_type::kDouble, ValueKind::Double};
    case QVariant::String:
        return {field_type::kString, ValueKind::Text};
    case QVariant::Date:
    case QVariant::DateTime:
        return {field_type::kDate, ValueKind::Date};
    case QVariant::ByteArray:
        return {field_type::kBlob, ValueKind::Binary};
    default:
        return {field_type::kXML, ValueKind::Other};
    }
}

} // namespace tarnwick::qgis
