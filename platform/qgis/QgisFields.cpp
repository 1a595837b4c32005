/*
 * Builds two parallel lists in the constructor, the described fields and the columns that say
 * where each value is read, and answers lookups from them. The object ID takes index 0 in both,
 * and every later push to one list is matched by a push to the other, so a field index is valid in
 * either.
 */
#include "platform/qgis/QgisFields.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/ObjectIdName.h"
#include "platform/qgis/QgisSource.h"

#include <algorithm>
#include <cctype>
#include <qgsvectordataprovider.h>
#include <qgsvectorlayer.h>

namespace tarnwick::qgis {

namespace {

// The provider's key when it is a single integer field, whose values are the feature ids.
int IntegerKeyAttribute(const QgsVectorLayer& layer) {
    // The result is -1 wherever no key can serve as object ID: no provider, no key field or
    // several, an index outside the layer's fields, or a type other than the two integer ones.
    const QgsVectorDataProvider* provider = layer.dataProvider();
    if (provider == nullptr) {
        return -1;
    }
    const QgsAttributeList keys = provider->pkAttributeIndexes();
    if (keys.size() != 1) {
        return -1;
    }
    const QgsFields fields = layer.fields();
    const int key = keys.front();
    if (key < 0 || key >= fields.count()) {
        return -1;
    }
    const QVariant::Type type = fields.at(key).type();
    return type == QVariant::Int || type == QVariant::LongLong ? key : -1;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    // The four-iterator form makes names of different length unequal, and unsigned char keeps
    // bytes above 127 from reaching tolower as negative values, which is undefined.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

} // namespace

QgisFields::QgisFields(const QgsVectorLayer& layer) {
    const QgsFields fields = layer.fields();
    const int key = IntegerKeyAttribute(layer);
    if (key >= 0) {
        const QgsField& field = fields.at(key);
        fields_.push_back(std::make_shared<DescribedField>(
            field.name().toStdString(), field.displayName().toStdString(), field_type::kOID));
    } else {
        // Both names and aliases count as taken, so that the made-up object ID name repeats
        // neither.
        std::vector<std::string> taken;
        for (int i = 0; i < fields.count(); ++i) {
            taken.push_back(fields.at(i).name().toStdString());
            taken.push_back(fields.at(i).displayName().toStdString());
        }
        const std::string name = ObjectIdName("", taken);
        fields_.push_back(std::make_shared<DescribedField>(name, name, field_type::kOID));
    }
    // If the key is attribute 1 of three, the columns get the attributes -1, 0 and 2: field
    // indexes and attribute indexes differ, so values must be read through Columns.
    columns_.push_back({ValueKind::ObjectId, -1});
    for (int i = 0; i < fields.count(); ++i) {
        // The key already stands first as the object ID. Without a key this compares with -1 and
        // skips nothing.
        if (i == key) {
            continue;
        }
        const QgsField& field = fields.at(i);
        const FieldTypeCode code = FieldTypeOf(field);
        fields_.push_back(std::make_shared<DescribedField>(
            field.name().toStdString(), field.displayName().toStdString(), code.type));
        columns_.push_back({code.kind, i});
    }
}

std::shared_ptr<IField> QgisFields::Field(int32_t index) {
    if (index < 0 || index >= FieldCount()) {
        Raise(errors::kSubscriptOutOfRange, kQgisSource,
              std::string(errors::kSubscriptOutOfRangeText) + ": field " + std::to_string(index) +
                  " of " + std::to_string(FieldCount()));
    }
    return fields_[static_cast<size_t>(index)];
}

int32_t QgisFields::FindField(const std::string& name) {
    // The first match wins, so where two names differ only in case the lower index is returned.
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (SameIgnoringCase(fields_[i]->Name(), name)) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

} // namespace tarnwick::qgis
