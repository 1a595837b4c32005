/*
 * Keeps one process-wide list of input files and finds whether an output path leads to one of
 * them. ProtectInputs records each file's resolved path and its device and inode; ProtectedInputAt
 * describes the output likewise and compares. The mutex guards the list alone, as the disk is
 * consulted before it is taken. Until ProtectInputs has run, nothing matches.
 */
#include "platform/posix/ProtectedInputs.h"

#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::posix {

namespace {

namespace fs = std::filesystem;

// Without the exists flag, two missing files would match on their zero device and inode.
struct Input {
    std::string name;
    fs::path canonical;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

std::mutex guard;
std::vector<Input> inputs;

// A missing file still gets a comparable path, since weakly_canonical resolves the part that
// exists.
fs::path Canonical(const std::string& path) {
    std::error_code ignored;
    fs::path canonical = fs::weakly_canonical(fs::absolute(path, ignored), ignored);
    return canonical.empty() ? fs::path(path).lexically_normal() : canonical;
}

// Where writing to the path lands: the end of its links, dangling or not, as the output service
// follows them.
std::string LinksFollowed(std::string path) {
    // The limit ends circular links; the usual way out is read_symlink failing on something that
    // is no link.
    for (int followed = 0; followed < 40; ++followed) {
        std::error_code failed;
        const fs::path pointee = fs::read_symlink(path, failed);
        if (failed) {
            break;
        }
        // A relative link counts from its own folder: /out/a pointing to ../b/c gives /out/../b/c.
        path = pointee.is_absolute() ? pointee.string()
                                     : (fs::path(path).parent_path() / pointee).string();
    }
    return path;
}

Input Described(const std::string& name) {
    Input input{name, Canonical(name)};
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0) {
        input.exists = true;
        input.device = status.st_dev;
        input.inode = status.st_ino;
    }
    return input;
}

// The file writing to the path reaches: "-" is standard output, whatever file it is; the links
// of /dev/stdout and /proc/self/fd lead to the open file itself, which stat finds.
Input OutputTarget(const std::string& path) {
    struct stat status {};
    if (path == "-") {
        // The empty canonical path leaves only device and inode to compare.
        Input output{path, {}};
        if (::fstat(STDOUT_FILENO, &status) == 0) {
            output.exists = true;
            output.device = status.st_dev;
            output.inode = status.st_ino;
        }
        return output;
    }
    Input output = Described(LinksFollowed(path));
    if (::stat(path.c_str(), &status) == 0) {
        output.exists = true;
        output.device = status.st_dev;
        output.inode = status.st_ino;
    }
    return output;
}

} // namespace

void ProtectInputs(const std::vector<std::string>& files) {
    std::vector<Input> described;
    described.reserve(files.size());
    for (const auto& file : files) {
        described.push_back(Described(file));
    }
    std::lock_guard lock(guard);
    // Replaces the old list whole.
    inputs = std::move(described);
}

std::string ProtectedInputAt(const std::string& path) {
    const Input output = OutputTarget(path);
    std::lock_guard lock(guard);
    for (const auto& input : inputs) {
        const bool sameFile = output.exists && input.exists && output.device == input.device &&
                              output.inode == input.inode;
        // Device and inode catch hard links; the path catches files that do not exist yet.
        if (sameFile || (!output.canonical.empty() && output.canonical == input.canonical)) {
            return input.name;
        }
    }
    return "";
}

} // namespace tarnwick::posix
