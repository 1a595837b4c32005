#pragma once
// The one way every output reaches the disk. A file is written under a temporary name beside its
// target (beside a link's target, so the link stays) and takes the target's place only when the
// last byte, the flush and the close have succeeded; a failure, an interruption or Discard
// leaves whatever was there before exactly as it was. Standard output ("-", /dev/stdout), a pipe
// and /dev/null take the bytes as they come, where that is wanted; a folder, a device or a socket
// is refused before anything is made.

#include "platform/Error.h"
#include "platform/posix/TemporaryFiles.h"

#include <cstddef>
#include <string>

namespace tarnwick::posix {

// Why an output failed; the caller says it in its own words.
struct OutputProblem {
    enum class Step {
        NoFileName,    // the path ends in "/" or is empty
        FolderMissing, // the target's folder does not exist or cannot be reached
        NotAFile,      // the target is a folder, a device, a socket (or a pipe, for a whole file)
        OverInput,     // the target is a file a dataset is read from
        Terminal,      // a whole file would go to a terminal
        Create,        // the temporary file could not be made
        Write,
        Flush,
        Close,
        Replace,  // the final rename
        Appeared, // a file took the target's name after the user was asked
        // A link another user made in a sticky folder anyone may write to (the temporary
        // folder): the kernel's protected_symlinks rule would not follow it for us.
        UntrustedLink,
    };
    Step step;
    int errnum = 0;      // the system's reason, where there is one
    std::string subject; // the folder, what the target is, or the input's name
};

using DescribeOutputProblem = Error (*)(const std::string& target, const OutputProblem& problem);

class OutputFile {
public:
    enum class Existing {
        Replace, // the user agreed to replace a file of that name
        Keep,    // no file was there when asked: one that appears meanwhile is not replaced
    };
    enum class Delivery {
        AsWritten, // bytes may go to standard output or a pipe as they are written
        Whole,     // the file is complete only at the end (a workbook): standard output gets it
                   // then, a pipe is refused
    };

    // Raises describe's error when the target cannot take the output.
    OutputFile(std::string target, Existing existing, Delivery delivery,
               DescribeOutputProblem describe);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Discards the output unless Commit succeeded.
    ~OutputFile();

    const std::string& Target() const { return target_; }
    // The file being written: the temporary, or the stream's own name.
    const std::string& WritingPath() const { return writing_; }
    int Descriptor() const { return descriptor_; }
    // Raises on a failed write (a full disk, say).
    void Write(const void* data, std::size_t size);
    // Closes the descriptor so that another writer can fill the file by its WritingPath.
    void CloseForOthers();
    // Flushes and closes, then puts the file in the target's place (or copies a whole file to the
    // stream). Raises when any of it fails; the target then stays as it was.
    void Commit();
    // Ends the output without a trace; never raises. What a stream already took stays taken.
    void Discard() noexcept;

private:
    enum class Kind { Replacing, Stream, Spooled };

    [[noreturn]] void Fail(OutputProblem::Step step, int errnum, std::string subject = "") const;
    void OpenStream(int descriptor, bool owned);
    // A whole file for a stream is made in the scratch folder and copied to the stream at the end.
    void OpenSpool();
    void OpenTemporary(const std::string& folder, const std::string& name);
    void PlaceTemporary();
    void CopySpoolToStream();

    std::string target_;
    std::string final_; // the file that takes the output: the target with its links followed
    Existing existing_;
    DescribeOutputProblem describe_;
    Kind kind_ = Kind::Replacing;
    std::string writing_;
    int descriptor_ = -1;
    int stream_ = -1; // where a spooled file goes at the end
    bool ownsStream_ = false;
    bool done_ = false;
    bool keepMode_ = false;
    unsigned mode_ = 0;
    unsigned owner_ = 0;
    unsigned group_ = 0;
    TemporaryRegistration registration_;
};

// Whether the path names standard output as users write it: "-" or /dev/stdout.
bool IsStandardOutputName(const std::string& path);
// Standard output, the null device: outputs that are meant on purpose and never replaced.
bool IsStreamName(const std::string& path);

} // namespace tarnwick::posix
