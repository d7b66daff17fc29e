// Counts the heap bytes handed out through operator new in this program, so
// a benchmark can report the peak memory of an operation.
#pragma once

#include <cstdint>

namespace allocation {
int64_t live();
int64_t peak();
void resetPeak();  // the peak starts again from what is live now
}  // namespace allocation
