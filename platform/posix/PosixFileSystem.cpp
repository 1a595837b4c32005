/*
 * Tells whether an output to a path would replace something, and opens text outputs. Dir settles
 * stream names and protected inputs before it looks at the disk; then lstat and, for links, stat
 * decide whether an ordinary file is in the way. Nothing is remembered between calls, so Dir's
 * answer can be out of date by the time OpenForOutput runs.
 */
#include "platform/posix/PosixFileSystem.h"

#include "platform/posix/OutputFile.h"
#include "platform/posix/PosixErrors.h"
#include "platform/posix/PosixTextOutput.h"
#include "platform/posix/ProtectedInputs.h"

#include <cerrno>
#include <sys/stat.h>

namespace tarnwick {

namespace {

using posix::FileOperation;

// The errors that mean no entry exists under the name. Others, such as EACCES, leave that open, so
// Dir raises them.
bool Missing(int errnum) {
    return errnum == ENOENT || errnum == ENOTDIR || errnum == ENAMETOOLONG;
}

} // namespace

std::string PosixFileSystem::Dir(const std::string& path) {
    posix::CheckFileName(path);
    if (posix::IsStreamName(path)) {
        return "";
    }
    // Refused here, before anyone is asked whether to overwrite it: no answer makes it writable.
    if (const std::string input = posix::ProtectedInputAt(path); !input.empty()) {
        throw posix::OutputFileError(path, {posix::OutputProblem::Step::OverInput, 0, input});
    }
    struct stat entry {};
    // lstat does not follow a final link, so a dangling link is found here and not taken for a
    // missing file.
    if (::lstat(path.c_str(), &entry) != 0) {
        if (Missing(errno)) {
            return "";
        }
        posix::RaiseFileError(errno, FileOperation::Lookup, path);
    }
    bool replaced = S_ISREG(entry.st_mode);
    if (S_ISLNK(entry.st_mode)) {
        struct stat pointee {};
        if (::stat(path.c_str(), &pointee) == 0) {
            replaced = S_ISREG(pointee.st_mode);
        } else if (errno == ENOENT) {
            replaced = true; // a dangling link: writing through it creates a file
        } else if (!Missing(errno)) {
            posix::RaiseFileError(errno, FileOperation::Lookup, path);
        }
    }
    if (!replaced) {
        return "";
    }
    const std::size_t slash = path.rfind('/');
    // "out/map.txt" gives "map.txt"; a path without a slash is its own last element.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<ITextOutput> PosixFileSystem::OpenForOutput(const std::string& path,
                                                            bool replaceExisting) {
    posix::CheckFileName(path);
    return std::make_unique<PosixTextOutput>(path, replaceExisting);
}

} // namespace tarnwick
