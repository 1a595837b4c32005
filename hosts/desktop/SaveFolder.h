#pragma once
// Where the Save As dialog opens: the folder of the map's first dataset, so that the output
// lands beside the data unless the user goes elsewhere.

#include <string>
#include <vector>

namespace tarnwick::desktop {

// The folder that holds the first dataset (a folder dataset is its own folder, an archive read
// through /vsizip/ and the like the archive's folder); "" when it is not on the local disk.
std::string DataFolder(const std::vector<std::string>& datasets);

} // namespace tarnwick::desktop
