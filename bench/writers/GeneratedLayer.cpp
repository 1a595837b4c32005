/*
 * Presents the generated features through the platform's layer, cursor and feature interfaces.
 * Search on the feature class returns a cursor that counts up to the layer's size and makes one
 * small feature object per call. That object stores its index and works out values and shape when
 * asked. Cursors and features share ownership of the feature class, so it outlives them.
 */
#include "bench/writers/GeneratedLayer.h"

#include "bench/writers/GeneratedFeatures.h"
#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/geometry/Shapes.h"
#include "platform/memory/MemoryFeatureClass.h"

namespace tarnwick::bench {
namespace {

constexpr const char* kSource = "GeneratedLayer";

class GeneratedFeature final : public IFeature {
public:
    GeneratedFeature(std::shared_ptr<GeneratedFeatureClass> featureClass,
                     std::shared_ptr<IFields> fields, int64_t index)
        : featureClass_(std::move(featureClass)), fields_(std::move(fields)), index_(index) {}

    std::shared_ptr<IFields> Fields() override { return fields_; }

    FieldValue Value(int32_t index) override {
        // The case numbers follow the order of the field definitions in the GeneratedFeatureClass
        // constructor; change both together.
        switch (index) {
        case 0:
            return FeatureId(index_);
        case 1: {
            std::string name;
            AppendFeatureName(index_, name);
            return name;
        }
        case 2:
            return FeatureValue(index_);
        default:
            break;
        }
        Raise(errors::kSubscriptOutOfRange, kSource,
              "The field index " + std::to_string(index) + " is not within the valid range.");
    }

    // A new shape at each call, as a map model hands out a copy the caller may project.
    std::shared_ptr<IGeometry> Shape() override {
        geometry::VertexBuffer vertices;
        // MakeRing writes kRingPoints vertices through a bare pointer, so the room must exist
        // first.
        vertices.points.resize(kRingPoints);
        MakeRing(index_, vertices.points.data());
        return geometry::MakeShape(geometry_type::kPolygon, std::move(vertices), {},
                                   featureClass_->Reference());
    }

private:
    std::shared_ptr<GeneratedFeatureClass> featureClass_;
    std::shared_ptr<IFields> fields_;
    int64_t index_;
};

// Serves both searches: the feature class returns it as IFeatureCursor, the selection as ICursor.
class GeneratedCursor final : public IFeatureCursor, public ICursor {
public:
    // featureClass_ is declared before fields_ and so is set first; the fields are read from the
    // member because the parameter has been moved from.
    GeneratedCursor(std::shared_ptr<GeneratedFeatureClass> featureClass, int64_t count)
        : featureClass_(std::move(featureClass)), fields_(featureClass_->Fields()), count_(count) {}

    std::shared_ptr<IFeature> NextFeature() override {
        // next_ stays at count_ once the end is reached, so further calls also return null. A
        // count of 3 hands out indexes 0, 1 and 2, with identifiers 1, 2 and 3.
        if (next_ >= count_) {
            return nullptr;
        }
        return std::make_shared<GeneratedFeature>(featureClass_, fields_, next_++);
    }

private:
    std::shared_ptr<GeneratedFeatureClass> featureClass_;
    std::shared_ptr<IFields> fields_;
    int64_t count_;
    int64_t next_ = 0;
};

class EmptySelection final : public ISelectionSet {
public:
    explicit EmptySelection(std::shared_ptr<GeneratedFeatureClass> featureClass)
        : featureClass_(std::move(featureClass)) {}
    int32_t Count() override { return 0; }
    // A count of 0 makes the cursor's first call return null.
    std::shared_ptr<ICursor> Search(const IQueryFilter*, bool) override {
        return std::make_shared<GeneratedCursor>(featureClass_, 0);
    }

private:
    std::shared_ptr<GeneratedFeatureClass> featureClass_;
};

} // namespace

GeneratedFeatureClass::GeneratedFeatureClass(int64_t count,
                                             std::shared_ptr<ISpatialReference> reference)
    : count_(count), reference_(std::move(reference)),
      fields_(std::make_shared<memory::MemoryFields>(std::vector<memory::FieldDef>{
          {"id", field_type::kInteger},
          {"name", field_type::kString},
          {"value", field_type::kDouble},
      })) {}

// The filter is ignored, here and in FeatureCount, so a search returns the whole layer.
// shared_from_this needs the object to be owned by a shared_ptr already, as with make_shared.
std::shared_ptr<IFeatureCursor> GeneratedFeatureClass::Search(const IQueryFilter*, bool) {
    return std::make_shared<GeneratedCursor>(shared_from_this(), count_);
}

int64_t GeneratedFeatureClass::FeatureCount(const IQueryFilter*) {
    return count_;
}

std::shared_ptr<ISelectionSet> GeneratedLayer::SelectionSet() {
    return std::make_shared<EmptySelection>(featureClass_);
}

} // namespace tarnwick::bench
