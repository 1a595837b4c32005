#pragma once
// The command-line host: it opens the datasets as a map, creates the command, and plays the
// user's part in the dialog as the options say. It holds no export logic of its own.

#include "hosts/cli/CliOptions.h"

#include <ostream>

namespace tarnwick::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

int RunCli(const CliOptions& options, std::ostream& out, std::ostream& err);

} // namespace tarnwick::cli
