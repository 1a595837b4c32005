#include "platform/sheet/AtomicFile.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Workbook.SaveAs";

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return std::to_string(getpid()) + "-" + std::to_string(seed) + "-" +
           std::to_string(counter.fetch_add(1));
}

} // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    const std::string folder = FolderOf(target_);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) {
        const int error = errno;
        Raise(errors::kSpreadsheetError, kSource,
              "Cannot save '" + target_ + "': the folder '" + folder +
                  (error == ENOENT
                       ? "' does not exist."
                       : "' cannot be reached (" + std::string(std::strerror(error)) + ")."));
    }
    if (!S_ISDIR(info.st_mode)) {
        Raise(errors::kSpreadsheetError, kSource,
              "Cannot save '" + target_ + "': '" + folder + "' is not a folder.");
    }
    // The rename would put a file in place of a device, a pipe or a socket (as root, even of
    // /dev/full), and nobody was asked: only files are replaced.
    struct stat existing {};
    if (stat(target_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        Raise(errors::kSpreadsheetError, kSource,
              "Cannot save '" + target_ + "': it is not an ordinary file.");
    }
    for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
        // A hidden name beside the target, so the rename stays within one file system.
        temporary_ = folder + "/." + NameOf(target_) + ".saving-" + UniqueSuffix();
        descriptor_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ < 0 && errno != EEXIST) {
            const int error = errno;
            temporary_.clear();
            Raise(errors::kSpreadsheetError, kSource,
                  "Cannot save '" + target_ + "': the folder '" + folder + "' cannot be written (" +
                      std::strerror(error) + ").");
        }
    }
    if (descriptor_ < 0) {
        temporary_.clear();
        Raise(errors::kSpreadsheetError, kSource,
              "Cannot save '" + target_ + "': no temporary file could be made in '" + folder +
                  "'.");
    }
}

AtomicFile::~AtomicFile() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
    if (!committed_ && !temporary_.empty()) {
        unlink(temporary_.c_str());
    }
}

void AtomicFile::Fail(const std::string& what, int error) const {
    Raise(errors::kSpreadsheetError, kSource,
          "Cannot save '" + target_ + "': " + what + " failed (" + std::strerror(error) + ").");
}

void AtomicFile::Write(std::span<const uint8_t> bytes) {
    const uint8_t* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(descriptor_, at, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail("writing", errno);
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

void AtomicFile::CloseForOthers() {
    if (descriptor_ >= 0) {
        close(descriptor_);
        descriptor_ = -1;
    }
}

void AtomicFile::Commit() {
    if (descriptor_ < 0) {
        descriptor_ = open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) {
            Fail("reopening the written file", errno);
        }
    }
    if (fsync(descriptor_) != 0) {
        Fail("flushing", errno);
    }
    const int closed = close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) {
        Fail("closing", errno);
    }
    if (rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail("replacing the file", errno);
    }
    committed_ = true;
}

} // namespace tarnwick::sheet
