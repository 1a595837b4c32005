/*
 * Decides whether a worksheet's name is acceptable and makes acceptable names out of free text.
 * Names are compared by their folded code points, so case makes no difference in the scripts
 * covered. SheetNameRefusal returns the reason for a refusal, or an empty text when the name will
 * do; UniqueSheetName changes the text until it meets the same rules, adding a number when the
 * name is taken.
 */
#include "platform/sheet/SheetNames.h"

#include "platform/sheet/Utf.h"

#include <algorithm>

namespace tarnwick::sheet {

namespace {

constexpr std::string_view kRefused = ":\\/?*[]";
constexpr std::string_view kReserved = "History";

// Lower case for the scripts layer names are written in most (Latin, Greek, Cyrillic); other
// letters compare as they are.
char32_t Folded(char32_t c) {
    // The capitals here lie 0x20 before their small letters, as A (0x41) and a (0x61). The
    // multiplication sign 0xD7 and the unassigned 0x3A2 fall inside the ranges but are no
    // capitals.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
        (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c == 0x178) {
        return 0xFF;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    // The code points left out have no lower-case partner directly after them.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x178 && c != 0x17F) {
        // Pairs: even upper, odd lower, but for the range whose pairs start odd.
        const bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x100 is even and becomes 0x101; 0x139 is odd but in an odd-pair range and becomes
        // 0x13A, which itself stays.
        return (c % 2 == 0) != oddPairs ? c + 1 : c;
    }
    return c;
}

std::u32string FoldedText(std::string_view utf8) {
    std::u32string out;
    ForEachCodePoint(utf8, [&](char32_t c) { out.push_back(Folded(c)); });
    return out;
}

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
        // The lead byte alone gives the length, so the text must be valid UTF-8.
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A four-byte character takes two UTF-16 units; with one unit left it is dropped whole.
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
    return FoldedText(a) == FoldedText(b);
}

std::string SheetNameRefusal(std::string_view name, const std::vector<std::string>& others) {
    // Tested first, as front and back below need at least one character.
    if (name.empty()) {
        return "a worksheet's name cannot be empty";
    }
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
    // Repaired before anything else, because the cut below relies on whole characters.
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
    base = std::string(WithinUnits(base, kSheetNameUnits));
    if (base.front() == '\'') {
        base.front() = '_';
    }
    // Checked after the cut, which can leave an apostrophe at the end that stood inside the longer
    // text.
    if (base.back() == '\'') {
        base.back() = '_';
    }
    // Length, characters and apostrophes are settled by now, so only a clash remains to be tested.
    const auto usable = [&](const std::string& name) {
        return !Taken(name, others) && !SameSheetName(name, kReserved);
    };
    if (usable(base)) {
        return base;
    }
    for (std::size_t n = 2;; ++n) {
        std::string suffix = "_";
        suffix += std::to_string(n);
        // The suffix is ASCII, so its bytes equal its units, and the base gives way to make room.
        // If "Roads" and "Roads_2" are taken, the result is "Roads_3".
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
