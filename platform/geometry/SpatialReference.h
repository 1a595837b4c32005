#pragma once
// A spatial reference given by any definition PROJ understands ("EPSG:3857", WKT, a PROJ
// string), checked with PROJ when it is made; or by what a user typed.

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
    // A reference as a user gives it: an authority's code ("EPSG:3857", "ESRI:54009",
    // "EPSG:4326+5773", a URN), WKT, a PROJ string, PROJJSON, a file holding one of them, or a
    // name exactly as PROJ has it (GDAL's WGS84, NAD83 and the like too). It must be horizontal,
    // or compound with a horizontal first part. Raises kProjectionError with a description that
    // begins with `what`, the text, and why: not understood, no such name, a name several
    // references share, not horizontal, or PROJ's database cannot be opened.
    static std::shared_ptr<SpatialReference>
    FromUserInput(const std::string& text, const std::string& what = "The spatial reference");

    SpatialReference(Token, std::string definition, std::string name)
        : definition_(std::move(definition)), name_(std::move(name)) {}

    std::string Definition() override { return definition_; }
    std::string Name() override { return name_; }

private:
    std::string definition_;
    std::string name_;
};

} // namespace tarnwick::geometry
