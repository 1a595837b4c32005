/*
 * Decides whether a text can name a worksheet and makes a usable name out of any text.
 * SheetNameRefusal answers with the reason, or an empty string when the name will do;
 * UniqueSheetName instead repairs the text and numbers it until it is free. Both compare names
 * through SameSheetName, so case makes no difference.
 */
#include "platform/sheet/SheetNames.h"

#include "platform/UpperCase.h"
#include "platform/sheet/Utf.h"

#include <algorithm>

namespace tarnwick::sheet {

namespace {

constexpr std::string_view kRefused = ":\\/?*[]";
constexpr std::string_view kReserved = "History";

bool Taken(std::string_view name, const std::vector<std::string>& others) {
    return std::any_of(others.begin(), others.end(),
                       [&](const std::string& other) { return SameSheetName(name, other); });
}

// The longest start of the text within the units, cut between characters.
std::string_view WithinUnits(std::string_view utf8, std::size_t units) {
    std::size_t used = 0;
    std::size_t end = 0;
    while (end < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[end]);
        // The lead byte alone gives the length, so the text must be well-formed UTF-8;
        // UniqueSheetName repairs it first. A four-byte character takes two UTF-16 units: with two
        // units left for "a" and such a character, only "a" fits.
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t width = bytes == 4 ? 2 : 1;
        if (used + width > units) {
            break;
        }
        used += width;
        end += bytes;
    }
    return utf8.substr(0, end);
}

} // namespace

bool SameSheetName(std::string_view a, std::string_view b) {
    return UnicodeUpperCase(a) == UnicodeUpperCase(b);
}

std::string SheetNameRefusal(std::string_view name, const std::vector<std::string>& others) {
    if (name.empty()) {
        return "a worksheet's name cannot be empty";
    }
    // Measured in UTF-16 units, not bytes, so accented letters don't use up the limit faster.
    if (Utf16Length(name) > kSheetNameUnits) {
        return "a worksheet's name has at most " + std::to_string(kSheetNameUnits) + " characters";
    }
    if (name.find_first_of(kRefused) != std::string_view::npos) {
        return "a worksheet's name cannot hold any of : \\ / ? * [ ]";
    }
    if (name.front() == '\'' || name.back() == '\'') {
        return "a worksheet's name cannot begin or end with an apostrophe";
    }
    if (SameSheetName(name, kReserved)) {
        return "the name History is kept for the workbook's own use";
    }
    if (Taken(name, others)) {
        return "another worksheet has that name";
    }
    return {};
}

std::string UniqueSheetName(std::string_view text, const std::vector<std::string>& others) {
    std::string base = RepairUtf8(text);
    for (char& c : base) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || kRefused.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    if (base.empty()) {
        base = "Sheet";
    }
    // Cut before the apostrophes are looked at, since the cut can leave one at the end. Putting an
    // underscore in its place keeps the length.
    base = std::string(WithinUnits(base, kSheetNameUnits));
    if (base.front() == '\'') {
        base.front() = '_';
    }
    if (base.back() == '\'') {
        base.back() = '_';
    }
    const auto usable = [&](const std::string& name) {
        return !Taken(name, others) && !SameSheetName(name, kReserved);
    };
    if (usable(base)) {
        return base;
    }
    for (std::size_t n = 2;; ++n) {
        std::string suffix = "_";
        suffix += std::to_string(n);
        // Each try cuts the base afresh to leave room for its suffix, two units for "_2" and three
        // for "_10", so the whole stays within the limit. The text "history" comes out as
        // "history_2" when that is free.
        std::string name(WithinUnits(base, kSheetNameUnits - suffix.size()));
        if (!name.empty() && name.back() == '\'') {
            name.back() = '_';
        }
        name += suffix;
        if (usable(name)) {
            return name;
        }
    }
}

} // namespace tarnwick::sheet
