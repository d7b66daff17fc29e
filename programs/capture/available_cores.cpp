/*
 * Counts the CPUs the calling thread may run on, or the hardware's threads if that query fails.
 */
#include "programs/capture/available_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace capture {

int availableCores() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return std::max(1, CPU_COUNT(&cpus));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace capture
