#pragma once
// Files: directory lookup, deletion and text files opened for output.

#include "platform/Unknown.h"

#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

// A text file open for output. Every write and the close are checked: a failure raises an
// error that names the path. The file is done only when Close has succeeded.
class ITextOutput : public virtual IUnknown {
public:
    // Writes the bytes and CR LF in one write.
    virtual void WriteLine(std::string_view bytes) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;
};

class IFileSystem : public virtual IUnknown {
public:
    // The name of the first ordinary file matching the path ("*" and "?" in the last element
    // are patterns; hidden files, folders and devices do not count), or the empty text.
    virtual std::string Dir(const std::string& path) = 0;
    // Deletes a file; a failure raises an error.
    virtual void Kill(const std::string& path) = 0;
    // Creates the file, or empties an existing one, for output.
    virtual std::unique_ptr<ITextOutput> OpenForOutput(const std::string& path) = 0;
};

} // namespace tarnwick
