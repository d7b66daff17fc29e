#include "platform/web/page_sound.h"

#include <emscripten/emscripten.h>

#include <vector>

// clang-format off
// With a rate, on a new context at that rate in place of the page's (the
// old output stops and its context closes once the new one is made; a
// browser that makes it at another rate leaves the old one as it was).
EM_JS(int, drifnox_open_sound, (int frames, int rate), {
  const old = Module.drifnoxSound;
  if (!Module.audioContext || (old && !rate) || (!old && rate)) return 0;
  let context = Module.audioContext;
  let node;
  try {
    if (rate) context = new context.constructor({ sampleRate: rate });
    if (rate && context.sampleRate !== rate) throw new RangeError("rate not taken");
    node = context.createScriptProcessor(frames, 0, 2);
  } catch (error) {
    if (context !== Module.audioContext) context.close().catch(() => {});
    return 0;
  }
  if (old) {
    old.onaudioprocess = null;
    old.disconnect();
    Module.audioContext.close().catch(() => {});
    Module.audioContext = context;
  }
  node.onaudioprocess = (event) => {
    const out = event.outputBuffer;
    const count = out.length;
    const at = Module._drifnox_fill_sound(count) >> 1;
    const left = out.getChannelData(0);
    const right = out.getChannelData(1);
    for (let i = 0; i < count; ++i) {
      left[i] = HEAP16[at + 2 * i] / 32768;
      right[i] = HEAP16[at + 2 * i + 1] / 32768;
    }
  };
  node.connect(context.destination);
  if (context.state === "suspended") context.resume().catch(() => {});
  Module.drifnoxSound = node;
  return context.sampleRate;
});

EM_JS(void, drifnox_close_sound, (), {
  const node = Module.drifnoxSound;
  if (!node) return;
  node.onaudioprocess = null;
  node.disconnect();
  delete Module.drifnoxSound;
  if (Module.audioContext.state !== "closed") Module.audioContext.close().catch(() => {});
});

// clang-format on

namespace {

web::SoundFill soundFill = nullptr;
std::vector<int16_t> soundBlock;

}  // namespace

// The page's audio turn: the next block of sound, 16-bit stereo, for the
// page to copy out before the next call.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* drifnox_fill_sound(int frames) {
  soundBlock.assign(static_cast<size_t>(frames > 0 ? frames : 0) * 2, 0);
  if (soundFill && frames > 0) soundFill(soundBlock.data(), frames);
  return soundBlock.data();
}
namespace web {

int openPageSound(int frames, SoundFill fill) {
  soundFill = fill;
  const int rate = drifnox_open_sound(frames, 0);
  if (rate <= 0) soundFill = nullptr;
  return rate;
}

int movePageSound(int frames, int rate) {
  return drifnox_open_sound(frames, rate);
}

void closePageSound() {
  drifnox_close_sound();
  soundFill = nullptr;
}

}  // namespace web
