#pragma once
// How many cores this process may run on: those its affinity allows (taskset, a container's
// CPU set), else those the machine has; at least 1.

namespace tarnwick::posix {

int AvailableCores();

} // namespace tarnwick::posix
