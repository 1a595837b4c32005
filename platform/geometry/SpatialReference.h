#pragma once
// A spatial reference given by any definition PROJ understands ("EPSG:3857", WKT, a PROJ
// string), checked with PROJ when it is made.

#include "platform/IGeometry.h"

#include <memory>
#include <string>
#include <utility>

namespace tarnwick::geometry {

class SpatialReference : public ISpatialReference {
    struct Token {};

public:
    // Raises kProjectionError with PROJ's message when PROJ rejects the text or it names no
    // coordinate reference system. An empty text gives the unknown reference, named "Unknown".
    static std::shared_ptr<SpatialReference> FromDefinition(const std::string& text);

    SpatialReference(Token, std::string definition, std::string name)
        : definition_(std::move(definition)), name_(std::move(name)) {}

    std::string Definition() override { return definition_; }
    std::string Name() override { return name_; }

private:
    std::string definition_;
    std::string name_;
};

} // namespace tarnwick::geometry
