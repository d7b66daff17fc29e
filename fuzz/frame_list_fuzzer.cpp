// The frame list of drifnox-capture --at: any text either parses into a list
// of frames from 1 up whose highest is one of them, or is refused.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "programs/capture/frame_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto list = capture::FrameList::parse(text);
  if (!list) return 0;
  const int highest = list->highest();
  if (highest < 1 || !list->contains(highest) || list->contains(0)) std::abort();
  if (highest < INT_MAX && list->contains(highest + 1)) std::abort();
  return 0;
}
