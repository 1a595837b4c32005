/*
 * Checks how an OGR feature definition is turned into a field list with the object id in front.
 * The fixture builds the definition in memory, so no dataset is opened. Each test makes a
 * GdalFields from it and a name for the id column, then looks fields up by index or by name.
 * Attribute fields keep their order and are shifted up by one.
 */
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/gdal/GdalFields.h"

#include <gtest/gtest.h>
#include <ogr_feature.h>

namespace tarnwick::gdal {
namespace {

// A definition of two fields, the first with an alternative name.
class GdalFieldsTest : public ::testing::Test {
protected:
    GdalFieldsTest() : definition_(new OGRFeatureDefn("roads")) {
        // A definition starts with a count of zero. This takes it to one, and the Release in the
        // destructor brings it back to zero and frees it.
        definition_->Reference();
        OGRFieldDefn named("ROAD_NO", OFTInteger);
        named.SetAlternativeName("Road number");
        // AddFieldDefn stores a copy, so the local may go out of scope.
        definition_->AddFieldDefn(&named);
        OGRFieldDefn plain("Surface", OFTString);
        definition_->AddFieldDefn(&plain);
    }
    ~GdalFieldsTest() override { definition_->Release(); }

    OGRFeatureDefn* definition_;
};

TEST_F(GdalFieldsTest, PutsTheObjectIdFieldFirstNamedAfterTheFidColumn) {
    GdalFields fields(*definition_, "ogc_fid");
    ASSERT_EQ(fields.FieldCount(), 3);
    EXPECT_EQ(fields.Field(0)->Name(), "ogc_fid");
    EXPECT_EQ(fields.Field(0)->AliasName(), "ogc_fid");
    EXPECT_EQ(fields.Field(0)->Type(), field_type::kOID);
    EXPECT_EQ(fields.Field(1)->Name(), "ROAD_NO");
    EXPECT_EQ(fields.Field(1)->Type(), field_type::kInteger);
    EXPECT_EQ(fields.Field(2)->Name(), "Surface");
    EXPECT_EQ(fields.Field(2)->Type(), field_type::kString);
}

TEST_F(GdalFieldsTest, NamesTheObjectIdFieldFidWhereTheFormatHasNoColumn) {
    GdalFields fields(*definition_, "");
    EXPECT_EQ(fields.Field(0)->Name(), "FID");
}

TEST_F(GdalFieldsTest, NamesTheObjectIdApartFromEveryAttributesNameAndAlias) {
    OGRFieldDefn fid("fid", OFTInteger);
    definition_->AddFieldDefn(&fid);
    OGRFieldDefn aliased("code", OFTString);
    aliased.SetAlternativeName("FID_1");
    definition_->AddFieldDefn(&aliased);
    // Each column name is unusable: none is given, "FID" meets the attribute "fid", and "Road
    // number" is an alias. The fallback "FID" is taken too, whatever its case, and "FID_1" is an
    // alias, which leaves "FID_2".
    for (const char* column : {"", "FID", "Road number"}) {
        GdalFields fields(*definition_, column);
        EXPECT_EQ(fields.Field(0)->Name(), "FID_2") << column;
        // Finds the attribute "fid", which follows the object id, ROAD_NO and Surface.
        EXPECT_EQ(fields.FindField("FID"), 3) << column;
    }
    EXPECT_EQ(GdalFields(*definition_, "ogc_fid").Field(0)->Name(), "ogc_fid");
}

TEST_F(GdalFieldsTest, TakesAliasNamesFromAlternativeNamesElseTheNames) {
    GdalFields fields(*definition_, "");
    EXPECT_EQ(fields.Field(1)->AliasName(), "Road number");
    EXPECT_EQ(fields.Field(2)->AliasName(), "Surface");
}

TEST_F(GdalFieldsTest, FindsFieldsWithoutRegardToCase) {
    GdalFields fields(*definition_, "fid");
    EXPECT_EQ(fields.FindField("FID"), 0);
    EXPECT_EQ(fields.FindField("road_no"), 1);
    EXPECT_EQ(fields.FindField("SURFACE"), 2);
    // An alias is not a name to search by, although it does block the object id from taking it.
    EXPECT_EQ(fields.FindField("Road number"), -1);
    EXPECT_EQ(fields.FindField(""), -1);
}

TEST_F(GdalFieldsTest, RaisesSubscriptOutOfRangeForAnIndexThatNamesNoField) {
    GdalFields fields(*definition_, "");
    for (int32_t index : {-1, 3}) {
        try {
            fields.Field(index);
            ADD_FAILURE() << "no error for index " << index;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::kSubscriptOutOfRange);
        }
    }
}

} // namespace
} // namespace tarnwick::gdal
