#include "platform/soft/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <utility>

namespace soft {

namespace {

// A stereo 16-bit frame: the output's, and the PCM's once a voice holds it.
constexpr int kFrameBytes = 2 * sizeof(int16_t);
// mix works in blocks of this many frames, which bounds its scratch buffers.
constexpr size_t kMixBlockFrames = 4096;

// Rates outside this range are clamped: below it the resampler's look-ahead
// (a fixed number of source frames) would be seconds long, above it the
// chunks would grow without bound. 0 stays 0: a voice at 0 is silent.
constexpr uint32_t kMinFrequency = 100;
constexpr uint32_t kMaxFrequency = 1000000;

uint32_t clampFrequency(uint32_t framesPerSecond) {
  if (framesPerSecond == 0) return 0;
  return std::clamp(framesPerSecond, kMinFrequency, kMaxFrequency);
}

// How many source frames go into the stream per put. The stream resamples
// each put on a grid that starts at the put's first frame and rounds its
// output down to whole frames, so a put whose output is a whole number of
// frames keeps the grid continuous from put to put. Puts shorter than the
// resampler's look-ahead would be gathered in blocks of that size, so a chunk
// is at least twice the look-ahead (512 frames, or 512 output frames' worth).
uint32_t chunkFrames(uint32_t in, uint32_t out) {
  const uint64_t minimum = std::max<uint64_t>(1024, uint64_t{in} * 1024 / out);
  const uint64_t whole = in / std::gcd(in, out);
  if (whole > 65536) return static_cast<uint32_t>(minimum);
  return static_cast<uint32_t>((minimum + whole - 1) / whole * whole);
}

// A looping voice at a fixed rate gives the same output pass after pass once
// its loop and the resampler's grid line up again, every `period` output
// frames. The voice records its stream's output until it has the first
// period and `kReplayCheck` frames beyond, checks that those frames repeat
// the recording, and from then on plays the recording instead of resampling:
// the same samples for a copy's cost. The first `kReplayLead` frames are kept
// apart, as the resampler starts from silence.
constexpr uint64_t kReplayLead = 16384;
constexpr uint64_t kReplayCheck = 8192;

// Output frames after which a loop of `frames` source frames played at `in`
// frames per second repeats at `out`: whole passes that also end on the
// resampler's grid. 0 when the recording would take more than `limit` bytes.
uint64_t replayPeriod(uint32_t frames, uint32_t in, uint32_t out, size_t limit) {
  if (in == 0 || in == out || in / std::gcd(in, out) > 65536) return 0;
  const uint64_t span = uint64_t{out} * frames;
  const uint64_t period = span / std::gcd(span, uint64_t{in});
  const uint64_t total = kReplayLead + period + kReplayCheck;
  return total <= limit / kFrameBytes ? period : 0;
}

// The PCM as stereo: one-channel frames are doubled here rather than in the
// stream, so at the output rate the stream is a plain copy either way. A
// stereo block is kept as it is.
std::vector<uint8_t> stereoOf(std::vector<uint8_t>&& pcm, uint32_t frames, int channels) {
  if (channels == 2) {
    pcm.resize(size_t{frames} * kFrameBytes);  // drops a trailing half frame
    return std::move(pcm);
  }
  std::vector<uint8_t> stereo(size_t{frames} * kFrameBytes);
  for (size_t i = 0; i < frames; ++i) {
    std::memcpy(&stereo[i * kFrameBytes], &pcm[2 * i], 2);
    std::memcpy(&stereo[i * kFrameBytes + 2], &pcm[2 * i], 2);
  }
  pcm = {};
  return stereo;
}

}  // namespace

// One sound: its PCM, where it plays from and the stream that resamples it.
// The position heard is the stream's start plus the output taken from it,
// converted to source frames; the stream itself runs ahead by up to a chunk.
class Voice {
 public:
  Voice(const platform::SoundFormat& format, std::vector<uint8_t>&& pcm, uint32_t frames,
        int outRate, size_t replayLimit)
      : frames_(frames),
        outRate_(outRate),
        replayLimit_(replayLimit),
        pcm_(stereoOf(std::move(pcm), frames, format.channels)),
        frequency_(clampFrequency(format.samplesPerSecond)) {
    restart(0);
    // A voice whose stream can't be had is not made at all.
    if (frequency_ != 0 && !stream_) throw std::bad_alloc();
  }
  ~Voice() { freeStream(); }
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  bool playing() const { return playing_; }
  bool replaying() const { return replaying_; }
  void stop() { playing_ = false; }
  void rewind() { restart(0); }
  void play(bool loop);
  void setFrequency(uint32_t framesPerSecond);
  size_t pull(int16_t* out, size_t frames);

