// ColumnPick::run on processors without the AVX2 form.
#include "platform/scale/column_pick.h"

namespace scale {

void ColumnPick::run(const uint32_t* source, uint32_t* out) const {
  runPixels(source, out);
}

}  // namespace scale
