/*
 * Lists a layer's fields with the object ID put in front of OGR's own. The constructor fills
 * fields_, names_ and kinds_ side by side, so one index serves all three: 0 is the object ID, and
 * OGR's field i is at i + 1. Field, FindField and TypeName only read what it built.
 */
#include "platform/gdal/GdalFields.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/ObjectIdName.h"
#include "platform/gdal/GdalErrorCollector.h"
#include "platform/gdal/GdalTypeCodes.h"

#include <cpl_string.h>
#include <ogr_feature.h>

namespace tarnwick::gdal {

GdalFields::GdalFields(const OGRFeatureDefn& definition, const std::string& fidColumn) {
    // ObjectIdName needs every attribute name and alternative name first, so that the object ID's
    // name can avoid them.
    std::vector<std::string> taken;
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const OGRFieldDefn& field = *definition.GetFieldDefn(i);
        taken.push_back(field.GetNameRef());
        if (const char* alternative = field.GetAlternativeNameRef(); alternative != nullptr) {
            taken.push_back(alternative);
        }
    }
    const std::string oidName = ObjectIdName(fidColumn, taken);
    fields_.push_back(std::make_shared<DescribedField>(oidName, oidName, field_type::kOID));
    names_.push_back(oidName);
    kinds_.push_back(ValueKind::ObjectId);
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const OGRFieldDefn& field = *definition.GetFieldDefn(i);
        const std::string name = field.GetNameRef();
        const char* alternative = field.GetAlternativeNameRef();
        // An empty alternative name counts as none, and the field's name serves as its alias.
        const std::string alias =
            (alternative != nullptr && *alternative != '\0') ? alternative : name;
        const FieldTypeCode code = FieldTypeOf(field);
        fields_.push_back(std::make_shared<DescribedField>(name, alias, code.type));
        names_.push_back(name);
        kinds_.push_back(code.kind);
    }
}

std::shared_ptr<IField> GdalFields::Field(int32_t index) {
    if (index < 0 || index >= FieldCount()) {
        Raise(errors::kSubscriptOutOfRange, kGdalSource,
              std::string(errors::kSubscriptOutOfRangeText) + ": field " + std::to_string(index) +
                  " of " + std::to_string(FieldCount()));
    }
    return fields_[static_cast<size_t>(index)];
}

int32_t GdalFields::FindField(const std::string& name) {
    // Writers look fields up for every feature: the same letters first, without copies.
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return static_cast<int32_t>(i);
        }
    }
    // With fields 'Name' and 'NAME', a search for 'NAME' finds the second one above, while 'name'
    // comes here and finds the first.
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i].size() == name.size() && EQUAL(names_[i].c_str(), name.c_str())) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::string GdalFields::TypeName(int32_t index) {
    // An index out of range makes at() throw std::out_of_range, not the error Field raises; a
    // negative one turns into a huge size_t and throws too.
    switch (kinds_.at(static_cast<size_t>(index))) {
    case ValueKind::ObjectId:
        return "object ID";
    case ValueKind::Int16:
        return "Integer(Int16)";
    case ValueKind::Int32:
        return "Integer";
    case ValueKind::Int64:
        return "Integer64";
    case ValueKind::Float:
        return "Real(Float32)";
    case ValueKind::Double:
        return "Real";
    case ValueKind::Text:
        return "String";
    case ValueKind::Date:
        return "Date";
    case ValueKind::Other:
        break;
    }
    // Other has no type name to show, so it gives an empty text.
    return {};
}

} // namespace tarnwick::gdal