 private:
  uint32_t heardPosition() const;
  void restart(uint32_t position);
  void freeStream();
  bool feed();
  bool feedLooping();
  bool feedOnce();
  bool put(const uint8_t* data, uint32_t frames);
  void finish();
  void record(const int16_t* out, size_t frames);
  size_t replay(int16_t* out, size_t frames);

  const uint32_t frames_;
  const int outRate_;
  const size_t replayLimit_;
  const std::vector<uint8_t> pcm_;  // stereo
  uint32_t frequency_;
  bool playing_ = false;
  bool looping_ = false;

  SDL_AudioStream* stream_ = nullptr;
  uint32_t chunk_ = 0;
  std::vector<uint8_t> scratch_;  // one chunk: a wrapped stretch or silence
  uint32_t start_ = 0;            // source frame the stream started at
  uint64_t fed_ = 0;              // source frames put since then
  uint64_t taken_ = 0;            // output frames taken since then
  bool drained_ = false;          // a one-shot voice's last frame has been put
  uint64_t limit_ = 0;            // once drained: output frames the voice has in all

  uint64_t period_ = 0;          // of a loop being recorded or replayed; 0: neither
  bool replaying_ = false;       // the stream is gone and the recording plays
  std::vector<int16_t> played_;  // the stream's output since it started
};

void Voice::play(bool loop) {
  // The stream may already hold frames past the end (looping) or the flushed
  // tail (one-shot); changing the mode starts a new stream where it is heard.
  if (loop != looping_) {
    const uint32_t position = heardPosition();
    looping_ = loop;
    restart(position);
  }
  playing_ = true;
}

void Voice::setFrequency(uint32_t framesPerSecond) {
  const uint32_t position = heardPosition();
  frequency_ = clampFrequency(framesPerSecond);
  restart(position);
}

uint32_t Voice::heardPosition() const {
  if (frequency_ == 0) return start_;
  const uint64_t position = start_ + taken_ * frequency_ / static_cast<uint64_t>(outRate_);
  if (looping_) return static_cast<uint32_t>(position % frames_);
  return static_cast<uint32_t>(std::min<uint64_t>(position, frames_));
}

void Voice::freeStream() {
  if (stream_) SDL_FreeAudioStream(stream_);
  stream_ = nullptr;
}

void Voice::restart(uint32_t position) {
  freeStream();
  start_ = position;
  fed_ = taken_ = limit_ = 0;
  drained_ = false;
  replaying_ = false;
  std::vector<int16_t>().swap(played_);
  period_ = looping_
                ? replayPeriod(frames_, frequency_, static_cast<uint32_t>(outRate_), replayLimit_)
                : 0;
  if (frequency_ == 0) return;
  chunk_ = chunkFrames(frequency_, static_cast<uint32_t>(outRate_));
  try {
    scratch_.resize(size_t{chunk_} * kFrameBytes);
  } catch (const std::bad_alloc&) {
    return;  // no stream: silent
  }
  stream_ =
      SDL_NewAudioStream(AUDIO_S16LSB, 2, static_cast<int>(frequency_), AUDIO_S16SYS, 2, outRate_);
}

bool Voice::put(const uint8_t* data, uint32_t frames) {
  if (SDL_AudioStreamPut(stream_, data, static_cast<int>(frames * kFrameBytes)) != 0) return false;
  fed_ += frames;
  return true;
}

// Puts the next chunk, wrapping from the last frame to the first within it so
// the stream sees one continuous signal.
bool Voice::feedLooping() {
  uint32_t cursor = static_cast<uint32_t>((start_ + fed_) % frames_);
  if (frames_ - cursor >= chunk_) return put(&pcm_[cursor * kFrameBytes], chunk_);
  for (uint32_t filled = 0; filled < chunk_;) {
    const uint32_t run = std::min(chunk_ - filled, frames_ - cursor);
    std::memcpy(&scratch_[filled * kFrameBytes], &pcm_[cursor * kFrameBytes], run * kFrameBytes);
    filled += run;
    cursor = (cursor + run) % frames_;
  }
  return put(scratch_.data(), chunk_);
}

// Puts the next chunk up to the end; at the end, a chunk of silence pushes the
// resampler's look-ahead through and the flush drains the rest. The output
// is cut where the PCM ends (rounded up to a whole output frame).
bool Voice::feedOnce() {
  const uint64_t next = start_ + fed_;
  if (next < frames_) {
    const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(chunk_, frames_ - next));
    return put(&pcm_[next * kFrameBytes], run);
  }
  const uint64_t sourceFrames = fed_;
  std::fill(scratch_.begin(), scratch_.end(), 0);
  const bool ok = put(scratch_.data(), chunk_) && SDL_AudioStreamFlush(stream_) == 0;
  limit_ = (sourceFrames * static_cast<uint64_t>(outRate_) + frequency_ - 1) / frequency_;
  drained_ = true;
  return ok;
}

