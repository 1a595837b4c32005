#include "bench/writers/OutputBuffer.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace tarnwick::bench {

OutputBuffer::OutputBuffer(const std::string& path)
    : descriptor_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)),
      data_(new char[kCapacity]), end_(data_.get()) {
    if (descriptor_ < 0) {
        throw std::system_error(errno, std::generic_category(), "open " + path);
    }
}

OutputBuffer::~OutputBuffer() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

void OutputBuffer::Flush() {
    const char* p = data_.get();
    while (p < end_) {
        const ssize_t written = ::write(descriptor_, p, static_cast<size_t>(end_ - p));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw std::system_error(written < 0 ? errno : EIO, std::generic_category(), "write");
        }
        p += written;
    }
    end_ = data_.get();
}

void OutputBuffer::Close() {
    Flush();
    // The host's outputs reach the disk before they take the target's place; a floor that left
    // its bytes in the page cache would be measured doing less.
    if (::fsync(descriptor_) != 0) {
        throw std::system_error(errno, std::generic_category(), "fsync");
    }
    const int descriptor = descriptor_;
    descriptor_ = -1;
    if (::close(descriptor) != 0) {
        throw std::system_error(errno, std::generic_category(), "close");
    }
}

} // namespace tarnwick::bench
