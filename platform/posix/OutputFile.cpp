/*
 * Delivers output to a file, a pipe, the null device or standard output, and cleans up when the
 * work is not finished. The constructor settles the route: straight into a stream, into a scratch
 * file that is copied to the stream at the end, or into a temporary file beside the target that is
 * renamed over it. Write then goes to whichever descriptor was opened, CloseForOthers may close a
 * temporary file early, and Commit puts the output in its place. Without a successful Commit, the
 * destructor discards the temporary file.
 */
#include "platform/posix/OutputFile.h"

#include "platform/posix/ProtectedInputs.h"
#include "platform/posix/StaleTemporaries.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::posix {

namespace {

using Step = OutputProblem::Step;

// Bounds the walk along a chain of links, so that two links pointing at each other end in ELOOP
// instead of an endless loop.
constexpr int kLinksFollowed = 40;

// Gives "." for "out.csv", "/" for "/out.csv" and "a" for "a/out.csv", so the result can be passed
// to stat in each case.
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

// The process id tells running processes apart and the atomic counter tells files within one
// process apart, across threads too. The random part helps where ids coincide, as between
// containers sharing a folder.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    return kSavingMark + std::to_string(::getpid()) + "-" + std::to_string(seed % 100000) + "-" +
           std::to_string(counter.fetch_add(1));
}

// The temporary file's name keeps as much of the target's as the folder's name limit leaves, cut
// at a character's start, so that any name the target may have gives a temporary name too.
std::string TemporaryName(const std::string& folder, const std::string& name) {
    // pathconf answers -1 both for an error and for no limit; NAME_MAX then stands in.
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = NAME_MAX;
    }
    const std::string suffix = UniqueSuffix();
    std::size_t keep = name.size();
    // The 1 is for the leading dot. With a limit of 255 and a suffix of 30 bytes, 224 bytes of the
    // name fit.
    const std::size_t room = static_cast<std::size_t>(limit) - 1 - suffix.size();
    if (keep > room) {
        keep = room;
        // name[keep] is the first byte dropped. While it is a UTF-8 continuation byte (10xxxxxx)
        // the cut lies inside a character, so it moves back: for a three-byte character at 222 to
        // 224, keep goes from 224 to 222.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) {
            --keep;
        }
    }
    // Appended piece by piece: "." + a temporary string is a false overlapping copy to GCC 12
    // at -O3.
    std::string temporary = ".";
    temporary.append(name, 0, keep);
    temporary += suffix;
    return temporary;
}

const char* WhatItIs(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    return "not a file";
}

bool IsNullDevice(const struct stat& status) {
    struct stat null {};
    // Device numbers are compared, not paths, so another node for the same device is recognised
    // too.
    return S_ISCHR(status.st_mode) && ::stat("/dev/null", &null) == 0 &&
           status.st_rdev == null.st_rdev;
}

// The kernel's protected_symlinks rule: in a sticky folder anyone may write to, a link is
// followed only for its owner, or when the folder's owner owns it too. Links are followed here by
// reading them, which the rule does not see, so it is applied here as well.
bool KernelWouldFollow(const std::string& link, const struct stat& status) {
    struct stat folder {};
    if (::stat(FolderOf(link).c_str(), &folder) != 0) {
        return true; // the folder's own failure is told where it is reached
    }
    // Mode 1777 counts as shared; 0777 without the sticky bit and 1755 do not. The status passed
    // in must come from lstat, so that st_uid is the link's owner and not its target's.
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || status.st_uid == ::geteuid() || status.st_uid == folder.st_uid;
}

