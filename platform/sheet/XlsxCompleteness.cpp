/*
 * Reads a written .xlsx archive back and raises an error if an XML part is damaged or cut short.
 * The zip directory lists the entries; each XML entry is read in chunks, its size and checksum are
 * compared with the directory's, and only its first and last bytes are kept. Those ends then show
 * whether the text runs to its root's end tag. The checksum cannot tell that, since a part cut
 * before it was compressed still matches its own.
 */
#include "platform/sheet/XlsxCompleteness.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/ZipDirectory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Workbook.SaveAs";
// The head has to reach past the XML declaration to the end of the root's name; the tail has to
// hold the root's end tag and any whitespace after it.
constexpr std::size_t kHeadKept = 1024;
constexpr std::size_t kTailKept = 256;

// Owns the descriptor, so copying is off: two copies would close it twice. A failed open leaves it
// negative, which the destructor skips and CheckXlsxComplete tests.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path)
        : descriptor_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

// Reads at absolute offsets and carries on after a short read or an interrupted call. Reaching the
// end of the file before the span is full is a failure; an empty span succeeds without a read.
bool ReadFully(int descriptor, uint64_t offset, std::span<uint8_t> bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t got = pread(descriptor, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

[[noreturn]] void Incomplete(const std::string& target, const std::string& why) {
    Raise(errors::kSpreadsheetError, kSource,
          "Cannot save '" + target + "': " + why +
              " (is the temporary folder full, or a file size limit reached?).");
}

bool IsXmlPart(std::string_view name) {
    return name.ends_with(".xml") || name.ends_with(".rels");
}

std::string_view Trimmed(std::string_view text) {
    // Only the end is trimmed; text that is all whitespace becomes empty.
    const auto last = text.find_last_not_of(" \t\r\n");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Whether a part whose first and last bytes are these ends where its root element ends.
bool EndsWithItsRoot(std::string_view head, std::string_view tail, uint64_t size) {
    std::size_t at = 0;
    while ((at = head.find('<', at)) != std::string_view::npos && at + 1 < head.size() &&
           (head[at + 1] == '?' || head[at + 1] == '!')) {
        // Steps over the XML declaration and other markup that opens with a question or
        // exclamation mark, to reach the root's start tag.
        ++at;
    }
    if (at == std::string_view::npos || at + 1 >= head.size()) {
        return false;
    }
    const std::size_t nameEnd = head.find_first_of(" \t\r\n/>", at + 1);
    if (nameEnd == std::string_view::npos) {
        return false;
    }
    const std::string endTag = "</" + std::string(head.substr(at + 1, nameEnd - at - 1)) + ">";
    const std::string_view end = Trimmed(tail);
    if (end.ends_with(endTag)) {
        return true;
    }
    // A root with no content: "<name .../>" and nothing after it.
    const std::size_t close = head.find('>', nameEnd);
    // The size test makes sure the head is the whole part. For an 8-byte part that is just an
    // empty Types root, the '>' is at 7, a '/' stands before it, and 7 + 1 is the trimmed length.
    return close != std::string_view::npos && head[close - 1] == '/' &&
           Trimmed(head).size() == close + 1 && size <= head.size();
}

struct PartEnds {
    std::string head;
    std::string tail;
};

// Used on a stream that lives on the stack: it frees zlib's inner state at every return, not the
// stream itself.
struct InflateEnder {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// The first and last bytes of the entry's text, when it inflates to the size and checksum the
// directory states.
std::optional<PartEnds> ReadPart(const ZipEntryInfo& entry, const ZipReadAt& read) {
    const auto dataAt = ZipEntryDataOffset(entry, read);
    if (!dataAt || (entry.method != 0 && entry.method != 8)) {
        return std::nullopt;
    }
    z_stream stream{};
    // The negative window size means raw deflate data, since zip entries carry no zlib header.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    const std::unique_ptr<z_stream, InflateEnder> ender(&stream);
    std::array<uint8_t, 64 * 1024> in{};
    std::array<uint8_t, 256 * 1024> out{};
    PartEnds ends;
    uint64_t size = 0;
    uLong crc = crc32(0, nullptr, 0);
    // Takes the text in order, chunk by chunk: the head fills once up to its limit, and the tail
    // is cut back to the last 256 bytes after each chunk.
    const auto take = [&](const uint8_t* bytes, std::size_t count) {
        const std::string_view chunk(reinterpret_cast<const char*>(bytes), count);
        size += count;
        crc = crc32_z(crc, bytes, count);
        if (ends.head.size() < kHeadKept) {
            ends.head.append(chunk.substr(0, kHeadKept - ends.head.size()));
        }
        ends.tail.append(chunk);
        if (ends.tail.size() > kTailKept) {
            ends.tail.erase(0, ends.tail.size() - kTailKept);
        }
    };
    bool finished = false;
    for (uint64_t done = 0; done < entry.compressedSize && !finished;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<uint64_t>(in.size(), entry.compressedSize - done));
        if (!read(*dataAt + done, std::span(in.data(), count))) {
            return std::nullopt;
        }
        done += count;
        if (entry.method == 0) {
            take(in.data(), count);
            continue;
        }
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(count);
        while (stream.avail_in > 0 && !finished) {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END) {
                return std::nullopt;
            }
            take(out.data(), out.size() - stream.avail_out);
            finished = status == Z_STREAM_END;
        }
    }
    // A stored entry has no end marker and rests on size and checksum alone; a deflated one must
    // also have reached the end of its stream.
    if ((entry.method == 8 && !finished) || size != entry.size || crc != entry.crc) {
        return std::nullopt;
    }
    return ends;
}

} // namespace

void CheckXlsxComplete(const std::string& path, const std::string& target) {
    const ReadOnlyFile file(path);
    const int descriptor = file.Descriptor();
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
        Incomplete(target, "the written file is not a readable archive");
    }
    // Holds the bare descriptor, so file must stay open while read is in use.
    const ZipReadAt read = [descriptor](uint64_t offset, std::span<uint8_t> bytes) {
        return ReadFully(descriptor, offset, bytes);
    };
    const auto entries = ReadZipDirectory(static_cast<uint64_t>(status.st_size), read);
    if (!entries) {
        Incomplete(target, "the written file is not a readable archive");
    }
    for (const ZipEntryInfo& entry : *entries) {
        if (!IsXmlPart(entry.name)) {
            continue;
        }
        const auto part = ReadPart(entry, read);
        if (!part) {
            Incomplete(target, "the part '" + entry.name + "' cannot be read back");
        }
        // ReadPart has already shown entry.size to be the true length, so it can be compared with
        // the head's.
        if (!EndsWithItsRoot(part->head, part->tail, entry.size)) {
            Incomplete(target, "the part '" + entry.name + "' came out incomplete");
        }
    }
}

} // namespace tarnwick::sheet
