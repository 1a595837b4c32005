/*
 * Keeps features as rows in a vector and serves them through the platform's layer, cursor and
 * feature interfaces. Full searches and selection searches both end in CursorOver, which hands a
 * cursor a list of row indexes; the cursor makes one feature at each step, and the feature reads
 * its row from the shared feature class when asked. Cursors, features and selection sets share
 * ownership of the class, so they stay usable after the layer is gone.
 */
#include "platform/memory/MemoryFeatureClass.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace tarnwick::memory {

namespace {

constexpr const char* kSource = "MemoryMap";

class MemoryField final : public IField {
public:
    explicit MemoryField(FieldDef def) : def_(std::move(def)) {}
    std::string Name() override { return def_.name; }
    std::string AliasName() override { return def_.alias.empty() ? def_.name : def_.alias; }
    int32_t Type() override { return def_.type; }

private:
    FieldDef def_;
};

// The sizes are compared first because std::equal takes its length from a alone and would read
// past the end of a shorter b.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// A view of one row, not a copy: it keeps the index and looks the row up at each call, so it stays
// usable when AddFeature makes the vector move its rows.
class MemoryFeature final : public IFeature {
public:
    MemoryFeature(std::shared_ptr<MemoryFeatureClass> featureClass, size_t row)
        : featureClass_(std::move(featureClass)), fields_(featureClass_->fields_), row_(row) {}
    std::shared_ptr<IFields> Fields() override { return fields_; }
    FieldValue Value(int32_t index) override {
        if (index < 0 || index >= fields_->Size()) {
            Raise(errors::kSubscriptOutOfRange, kSource,
                  "The field index " + std::to_string(index) + " is not within the valid range.");
        }
        const MemoryRow& row = featureClass_->rows_[row_];
        auto at = static_cast<size_t>(index);
        return at < row.values.size() ? row.values[at] : FieldValue{Null{}};
    }
    std::shared_ptr<IGeometry> Shape() override {
        const MemoryRow& row = featureClass_->rows_[row_];
        return row.shape ? row.shape() : nullptr;
    }

private:
    std::shared_ptr<MemoryFeatureClass> featureClass_;
    std::shared_ptr<MemoryFields> fields_;
    size_t row_;
};

class MemoryFeatureCursor final : public IFeatureCursor, public ICursor {
public:
    MemoryFeatureCursor(std::shared_ptr<MemoryFeatureClass> featureClass, std::vector<size_t> rows)
        : featureClass_(std::move(featureClass)), rows_(std::move(rows)) {}

    std::shared_ptr<IFeature> NextFeature() override {
        if (next_ >= rows_.size()) {
            return nullptr;
        }
        // The position in the walk is compared, not the row index: over rows {7, 2}, a setting of
        // 1 fails where row 2 is due. next_ is not advanced, so a repeated call meets the same
        // failure.
        if (featureClass_->failAtFeature_ == static_cast<int64_t>(next_)) {
            Raise(errors::kMapDataError, kSource,
                  "Feature " + std::to_string(next_) + " could not be read.");
        }
        return std::make_shared<MemoryFeature>(featureClass_, rows_[next_++]);
    }

private:
    std::shared_ptr<MemoryFeatureClass> featureClass_;
    std::vector<size_t> rows_;
    size_t next_ = 0;
};

MemoryFields::MemoryFields(std::vector<FieldDef> fields) {
    for (auto& def : fields) {
        fields_.push_back(std::make_shared<MemoryField>(std::move(def)));
    }
}

std::shared_ptr<IField> MemoryFields::Field(int32_t index) {
    ++lookups.reads;
    if (index < 0 || static_cast<size_t>(index) >= fields_.size()) {
        Raise(errors::kSubscriptOutOfRange, kSource,
              "The field index " + std::to_string(index) + " is not within the valid range.");
    }
    return fields_[static_cast<size_t>(index)];
}

int32_t MemoryFields::FindField(const std::string& name) {
    ++lookups.finds;
    for (size_t i = 0; i < fields_.size(); ++i) {
        // Names are read straight from fields_, which leaves the count of reads alone. With
        // duplicate names the first one wins.
        if (SameIgnoringCase(fields_[i]->Name(), name)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

MemoryFeatureClass::MemoryFeatureClass(int32_t shapeType, std::vector<FieldDef> fields)
    : shapeType_(shapeType), fields_(std::make_shared<MemoryFields>(std::move(fields))) {}

std::shared_ptr<IFeatureCursor> MemoryFeatureClass::Search(const IQueryFilter*, bool) {
    std::vector<size_t> all(rows_.size());
    std::iota(all.begin(), all.end(), size_t{0});
    return CursorOver(std::move(all));
}

int64_t MemoryFeatureClass::FeatureCount(const IQueryFilter*) {
    // Zero counts as a stated number, so CountAs(0) answers 0 even when there are rows.
    return statedCount_ >= 0 ? statedCount_ : static_cast<int64_t>(rows_.size());
}

std::shared_ptr<IFeatureCursor> MemoryFeatureClass::CursorOver(std::vector<size_t> rows) {
    if (searchFails_) {
        Raise(errors::kMapDataError, kSource, "The feature class could not be searched.");
    }
    // shared_from_this needs the class to be owned by a shared_ptr already; one built on the stack
    // would throw here.
    return std::make_shared<MemoryFeatureCursor>(shared_from_this(), std::move(rows));
}

size_t MemoryFeatureClass::AddFeature(std::vector<FieldValue> values, ShapeFactory shape) {
    // This also cuts off surplus values: with two fields, {a} becomes {a, null} and {a, b, c}
    // becomes {a, b}.
    values.resize(static_cast<size_t>(fields_->Size()), FieldValue{Null{}});
    rows_.push_back(MemoryRow{std::move(values), std::move(shape)});
    return rows_.size() - 1;
}

std::shared_ptr<ICursor> MemorySelectionSet::Search(const IQueryFilter*, bool) {
    // CursorOver returns the feature cursor interface; the cast crosses to ICursor, which works
    // because MemoryFeatureCursor implements both.
    return std::dynamic_pointer_cast<ICursor>(featureClass_->CursorOver(rows_));
}

std::shared_ptr<IFeatureClass> MemoryFeatureLayer::FeatureClass() {
    return lost_ ? nullptr : featureClass_;
}

void MemoryFeatureLayer::SetSelectable(bool selectable) {
    if (setSelectableFails_) {
        Raise(errors::kMapDataError, kSource,
              "The layer '" + name_ + "' does not allow its selectability to be changed.");
    }
    selectable_ = selectable;
}

std::shared_ptr<ISelectionSet> MemoryFeatureLayer::SelectionSet() {
    // The set gets its own copy of the indexes, so a later Select does not change sets already
    // handed out.
    return std::make_shared<MemorySelectionSet>(featureClass_, selection_);
}

std::shared_ptr<MemoryFeatureLayer> MakeFeatureLayer(std::string name, int32_t shapeType,
                                                     std::vector<FieldDef> fields) {
    return std::make_shared<MemoryFeatureLayer>(
        std::move(name), std::make_shared<MemoryFeatureClass>(shapeType, std::move(fields)));
}

} // namespace tarnwick::memory
