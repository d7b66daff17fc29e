// Sounds by number: whole tunes decoded at load time into one playback
// buffer each, played looping at a settable rate.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <vector>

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

// The sound keeps the first 2 x S bytes of the decoded PCM, S the stream's
// stated samples per channel, whatever its channel count: tunes made for this
// program rely on a mono stream pairing into stereo frames. Only that much is
// decoded.
int64_t soundLength(int64_t statedSamplesPerChannel, int) {
  if (statedSamplesPerChannel > decode::kMaxPcmBytes / 2) return decode::kMaxPcmBytes;
  return 2 * statedSamplesPerChannel;
}

bool decodeTune(const std::vector<uint8_t>& bytes, decode::DecodedTune& tune) {
  for (auto decoder : state().soundDecoders) {
    if (decoder(bytes.data(), bytes.size(), tune, soundLength)) return true;
  }
  return false;
}

// The sound is always 16-bit stereo at the first link's rate and takes the
// decoded block itself. A stream whose stated length is untrue gives a sound
// of what really decoded, not a long stretch of silence.
platform::SoundBuffer* makeSound(decode::DecodedTune& tune) {
  if (tune.pcm.empty() || tune.pcm.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  platform::SoundFormat format;
  format.samplesPerSecond = static_cast<uint32_t>(tune.rate);
  format.averageBytesPerSecond = 4 * static_cast<uint32_t>(tune.rate);
  return device().createSoundBufferFrom(format, std::move(tune.pcm));
}

struct ReleaseSound {
  void operator()(platform::SoundBuffer* sound) const {
    device().stopSound(sound);
    device().releaseSoundBuffer(sound);
  }
};
using OwnedSound = std::unique_ptr<platform::SoundBuffer, ReleaseSound>;

runtime::Sound* findSound(int number) {
  auto* list = runtime::sounds();
  if (!list) return nullptr;
  auto found = list->find(number);
  return found == list->end() ? nullptr : &found->second;
}

int loadSound(std::map<int, runtime::Sound>& list, int number, const char* fileName) {
  std::vector<uint8_t> bytes;
  if (!device().readFile(fileName, bytes)) return 0;
  decode::DecodedTune tune;
  if (!decodeTune(bytes, tune)) return 0;
  bytes = {};
  OwnedSound sound(makeSound(tune));
  if (!sound) return 0;
  auto found = list.find(number);
  if (found == list.end()) {
    list.emplace(number, runtime::Sound{sound.get()});
  } else {
    ReleaseSound{}(found->second.buffer);
    found->second.buffer = sound.get();
  }
  sound.release();
  return 1;
}

}  // namespace

int LoadSoundFile(int number, const char* fileName) {
  auto* list = runtime::sounds();
  if (!list || !fileName) return 0;
  try {
    return loadSound(*list, number, fileName);
  } catch (const std::bad_alloc&) {
    // Memory that can't be had fails the load quietly: the run goes on in
    // silence, as it does when the decoded PCM can't be had.
    return 0;
  }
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
