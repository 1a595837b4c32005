// Fields and values of vector layers: the object ID field, aliases, type codes and the values
// read in the type the layer stores.

#include "QgisTestData.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/qgis/QgisFeatureClass.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>
#include <qgsvectordataprovider.h>

namespace tarnwick::qgis {
namespace {

using testing::ScratchFolder;

// Writes each field as name/alias:type, such as "plot/plot:6", so one comparison covers order,
// names, aliases and type codes.
std::string FieldList(IFields& fields) {
    std::string text;
    for (int32_t i = 0; i < fields.FieldCount(); ++i) {
        auto field = fields.Field(i);
        text += (i == 0 ? "" : ", ") + field->Name() + "/" + field->AliasName() + ":" +
                std::to_string(field->Type());
    }
    return text;
}

// A GeoPackage made from CSV text with a CSVT file naming the types; the key column is "plot".
std::string EveryTypeGeoPackage(const ScratchFolder& folder) {
    // The first row fills every column and the second only the geometry. 2147483647 is the largest
    // int32_t, and 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through
    // floating point would change it.
    const std::string csv = folder.Write(
        "types.csv", "WKT,small,count,big,real,name,day,stamp,flag\n"
                     "\"POINT (1 2)\",-12,2147483647,9007199254740993,0.1,Озеро,2021-02-28,"
                     "2020-01-02 03:04:05,1\n"
                     "\"POINT (3 4)\",,,,,,,,\n");
    // The CSV driver takes column types from a .csvt file with the same base name beside the data,
    // so the two names must stay in step.
    folder.Write("types.csvt", "\"WKT\",\"Integer(Int16)\",\"Integer\",\"Integer64\",\"Real\","
                               "\"String\",\"Date\",\"DateTime\",\"Integer(Boolean)\"\n");
    const std::string gpkg = folder.Path("types.gpkg");
    // EMPTY_STRING_AS_NULL turns the second row's blanks into nulls, KEEP_GEOM_COLUMNS=NO keeps
    // the WKT text out of the fields, and FID=plot names the key column.
    testing::RunTool("ogr2ogr", {"-f", "GPKG", gpkg, csv, "-oo", "GEOM_POSSIBLE_NAMES=WKT", "-oo",
                                 "KEEP_GEOM_COLUMNS=NO", "-oo", "EMPTY_STRING_AS_NULL=YES",
                                 "-a_srs", "EPSG:4326", "-nln", "types", "-lco", "FID=plot"});
    return gpkg;
}

TEST(QgisFeature, ProvidersKeyIsTheObjectIdAndValuesKeepTheirTypes) {
    // Declared before the layer so that the layer is destroyed, and its file let go, before the
    // folder is removed.
    ScratchFolder folder;
    auto layer = testing::OgrLayer(EveryTypeGeoPackage(folder), "types", "types");
    layer->setFieldAlias(layer->fields().indexOf("name"), "Название");
    QgisFeatureClass featureClass(*layer);
    auto fields = featureClass.Fields();
    // The key column comes first with type 6. The three integer columns share type 1, although big
    // is read as int64_t and the other two as int32_t; the boolean has type 12 and is read as
    // text.
    EXPECT_EQ(FieldList(*fields), "plot/plot:6, small/small:1, count/count:1, big/big:1, "
                                  "real/real:3, name/Название:4, day/day:5, stamp/stamp:5, "
                                  "flag/flag:12");
    // Names are matched without regard to case, and the index counts the object ID as 0.
    EXPECT_EQ(fields->FindField("NAME"), 5);
    EXPECT_EQ(fields->FindField("Название"), -1) << "aliases are not names";

    auto cursor = featureClass.Search(nullptr, false);
    auto full = cursor->NextFeature();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Value(0), FieldValue(int64_t{1}));
    EXPECT_EQ(full->Value(1), FieldValue(int32_t{-12}));
    EXPECT_EQ(full->Value(2), FieldValue(int32_t{2147483647}));
    EXPECT_EQ(full->Value(3), FieldValue(int64_t{9007199254740993}));
    EXPECT_EQ(full->Value(4), FieldValue(0.1));
    EXPECT_EQ(full->Value(5), FieldValue(std::string("Озеро")));
    EXPECT_EQ(full->Value(6), FieldValue(Date{2021, 2, 28, 0, 0, 0}));
    EXPECT_EQ(full->Value(7), FieldValue(Date{2020, 1, 2, 3, 4, 5}));
    EXPECT_EQ(full->Value(8), FieldValue(std::string("true")));
    auto empty = cursor->NextFeature();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Value(0), FieldValue(int64_t{2}));
    // Starts at 1 because the object ID has a value even in a row whose other fields are all null.
    for (int32_t i = 1; i < fields->FieldCount(); ++i) {
        EXPECT_EQ(empty->Value(i), FieldValue(Null{})) << "field " << i;
    }
    EXPECT_FALSE(cursor->NextFeature());
    try {
        // There are nine fields, 0 to 8, so 9 is the first index past the end.
        full->Value(9);
        ADD_FAILURE() << "no error for a field past the end";
    } catch (const Error& e) {
        EXPECT_EQ(e.Number(), errors::kSubscriptOutOfRange);
        EXPECT_NE(e.Description().find("layer 'types'"), std::string::npos) << e.Description();
    }
}

