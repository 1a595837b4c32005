/*
 * Collects lines in memory and passes them to an output file in large blocks. Bytes go from
 * WriteLine or WriteLines into buffer_, then through Flush and Write to file_, and Close commits
 * the result. Write keeps a failure in failure_, which CheckWritable and Close raise again; open_
 * turns false for good in Close or Discard.
 */
#include "platform/posix/PosixTextOutput.h"

#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"
#include "platform/posix/PosixErrors.h"

namespace tarnwick {

PosixTextOutput::PosixTextOutput(const std::string& path, bool replaceExisting)
    : file_(path,
            replaceExisting ? posix::OutputFile::Existing::Replace
                            : posix::OutputFile::Existing::Keep,
            posix::OutputFile::Delivery::AsWritten, posix::OutputFileError) {
    // A flush comes only after the append that reaches kBufferSize, so the extra 1024 bytes let an
    // ordinary last line fit without a reallocation.
    buffer_.reserve(kBufferSize + 1024);
}

void PosixTextOutput::CheckWritable() {
    if (!open_) {
        Raise(errors::kBadFileName, kSystemSource,
              "Bad file name or number: '" + Path() + "' is closed");
    }
    if (failure_) {
        throw *failure_;
    }
}

void PosixTextOutput::WriteLine(std::string_view bytes) {
    CheckWritable();
    buffer_.append(bytes);
    buffer_.append("\r\n");
    if (buffer_.size() >= kBufferSize) {
        Flush();
    }
}

// The lines must carry their own line ends, as none are added here. Two blocks of 200,000 bytes
// are both buffered, and the second brings the buffer to 400,000, which is written at once.
void PosixTextOutput::WriteLines(std::string_view lines, size_t /*count*/) {
    CheckWritable();
    if (lines.size() < kBufferSize) {
        buffer_.append(lines);
        if (buffer_.size() >= kBufferSize) {
            Flush();
        }
        return;
    }
    // A block as large as the buffer goes to the file as it is, after what the buffer holds,
    // rather than copied into the buffer first.
    if (!buffer_.empty()) {
        Flush();
    }
    Write(lines);
}

void PosixTextOutput::Close() {
    if (!open_) {
        return;
    }
    // Cleared before anything can raise, so a second Close after a failed one returns quietly.
    open_ = false;
    try {
        if (!failure_) {
            Flush();
            file_.Commit();
        }
    } catch (const Error& error) {
        // Commit does not pass through Write, so its failure is recorded here.
        failure_ = error;
    }
    buffer_ = std::string();
    if (failure_) {
        file_.Discard();
        throw *failure_;
    }
}

void PosixTextOutput::Discard() {
    open_ = false;
    buffer_ = std::string();
    file_.Discard();
}

void PosixTextOutput::Flush() {
    try {
        Write(buffer_);
    } catch (const Error&) {
        buffer_.clear();
        throw;
    }
    buffer_.clear();
}

void PosixTextOutput::Write(std::string_view bytes) {
    try {
        file_.Write(bytes.data(), bytes.size());
    } catch (const Error& error) {
        failure_ = error;
        throw;
    }
}

} // namespace tarnwick
