/*
 * Counts the cores the calling thread's affinity mask allows, else those hardware_concurrency
 * reports, or 1 where that gives 0 for unknown.
 */
#include "platform/posix/AvailableCores.h"

#include <sched.h>
#include <thread>

namespace tarnwick::posix {

int AvailableCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) {
            return count;
        }
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? static_cast<int>(cores) : 1;
}

} // namespace tarnwick::posix
