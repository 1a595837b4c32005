#pragma once
// The files the open datasets are read from, which no output may be written over: a host names
// them when it opens the datasets, and every output is checked against them before a byte of it
// is written, whichever name, link or hard link leads to the same file.

#include <string>
#include <vector>

namespace tarnwick::posix {

// Replaces the files known as inputs. Names of files that do not exist (a sidecar a dataset may
// get, a database's journal) are kept by name.
void ProtectInputs(const std::vector<std::string>& files);

// The protected input that writing to the path would replace, as it was named; empty when none.
// "-" and /dev/stdout are standard output, which may be an input opened by the shell
// (`>> in.gpkg`).
std::string ProtectedInputAt(const std::string& path);

} // namespace tarnwick::posix
