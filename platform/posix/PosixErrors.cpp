/*
 * Builds the Error values for failed file operations, each with a number, a short text and a
 * sentence naming the path. A raw errno goes through FileError, which combines the number, text
 * and verb chosen by the helper functions. An OutputProblem goes through OutputFileError, which
 * words some steps itself and hands those that rest on the system's reason to FileError. The
 * builders return the Error for the caller to throw; RaiseFileError and CheckFileName throw it
 * themselves.
 */
#include "platform/posix/PosixErrors.h"

#include "platform/ErrorNumbers.h"
#include "platform/Int16.h"
#include "platform/QuotedName.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tarnwick::posix {

namespace {

constexpr const char* kBadFileNameText = "Bad file name or number";
constexpr const char* kFileNotFoundText = "File not found";
constexpr const char* kDeviceIoErrorText = "Device I/O error";
constexpr const char* kDiskFullText = "Disk full";
constexpr const char* kPermissionDeniedText = "Permission denied";
constexpr const char* kPathFileAccessErrorText = "Path/File access error";
constexpr const char* kPathNotFoundText = "Path not found";
constexpr const char* kFileAlreadyExistsText = "File already exists";

// Tells EINVAL's two meanings apart: writing and closing work on a file that is already open, so
// its name was accepted and cannot be the cause.
bool ActsOnData(FileOperation operation) {
    return operation == FileOperation::Write || operation == FileOperation::Close;
}

// The operation matters only for ENOENT and EINVAL. For example, EINVAL gives a device error on
// Write but a bad file name on Create.
int32_t NumberFor(int errnum, FileOperation operation) {
    switch (errnum) {
    case ENOENT:
        // Creating a file only fails this way when its folder is missing.
        return operation == FileOperation::Delete ? errors::kFileNotFound : errors::kPathNotFound;
    // The path cannot be followed to its end: an element on the way is no folder, or there are too
    // many links.
    case ENOTDIR:
    case ELOOP:
        return errors::kPathNotFound;
    // Refused access is a path/file access error here; the number for "Permission denied" is kept
    // for a file that is in use.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return errors::kPathFileAccessError;
    case EBUSY:
    case ETXTBSY:
        // Another program holds the file, as a locked file is reported.
        return errors::kPermissionDenied;
    // A quota or a file size limit counts as a full disk too; the system's reason in FileError's
    // message still tells them apart.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return errors::kDiskFull;
    // EPIPE means that the reader of a pipe has gone.
    case EIO:
    case EPIPE:
        return errors::kDeviceIoError;
    case ENAMETOOLONG:
    case EILSEQ:
        return errors::kBadFileName;
    case EINVAL:
        return ActsOnData(operation) ? errors::kDeviceIoError : errors::kBadFileName;
    // EEXIST ends here as well, so the number for an existing file comes only from
    // OutputFileError.
    default:
        return errors::kPathFileAccessError;
    }
}

// The default serves kPathFileAccessError and every number not listed, so a new number in
// NumberFor needs its own case here or it gets the wrong words.
const char* TextFor(int32_t number) {
    switch (number) {
    case errors::kBadFileName:
        return kBadFileNameText;
    case errors::kFileNotFound:
        return kFileNotFoundText;
    case errors::kDeviceIoError:
        return kDeviceIoErrorText;
    case errors::kDiskFull:
        return kDiskFullText;
    case errors::kPermissionDenied:
        return kPermissionDeniedText;
    case errors::kPathNotFound:
        return kPathNotFoundText;
    case errors::kFileAlreadyExists:
        return kFileAlreadyExistsText;
    default:
        return kPathFileAccessErrorText;
    }
}

// Each phrase must read well between "cannot" and the quoted name.
const char* VerbFor(FileOperation operation) {
    switch (operation) {
    case FileOperation::Lookup:
        return "look up";
    case FileOperation::Delete:
        return "delete";
    case FileOperation::Create:
        return "create";
    case FileOperation::Write:
        return "write to";
    case FileOperation::Close:
        return "close";
    case FileOperation::Replace:
        return "put in place";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about a missing case.
    return "use";
}

} // namespace

// ENOSPC on Write, for example, gives "Disk full: cannot write to", the quoted name and the
// system's reason in brackets. The text is looked up from the number, so the two agree.
Error FileError(int errnum, FileOperation operation, const std::string& path) {
    const int32_t number = NumberFor(errnum, operation);
    return Error(number, kSystemSource,
                 std::string(TextFor(number)) + ": cannot " + VerbFor(operation) + " " +
                     QuotedName(path) + " (" + std::strerror(errnum) + ")");
}

void RaiseFileError(int errnum, FileOperation operation, const std::string& path) {
    throw FileError(errnum, operation, path);
}

// Has the signature of DescribeOutputProblem, so it can be handed to an OutputFile. What the
// subject holds depends on the step.
Error OutputFileError(const std::string& target, const OutputProblem& problem) {
    using Step = OutputProblem::Step;
    const std::string quoted = QuotedName(target);
    switch (problem.step) {
    case Step::NoFileName:
        return BadFileName(target, "the name has no file name in it");
    // The subject is a description that completes "it is", so it goes in unquoted, while
    // OverInput's subject is a name and is quoted.
    case Step::NotAFile:
        return Error(errors::kPathFileAccessError, kSystemSource,
                     std::string(kPathFileAccessErrorText) + ": cannot write to " + quoted +
                         ": it is " + problem.subject + ", not an ordinary file");
    case Step::OverInput:
        return Error(errors::kPathFileAccessError, kSystemSource,
                     std::string(kPathFileAccessErrorText) + ": cannot write to " + quoted +
                         ": it is " + QuotedName(problem.subject) +
                         ", which a dataset is read from");
    case Step::Terminal:
        return Error(errors::kDeviceIoError, kSystemSource,
                     std::string(kDeviceIoErrorText) + ": cannot write to " + quoted +
                         ": standard output is a terminal");
    case Step::UntrustedLink:
        return Error(errors::kPermissionDenied, kSystemSource,
                     std::string(TextFor(errors::kPermissionDenied)) + ": cannot write to " +
                         quoted + ": it is a link another user made in " +
                         QuotedName(problem.subject) +
                         ", a folder anyone may write to, which the system follows only for "
                         "its owner");
    case Step::Appeared:
        return Error(errors::kFileAlreadyExists, kSystemSource,
                     std::string(kFileAlreadyExistsText) + ": " + quoted +
                         " was made by someone else while this file was written; it was kept "
                         "and this file was not put in its place");
    case Step::FolderMissing:
        // The folder is the one the file would be made in, which a link may put elsewhere.
        if (problem.errnum == ENOENT || problem.errnum == ENOTDIR) {
            // Create matters here: with Delete, ENOENT would become "File not found" instead of
            // "Path not found".
            const int32_t number = NumberFor(problem.errnum, FileOperation::Create);
            return Error(number, kSystemSource,
                         std::string(TextFor(number)) + ": cannot create " + quoted + ": " +
                             (problem.errnum == ENOENT
                                  ? "the folder " + QuotedName(problem.subject) + " does not exist"
                                  : QuotedName(problem.subject) + " is not a folder"));
        }
        // For other reasons, such as EACCES, the folder may well exist, so the message names the
        // target and gives the system's reason.
        return FileError(problem.errnum, FileOperation::Create, target);
    case Step::Create:
        return FileError(problem.errnum, FileOperation::Create, target);
    case Step::Write:
        return FileError(problem.errnum, FileOperation::Write, target);
    // A failed flush is told as a failed close, which also makes its EINVAL a device error.
    case Step::Flush:
    case Step::Close:
        return FileError(problem.errnum, FileOperation::Close, target);
    case Step::Replace:
        return FileError(problem.errnum, FileOperation::Replace, target);
    }
    return FileError(problem.errnum, FileOperation::Create, target);
}

// The reason stands where FileError puts the system's message, so both read alike.
Error BadFileName(const std::string& path, std::string_view reason) {
    return Error(errors::kBadFileName, kSystemSource,
                 std::string(kBadFileNameText) + ": " + QuotedName(path) + " (" +
                     std::string(reason) + ")");
}

void CheckFileName(const std::string& path) {
    if (path.empty()) {
        throw BadFileName(path, "the file name is empty");
    }
    // System calls take the name as a C string ending at the first NUL, so a longer name would
    // silently reach a different file.
    if (path.find('\0') != std::string::npos) {
        throw BadFileName(path, "the file name holds a NUL character");
    }
}

} // namespace tarnwick::posix
