/*
 * Checks how a failed file operation becomes a numbered Error, and which names are refused before
 * the system is asked. FileError receives an errno, the operation and the path; the table fixes
 * the number, while the description must hold the quoted path and the system's own text for the
 * errno. CheckFileName is tested apart from it.
 */
#include "platform/ErrorNumbers.h"
#include "platform/posix/PosixErrors.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>

namespace tarnwick::posix {
namespace {

// The operation is part of the case because the same errno can map to different numbers.
struct ErrnoCase {
    const char* name;
    int errnum;
    FileOperation operation;
    int32_t number;
};

void PrintTo(const ErrnoCase& c, std::ostream* out) {
    *out << c.name;
}

class FileErrorNumber : public ::testing::TestWithParam<ErrnoCase> {};

TEST_P(FileErrorNumber, MapsErrnoForTheOperation) {
    const ErrnoCase& c = GetParam();
    const Error error = FileError(c.errnum, c.operation, "/data/out.txt");
    EXPECT_EQ(error.Number(), c.number);
    EXPECT_NE(error.Description().find("'/data/out.txt'"), std::string::npos)
        << error.Description();
    // The expected text comes from strerror, not from a literal, so the check holds whatever
    // wording the C library uses.
    EXPECT_NE(error.Description().find(std::strerror(c.errnum)), std::string::npos)
        << error.Description();
}

// Two errnos depend on the operation. ENOENT means a missing file for Delete but a missing folder
// for Create, and EINVAL means a bad name for Create but a device error for Write.
INSTANTIATE_TEST_SUITE_P(
    Errnos, FileErrorNumber,
    ::testing::Values(
        ErrnoCase{"DeleteMissingFile", ENOENT, FileOperation::Delete, errors::kFileNotFound},
        ErrnoCase{"CreateInMissingFolder", ENOENT, FileOperation::Create, errors::kPathNotFound},
        ErrnoCase{"FolderIsAFile", ENOTDIR, FileOperation::Create, errors::kPathNotFound},
        ErrnoCase{"AccessDenied", EACCES, FileOperation::Create, errors::kPathFileAccessError},
        ErrnoCase{"NotPermitted", EPERM, FileOperation::Delete, errors::kPathFileAccessError},
        ErrnoCase{"ReadOnlyFileSystem", EROFS, FileOperation::Create, errors::kPathFileAccessError},
        ErrnoCase{"IsAFolder", EISDIR, FileOperation::Delete, errors::kPathFileAccessError},
        ErrnoCase{"FileInUse", ETXTBSY, FileOperation::Create, errors::kPermissionDenied},
        ErrnoCase{"NoSpace", ENOSPC, FileOperation::Write, errors::kDiskFull},
        ErrnoCase{"QuotaExceeded", EDQUOT, FileOperation::Close, errors::kDiskFull},
        ErrnoCase{"InputOutput", EIO, FileOperation::Write, errors::kDeviceIoError},
        ErrnoCase{"NameTooLong", ENAMETOOLONG, FileOperation::Lookup, errors::kBadFileName},
        ErrnoCase{"InvalidName", EINVAL, FileOperation::Create, errors::kBadFileName},
        ErrnoCase{"InvalidWrite", EINVAL, FileOperation::Write, errors::kDeviceIoError},
        ErrnoCase{"TooManyOpenFiles", EMFILE, FileOperation::Create, errors::kPathFileAccessError}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FileError, DescriptionSaysWhatFailedOnWhichPathAndWhy) {
    const Error error = FileError(ENOSPC, FileOperation::Write, "/data/out.txt");
    EXPECT_EQ(error.Description(),
              "Disk full: cannot write to '/data/out.txt' (No space left on device)");
}

TEST(CheckFileName, RejectsNamesNoFileCanHave) {
    // The explicit length of 3 keeps the zero byte inside the string; without it the string would
    // end after "a" and be an ordinary name.
    for (const std::string& path : {std::string(), std::string("a\0b", 3)}) {
        try {
            CheckFileName(path);
            // Records the failure without leaving the test, so the other name is still tried.
            ADD_FAILURE() << "accepted a bad name of size " << path.size();
        } catch (const Error& error) {
            EXPECT_EQ(error.Number(), errors::kBadFileName);
        }
    }
    EXPECT_NO_THROW(CheckFileName("out.txt"));
}

} // namespace
} // namespace tarnwick::posix
