/*
 * Checks how a feature stored by OGR comes out as field values and shapes. The fixture writes a
 * GeoPackage with one feature full of values and one with none, reopens it as a layer and keeps
 * both features for the tests. Values are compared by type as well as content, once through Value
 * and once through ValueInto, which writes into a slot the caller reuses. The last test reads
 * GeoJSON instead, for field types a GeoPackage lacks.
 */
#include "GdalTestData.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/IFeatureClass.h"
#include "platform/IMap.h"
#include "platform/gdal/GdalFeature.h"
#include "platform/geometry/SpatialReference.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>
#include <vector>

namespace tarnwick::gdal {
namespace {

using testing::Collection;
using testing::FromGeoJson;
using testing::OpenOnlyLayer;
using testing::ScratchFolder;

// A GeoPackage layer with a field of every type it stores: feature 1 has values, feature 2 has
// none, and no geometry.
std::string MakeEveryTypeGeoPackage(const ScratchFolder& folder) {
    // The drivers must be registered before one can be looked up by name.
    GDALAllRegister();
    const std::string path = folder.Path("types.gpkg");
    auto* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    GDALDataset* dataset = driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    OGRSpatialReference utm;
    utm.importFromEPSG(32633);
    OGRLayer* layer = dataset->CreateLayer("types", &utm, wkbPoint, nullptr);
    // The order here fixes the field indexes: the object id takes 0, so "small" is 1 and "note" is
    // 11.
    const struct {
        const char* name;
        OGRFieldType type;
        OGRFieldSubType subType;
    } fields[] = {{"small", OFTInteger, OFSTInt16}, {"flag", OFTInteger, OFSTBoolean},
                  {"count", OFTInteger, OFSTNone},  {"big", OFTInteger64, OFSTNone},
                  {"single", OFTReal, OFSTFloat32}, {"real", OFTReal, OFSTNone},
                  {"text", OFTString, OFSTNone},    {"day", OFTDate, OFSTNone},
                  {"stamp", OFTDateTime, OFSTNone}, {"bytes", OFTBinary, OFSTNone},
                  {"note", OFTString, OFSTNone}};
    // All fields must exist before the features below are built, since a feature takes its fields
    // from the layer's definition.
    for (const auto& f : fields) {
        OGRFieldDefn definition(f.name, f.type);
        definition.SetSubType(f.subType);
        EXPECT_EQ(layer->CreateField(&definition), OGRERR_NONE);
    }
    OGRFeature full(layer->GetLayerDefn());
    full.SetField("small", -12);
    full.SetField("flag", 1);
    full.SetField("count", 2147483647);
    // This is 2^53 + 1, which a double cannot hold: a value that went through one on the way would
    // come back as 9007199254740992.
    full.SetField("big", static_cast<GIntBig>(9007199254740993LL));
    full.SetField("single", 1.25);
    full.SetField("real", 0.1);
    full.SetField("text", "Zürich");
    full.SetField("day", 2021, 2, 28);
    // OGR writes UTC as 100 and counts each quarter of an hour from there, so 8 steps are 120
    // minutes.
    full.SetField("stamp", 2020, 1, 2, 3, 4, 5.75f, 100 + 8); // +02:00
    const GByte bytes[] = {0xCA, 0xFE};
    full.SetField(full.GetFieldIndex("bytes"), 2, bytes);
    // Longer than a string holds without a buffer of its own.
    full.SetField("note", "Ein langer Text über mehrere Zeilen");
    OGRPoint point(500000, 4649776);
    full.SetGeometry(&point);
    EXPECT_EQ(layer->CreateFeature(&full), OGRERR_NONE);
    // No field is set and no geometry given, so this feature covers the null values and the empty
    // shape.
    OGRFeature empty(layer->GetLayerDefn());
    EXPECT_EQ(layer->CreateFeature(&empty), OGRERR_NONE);
    // Closing writes the file out; it has to happen before the path is opened again as a layer.
    GDALClose(dataset);
    return path;
}

class GdalFeatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        layer_ = OpenOnlyLayer(MakeEveryTypeGeoPackage(folder_));
        // The cursor gives the features in the order they were written. Both are used after the
        // cursor has moved on and gone, so they must not depend on it.
        auto cursor = layer_->FeatureClass()->Search(nullptr, false);
        full_ = cursor->NextFeature();
        empty_ = cursor->NextFeature();
        ASSERT_TRUE(full_ && empty_);
    }

