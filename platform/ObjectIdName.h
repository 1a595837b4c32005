#pragma once
// The name a map model gives its object ID field, apart from every attribute field's, so that a
// layer's own column named FID and the object IDs can both be found and exported.

#include <string>
#include <vector>

namespace tarnwick {

// The source's key column where it has one, else "FID", else "FID_1", "FID_2", ...: the first
// that none of the attribute fields' names and alias names equals, letter case ignored as
// FindField ignores it.
std::string ObjectIdName(const std::string& keyColumn, const std::vector<std::string>& taken);

} // namespace tarnwick
