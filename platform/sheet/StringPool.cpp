#include "platform/sheet/StringPool.h"

#include <cstring>

namespace tarnwick::sheet {

namespace {
constexpr std::size_t kBlockSize = 256 * 1024;
}

uint32_t StringPool::Intern(std::string_view text) {
    if (auto found = index_.find(text); found != index_.end()) {
        return found->second;
    }
    const auto index = static_cast<uint32_t>(texts_.size());
    const std::string_view stored = Store(text);
    texts_.push_back(stored);
    index_.emplace(stored, index);
    return index;
}

uint32_t StringPool::Add(std::string_view text) {
    texts_.push_back(Store(text));
    return static_cast<uint32_t>(texts_.size() - 1);
}

std::string_view StringPool::Store(std::string_view text) {
    if (text.empty()) {
        return {"", 0};
    }
    // Each text is followed by a NUL, so C interfaces can take it without a copy.
    const std::size_t size = text.size() + 1;
    char* at = nullptr;
    if (size > kBlockSize / 8) {
        // A long text gets a block of its own, so the shared block's free room is not lost.
        blocks_.push_back(std::make_unique<char[]>(size));
        at = blocks_.back().get();
    } else {
        if (currentFree_ < size) {
            blocks_.push_back(std::make_unique<char[]>(kBlockSize));
            current_ = blocks_.back().get();
            currentFree_ = kBlockSize;
        }
        at = current_;
        current_ += size;
        currentFree_ -= size;
    }
    std::memcpy(at, text.data(), text.size());
    at[text.size()] = '\0';
    return {at, text.size()};
}

} // namespace tarnwick::sheet