bool Voice::feed() {
  return looping_ ? feedLooping() : feedOnce();
}

// Played to the end: stopped, and back at the first frame for the next play.
void Voice::finish() {
  playing_ = false;
  restart(0);
}

// Keeps the stream's output until the recording holds a whole period and the
// frames to check it by; then either replays it from now on, or gives up.
void Voice::record(const int16_t* out, size_t frames) {
  const uint64_t wanted = kReplayLead + period_ + kReplayCheck;
  const auto kept = static_cast<size_t>(std::min<uint64_t>(frames, wanted - played_.size() / 2));
  try {
    if (played_.empty()) played_.reserve(static_cast<size_t>(wanted) * 2);
    played_.insert(played_.end(), out, out + 2 * kept);
  } catch (const std::bad_alloc&) {
    // Without the memory the voice simply goes on resampling.
    period_ = 0;
    std::vector<int16_t>().swap(played_);
    return;
  }
  if (played_.size() / 2 < wanted) return;
  const auto lead = played_.begin() + static_cast<ptrdiff_t>(2 * kReplayLead);
  const auto again = lead + static_cast<ptrdiff_t>(2 * period_);
  if (std::equal(again, played_.end(), lead)) {
    played_.resize(static_cast<size_t>(kReplayLead + period_) * 2);
    replaying_ = true;
    freeStream();
  } else {
    period_ = 0;
    std::vector<int16_t>().swap(played_);
  }
}

// The next `frames` frames from the recording: output frame n of the stream
// is recorded frame n within the lead and the first period, and repeats with
// the period after that.
size_t Voice::replay(int16_t* out, size_t frames) {
  for (size_t done = 0; done < frames;) {
    const uint64_t at =
        taken_ < kReplayLead + period_ ? taken_ : kReplayLead + (taken_ - kReplayLead) % period_;
    const auto run =
        static_cast<size_t>(std::min<uint64_t>(frames - done, kReplayLead + period_ - at));
    std::memcpy(out + 2 * done, &played_[static_cast<size_t>(at) * 2], run * kFrameBytes);
    done += run;
    taken_ += run;
  }
  return frames;
}

