#pragma once
// The workbook's texts, each held once however many cells show it, so that a sheet of repeated
// values costs a few bytes a cell.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick::sheet {

class StringPool {
public:
    // The index of the text, adding it when new.
    uint32_t Intern(std::string_view text);
    // The index of a copy of the text, shared with no other: for texts bound for a format that
    // repeats them anyway, where looking for an equal one would cost more than it saves.
    uint32_t Add(std::string_view text);
    std::string_view At(uint32_t index) const { return texts_[index]; }
    // The same text, NUL-terminated.
    const char* CString(uint32_t index) const { return texts_[index].data(); }
    std::size_t Size() const { return texts_.size(); }

private:
    std::string_view Store(std::string_view text);

    // Blocks never move, so the views into them stay valid as the pool grows.
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* current_ = nullptr;
    std::size_t currentFree_ = 0;
    std::vector<std::string_view> texts_;
    std::unordered_map<std::string_view, uint32_t> index_;
};

} // namespace tarnwick::sheet
