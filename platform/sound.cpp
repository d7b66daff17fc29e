// Sounds by number: whole tunes decoded at load time into one playback
// buffer each, played looping at a settable rate.
#include <cstdint>
#include <limits>

#include "platform/runtime.h"
#include "platform/runtime_state.h"

using runtime::device;
using runtime::state;

int InitAudio() {
  auto& s = state();
  if (s.audioOpen) return 1;
  if (!s.windowMade || !device().openSound()) return 0;
  s.audioOpen = true;
  return 1;
}

void ReleaseAllSounds() {
  auto& s = state();
  if (auto* list = runtime::sounds()) {
    for (auto& [number, sound] : *list) {
      device().stopSound(sound.buffer);
      device().releaseSoundBuffer(sound.buffer);
    }
    list->clear();
  }
  if (s.audioOpen) device().closeSound();
  s.audioOpen = false;
}

namespace {

bool decodeTune(const std::vector<uint8_t>& bytes, decode::DecodedTune& tune) {
  for (auto decoder : state().soundDecoders) {
    if (decoder(bytes.data(), bytes.size(), tune)) return true;
  }
  return false;
}

// The sound is always 16-bit stereo at the first link's rate, and holds the
// first 2 x S bytes of the decoded PCM whatever the channel count: tunes made
// for this program rely on a mono stream pairing into stereo frames.
platform::SoundBuffer* makeSound(const decode::DecodedTune& tune) {
  const int64_t bytes = 2 * int64_t{tune.samplesPerChannel};
  if (bytes <= 0 || bytes > std::numeric_limits<uint32_t>::max() ||
      static_cast<uint64_t>(bytes) > tune.pcm.size()) {
    return nullptr;
  }
  platform::SoundFormat format;
  format.samplesPerSecond = static_cast<uint32_t>(tune.rate);
  format.averageBytesPerSecond = 4 * static_cast<uint32_t>(tune.rate);
  return device().createSoundBuffer(format, tune.pcm.data(), static_cast<uint32_t>(bytes));
}

runtime::Sound* findSound(int number) {
  auto* list = runtime::sounds();
  if (!list) return nullptr;
  auto found = list->find(number);
  return found == list->end() ? nullptr : &found->second;
}

}  // namespace

int LoadSoundFile(int number, const char* fileName) {
  auto* list = runtime::sounds();
  std::vector<uint8_t> bytes;
  if (!list || !fileName || !device().readFile(fileName, bytes)) return 0;
  decode::DecodedTune tune;
  if (!decodeTune(bytes, tune)) return 0;
  bytes = {};
  platform::SoundBuffer* buffer = makeSound(tune);
  if (!buffer) return 0;
  if (runtime::Sound* previous = findSound(number)) {
    device().stopSound(previous->buffer);
    device().releaseSoundBuffer(previous->buffer);
  }
  (*list)[number] = {buffer};
  return 1;
}

int StartSound(int number, int loop) {
  runtime::Sound* sound = findSound(number);
  if (!sound) return 0;
  device().stopSound(sound->buffer);
  device().rewindSound(sound->buffer);
  return device().playSound(sound->buffer, loop != 0) ? 1 : 0;
}

int SetSoundFrequency(int number, int framesPerSecond) {
  runtime::Sound* sound = findSound(number);
  if (!sound || framesPerSecond <= 0) return 0;
  return device().setSoundFrequency(sound->buffer, static_cast<uint32_t>(framesPerSecond)) ? 1 : 0;
}
