#pragma once
// The file system of a POSIX host: the directory lookup, deletion and text files for output.

#include "platform/IFileSystem.h"

#include <memory>
#include <string>

namespace tarnwick {

class PosixFileSystem final : public IFileSystem {
public:
    // The last path element when it names an ordinary file (a symbolic link to one counts), or
    // the empty text. "*" and "?" in the last element are patterns, and the answer is then the
    // first match in byte order, so it does not depend on the order the folder keeps. Names
    // beginning with "." are hidden and never count. A missing folder gives the empty text,
    // "folder/" looks at every file of the folder, and a name no file can have (empty, holding
    // NUL, too long) raises error 52.
    std::string Dir(const std::string& path) override;
    // Deletes the one file the path names; "*" and "?" are not patterns here.
    void Kill(const std::string& path) override;
    std::unique_ptr<ITextOutput> OpenForOutput(const std::string& path) override;
};

} // namespace tarnwick
