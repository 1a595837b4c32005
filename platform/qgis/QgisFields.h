#pragma once
// The fields of a vector layer as the map shows them: the object ID field first, named after the
// provider's primary key where it is one integer field ("FID" otherwise, or "FID_1" and further
// where a field of the layer has that name), then the layer's other fields in order, joined and
// virtual ones included. Alias names are the layer's aliases, or the names where there is none.

#include "platform/DescribedField.h"
#include "platform/IFeatureClass.h"
#include "platform/qgis/QgisTypeCodes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QgsVectorLayer;

namespace tarnwick::qgis {

class QgisFields final : public IFields {
public:
    explicit QgisFields(const QgsVectorLayer& layer);

    int32_t FieldCount() override { return static_cast<int32_t>(fields_.size()); }
    // Raises kSubscriptOutOfRange for an index that names no field.
    std::shared_ptr<IField> Field(int32_t index) override;
    // ASCII letters compare without case.
    int32_t FindField(const std::string& name) override;

    // How each field's value is read, and the index of its attribute in the layer's features
    // (-1 for the object ID, which is the feature's id), by field index.
    struct Column {
        ValueKind kind;
        int attribute;
    };
    const std::vector<Column>& Columns() const { return columns_; }

private:
    std::vector<std::shared_ptr<DescribedField>> fields_;
    std::vector<Column> columns_;
};

} // namespace tarnwick::qgis