    // Looks the field up by name, so the cases need not know indexes. An unknown name gives -1,
    // which is recorded as a failure and then makes Value raise an error.
    FieldValue ValueOf(const std::shared_ptr<IFeature>& feature, const std::string& field) {
        const int32_t index = feature->Fields()->FindField(field);
        EXPECT_GE(index, 0) << field;
        return feature->Value(index);
    }

    ScratchFolder folder_;
    std::shared_ptr<GdalFeatureLayer> layer_;
    std::shared_ptr<IFeature> full_;
    std::shared_ptr<IFeature> empty_;
};

struct ValueCase {
    const char* field;
    int32_t fieldType;
    FieldValue value;
};

// Lets the test framework print a case as its field name instead of dumping its bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.field;
}

class GdalFeatureValue : public GdalFeatureTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(GdalFeatureValue, HasTheTypeAndValueOgrStores) {
    const ValueCase& c = GetParam();
    auto fields = layer_->FeatureClass()->Fields();
    // The declared type and the held value are checked apart, because they need not match one to
    // one: "big" is declared kInteger like "count", yet its value is an int64_t, not an int32_t.
    EXPECT_EQ(fields->Field(fields->FindField(c.field))->Type(), c.fieldType);
    EXPECT_EQ(ValueOf(full_, c.field), c.value);
}

// The field name also serves as the test's name, so it must be unique and made of letters, digits
// or underscores. The expected values are typed on purpose: FieldValue(1.25f) and FieldValue(1.25)
// would differ.
INSTANTIATE_TEST_SUITE_P(
    GdalFeature, GdalFeatureValue,
    ::testing::Values(ValueCase{"fid", field_type::kOID, FieldValue(int64_t{1})},
                      ValueCase{"small", field_type::kSmallInteger, FieldValue(int16_t{-12})},
                      ValueCase{"flag", field_type::kInteger, FieldValue(int32_t{1})},
                      ValueCase{"count", field_type::kInteger, FieldValue(int32_t{2147483647})},
                      ValueCase{"big", field_type::kInteger,
                                FieldValue(int64_t{9007199254740993LL})},
                      ValueCase{"single", field_type::kSingle, FieldValue(1.25f)},
                      ValueCase{"real", field_type::kDouble, FieldValue(0.1)},
                      ValueCase{"text", field_type::kString, FieldValue(std::string("Zürich"))},
                      ValueCase{"day", field_type::kDate, FieldValue(Date{2021, 2, 28, 0, 0, 0})},
                      // Fractions of a second are dropped and the time zone ignored.
                      ValueCase{"stamp", field_type::kDate, FieldValue(Date{2020, 1, 2, 3, 4, 5})},
                      ValueCase{"bytes", field_type::kBlob, FieldValue(std::string("CAFE"))},
                      ValueCase{"note", field_type::kString,
                                FieldValue(std::string("Ein langer Text über mehrere Zeilen"))}),
    [](const auto& test) { return std::string(test.param.field); });

TEST_F(GdalFeatureTest, GivesNullForEveryFieldWithoutAValueButTheObjectId) {
    // The object id is present even here: the second feature written has id 2. The loop therefore
    // starts at 1.
    EXPECT_EQ(empty_->Value(0), FieldValue(int64_t{2}));
    for (int32_t i = 1; i < empty_->Fields()->FieldCount(); ++i) {
        EXPECT_TRUE(IsNull(empty_->Value(i))) << empty_->Fields()->Field(i)->Name();
    }
}

// A record's slots hold the previous feature's values: whatever they hold, ValueInto leaves what
// Value gives, and a text goes into the string already there without a new buffer.
TEST_F(GdalFeatureTest, ValueIntoGivesWhatValueGivesWhateverTheSlotHeld) {
    const int32_t count = full_->Fields()->FieldCount();
    // The 64 characters are more than the longest text in the feature, so a reused string has room
    // for every value. The other entries cover a null, a number and a date, where there is no
    // string to reuse.
    const std::vector<FieldValue> previous{std::string(64, 'x'), Null{}, 2.5, Date{}};
    for (const auto& feature : {full_, empty_}) {
        for (int32_t i = 0; i < count; ++i) {
            for (const FieldValue& held : previous) {
                // A fresh copy each time, so that one call's result is not the next call's
                // starting state.
                FieldValue slot = held;
                const char* buffer = nullptr;
                if (const auto* text = std::get_if<std::string>(&slot)) {
                    buffer = text->data();
                }
                feature->ValueInto(i, slot);
                EXPECT_EQ(slot, feature->Value(i)) << feature->Fields()->Field(i)->Name();
                // The buffer is compared only if the slot held a string before and still holds
                // one. A number or null replaces the string, and a text put in place of a number
                // needs a new one.
                if (const auto* text = std::get_if<std::string>(&slot); text && buffer) {
                    EXPECT_EQ(text->data(), buffer) << feature->Fields()->Field(i)->Name();
                }
            }
        }
    }
    // The index is checked before the slot is touched: after the error a slot that began as null
    // is still null.
    FieldValue slot;
    EXPECT_THROW(full_->ValueInto(count, slot), Error);
    EXPECT_TRUE(IsNull(slot));
}

