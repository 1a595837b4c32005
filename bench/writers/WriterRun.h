#pragma once
// One export through the system as a host runs it: a map application over a generated layer,
// the command created, enabled and clicked, the dialog set the way a user would set it, and
// Export clicked with the Save As dialog answered with the target path.

#include <cstdint>
#include <string>

namespace tarnwick::bench {

enum class OutputFormat { Text, Xml };

struct ExportTiming {
    // The Export click alone; setting up the map and the dialog is left out.
    double seconds = 0;
};

// Raises std::runtime_error with the recorder's report when the writer reported an error.
ExportTiming RunWriter(OutputFormat format, int64_t features, const std::string& target);

} // namespace tarnwick::bench
