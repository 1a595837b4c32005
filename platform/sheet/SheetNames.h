#pragma once
// Worksheet names as the application takes them: at most 31 UTF-16 code units, none of
// : \ / ? * [ ], not empty, neither beginning nor ending with an apostrophe, not "History"
// (which the application keeps for itself), and unique in the workbook without regard to case.

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::sheet {

inline constexpr std::size_t kSheetNameUnits = 31;

// Whether two names are the same to the application: compared without regard to case, in every
// script.
bool SameSheetName(std::string_view a, std::string_view b);

// Why the name cannot be given to a worksheet beside the others, in words that follow
// "cannot name the worksheet 'x': "; empty when it can.
std::string SheetNameRefusal(std::string_view name, const std::vector<std::string>& others);

// A name the application takes, made from the text: invalid UTF-8 repaired, every refused
// character and control character made '_', leading and trailing apostrophes too, cut to the
// limit on a character's boundary; then, while another sheet has it, "_2", "_3", ... within the
// limit. An empty text becomes "Sheet".
std::string UniqueSheetName(std::string_view text, const std::vector<std::string>& others);

} // namespace tarnwick::sheet
