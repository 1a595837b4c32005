#pragma once
// A field known by its name, alias name and type code, as map models describe their fields.

#include "platform/IFeatureClass.h"

#include <cstdint>
#include <string>

namespace tarnwick {

class DescribedField final : public IField {
public:
    DescribedField(std::string name, std::string aliasName, int32_t type)
        : name_(std::move(name)), aliasName_(std::move(aliasName)), type_(type) {}

    std::string Name() override { return name_; }
    std::string AliasName() override { return aliasName_; }
    int32_t Type() override { return type_; }

private:
    std::string name_;
    std::string aliasName_;
    int32_t type_;
};

} // namespace tarnwick
