#pragma once
// A text file open for output on a file descriptor. Lines are gathered in a large buffer and
// written in big blocks; every write and the close are checked, and a failure, once seen, is
// raised again by every later WriteLine and by Close, so it cannot be lost.

#include "platform/Error.h"
#include "platform/IFileSystem.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class PosixTextOutput final : public ITextOutput {
public:
    static constexpr std::size_t kBufferSize = 256 * 1024;

    // Takes over an open descriptor; the path names the file in messages.
    PosixTextOutput(int descriptor, std::string path);
    // Closes without raising when Close was not called: the file is then not known to be done.
    ~PosixTextOutput() override;
    PosixTextOutput(const PosixTextOutput&) = delete;
    PosixTextOutput& operator=(const PosixTextOutput&) = delete;

    void WriteLine(std::string_view bytes) override;
    void Close() override;
    bool IsOpen() override { return descriptor_ >= 0; }

    const std::string& Path() const { return path_; }

private:
    void Flush();
    // Returns the errno of the failure, or 0.
    int WriteAll(const char* data, std::size_t size);

    int descriptor_;
    std::string path_;
    std::string buffer_;
    std::optional<Error> failure_;
};

} // namespace tarnwick
