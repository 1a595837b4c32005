#pragma once
// A polygon feature layer whose features are made as they are read, from GeneratedFeatures, so
// that the layer costs no memory whatever its size. Fields: id (integer), name (text), value
// (double). Its selection is always empty.

#include "platform/IFeatureClass.h"
#include "platform/IFeatureCursor.h"
#include "platform/IGeometry.h"
#include "platform/ILayer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick::bench {

class GeneratedFeatureClass final : public IFeatureClass,
                                    public std::enable_shared_from_this<GeneratedFeatureClass> {
public:
    GeneratedFeatureClass(int64_t count, std::shared_ptr<ISpatialReference> reference);

    int32_t ShapeType() override { return geometry_type::kPolygon; }
    std::shared_ptr<IFields> Fields() override { return fields_; }
    std::shared_ptr<IFeatureCursor> Search(const IQueryFilter* filter, bool recycling) override;
    int64_t FeatureCount(const IQueryFilter* filter) override;

    int64_t Count() const { return count_; }
    const std::shared_ptr<ISpatialReference>& Reference() const { return reference_; }

private:
    int64_t count_;
    std::shared_ptr<ISpatialReference> reference_;
    std::shared_ptr<IFields> fields_;
};

class GeneratedLayer final : public IFeatureLayer, public IFeatureSelection {
public:
    GeneratedLayer(std::string name, std::shared_ptr<GeneratedFeatureClass> featureClass)
        : name_(std::move(name)), featureClass_(std::move(featureClass)) {}

    std::string Name() override { return name_; }
    std::shared_ptr<IFeatureClass> FeatureClass() override { return featureClass_; }
    bool Selectable() override { return selectable_; }
    void SetSelectable(bool selectable) override { selectable_ = selectable; }
    std::shared_ptr<ISelectionSet> SelectionSet() override;

private:
    std::string name_;
    std::shared_ptr<GeneratedFeatureClass> featureClass_;
    bool selectable_ = true;
};

} // namespace tarnwick::bench
