/*
 * Takes the prepared answer as the file name and completes it with the default extension.
 */
#include "platform/console/ConsoleCommonDialog.h"

namespace tarnwick {

namespace {

bool HasExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // A dot in a directory name does not count: in "a.b/c" the name starts at 4 and the dot is at
    // 1.
    const std::size_t dot = path.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    return dot != std::string::npos && dot > nameStart;
}

} // namespace

void ConsoleCommonDialog::ShowSave() {
    ++showSaveCount_;
    fileName_ = answer_;
    if (!appendDefaultExt_ || fileName_.empty() || fileName_.ends_with('/') ||
        HasExtension(fileName_) || defaultExt_.empty()) {
        return;
    }
    // The extension may come with or without its dot: "txt" and ".txt" both turn "report" into
    // "report.txt".
    if (!defaultExt_.starts_with('.')) {
        fileName_ += '.';
    }
    fileName_ += defaultExt_;
}

} // namespace tarnwick
