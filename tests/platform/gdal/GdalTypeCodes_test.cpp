/*
 * Pins down two lookups: from OGR geometry types to the map's shape kinds, and from OGR field
 * definitions to a type code plus the way to read the value. Each has a table of named rows and
 * one parameterised test that runs once per row, so a further case needs only a further row. No
 * dataset is opened; the inputs are enum values and a field definition built in memory.
 */
#include "platform/IFeatureClass.h"
#include "platform/gdal/GdalTypeCodes.h"

#include <gtest/gtest.h>
#include <ogr_feature.h>

namespace tarnwick::gdal {
namespace {

// The unnamed namespace keeps this type apart from the ShapeCase of the GdalShape tests, which
// lies in the same named namespace with different members.
struct ShapeCase {
    const char* name;
    OGRwkbGeometryType ogrType;
    int32_t shapeType;
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeTypeOfCase : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTypeOfCase, GivesTheMapsShapeKind) {
    EXPECT_EQ(ShapeTypeOf(GetParam().ogrType), GetParam().shapeType);
}

// The Z, M and ZM variants must give the same kind as the flat type. Single and multiple lines
// share a kind, as do single and multiple polygons, but a point and a multipoint stay distinct.
// Curved types take the kind of their straight counterparts. Both "none" and "unknown" give kNull,
// so the result alone does not tell them apart.
INSTANTIATE_TEST_SUITE_P(
    GdalTypeCodes, ShapeTypeOfCase,
    ::testing::Values(
        ShapeCase{"Point", wkbPoint, geometry_type::kPoint},
        ShapeCase{"PointZM", wkbPointZM, geometry_type::kPoint},
        ShapeCase{"Point25D", wkbPoint25D, geometry_type::kPoint},
        ShapeCase{"MultiPointM", wkbMultiPointM, geometry_type::kMultipoint},
        ShapeCase{"LineString", wkbLineString, geometry_type::kPolyline},
        ShapeCase{"MultiLineStringZ", wkbMultiLineString25D, geometry_type::kPolyline},
        ShapeCase{"CircularString", wkbCircularString, geometry_type::kPolyline},
        ShapeCase{"CompoundCurveZM", wkbCompoundCurveZM, geometry_type::kPolyline},
        ShapeCase{"MultiCurve", wkbMultiCurve, geometry_type::kPolyline},
        ShapeCase{"Polygon", wkbPolygon, geometry_type::kPolygon},
        ShapeCase{"MultiPolygonZM", wkbMultiPolygonZM, geometry_type::kPolygon},
        ShapeCase{"CurvePolygon", wkbCurvePolygon, geometry_type::kPolygon},
        ShapeCase{"MultiSurfaceZ", wkbMultiSurfaceZ, geometry_type::kPolygon},
        ShapeCase{"Tin", wkbTIN, geometry_type::kMultiPatch},
        ShapeCase{"PolyhedralSurface", wkbPolyhedralSurface, geometry_type::kMultiPatch},
        ShapeCase{"GeometryCollection", wkbGeometryCollection, geometry_type::kBag},
        ShapeCase{"NoGeometry", wkbNone, geometry_type::kNull},
        ShapeCase{"Unknown", wkbUnknown, geometry_type::kNull}),
    [](const auto& test) { return std::string(test.param.name); });

// fieldType is the code the field reports and kind is how its value is read. They are checked
// separately because several kinds can share one code.
struct FieldCase {
    const char* name;
    OGRFieldType ogrType;
    OGRFieldSubType subType;
    int32_t fieldType;
    ValueKind kind;
};

// Has to stay in the namespace of FieldCase, or gtest would not find it and would print bytes.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.name;
}

class FieldTypeOfCase : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTypeOfCase, GivesTheTypeCodeAndHowToReadTheValue) {
    // The type is set first because GDAL accepts a subtype only where it fits the field's type.
    OGRFieldDefn field("f", GetParam().ogrType);
    field.SetSubType(GetParam().subType);
    const FieldTypeCode code = FieldTypeOf(field);
    EXPECT_EQ(code.type, GetParam().fieldType);
    EXPECT_EQ(code.kind, GetParam().kind);
}

// The kind can be finer than the code: 32-bit and 64-bit integers are both kInteger but are read
// as Int32 and Int64. The Int16 and Float32 subtypes change code and kind, while Boolean and JSON
// change neither. Times and lists share kXML, binary has kBlob, and all of these are read as
// Other. Row names become test names, so they must be unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    GdalTypeCodes, FieldTypeOfCase,
    ::testing::Values(
        FieldCase{"Int16", OFTInteger, OFSTInt16, field_type::kSmallInteger, ValueKind::Int16},
        FieldCase{"Integer", OFTInteger, OFSTNone, field_type::kInteger, ValueKind::Int32},
        FieldCase{"Boolean", OFTInteger, OFSTBoolean, field_type::kInteger, ValueKind::Int32},
        FieldCase{"Integer64", OFTInteger64, OFSTNone, field_type::kInteger, ValueKind::Int64},
        FieldCase{"Float32", OFTReal, OFSTFloat32, field_type::kSingle, ValueKind::Float},
        FieldCase{"Real", OFTReal, OFSTNone, field_type::kDouble, ValueKind::Double},
        FieldCase{"String", OFTString, OFSTNone, field_type::kString, ValueKind::Text},
        FieldCase{"Json", OFTString, OFSTJSON, field_type::kString, ValueKind::Text},
        FieldCase{"Date", OFTDate, OFSTNone, field_type::kDate, ValueKind::Date},
        FieldCase{"DateTime", OFTDateTime, OFSTNone, field_type::kDate, ValueKind::Date},
        FieldCase{"Time", OFTTime, OFSTNone, field_type::kXML, ValueKind::Other},
        FieldCase{"Binary", OFTBinary, OFSTNone, field_type::kBlob, ValueKind::Other},
        FieldCase{"IntegerList", OFTIntegerList, OFSTNone, field_type::kXML, ValueKind::Other},
        FieldCase{"StringList", OFTStringList, OFSTNone, field_type::kXML, ValueKind::Other}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tarnwick::gdal
