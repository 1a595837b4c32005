#include "platform/posix/PosixFileSystem.h"

#include "platform/posix/PosixErrors.h"
#include "platform/posix/PosixTextOutput.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

using posix::FileOperation;

bool IsPattern(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

bool IsHidden(const std::string& name) {
    return name.starts_with('.');
}

// fnmatch would also read "[...]" and "\" as pattern syntax; here they are plain characters.
std::string FnmatchPattern(const std::string& name) {
    std::string pattern;
    for (char c : name) {
        if (c == '[' || c == ']' || c == '\\') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

// Whether the path names an ordinary file; a path that names nothing is not one.
bool IsOrdinaryFile(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        return S_ISREG(status.st_mode);
    }
    switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return false;
    default:
        posix::RaiseFileError(errno, FileOperation::Lookup, path);
    }
}

class DirectoryStream {
public:
    explicit DirectoryStream(const std::string& folder) : stream_(::opendir(folder.c_str())) {}
    ~DirectoryStream() {
        if (stream_ != nullptr) {
            ::closedir(stream_);
        }
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* get() const { return stream_; }

private:
    DIR* stream_;
};

std::string FirstMatch(const std::string& folder, const std::string& pattern) {
    DirectoryStream directory(folder);
    if (directory.get() == nullptr) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return "";
        }
        posix::RaiseFileError(errno, FileOperation::Lookup, folder);
    }
    const std::string fnmatchPattern = FnmatchPattern(pattern);
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    std::string first;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (entry == nullptr) {
            if (errno != 0) {
                posix::RaiseFileError(errno, FileOperation::Lookup, folder);
            }
            break;
        }
        const std::string name = entry->d_name;
        if (IsHidden(name) || (!first.empty() && name >= first) ||
            ::fnmatch(fnmatchPattern.c_str(), name.c_str(), 0) != 0) {
            continue;
        }
        const bool ordinary =
            entry->d_type == DT_REG || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                        IsOrdinaryFile(prefix + name));
        if (ordinary) {
            first = name;
        }
    }
    return first;
}

} // namespace

std::string PosixFileSystem::Dir(const std::string& path) {
    posix::CheckFileName(path);
    const std::size_t slash = path.rfind('/');
    std::string folder = ".";
    std::string name = path;
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    if (name.empty()) {
        name.push_back('*');
    }
    if (IsPattern(name)) {
        return FirstMatch(folder, name);
    }
    if (IsHidden(name)) {
        return "";
    }
    return IsOrdinaryFile(path) ? name : "";
}

void PosixFileSystem::Kill(const std::string& path) {
    posix::CheckFileName(path);
    if (::unlink(path.c_str()) != 0) {
        posix::RaiseFileError(errno, FileOperation::Delete, path);
    }
}

std::unique_ptr<ITextOutput> PosixFileSystem::OpenForOutput(const std::string& path) {
    posix::CheckFileName(path);
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        posix::RaiseFileError(errno, FileOperation::Create, path);
    }
    return std::make_unique<PosixTextOutput>(descriptor, path);
}

} // namespace tarnwick
