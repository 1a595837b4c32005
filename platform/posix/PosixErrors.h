#pragma once
// Turns the errno of a failed file operation into the system's error value, with a description
// that names the path and the system's reason.

#include "platform/Error.h"
#include "platform/posix/OutputFile.h"

#include <string>
#include <string_view>

namespace tarnwick::posix {

// What was being done when the call failed; the same errno means different things for each.
enum class FileOperation { Lookup, Delete, Create, Write, Close, Replace };

Error FileError(int errnum, FileOperation operation, const std::string& path);
[[noreturn]] void RaiseFileError(int errnum, FileOperation operation, const std::string& path);

// The text outputs' words for an output that failed.
Error OutputFileError(const std::string& target, const OutputProblem& problem);

// Error 52 for a name no file can have (empty, holding a NUL character).
Error BadFileName(const std::string& path, std::string_view reason);

// Raises error 52 unless the path is usable as a file name.
void CheckFileName(const std::string& path);

} // namespace tarnwick::posix
