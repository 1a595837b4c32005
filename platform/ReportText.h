#pragma once
// What a host reads out of a call-stack report to speak to people first: the error's own
// description, without the report's header, stack and number, on one line.

#include <string>
#include <string_view>

namespace tarnwick {

// The description the report closes with; empty when the text is not a report.
inline std::string ReportedDescription(std::string_view report) {
    constexpr std::string_view kNumber = "\r\nError Number \r\n\t";
    constexpr std::string_view kDescription = "\r\nDescription\r\n\t";
    const std::size_t number = report.find(kNumber);
    if (number == std::string_view::npos) {
        return {};
    }
    const std::size_t description = report.find(kDescription, number + kNumber.size());
    if (description == std::string_view::npos) {
        return {};
    }
    std::string_view text = report.substr(description + kDescription.size());
    // The report ends with the description's line break and an empty line.
    for (int i = 0; i < 2 && text.size() >= 2 && text.substr(text.size() - 2) == "\r\n"; ++i) {
        text.remove_suffix(2);
    }
    return std::string(text);
}

// Line breaks, with the tabs and blanks around them, become one blank.
inline std::string OneLine(std::string_view text) {
    std::string line;
    bool pendingBreak = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            pendingBreak = true;
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) {
                line.pop_back();
            }
            continue;
        }
        if (pendingBreak && (c == ' ' || c == '\t')) {
            continue;
        }
        if (pendingBreak && !line.empty()) {
            line += ' ';
        }
        pendingBreak = false;
        line += c;
    }
    return line;
}

} // namespace tarnwick