// Up to `frames` output frames of this voice; fewer once it has ended.
size_t Voice::pull(int16_t* out, size_t frames) {
  if (!playing_) return 0;
  if (replaying_) return replay(out, frames);
  if (!stream_) return 0;
  const auto wanted = static_cast<int>(frames * kFrameBytes);
  while (!drained_ && SDL_AudioStreamAvailable(stream_) < wanted) {
    if (!feed()) {
      finish();
      return 0;
    }
  }
  size_t count = frames;
  if (drained_) count = static_cast<size_t>(std::min<uint64_t>(count, limit_ - taken_));
  const int got =
      count ? SDL_AudioStreamGet(stream_, out, static_cast<int>(count * kFrameBytes)) : 0;
  const size_t gotFrames = got > 0 ? static_cast<size_t>(got) / kFrameBytes : 0;
  taken_ += gotFrames;
  if (period_) record(out, gotFrames);
  if (drained_ && (taken_ >= limit_ || gotFrames < count)) finish();
  return gotFrames;
}

Mixer::Mixer(int outputRate, size_t replayLimit)
    : outputRate_(outputRate > 0 ? outputRate : 48000), replayLimit_(replayLimit) {}

Mixer::~Mixer() = default;

Voice* Mixer::find(Voice* voice) {
  for (const auto& owned : voices_) {
    if (owned.get() == voice) return voice;
  }
  return nullptr;
}

Voice* Mixer::add(const platform::SoundFormat& format, const uint8_t* data, uint32_t bytes) {
  if (!data) return nullptr;
  try {
    return add(format, std::vector<uint8_t>(data, data + bytes));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Voice* Mixer::add(const platform::SoundFormat& format, std::vector<uint8_t>&& pcm) {
  std::vector<uint8_t> block = std::move(pcm);
  if (format.bitsPerSample != 16 || (format.channels != 1 && format.channels != 2) ||
      block.size() > UINT32_MAX) {
    return nullptr;
  }
  const auto frames = static_cast<uint32_t>(block.size() / (2u * format.channels));
  if (frames == 0) return nullptr;
  try {
    auto voice =
        std::make_unique<Voice>(format, std::move(block), frames, outputRate_, replayLimit_);
    std::lock_guard lock(mutex_);
    voices_.push_back(std::move(voice));
    return voices_.back().get();
  } catch (const std::bad_alloc&) {
    return nullptr;  // the mix goes on without it
  }
}

void Mixer::remove(Voice* voice) {
  std::lock_guard lock(mutex_);
  std::erase_if(voices_, [voice](const auto& owned) { return owned.get() == voice; });
}

void Mixer::stop(Voice* voice) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) v->stop();
}

void Mixer::rewind(Voice* voice) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) v->rewind();
}

void Mixer::play(Voice* voice, bool loop) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) v->play(loop);
}

bool Mixer::replaying(Voice* voice) {
  std::lock_guard lock(mutex_);
  const Voice* v = find(voice);
  return v && v->replaying();
}

void Mixer::setFrequency(Voice* voice, uint32_t framesPerSecond) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) v->setFrequency(framesPerSecond);
}

void Mixer::mix(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  for (size_t done = 0; done < frames; done += kMixBlockFrames) {
    mixBlock(out + 2 * done, std::min(kMixBlockFrames, frames - done));
  }
}

void Mixer::mixBlock(int16_t* out, size_t frames) {
  // A voice on its own needs no sum: its samples go straight out.
  const auto playing = std::count_if(voices_.begin(), voices_.end(),
                                     [](const auto& voice) { return voice->playing(); });
  if (playing <= 1) {
    const auto alone = std::find_if(voices_.begin(), voices_.end(),
                                    [](const auto& voice) { return voice->playing(); });
    const size_t got = alone == voices_.end() ? 0 : (*alone)->pull(out, frames);
    std::fill(out + 2 * got, out + 2 * frames, int16_t{0});
    return;
  }
  sum_.assign(2 * frames, 0);
  voiceOut_.resize(2 * frames);
  for (const auto& voice : voices_) {
    const size_t got = voice->pull(voiceOut_.data(), frames);
    for (size_t i = 0; i < 2 * got; ++i) sum_[i] += voiceOut_[i];
  }
  constexpr int32_t low = std::numeric_limits<int16_t>::min();
  constexpr int32_t high = std::numeric_limits<int16_t>::max();
  for (size_t i = 0; i < 2 * frames; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(sum_[i], low, high));
  }
}

}  // namespace soft