int OpenForWriting(const char* path) {
    int descriptor = -1;
    do {
        // There is no O_CREAT, as this is used for a device or pipe that already exists. Opening a
        // pipe can wait for a reader, and a signal during the wait gives EINTR.
        descriptor = ::open(path, O_WRONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Returns the errno of the failure, or 0.
int WriteAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        // A write may take only part of the data: if 60 of 100 bytes are taken, the next round
        // offers the remaining 40.
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            // No progress and no reason: retrying could loop for ever.
            return EIO;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

bool IsStandardOutputName(const std::string& path) {
    return path == "-" || path == "/dev/stdout";
}

bool IsStreamName(const std::string& path) {
    return IsStandardOutputName(path) || path == "/dev/null";
}

OutputFile::OutputFile(std::string target, Existing existing, Delivery delivery,
                       DescribeOutputProblem describe)
    : target_(std::move(target)), existing_(existing), describe_(describe) {
    EndIfInterrupted();
    if (target_.empty() || target_.back() == '/') {
        Fail(Step::NoFileName, 0);
    }
    if (IsStandardOutputName(target_)) {
        if (const std::string input = ProtectedInputAt(target_); !input.empty()) {
            Fail(Step::OverInput, 0, input);
        }
        if (delivery == Delivery::Whole && ::isatty(STDOUT_FILENO)) {
            Fail(Step::Terminal, 0);
        }
        OpenStream(STDOUT_FILENO, false);
        // The stream must be opened first: OpenSpool then points descriptor_ and writing_ at the
        // scratch file, while stream_ keeps the place to copy to.
        if (delivery == Delivery::Whole) {
            OpenSpool();
        }
        return;
    }
    struct stat status {};
    // stat follows links, so a link to a pipe or to the null device is recognised here. A pipe
    // asked for whole delivery falls through to the NotAFile failure below.
    if (::stat(target_.c_str(), &status) == 0) {
        const bool null = IsNullDevice(status);
        if (null || (S_ISFIFO(status.st_mode) && delivery == Delivery::AsWritten)) {
            const int descriptor = OpenForWriting(null ? "/dev/null" : target_.c_str());
            if (descriptor < 0) {
                Fail(Step::Create, errno);
            }
            OpenStream(descriptor, true);
            if (delivery == Delivery::Whole) {
                OpenSpool();
            }
            return;
        }
        if (!S_ISREG(status.st_mode)) {
            Fail(Step::NotAFile, 0, WhatItIs(status.st_mode));
        }
    } else if (errno != ENOENT) {
        // ENOENT is let through, since the target may be a new file or a link whose own target
        // does not exist yet.
        Fail(Step::FolderMissing, errno, FolderOf(target_));
    }

    // A link stays a link: its target takes the output.
    final_ = target_;
    for (int followed = 0;; ++followed) {
        struct stat link {};
        if (::lstat(final_.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
            break;
        }
        if (followed == kLinksFollowed) {
            Fail(Step::FolderMissing, ELOOP, FolderOf(target_));
        }
        if (!KernelWouldFollow(final_, link)) {
            Fail(Step::UntrustedLink, EACCES, FolderOf(final_));
        }
        // readlink cuts a long result without an error, and some file systems report a link's size
        // as 0, hence the extra PATH_MAX bytes.
        std::string pointee(static_cast<std::size_t>(link.st_size) + PATH_MAX, '\0');
        const ssize_t length = ::readlink(final_.c_str(), pointee.data(), pointee.size());
        if (length < 0) {
            Fail(Step::FolderMissing, errno, FolderOf(final_));
        }
        pointee.resize(static_cast<std::size_t>(length));
        // A relative link counts from its own folder: "/data/out.csv" pointing to "v2/a.csv"
        // becomes "/data/v2/a.csv".
        final_ = pointee.starts_with('/') ? pointee : FolderOf(final_) + "/" + pointee;
    }
    // Checked once the links are resolved, so that an input reached through a link is found under
    // its real name.
    if (const std::string input = ProtectedInputAt(final_); !input.empty()) {
        Fail(Step::OverInput, 0, input);
    }
    const std::string folder = FolderOf(final_);
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0) {
        Fail(Step::FolderMissing, errno, folder);
    }
    if (!S_ISDIR(folderStatus.st_mode)) {
        Fail(Step::FolderMissing, ENOTDIR, folder);
    }
    struct stat existingFile {};
    if (::stat(final_.c_str(), &existingFile) == 0 && S_ISREG(existingFile.st_mode)) {
        // The new file takes the old one's permissions, as an edit in place would keep them.
        keepMode_ = true;
        mode_ = existingFile.st_mode & 07777;
        owner_ = existingFile.st_uid;
        group_ = existingFile.st_gid;
    }
    // The temporary file goes in the target's own folder because rename cannot cross file systems.
    // keepMode_ and its companions must be set by now, as they are applied on creation.
    OpenTemporary(folder, NameOf(final_));
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Fail(OutputProblem::Step step, int errnum, std::string subject) const {
    // The caller's function makes the exception, so the caller decides its type. It is given the
    // target as first named, not the path the links led to.
    throw describe_(target_, OutputProblem{step, errnum, std::move(subject)});
}

void OutputFile::OpenStream(int descriptor, bool owned) {
    kind_ = Kind::Stream;
    stream_ = descriptor;
    ownsStream_ = owned;
    // For a plain stream both descriptors are the same number; Discard compares them so as not to
    // close it twice.
    descriptor_ = descriptor;
    writing_ = target_;
}

void OutputFile::OpenSpool() {
    kind_ = Kind::Spooled;
    const char* scratch = std::getenv("TMPDIR");
    try {
        OpenTemporary(scratch != nullptr && *scratch != '\0' ? scratch : "/tmp",
                      "tarnwick2xl-output");
    } catch (...) {
        // OpenSpool runs inside the constructor, and no destructor runs for an object whose
        // constructor throws, so an owned stream has to be closed here.
        Discard();
        throw;
    }
}

void OutputFile::OpenTemporary(const std::string& folder, const std::string& name) {
    RemoveStaleTemporaries(folder, name);
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temporary = prefix + TemporaryName(folder, name);
        // Held across creation and registration, so that a signal cannot arrive while the file
        // exists but is not yet registered for removal.
        SignalsHeld held;
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0) {
            // Held until the file is closed: a run that finds it knows it is being written.
            ::flock(descriptor, LOCK_EX | LOCK_NB);
            descriptor_ = descriptor;
            writing_ = temporary;
            registration_ = TemporaryRegistration(temporary);
            // fchmod is not narrowed by the umask, unlike the 0666 above. The owner is restored
            // only for root, and a failure there does not stop the output.
            if (keepMode_) {
                ::fchmod(descriptor_, mode_);
                if (::geteuid() == 0) {
                    [[maybe_unused]] const int ignored = ::fchown(descriptor_, owner_, group_);
                }
            }
            return;
        }
        if (errno != EEXIST) {
            Fail(Step::Create, errno, folder);
        }
    }
    Fail(Step::Create, EEXIST, folder);
}

void OutputFile::Write(const void* data, std::size_t size) {
    // After CloseForOthers or Commit the descriptor is -1, so writing more than nothing then fails
    // with EBADF.
    if (const int errnum = WriteAll(descriptor_, static_cast<const char*>(data), size)) {
        Fail(Step::Write, errnum);
    }
}

void OutputFile::CloseForOthers() {
    if (descriptor_ >= 0 && kind_ != Kind::Stream) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

void OutputFile::Commit() {
    if (done_) {
        return;
    }
    if (kind_ == Kind::Stream) {
        struct stat status {};
        // Redirected to a file, the flush is where a delayed write error shows.
        if (::fstat(stream_, &status) == 0 && S_ISREG(status.st_mode) && ::fsync(stream_) != 0 &&
            errno != EINVAL && errno != EROFS) {
            Fail(Step::Flush, errno);
        }
        if (ownsStream_) {
            // Cleared before the close, so that Discard does not close the same number again if
            // this one fails.
            ownsStream_ = false;
            if (::close(stream_) != 0) {
                Fail(Step::Close, errno);
            }
        }
        descriptor_ = -1;
        done_ = true;
        OutputPlaced();
        return;
    }
    if (descriptor_ < 0) {
        // Reading access is enough here: fsync flushes the file's data whichever descriptor wrote
        // it.
        descriptor_ = ::open(writing_.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) {
            Fail(Step::Flush, errno);
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file. A spool is only read back, so it needs no flush.
    if (kind_ == Kind::Replacing && ::fsync(descriptor_) != 0) {
        Fail(Step::Flush, errno);
    }
    const int closed = ::close(descriptor_);
    descriptor_ = -1;
    if (closed != 0) {
        Fail(Step::Close, errno);
    }
    if (kind_ == Kind::Spooled) {
        CopySpoolToStream();
    } else {
        PlaceTemporary();
    }
    done_ = true;
    OutputPlaced();
}

void OutputFile::PlaceTemporary() {
    SignalsHeld held;
    if (existing_ == Existing::Replace) {
        struct stat status {};
        // rename would replace a link or a socket that has appeared at this name since the
        // constructor looked, so the name is examined once more.
        if (::lstat(final_.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
            Fail(Step::NotAFile, 0, WhatItIs(status.st_mode));
        }
        if (::rename(writing_.c_str(), final_.c_str()) != 0) {
            Fail(Step::Replace, errno);
        }
    } else if (::renameat2(AT_FDCWD, writing_.c_str(), AT_FDCWD, final_.c_str(),
                           RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) {
            Fail(Step::Appeared, 0);
        }
        // These errors mean that the kernel or file system lacks the flag, so the next method is
        // tried; others are real failures.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            Fail(Step::Replace, errno);
        }
        // A file system without the no-replace rename: a hard link fails as well when the name
        // is taken.
        if (::link(writing_.c_str(), final_.c_str()) == 0) {
            ::unlink(writing_.c_str());
        } else if (errno == EEXIST) {
            Fail(Step::Appeared, 0);
        } else {
            // Nor links (a FAT stick): the last look and the rename are as close as it gets.
            struct stat status {};
            if (::lstat(final_.c_str(), &status) == 0) {
                Fail(Step::Appeared, 0);
            }
            if (::rename(writing_.c_str(), final_.c_str()) != 0) {
                Fail(Step::Replace, errno);
            }
        }
    }
    registration_.Forget();
    // Still holding the signals: one that came during the rename is held for a run that finishes,
    // not taken as coming before the file was in its place.
    OutputPlaced();
    writing_ = final_;
}

void OutputFile::CopySpoolToStream() {
    const int spool = ::open(writing_.c_str(), O_RDONLY | O_CLOEXEC);
    if (spool < 0) {
        Fail(Step::Flush, errno);
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(spool, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // errno is saved first because close may overwrite it; a result of 0 is the end of the
            // spool.
            const int errnum = got < 0 ? errno : 0;
            ::close(spool);
            if (errnum != 0) {
                Fail(Step::Flush, errnum);
            }
            break;
        }
        if (const int errnum = WriteAll(stream_, buffer, static_cast<std::size_t>(got))) {
            ::close(spool);
            Fail(Step::Write, errnum);
        }
    }
    ::unlink(writing_.c_str());
    // The registration is dropped only after the whole copy. If the copy fails earlier, Discard
    // still removes the spool.
    registration_.Forget();
    if (ownsStream_) {
        ownsStream_ = false;
        if (::close(stream_) != 0) {
            Fail(Step::Close, errno);
        }
    }
}

void OutputFile::Discard() noexcept {
    if (done_) {
        return;
    }
    // Set at once, so that the destructor does nothing more after the call from OpenSpool.
    done_ = true;
    if (descriptor_ >= 0 && descriptor_ != stream_) {
        ::close(descriptor_);
    }
    descriptor_ = -1;
    // For a stream, writing_ holds the target's own name, which must not be unlinked.
    if (kind_ != Kind::Stream && !writing_.empty()) {
        ::unlink(writing_.c_str());
    }
    registration_.Forget();
    if (ownsStream_) {
        ::close(stream_);
        ownsStream_ = false;
    }
}

} // namespace tarnwick::posix
