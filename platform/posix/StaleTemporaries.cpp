#include "platform/posix/StaleTemporaries.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::posix {

namespace {

// The process number of a temporary of the target, or 0 when the entry is none: ".NAME" and the
// mark, NAME cut short only where the whole name would not have fitted the folder's limit.
pid_t OwnerOf(std::string_view entry, const std::string& name, long limit) {
    const auto mark = entry.rfind(kSavingMark);
    if (entry.size() < 2 || entry[0] != '.' || mark == std::string_view::npos || mark < 2) {
        return 0;
    }
    const std::string_view kept = entry.substr(1, mark - 1);
    // A name is cut by up to three bytes more, so as not to split a character.
    const bool cut =
        std::string_view(name).starts_with(kept) && static_cast<long>(entry.size()) + 4 > limit;
    if (kept != name && !cut) {
        return 0;
    }
    long pid = 0;
    const std::string_view digits = entry.substr(mark + std::strlen(kSavingMark));
    std::size_t i = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9' && pid < INT_MAX / 10; ++i) {
        pid = pid * 10 + (digits[i] - '0');
    }
    return i > 0 && i < digits.size() && digits[i] == '-' ? static_cast<pid_t>(pid) : 0;
}

bool ProcessIsGone(pid_t pid) {
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

} // namespace

void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) {
        limit = NAME_MAX;
    }
    const int at = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t pid = OwnerOf(entry->d_name, name, limit);
        if (pid <= 0 || !ProcessIsGone(pid)) {
            continue;
        }
        const int descriptor =
            ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0) {
            continue;
        }
        struct stat opened {};
        struct stat named {};
        // The file opened is the one the name still gives, and no writer holds it.
        if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
            opened.st_uid == ::geteuid() && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            ::unlinkat(at, entry->d_name, 0);
        }
        ::close(descriptor);
    }
    ::closedir(listing);
}

} // namespace tarnwick::posix
