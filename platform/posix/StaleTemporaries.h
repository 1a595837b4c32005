#pragma once
// A run killed outright (kill -9, a power cut) leaves the temporary file its output was being
// written into beside the target, under the name ".NAME.saving-PID-…", and nothing else would
// ever remove it. The next output into the same target removes those of processes that are gone.

#include <string>

namespace tarnwick::posix {

// The mark between a temporary's target name and its process's number.
inline constexpr const char* kSavingMark = ".saving-";

// Removes the folder's temporaries of the target name whose process is gone and which no process
// holds a lock on (a writer in another PID namespace sharing the folder keeps its lock), owned by
// this user and regular files only. Says nothing when it cannot.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name);

} // namespace tarnwick::posix