TEST_F(GdalFeatureTest, RaisesSubscriptOutOfRangeNamingTheLayer) {
    const int32_t count = full_->Fields()->FieldCount();
    // The nearest bad index on either side: -1 is also what FindField gives for an unknown name,
    // and count is one past the last field.
    for (int32_t index : {-1, count}) {
        try {
            full_->Value(index);
            ADD_FAILURE() << "no error for index " << index;
        } catch (const Error& e) {
            EXPECT_EQ(e.Number(), errors::kSubscriptOutOfRange);
            EXPECT_NE(e.Description().find("layer 'types'"), std::string::npos) << e.Description();
        }
    }
}

TEST_F(GdalFeatureTest, GivesAFreshShapeAtEachCall) {
    auto first = QueryInterface<IPoint>(full_->Shape());
    // Project changes the point in place. An easting of 500000 lies on the central meridian of UTM
    // zone 33, which is 15 degrees east, and the northing comes to about 42 degrees north.
    first->Project(geometry::SpatialReference::FromDefinition("EPSG:4326"));
    EXPECT_NEAR(first->X(), 15.0, 1e-6);
    EXPECT_NEAR(first->Y(), 42.0, 1e-3);

    // If the feature handed out one shared shape, these would be the projected degrees instead of
    // the stored metres.
    auto second = QueryInterface<IPoint>(full_->Shape());
    EXPECT_EQ(second->X(), 500000);
    EXPECT_EQ(second->Y(), 4649776);
    EXPECT_NE(first, second);
}

TEST_F(GdalFeatureTest, GivesAFeatureWithoutGeometryAnEmptyShapeOfTheLayersKind) {
    auto shape = empty_->Shape();
    EXPECT_EQ(shape->GeometryType(), geometry_type::kPoint);
    EXPECT_TRUE(shape->IsEmpty());
    // Compares the pointers, so the empty shape has to carry the same reference object as the full
    // one, not an equal copy.
    EXPECT_EQ(shape->SpatialReference(), full_->Shape()->SpatialReference());
}

// Types a GeoPackage does not store come through GeoJSON: their values are OGR's text.
TEST(GdalFeature, GivesTypesTheDialogDoesNotListAsOgrsText) {
    ScratchFolder folder;
    auto layer = OpenOnlyLayer(FromGeoJson(
        folder, "other.geojson", "GeoJSON",
        Collection({R"({"type":"Feature","properties":{"clock":"12:34:56","list":[1,2]},)"
                    R"("geometry":null})",
                    R"({"type":"Feature","properties":{},"geometry":null})"})));
    auto fields = layer->FeatureClass()->Fields();
    // The object id, "clock" and "list".
    ASSERT_EQ(fields->FieldCount(), 3);
    EXPECT_EQ(fields->Field(1)->Type(), field_type::kXML);
    EXPECT_EQ(fields->Field(2)->Type(), field_type::kXML);

    auto cursor = layer->FeatureClass()->Search(nullptr, false);
    auto feature = cursor->NextFeature();
    EXPECT_EQ(feature->Value(1), FieldValue(std::string("12:34:56")));
    // OGR writes a list as its length, a colon and the elements, so [1,2] becomes "(2:1,2)".
    EXPECT_EQ(feature->Value(2), FieldValue(std::string("(2:1,2)")));
    // The second feature lacks both properties; that must give null, not an empty text.
    auto unset = cursor->NextFeature();
    EXPECT_TRUE(IsNull(unset->Value(1)));
    EXPECT_TRUE(IsNull(unset->Value(2)));
}

} // namespace
} // namespace tarnwick::gdal
