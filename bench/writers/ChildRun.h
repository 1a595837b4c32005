#pragma once
// Each measured run in a fresh process, so that its peak memory is its own: this program run
// again with the child arguments, which prints its figures on standard output.

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::bench {

struct ChildFigures {
    // What the child measured around the export itself.
    double seconds = 0;
    int64_t bytesWritten = 0;
    // VmHWM at the end of the child: the peak resident memory of the whole process.
    int64_t peakKiB = 0;
    // User and system time of the whole child, set-up included.
    double cpuSeconds = 0;
};

// Runs /proc/self/exe with the arguments; raises std::runtime_error when the child fails.
ChildFigures RunChild(const std::vector<std::string>& arguments);

// For the child: the figures line its parent reads.
std::string FiguresLine(double seconds, int64_t bytesWritten);

} // namespace tarnwick::bench
