#pragma once
// The file system of a POSIX host: whether an output would replace a file, and text files for
// output through the output service.

#include "platform/IFileSystem.h"

#include <memory>
#include <string>

namespace tarnwick {

class PosixFileSystem final : public IFileSystem {
public:
    // The last path element when the path names an ordinary file, or a symbolic link to one or
    // to nothing yet (writing would create its target), or the empty text. Every name counts,
    // hidden ones too, and "*" and "?" are characters, not patterns. Folders, devices, standard
    // output and /dev/null are not files an output replaces: they give the empty text, and the
    // output then refuses or streams. A name no file can have (empty, holding NUL) raises error
    // 52; a path that cannot be looked at (a folder without search permission) raises; so does a
    // file a dataset is read from (posix::ProtectInputs), error 75, which no output may replace.
    std::string Dir(const std::string& path) override;
    std::unique_ptr<ITextOutput> OpenForOutput(const std::string& path,
                                               bool replaceExisting) override;
};

} // namespace tarnwick
