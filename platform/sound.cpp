// Sounds by number: whole tunes decoded at load time into one playback
// buffer each, played looping at a settable rate.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "platform/decode/ogg.h"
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

// The sound is always 16-bit stereo at the first link's rate.
platform::SoundFormat formatOf(const decode::DecodedTune& tune) {
  platform::SoundFormat format;
  format.samplesPerSecond = static_cast<uint32_t>(tune.rate);
  format.averageBytesPerSecond = 4 * static_cast<uint32_t>(tune.rate);
  return format;
}

// The sound takes the decoded block itself. A stream whose stated length is
// untrue gives a sound of what really decoded, not a long stretch of silence.
platform::SoundBuffer* makeSound(decode::DecodedTune& tune) {
  if (tune.pcm.empty() || tune.pcm.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  return device().createSoundBufferFrom(formatOf(tune), std::move(tune.pcm));
}

// The whole tune decoded first; the file's bytes go before the sound is made.
platform::SoundBuffer* decodedSound(std::vector<uint8_t>&& bytes) {
  decode::DecodedTune tune;
  if (!decodeTune(bytes, tune)) return nullptr;
  bytes = {};
  return makeSound(tune);
}

// A tune that decodes as it plays: the file's bytes and the decode reading
// them.
class TuneDecode final : public platform::PcmDecode {
 public:
  explicit TuneDecode(std::vector<uint8_t>&& file) : file_(std::move(file)) {}
  bool start(size_t firstBytes, decode::DecodedTune& tune) {
    return decode_.start(file_.data(), file_.size(), soundLength, firstBytes, tune);
  }
  decode::OggDecode& decode() { return decode_; }
  bool decodeUpTo(uint8_t* block, size_t bytes) override {
    return decode_.decodeUpTo(block, bytes);
  }

 private:
  std::vector<uint8_t> file_;
  decode::OggDecode decode_;
};

// The file's checks and its first `firstBytes` of PCM now, the rest as the
// sound plays: the same sound, only sooner. A stream stating a length it
// can't hold ends where its decode ends, so it is decoded whole first.
platform::SoundBuffer* soundDecodingAsItPlays(std::vector<uint8_t>&& bytes, size_t firstBytes) {
  auto tune = std::make_unique<TuneDecode>(std::move(bytes));
  decode::DecodedTune decoded;
  if (!tune->start(firstBytes, decoded)) return nullptr;
  if (!tune->decode().lengthKnown()) {
    return tune->decode().finish(decoded) ? makeSound(decoded) : nullptr;
  }
  std::vector<uint8_t> block = tune->decode().takeBlock();
  if (block.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  return device().createSoundBufferDecoding(formatOf(decoded), std::move(block), std::move(tune));
}

// Only the Ogg Vorbis decoder decodes in steps.
bool decodesAsItPlays() {
  const auto& decoders = state().soundDecoders;
  return device().soundStartBytes() > 0 && decoders.size() == 1 &&
         decoders.front() == &decode::decodeOggVorbis;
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
  OwnedSound sound(decodesAsItPlays()
                       ? soundDecodingAsItPlays(std::move(bytes), device().soundStartBytes())
                       : decodedSound(std::move(bytes)));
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
