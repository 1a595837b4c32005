#pragma once
// The benchmark's floor: the same features generated, projected through PROJ, measured and
// written as the same text, in one loop with nothing between the steps.

#include "bench/writers/WriterRun.h"

#include <cstdint>
#include <string>

namespace tarnwick::bench {

ExportTiming RunDirect(OutputFormat format, int64_t features, const std::string& target);

} // namespace tarnwick::bench
