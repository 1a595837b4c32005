#pragma once
// Files: whether a file exists, and text files opened for output.

#include "platform/Unknown.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

// A text file open for output. Every write and the close are checked: a failure raises an
// error that names the path. The file is done only when Close has succeeded; until then the
// target keeps what it held before.
class ITextOutput : public virtual IUnknown {
public:
    // Writes the bytes and CR LF in one write.
    virtual void WriteLine(std::string_view bytes) = 0;
    // Writes `count` lines at once, each already followed by its CR LF in `lines`: the bytes that
    // `count` calls of WriteLine would write.
    virtual void WriteLines(std::string_view lines, size_t count) = 0;
    // Completes the file: it takes the target's place only now, once everything reached it.
    virtual void Close() = 0;
    // Ends an unfinished file (a failed run): the target stays as it was. Never raises.
    virtual void Discard() = 0;
    virtual bool IsOpen() = 0;
};

class IFileSystem : public virtual IUnknown {
public:
    // The last path element when the path names an existing file that an output would replace,
    // whatever its name ("*" and "?" are characters of it), or the empty text.
    virtual std::string Dir(const std::string& path) = 0;
    // Opens a new file for output in the target's place. replaceExisting: the user agreed to
    // replace a file of that name; without it, a file that appears there before the close is
    // kept and the close fails.
    virtual std::unique_ptr<ITextOutput> OpenForOutput(const std::string& path,
                                                       bool replaceExisting) = 0;
};

} // namespace tarnwick
