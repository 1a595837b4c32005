#pragma once
// The command-line host: it opens the datasets as a map, chooses the layers the options name,
// makes an export request of the options and tells what the export's result says. It holds no
// export logic of its own.

#include "hosts/cli/CliOptions.h"
#include "platform/IMap.h"

#include <memory>
#include <ostream>

namespace tarnwick::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int RunCli(const CliOptions& options, std::ostream& out, std::ostream& err);

// The export part of a run, over a map already open and checked: the layers chosen, the request
// made, the result told on `err`; the exit status.
int ExportFromMap(const CliOptions& options, const std::shared_ptr<IMap>& map, std::ostream& err);

} // namespace tarnwick::cli
