#include "platform/sheet/XlsxCompleteness.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <array>
#include <memory>
#include <string_view>
#include <unzip.h>

namespace tarnwick::sheet {

namespace {

constexpr const char* kSource = "Workbook.SaveAs";
constexpr std::size_t kHeadKept = 1024;
constexpr std::size_t kTailKept = 256;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

[[noreturn]] void Incomplete(const std::string& target, const std::string& why) {
    Raise(errors::kSpreadsheetError, kSource,
          "Cannot save '" + target + "': " + why +
              " (is the temporary folder full, or a file size limit reached?).");
}

bool IsXmlPart(std::string_view name) {
    return name.ends_with(".xml") || name.ends_with(".rels");
}

std::string_view Trimmed(std::string_view text) {
    const auto last = text.find_last_not_of(" \t\r\n");
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Whether a part whose first and last bytes are these ends where its root element ends.
bool EndsWithItsRoot(std::string_view head, std::string_view tail, uint64_t size) {
    std::size_t at = 0;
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
    return close != std::string_view::npos && head[close - 1] == '/' &&
           Trimmed(head).size() == close + 1 && size <= head.size();
}

} // namespace

void CheckXlsxComplete(const std::string& path, const std::string& target) {
    std::unique_ptr<void, ZipCloser> zip(unzOpen64(path.c_str()));
    if (!zip) {
        Incomplete(target, "the written file is not a readable archive");
    }
    std::array<char, 64 * 1024> buffer{};
    for (int status = unzGoToFirstFile(zip.get()); status != UNZ_END_OF_LIST_OF_FILE;
         status = unzGoToNextFile(zip.get())) {
        if (status != UNZ_OK) {
            Incomplete(target, "the written archive's directory cannot be read");
        }
        std::array<char, 512> nameBuffer{};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, nameBuffer.data(), nameBuffer.size(), nullptr,
                                    0, nullptr, 0) != UNZ_OK) {
            Incomplete(target, "the written archive's directory cannot be read");
        }
        const std::string name = nameBuffer.data();
        if (!IsXmlPart(name)) {
            continue;
        }
        if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
            Incomplete(target, "the part '" + name + "' cannot be read back");
        }
        std::string head;
        std::string tail;
        uint64_t size = 0;
        int read = 0;
        while ((read = unzReadCurrentFile(zip.get(), buffer.data(),
                                          static_cast<unsigned>(buffer.size()))) > 0) {
            const std::string_view chunk(buffer.data(), static_cast<std::size_t>(read));
            size += chunk.size();
            if (head.size() < kHeadKept) {
                head.append(chunk.substr(0, kHeadKept - head.size()));
            }
            tail.append(chunk);
            if (tail.size() > kTailKept) {
                tail.erase(0, tail.size() - kTailKept);
            }
        }
        // Closing checks the part's checksum.
        if (unzCloseCurrentFile(zip.get()) != UNZ_OK || read < 0) {
            Incomplete(target, "the part '" + name + "' cannot be read back");
        }
        if (!EndsWithItsRoot(head, tail, size)) {
            Incomplete(target, "the part '" + name + "' came out incomplete");
        }
    }
}

} // namespace tarnwick::sheet
