#pragma once
// In-memory feature classes, feature layers and selections. Shapes are made anew from a factory
// at each reading, so that projecting a feature's shape never changes the stored data.

#include "platform/FieldValue.h"
#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/IGeometry.h"
#include "platform/ILayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnwick::memory {

using ShapeFactory = std::function<std::shared_ptr<IGeometry>()>;

struct FieldDef {
    FieldDef(std::string fieldName, int32_t fieldType = field_type::kString,
             std::string aliasName = {})
        : name(std::move(fieldName)), type(fieldType), alias(std::move(aliasName)) {}
    std::string name;
    int32_t type;
    std::string alias; // empty: the same as the name
};

// How often the fields were asked for and looked into, so that a test can hold a run to looking
// each field up once.
struct FieldLookups {
    int lists = 0;  // Fields of the feature class
    int counts = 0; // FieldCount
    int reads = 0;  // Field
    int finds = 0;  // FindField
};

class MemoryFields final : public IFields {
public:
    explicit MemoryFields(std::vector<FieldDef> fields);
    int32_t FieldCount() override {
        ++lookups.counts;
        return Size();
    }
    std::shared_ptr<IField> Field(int32_t index) override;
    int32_t FindField(const std::string& name) override;

    int32_t Size() const { return static_cast<int32_t>(fields_.size()); }
    FieldLookups lookups;

private:
    std::vector<std::shared_ptr<IField>> fields_;
};

struct MemoryRow {
    std::vector<FieldValue> values; // one per field, in field order
    ShapeFactory shape;             // none: the feature has no shape
};

class MemoryFeatureClass final : public IFeatureClass,
                                 public std::enable_shared_from_this<MemoryFeatureClass> {
public:
    MemoryFeatureClass(int32_t shapeType, std::vector<FieldDef> fields);

    int32_t ShapeType() override { return shapeType_; }
    std::shared_ptr<IFields> Fields() override {
        ++fields_->lookups.lists;
        return fields_;
    }
    const FieldLookups& Lookups() const { return fields_->lookups; }
    std::shared_ptr<IFeatureCursor> Search(const IQueryFilter* filter, bool recycling) override;
    int64_t FeatureCount(const IQueryFilter* filter) override;

    // Adds a row; values missing at the end are null. Returns its index.
    size_t AddFeature(std::vector<FieldValue> values, ShapeFactory shape);
    size_t RowCount() const { return rows_.size(); }

    // A cursor over the given rows, in that order.
    std::shared_ptr<IFeatureCursor> CursorOver(std::vector<size_t> rows);

    // Fault injection: NextFeature raises when it would hand out the row of that position in
    // the walk (0 = the first); -1 never. Search raises when searchFails is set.
    void FailAtFeature(int64_t position) { failAtFeature_ = position; }
    void FailSearch(bool fails) { searchFails_ = fails; }
    // A driver that counts without reading: FeatureCount answers this instead of the rows' number
    // (a layer of millions without holding them); negative: the rows' number.
    void CountAs(int64_t count) { statedCount_ = count; }

private:
    friend class MemoryFeatureCursor;
    friend class MemoryFeature;
    int32_t shapeType_;
    std::shared_ptr<MemoryFields> fields_;
    std::vector<MemoryRow> rows_;
    int64_t failAtFeature_ = -1;
    bool searchFails_ = false;
    int64_t statedCount_ = -1;
};

class MemorySelectionSet final : public ISelectionSet {
public:
    MemorySelectionSet(std::shared_ptr<MemoryFeatureClass> featureClass, std::vector<size_t> rows)
        : featureClass_(std::move(featureClass)), rows_(std::move(rows)) {}
    int32_t Count() override { return static_cast<int32_t>(rows_.size()); }
    std::shared_ptr<ICursor> Search(const IQueryFilter* filter, bool recycling) override;

private:
    std::shared_ptr<MemoryFeatureClass> featureClass_;
    std::vector<size_t> rows_;
};

class MemoryFeatureLayer final : public IFeatureLayer, public IFeatureSelection {
public:
    MemoryFeatureLayer(std::string name, std::shared_ptr<MemoryFeatureClass> featureClass)
        : name_(std::move(name)), featureClass_(std::move(featureClass)) {}

    std::string Name() override { return name_; }
    std::shared_ptr<IFeatureClass> FeatureClass() override;
    bool Selectable() override { return selectable_; }
    void SetSelectable(bool selectable) override;
    std::shared_ptr<ISelectionSet> SelectionSet() override;

    std::shared_ptr<MemoryFeatureClass> Data() const { return featureClass_; }
    // Selects the rows of these indexes, in this order.
    void Select(std::vector<size_t> rows) { selection_ = std::move(rows); }
    // Fault injection: the layer has lost its data; setting Selectable fails.
    void LoseFeatureClass() { lost_ = true; }
    void FailSetSelectable(bool fails) { setSelectableFails_ = fails; }

private:
    std::string name_;
    std::shared_ptr<MemoryFeatureClass> featureClass_;
    std::vector<size_t> selection_;
    bool selectable_ = true;
    bool lost_ = false;
    bool setSelectableFails_ = false;
};

// A feature layer over a new feature class, for short fixtures.
std::shared_ptr<MemoryFeatureLayer> MakeFeatureLayer(std::string name, int32_t shapeType,
                                                     std::vector<FieldDef> fields = {});

} // namespace tarnwick::memory
