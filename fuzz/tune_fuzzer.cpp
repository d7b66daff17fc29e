// The tune loader as the intro uses it: LoadSoundFile on Ogg Vorbis (or any
// bytes), then the sound started at the show's rate and one frame's sound
// mixed. The sound device is opened and closed around every input, which
// then ends with everything it took given back.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_device.h"
#include "fuzz/input_file.h"
#include "platform/runtime.h"

namespace {

struct Runtime {
  Runtime() {
    OpenRuntime(device);
    if (!InitSprites() || !OpenScreen(800, 600, 32, "fuzz")) std::abort();
  }
  FuzzDevice device;
  InputFile input;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime* runtime = new Runtime;  // lives for the whole run
  if (!InitAudio()) std::abort();
  if (LoadSoundFile(0, runtime->input.write(data, size))) {
    StartSound(0, 1);
    SetSoundFrequency(0, 11025);
    FlipBuffers();  // the virtual card plays one frame's worth
  }
  ReleaseAllSounds();
  return 0;
}
