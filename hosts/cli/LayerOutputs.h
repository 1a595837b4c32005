#pragma once
// Where each layer of a run of several goes: a worksheet of the one workbook, or a file of its
// own beside -o, each named after its layer.

#include <string>
#include <vector>

namespace tarnwick::cli {

// A file a layer beside the output, in the layers' order: "out.txt" with "parcels" and "roads"
// gives "out-parcels.txt" and "out-roads.txt". The layer's part of the name holds no '/' and
// no control character and begins with no dot (each made '_'), stands for an empty name as
// "layer", and is cut on a character's boundary so that the file name keeps within 255 bytes;
// two names that differ only in case, which some file systems take for one, get "_2", "_3", ...
std::vector<std::string> LayerFilePaths(const std::string& output,
                                        const std::vector<std::string>& layers);

// A worksheet name a layer, in the layers' order, valid and unique as the workbook needs.
std::vector<std::string> LayerSheetNames(const std::vector<std::string>& layers);

} // namespace tarnwick::cli
