#pragma once
// A workbook's file, through the output service: written under a temporary name beside the
// target (or, for standard output, in the scratch folder) and put in the target's place only
// once complete, so that a failed save leaves any earlier file as it was.

#include "platform/posix/OutputFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarnwick::sheet {

class AtomicFile {
public:
    // Creates the temporary file; raises naming the target when its folder is missing or cannot
    // be written, or when the target is not an ordinary file (standard output and /dev/null
    // aside). replaceExisting: a file at the target may be replaced.
    AtomicFile(std::string target, bool replaceExisting);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile() = default;

    const std::string& TemporaryPath() const { return file_.WritingPath(); }
    // Raises on a failed write (a full disk, say).
    void Write(std::span<const uint8_t> bytes) { file_.Write(bytes.data(), bytes.size()); }
    // Lets another writer fill the temporary file by its name.
    void CloseForOthers() { file_.CloseForOthers(); }
    // Flushes, closes and puts the file in the target's place.
    void Commit() { file_.Commit(); }

private:
    posix::OutputFile file_;
};

} // namespace tarnwick::sheet
