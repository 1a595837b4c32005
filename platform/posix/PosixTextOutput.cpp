#include "platform/posix/PosixTextOutput.h"

#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"
#include "platform/posix/PosixErrors.h"

#include <cerrno>
#include <unistd.h>

namespace tarnwick {

PosixTextOutput::PosixTextOutput(int descriptor, std::string path)
    : descriptor_(descriptor), path_(std::move(path)) {
    buffer_.reserve(kBufferSize + 1024);
}

PosixTextOutput::~PosixTextOutput() {
    if (descriptor_ < 0) {
        return;
    }
    if (!failure_) {
        WriteAll(buffer_.data(), buffer_.size());
    }
    ::close(descriptor_);
}

void PosixTextOutput::WriteLine(std::string_view bytes) {
    if (descriptor_ < 0) {
        Raise(errors::kBadFileName, kSystemSource,
              "Bad file name or number: '" + path_ + "' is closed");
    }
    if (failure_) {
        throw *failure_;
    }
    buffer_.append(bytes);
    buffer_.append("\r\n");
    if (buffer_.size() >= kBufferSize) {
        Flush();
    }
}

void PosixTextOutput::Close() {
    if (descriptor_ < 0) {
        return;
    }
    if (!failure_) {
        try {
            Flush();
        } catch (const Error&) {
            // Kept in failure_; the descriptor is released before it is raised.
        }
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    buffer_ = std::string();
    // Linux releases the descriptor even when close fails, so it is never retried; a failure
    // here (a delayed write error, EINTR on a network file) means the data may not be there.
    if (::close(descriptor) != 0 && !failure_) {
        failure_ = posix::FileError(errno, posix::FileOperation::Close, path_);
    }
    if (failure_) {
        throw *failure_;
    }
}

void PosixTextOutput::Flush() {
    const int errnum = WriteAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    if (errnum != 0) {
        failure_ = posix::FileError(errnum, posix::FileOperation::Write, path_);
        throw *failure_;
    }
}

int PosixTextOutput::WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor_, data, size);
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

} // namespace tarnwick
