#pragma once
// A tab-delimited text file's lines split into their fields, CR LF or LF ended.

#include <sstream>
#include <string>
#include <vector>

namespace tarnwick::testing {

inline std::vector<std::vector<std::string>> TabDelimitedLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(line.substr(start, tab - start));
        }
        fields.push_back(line.substr(start));
        lines.push_back(fields);
    }
    return lines;
}

} // namespace tarnwick::testing
