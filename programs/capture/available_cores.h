// How many cores this process may run on.
#pragma once

namespace capture {

// The CPUs of the process's affinity mask (taskset, cgroups' cpusets), at
// least 1.
int availableCores();

}  // namespace capture
