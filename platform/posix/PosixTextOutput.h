#pragma once
// A text file open for output through the output service. Lines are gathered in a large buffer
// and written in big blocks; every write and the close are checked, and a failure, once seen, is
// raised again by every later WriteLine and by Close, so it cannot be lost.

#include "platform/Error.h"
#include "platform/IFileSystem.h"
#include "platform/posix/OutputFile.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

class PosixTextOutput final : public ITextOutput {
public:
    static constexpr std::size_t kBufferSize = 256 * 1024;

    // Raises when the target cannot take a file (see posix::OutputFile).
    PosixTextOutput(const std::string& path, bool replaceExisting);
    // Discards the file when Close was not called: it is then not known to be done.
    ~PosixTextOutput() override = default;
    PosixTextOutput(const PosixTextOutput&) = delete;
    PosixTextOutput& operator=(const PosixTextOutput&) = delete;

    void WriteLine(std::string_view bytes) override;
    void WriteLines(std::string_view lines, size_t count) override;
    void Close() override;
    void Discard() override;
    bool IsOpen() override { return open_; }

    const std::string& Path() const { return file_.Target(); }

private:
    void CheckWritable();
    void Flush();
    // Raises on a failure, which every later call raises again.
    void Write(std::string_view bytes);

    posix::OutputFile file_;
    bool open_ = true;
    std::string buffer_;
    std::optional<Error> failure_;
};

} // namespace tarnwick
