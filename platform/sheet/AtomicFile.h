#pragma once
// A file written under a temporary name in the target's folder and renamed over the target only
// once complete, so that a failed save leaves any earlier file as it was.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarnwick::sheet {

class AtomicFile {
public:
    // Creates the temporary file; raises naming the target when its folder is missing or cannot
    // be written, or when the target exists and is not an ordinary file.
    explicit AtomicFile(std::string target);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~AtomicFile();

    const std::string& TemporaryPath() const { return temporary_; }
    // Raises on a failed write (a full disk, say).
    void Write(std::span<const uint8_t> bytes);
    // Lets another writer fill the temporary file by its name.
    void CloseForOthers();
    // Flushes, closes and renames over the target.
    void Commit();

private:
    [[noreturn]] void Fail(const std::string& what, int error) const;

    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
};

} // namespace tarnwick::sheet
