#pragma once
// The fields of an OGR layer as the map shows them: the object ID field first, named after the
// layer's FID column ("FID" where the format has none, "FID_1" or further where an attribute
// field has that name), then OGR's attribute fields in order.

#include "platform/DescribedField.h"
#include "platform/IFeatureClass.h"
#include "platform/gdal/GdalValueKind.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OGRFeatureDefn;

namespace tarnwick::gdal {

class GdalFields final : public IFields, public IFieldTypeNames {
public:
    // Alias names are OGR's alternative names where the driver has them, else the names.
    GdalFields(const OGRFeatureDefn& definition, const std::string& fidColumn);

    int32_t FieldCount() override { return static_cast<int32_t>(fields_.size()); }
    // Raises kSubscriptOutOfRange for an index that names no field.
    std::shared_ptr<IField> Field(int32_t index) override;
    // ASCII letters compare without case.
    int32_t FindField(const std::string& name) override;

    // OGR's names of the types, as GDAL's tools show them.
    std::string TypeName(int32_t index) override;

    // How each field's value is read, by field index; OGR's field index is one less.
    const std::vector<ValueKind>& Kinds() const { return kinds_; }

private:
    std::vector<std::shared_ptr<DescribedField>> fields_;
    std::vector<std::string> names_;
    std::vector<ValueKind> kinds_;
};

} // namespace tarnwick::gdal
