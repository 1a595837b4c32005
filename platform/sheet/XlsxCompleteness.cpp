/*
 * Reads a written .xlsx archive back and raises an error unless each XML part inflates to its
 * stated size and checksum and ends with its root element. CheckXlsxComplete opens the file, reads
 * the zip directory and takes the parts one after another. ReadPart cuts a part's compressed data
 * into stretches, InflateStretch inflates them, possibly at once on several threads, and the
 * Inflated results are joined in file order. EndsWithItsRoot then judges the part from its first
 * and last bytes alone, so a part's text is not held whole in memory. The threads share one
 * descriptor, which works because reads carry their own offset.
 */
#include "platform/sheet/XlsxCompleteness.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"
#include "platform/sheet/ZipDirectory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Workbook.SaveAs";
// The head must reach past the XML declaration to the end of the root's name, and the tail must
// hold the root's end tag and any white space after it. Lowering either can make complete parts
// fail.
constexpr std::size_t kHeadKept = 1024;
constexpr std::size_t kTailKept = 256;

// Owns the descriptor and closes it once, which is why it cannot be copied. A failed open leaves a
// negative descriptor for the caller to test.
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

// Uses pread, which leaves the shared file position alone, so several threads can read through one
// descriptor. Short reads are continued and interrupted ones repeated; reaching the end of the
// file before the span is full counts as failure.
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

// Takes white space off the end only; leading white space stays.
std::string_view Trimmed(std::string_view text) {
    const auto last = text.find_last_not_of(" \t\r\n");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Whether a part whose first and last bytes are these ends where its root element ends.
bool EndsWithItsRoot(std::string_view head, std::string_view tail, uint64_t size) {
    std::size_t at = 0;
    // Passes over the declaration, comments and the like, which begin "<?" or "<!". For "<?xml
    // ...?><worksheet xmlns=..." it stops at the second "<", and the end tag looked for becomes
    // "</worksheet>".
    while ((at = head.find('<', at)) != std::string_view::npos && at + 1 < head.size() &&
           (head[at + 1] == '?' || head[at + 1] == '!')) {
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
    // For "<a/>" the name ends at 2, the ">" is at 3 with "/" before it, and the trimmed size is
    // 4, which is 3 + 1. The last test makes sure that the head is the whole part, not just its
    // beginning.
    return close != std::string_view::npos && head[close - 1] == '/' &&
           Trimmed(head).size() == close + 1 && size <= head.size();
}

// The two overlap in a short part: a text of 100 bytes stands whole in both.
struct PartEnds {
    std::string head;
    std::string tail;
};

// Lets a unique_ptr call inflateEnd on a stream that lives on the stack, without deleting it.
struct InflateEnder {
    void operator()(z_stream* stream) const { inflateEnd(stream); }
};

// What a stretch of an entry's data inflates to: its size, checksum, first and last bytes.
struct Inflated {
    uint64_t size = 0;
    uLong crc = crc32(0, nullptr, 0);
    PartEnds ends;

    // Chunks must come in the order of the text, since the checksum and both ends depend on it.
    void Take(const uint8_t* bytes, std::size_t count) {
        const std::string_view chunk(reinterpret_cast<const char*>(bytes), count);
        size += count;
        crc = crc32_z(crc, bytes, count);
        Keep(chunk);
    }
    // Fills the head up to its limit and keeps the tail a sliding window. After chunks of 1000 and
    // 100 bytes, the head has taken 24 bytes of the second chunk, and the tail is the last 256 of
    // the 1100.
    void Keep(std::string_view chunk) {
        if (ends.head.size() < kHeadKept) {
            ends.head.append(chunk.substr(0, kHeadKept - ends.head.size()));
        }
        ends.tail.append(chunk);
        if (ends.tail.size() > kTailKept) {
            ends.tail.erase(0, ends.tail.size() - kTailKept);
        }
    }
    // This stretch followed by the next.
    void Append(const Inflated& next) {
        // Joins two checksums without the bytes themselves; zlib needs the length of the second
        // stretch for this.
        crc = crc32_combine(crc, next.crc, static_cast<z_off_t>(next.size));
        size += next.size;
        const std::string head = next.ends.head;
        if (ends.head.size() < kHeadKept) {
            ends.head.append(std::string_view(head).substr(0, kHeadKept - ends.head.size()));
        }
        // When the next stretch is shorter than the tail limit, bytes of this one must remain: 256
        // kept here and 40 from the next leave the last 256 of those 296.
        ends.tail.append(next.ends.tail);
        if (ends.tail.size() > kTailKept) {
            ends.tail.erase(0, ends.tail.size() - kTailKept);
        }
    }
};

// The compressed bytes from `from` to `to` of the entry's data, inflated on their own: a stretch
// that the writer began afresh, and that ends the stream when `last`, or else ends where the
// next begins.
std::optional<Inflated> InflateStretch(const ZipEntryInfo& entry, uint64_t dataAt, uint64_t from,
                                       uint64_t to, bool last, const ZipReadAt& read) {
    z_stream stream{};
    // Negative window bits ask zlib for raw deflate data, as zip entries carry no zlib header or
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    const std::unique_ptr<z_stream, InflateEnder> ender(&stream);
    std::array<uint8_t, 64 * 1024> in{};
    std::vector<uint8_t> out(256 * 1024);
    Inflated inflated;
    bool finished = false;
    for (uint64_t done = from; done < to && !finished;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<uint64_t>(in.size(), to - done));
        if (!read(dataAt + done, std::span(in.data(), count))) {
            return std::nullopt;
        }
        done += count;
        // A stored entry's bytes are already its text, so they bypass the stream.
        if (entry.method == 0) {
            inflated.Take(in.data(), count);
            continue;
        }
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(count);
        // Until the input is used and nothing is left to come out of it.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int status = inflate(&stream, Z_NO_FLUSH);
            // The previous round filled the output buffer exactly and nothing was left to come, so
            // zlib had no progress to make. That is no error; the next input block follows.
            if (status == Z_BUF_ERROR && stream.avail_in == 0) {
                break;
            }
            if (status != Z_OK && status != Z_STREAM_END) {
                return std::nullopt;
            }
            inflated.Take(out.data(), out.size() - stream.avail_out);
            finished = status == Z_STREAM_END;
        } while (!finished && (stream.avail_in > 0 || stream.avail_out == 0));
        // The stream's end mark is accepted only in the last stretch, and only once every
        // compressed byte has been used.
        if (finished && (!last || done < to || stream.avail_in > 0)) {
            return std::nullopt; // the stream ends before the part does
        }
    }
    // An end mark in an earlier stretch has already been refused above, so this catches a last
    // stretch whose input ran out before the stream ended, as when the compressed size is 0.
    if (entry.method == 8 && last != finished) {
        return std::nullopt;
    }
    return inflated;
}

