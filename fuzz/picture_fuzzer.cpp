// The picture loader as the intro uses it: LoadSpriteFile on a JPEG (or any
// bytes), then the picture drawn and one strip grabbed from it. The picture
// budget is lowered so that every input stays fast; the budget code itself
// runs as it does in the show.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_device.h"
#include "fuzz/input_file.h"
#include "platform/runtime.h"
#include "platform/runtime_state.h"

namespace {

constexpr uint64_t kFuzzPictureBudget = uint64_t{2} << 20;

struct Runtime {
  Runtime() {
    OpenRuntime(device);
    if (!InitSprites() || !OpenScreen(800, 600, 32, "fuzz")) std::abort();
    runtime::state().pictureBudget = kFuzzPictureBudget;
  }
  FuzzDevice device;
  InputFile input;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime* runtime = new Runtime;  // lives for the whole run
  const char* name = runtime->input.write(data, size);
  if (LoadSpriteFile(1000, name, 0)) {
    BlitSprite(1000, 0, 0);
    GrabScreenArea(0, 0, 0, GetSpriteWidth(1000), 1, 0);
    ReleaseSprite(0);
    ReleaseSprite(1000);
  }
  return 0;
}