TEST(QgisFeature, SmallIntegersByProviderTypeNameBinaryAndOtherTypesAsText) {
    auto layer = testing::MemoryLayer("Point?crs=EPSG:4326", "typed", {});
    // The type name "int2" is what makes s a small integer: it gets type 0 and is read as int16_t,
    // while the 16-bit column of the GeoPackage above came out as type 1 and int32_t.
    QList<QgsField> added{QgsField("s", QVariant::Int, "int2"),
                          QgsField("b", QVariant::ByteArray, "binary"),
                          QgsField("t", QVariant::Time, "time")};
    ASSERT_TRUE(layer->dataProvider()->addAttributes(added));
    // The fields were added behind the layer's back, through the provider. Without this the
    // feature built next would have no attributes to set.
    layer->updateFields();
    QgsFeature feature(layer->fields());
    // Attributes count from 0 here, but the object ID takes index 0 when reading, so attribute 0
    // comes back as Value(1).
    feature.setAttribute(0, QVariant(short{-7}));
    feature.setAttribute(1, QVariant(QByteArray("\xCA\xFE")));
    feature.setAttribute(2, QVariant(QTime(10, 11, 12)));
    ASSERT_TRUE(layer->dataProvider()->addFeature(feature));

    QgisFeatureClass featureClass(*layer);
    // This layer names no key column, so the object ID is called FID.
    EXPECT_EQ(FieldList(*featureClass.Fields()), "FID/FID:6, s/s:0, b/b:8, t/t:12");
    // The cursor is released at the end of this statement, so the feature must keep its values on
    // its own.
    auto read = featureClass.Search(nullptr, false)->NextFeature();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Value(1), FieldValue(int16_t{-7}));
    // Binary values are read as lowercase hexadecimal text, two digits a byte: CA FE gives "cafe".
    EXPECT_EQ(read->Value(2), FieldValue(std::string("cafe")));
    EXPECT_EQ(read->Value(3), FieldValue(std::string("10:11:12")));
}

// A shapefile's column FID, in the OGR provider: its values are not the feature ids.
TEST(QgisFeature, AFieldNamedFidIsFoundAndTheObjectIdIsNamedApart) {
    auto layer = testing::MemoryLayer("Point?crs=EPSG:4326&field=fid:integer&field=FID_1:string",
                                      "wells", {{"POINT (5 45)", {77, "x"}}});
    QgisFeatureClass featureClass(*layer);
    auto fields = featureClass.Fields();
    // FID is taken by the column fid, since case does not count, and FID_1 by the other column, so
    // the object ID becomes FID_2. It still comes first.
    EXPECT_EQ(FieldList(*fields), "FID_2/FID_2:6, fid/fid:1, FID_1/FID_1:4");
    EXPECT_EQ(fields->FindField("FID"), 1);
    EXPECT_EQ(fields->FindField("fid_2"), 0);
    auto read = featureClass.Search(nullptr, false)->NextFeature();
    ASSERT_TRUE(read);
    // The value 77 is the column's own content and not the feature's id, so the two must not be
    // confused.
    EXPECT_EQ(read->Value(1), FieldValue(int32_t{77}));
}

} // namespace
} // namespace tarnwick::qgis