// The first and last bytes of the entry's text, when it inflates to the size and checksum the
// directory states. Where the writer says where it began the stream afresh, the stretches between
// are inflated on several threads at once.
std::optional<PartEnds> ReadPart(const ZipEntryInfo& entry, const ZipReadAt& read,
                                 const std::vector<uint64_t>& freshStarts, unsigned threads) {
    const auto dataAt = ZipEntryDataOffset(entry, read);
    if (!dataAt || (entry.method != 0 && entry.method != 8)) {
        return std::nullopt;
    }
    // About as many stretches as threads, cut only where the writer began afresh.
    threads = std::max(threads, 1u);
    std::vector<uint64_t> cuts{0};
    // With 1000 compressed bytes and 4 threads a share is 251. Fresh starts at 100, 300, 400, 600
    // and 900 give the cuts 0, 300, 600, 900 and 1000: 100 lies below 251, and 400 below 502. The
    // offsets must ascend for this to work. Adding 1 keeps the share above zero, so offset 0 is
    // not cut twice.
    const uint64_t share = entry.compressedSize / threads + 1;
    for (uint64_t at : freshStarts) {
        // The k-th cut at the first fresh start past k shares: stretches of about a share each.
        if (entry.method == 8 && at >= cuts.size() * share && at < entry.compressedSize &&
            cuts.size() < threads) {
            cuts.push_back(at);
        }
    }
    cuts.push_back(entry.compressedSize);
    std::vector<std::future<std::optional<Inflated>>> stretches;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        // The final pair of cuts ends at the compressed size, and only that stretch may hold the
        // end mark.
        const bool last = k + 2 == cuts.size();
        stretches.push_back(
            std::async(k == 0 ? std::launch::deferred : std::launch::async, [&, k, last] {
                return InflateStretch(entry, *dataAt, cuts[k], cuts[k + 1], last, read);
            }));
    }
    std::optional<Inflated> whole;
    bool failed = false;
    // Results are joined in file order, whatever order the threads finish in. The loop goes on
    // after a failure so that each stretch is waited for, since the tasks refer to this function's
    // locals. The first stretch is deferred and runs on this thread at its get.
    for (auto& stretch : stretches) {
        auto part = stretch.get();
        if (!part) {
            failed = true;
        } else if (!failed) {
            if (whole) {
                whole->Append(*part);
            } else {
                whole = std::move(part);
            }
        }
    }
    // The directory's figures cover the whole part, so stretches wrongly cut or joined show up
    // here.
    if (failed || !whole || whole->size != entry.size || whole->crc != entry.crc) {
        return std::nullopt;
    }
    return whole->ends;
}

} // namespace

void CheckXlsxComplete(const std::string& path, const std::string& target,
                       const FreshStarts& freshStarts, unsigned threads) {
    const ReadOnlyFile file(path);
    const int descriptor = file.Descriptor();
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0) {
        Incomplete(target, "the written file is not a readable archive");
    }
    // Called from several threads at once, so it may hold no changing state. It borrows the
    // descriptor, which `file` keeps open until this function returns.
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
        // A part without recorded fresh starts gets this empty list and is read as a single
        // stretch.
        static const std::vector<uint64_t> kNone;
        const auto starts = freshStarts.find(entry.name);
        const auto part =
            ReadPart(entry, read, starts != freshStarts.end() ? starts->second : kNone, threads);
        if (!part) {
            Incomplete(target, "the part '" + entry.name + "' cannot be read back");
        }
        // A matching checksum shows only that the stored bytes are those the directory describes.
        // A writer that stopped early could still have recorded a consistent size and checksum,
        // and the missing end tag reveals that.
        if (!EndsWithItsRoot(part->head, part->tail, entry.size)) {
            Incomplete(target, "the part '" + entry.name + "' came out incomplete");
        }
    }
}

} // namespace tarnwick::sheet
