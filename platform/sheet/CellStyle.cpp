/*
 * Keeps one copy of each distinct cell style and number format and hands out small indexes for
 * them, so cells with the same look share an index. Both tables grow only at the end, which keeps
 * earlier indexes valid. A separate scan tells whether a format code shows a date or time.
 */
#include "platform/sheet/CellStyle.h"

#include "platform/Error.h"
#include "platform/ErrorNumbers.h"

#include <algorithm>
#include <cctype>

namespace tarnwick::sheet {

namespace {

// The application's own ceiling on distinct cell formats in a workbook.
constexpr std::size_t kMaxStyles = 4000;

bool IsGeneral(std::string_view code) {
    // Passing both ends makes std::equal compare lengths too, so a longer code that merely starts
    // with "general" does not match.
    return std::equal(code.begin(), code.end(), std::string_view("general").begin(),
                      std::string_view("general").end(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == b;
                      });
}

} // namespace

// The default style must come first: ChangeCellStyle takes index 0 to mean the default look.
StyleTable::StyleTable() {
    styles_.push_back(CellStyle{});
    styleIndex_.emplace(CellStyle{}, 0);
    formats_.emplace_back("General");
    formatIndex_.emplace("General", kGeneralFormat);
}

uint16_t StyleTable::Intern(const CellStyle& style) {
    if (auto found = styleIndex_.find(style); found != styleIndex_.end()) {
        return found->second;
    }
    // Checked after the lookup, so a full table still serves the styles it has. The default counts
    // towards the 4,000, making 3,999 the last index, well within uint16_t.
    if (styles_.size() >= kMaxStyles) {
        Raise(errors::kSpreadsheetError, "Range", "Too many different cell formats.");
    }
    const auto index = static_cast<uint16_t>(styles_.size());
    styles_.push_back(style);
    styleIndex_.emplace(style, index);
    return index;
}

uint16_t StyleTable::InternFormat(std::string_view code) {
    // Every capitalisation gives the same number, so callers can compare with kGeneralFormat.
    if (IsGeneral(code)) {
        return kGeneralFormat;
    }
    if (auto found = formatIndex_.find(code); found != formatIndex_.end()) {
        return found->second;
    }
    if (formats_.size() >= kMaxStyles) {
        Raise(errors::kSpreadsheetError, "Range", "Too many different number formats.");
    }
    const auto index = static_cast<uint16_t>(formats_.size());
    formats_.emplace_back(code);
    formatIndex_.emplace(std::string(code), index);
    return index;
}

bool IsDateFormat(std::string_view code) {
    // Quoted literals, escaped characters and [colour] sections say nothing about dates.
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // Skips the character that belongs to this one, so 0\d is not a date.
            ++i;
        } else if (c == '[') {
            const auto end = code.find(']', i);
            // Without a closing bracket, inside is empty and the scan ends below.
            const auto inside = code.substr(i + 1, end == std::string_view::npos ? 0 : end - i - 1);
            if (!inside.empty() &&
                std::string_view("hHmMsS").find(inside[0]) != std::string_view::npos) {
                return true; // elapsed time, [h]:mm
            }
            if (end == std::string_view::npos) {
                break;
            }
            // Jumps past the section, or the d in [Red]0 would count as a day.
            i = end;
        } else if (std::string_view("dDmMyYhHsS").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace tarnwick::sheet
