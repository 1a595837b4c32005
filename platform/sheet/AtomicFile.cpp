/*
 * Opens a workbook's output file and words the reasons a save can fail. The constructor hands
 * SaveError to the output file as its maker of errors; SaveError wraps the clause it gets from
 * Reason into one sentence that names the target.
 */
#include "platform/sheet/AtomicFile.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/QuotedName.h"

#include <cerrno>
#include <cstring>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Workbook.SaveAs";

// Gives a clause with no capital or full stop, since SaveError puts it in the middle of its
// sentence, as in: Cannot save X: writing failed (No space left on device).
std::string Reason(const posix::OutputProblem& problem) {
    using Step = posix::OutputProblem::Step;
    // Copied into a string at once, as strerror may reuse its buffer on a later call. An errnum of
    // 0 gives no text.
    const std::string system = problem.errnum != 0 ? std::strerror(problem.errnum) : "";
    switch (problem.step) {
    case Step::NoFileName:
        return "the name has no file name in it";
    case Step::FolderMissing:
        if (problem.errnum == ENOENT) {
            return "the folder " + QuotedName(problem.subject) + " does not exist";
        }
        if (problem.errnum == ENOTDIR) {
            return QuotedName(problem.subject) + " is not a folder";
        }
        return "the folder " + QuotedName(problem.subject) + " cannot be reached (" + system + ")";
    case Step::NotAFile:
        // The subject is a description here rather than a path, so it is not quoted.
        return "it is " + problem.subject + ", not an ordinary file";
    case Step::OverInput:
        return "it is " + QuotedName(problem.subject) + ", which a dataset is read from";
    case Step::Terminal:
        return "standard output is a terminal; a workbook goes to standard output only when it "
               "is redirected to a file or a pipe";
    case Step::Create:
        // The temporary name was taken, which does not mean that the folder refuses writing.
        if (problem.errnum == EEXIST) {
            return "no temporary file could be made in " + QuotedName(problem.subject);
        }
        return "the folder " + QuotedName(problem.subject) + " cannot be written (" + system + ")";
    case Step::Write:
        return "writing failed (" + system + ")";
    case Step::Flush:
        return "flushing failed (" + system + ")";
    case Step::Close:
        return "closing failed (" + system + ")";
    case Step::Replace:
        return "replacing the file failed (" + system + ")";
    case Step::UntrustedLink:
        return "it is a link another user made in " + QuotedName(problem.subject) +
               ", a folder anyone may write to, which the system follows only for its owner";
    case Step::Appeared:
        return "a file of that name was made by someone else while the workbook was written; it "
               "was kept and the workbook was not put in its place";
    }
    // Reached only for a value outside the cases above; leaving out a default lets the compiler
    // warn when a new step has no wording.
    return system;
}

Error SaveError(const std::string& target, const posix::OutputProblem& problem) {
    return Error(errors::kSpreadsheetError, kSource,
                 "Cannot save " + QuotedName(target) + ": " + Reason(problem) + ".");
}

} // namespace

AtomicFile::AtomicFile(std::string target, bool replaceExisting)
    : file_(std::move(target),
            replaceExisting ? posix::OutputFile::Existing::Replace
                            : posix::OutputFile::Existing::Keep,
            posix::OutputFile::Delivery::Whole, SaveError) {}

} // namespace tarnwick::sheet
