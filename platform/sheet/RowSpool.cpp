/*
 * Keeps deflated rows in a temporary file without a name until they are copied out. The deflater
 * hands its pieces to Append, which writes them one after another and adds them to the total;
 * CopyTo reads back as many bytes as that total states. After a failed write the spool stays
 * broken, and both methods report the first error again.
 */
#include "platform/sheet/RowSpool.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Range";

std::string TemporaryFolder() {
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

int OpenNameless(const std::string& folder) {
    const int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // These errors mean the folder cannot make nameless files; others, such as a missing
    // permission, go back to the caller.
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return descriptor;
    }
    // A file system without nameless files: a name removed at once does as well.
    std::string pattern = folder + "/.sheet-rows-XXXXXX";
    // Replaces the X's in the pattern with the name chosen, which unlink then needs. The file
    // itself lasts until its descriptor is closed.
    const int named = mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0) {
        unlink(pattern.c_str());
    }
    return named;
}

} // namespace

RowSpool::RowSpool(unsigned threads)
    : folder_(TemporaryFolder()), descriptor_(OpenNameless(folder_)),
      deflater_(threads, [this](DeflatedPiece&& piece) { Append(piece); }) {
    if (descriptor_ < 0) {
        Fail("made", errno);
    }
}

RowSpool::~RowSpool() {
    if (descriptor_ >= 0) {
        close(descriptor_);
    }
}

void RowSpool::Fail(const std::string& what, int error) {
    reason_ = "the rows kept in the temporary folder '" + folder_ + "' could not be " + what +
              " (" + std::strerror(error) + ")";
    Raise(errors::kSpreadsheetError, kSource, "Cannot keep the sheet's rows: " + reason_ + ".");
}

void RowSpool::Append(const DeflatedPiece& piece) {
    if (broken_) {
        Fail("written", brokenBy_);
    }
    const uint8_t* at = piece.data.data();
    std::size_t left = piece.data.size();
    while (left > 0) {
        // May take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t written = write(descriptor_, at, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Part of the piece may be in the file: nothing after it can be trusted.
            broken_ = true;
            brokenBy_ = errno;
            Fail("written", brokenBy_);
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    // Counted only once the whole piece is written, so the total never covers a partial one.
    total_.Add(piece);
}

// Copies what Append has written; text still in the deflater is not included, as nothing here
// drains it.
void RowSpool::CopyTo(const std::function<void(std::span<const uint8_t>)>& write) {
    if (broken_) {
        Fail("written", brokenBy_);
    }
    std::vector<uint8_t> buffer(std::size_t{1} << 20);
    uint64_t offset = 0;
    while (offset < total_.compressedSize) {
        const auto wanted = static_cast<std::size_t>(
            std::min<uint64_t>(buffer.size(), total_.compressedSize - offset));
        // Reads at its own offset and leaves the file position alone, so later appends still go to
        // the end.
        const ssize_t got = pread(descriptor_, buffer.data(), wanted, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            // A read of zero bytes means the file is shorter than the total; it sets no errno,
            // hence EIO.
            Fail("read back", got < 0 ? errno : EIO);
        }
        write(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
        offset += static_cast<uint64_t>(got);
    }
}

} // namespace tarnwick::sheet
