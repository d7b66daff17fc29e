#include "platform/soft/mixer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/soft/resample_stream.h"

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

// Puts the next chunk of a looping sound into a stream, wrapping from the
// last frame to the first within it so the stream sees one continuous signal.
struct LoopFeed {
  const std::vector<uint8_t>* pcm;  // stereo
  uint32_t frames;
  uint32_t start;  // source frame the stream started at
  uint32_t chunk;
  uint64_t fed = 0;              // source frames put since then
  std::vector<uint8_t> scratch;  // one chunk: a wrapped stretch

  bool put(ResampleStream* stream) {
    uint32_t cursor = static_cast<uint32_t>((start + fed) % frames);
    const uint8_t* data = &(*pcm)[size_t{cursor} * kFrameBytes];
    if (frames - cursor < chunk) {
      scratch.resize(size_t{chunk} * kFrameBytes);
      for (uint32_t filled = 0; filled < chunk;) {
        const uint32_t run = std::min(chunk - filled, frames - cursor);
        std::memcpy(&scratch[size_t{filled} * kFrameBytes], &(*pcm)[size_t{cursor} * kFrameBytes],
                    size_t{run} * kFrameBytes);
        filled += run;
        cursor = (cursor + run) % frames;
      }
      data = scratch.data();
    }
    if (!resamplePut(stream, data, static_cast<int>(chunk * kFrameBytes))) return false;
    fed += chunk;
    return true;
  }
};

// A looping voice's stream output from its start up to the first period and
// the frames that check it, resampled ahead on a thread of its own: the same
// stream, fed the same chunks, gives the same samples wherever it runs, and
// the voice that plays them does a copy's work from the first frame on. The
// voice reads what is ready and waits only for what is not yet. Where no
// thread can be had the voice resamples as it plays.
class LoopRecorder {
 public:
  enum class Outcome { Running, Repeats, Differs, Failed };

  // Throws std::bad_alloc or std::system_error when it can't be set going.
  LoopRecorder(ResampleStream* stream, LoopFeed feed, uint64_t period)
      : stream_(stream),
        feed_(std::move(feed)),
        period_(period),
        frames_(static_cast<size_t>(kReplayLead + period + kReplayCheck) * 2) {
    thread_ = std::thread([this] { run(); });
  }
  ~LoopRecorder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (stream_) freeResampleStream(stream_);
  }
  LoopRecorder(const LoopRecorder&) = delete;
  LoopRecorder& operator=(const LoopRecorder&) = delete;

  uint64_t total() const { return frames_.size() / 2; }
  // Waits until output frame `frame` is ready or the thread has ended; the
  // frames ready then.
  uint64_t waitFor(uint64_t frame) {
    for (;;) {
      const uint32_t seen = events_.load(std::memory_order_acquire);
      const uint64_t ready = ready_.load(std::memory_order_acquire);
      if (ready > frame || outcome() != Outcome::Running) return ready;
      events_.wait(seen, std::memory_order_acquire);
    }
  }
  // Waits for the thread to end and says how it ended.
  Outcome finish() {
    waitFor(total());
    if (thread_.joinable()) thread_.join();
    return outcome();
  }
  const int16_t* frame(uint64_t n) const { return &frames_[static_cast<size_t>(n) * 2]; }

  // Once ended: the recording, and the stream and feed that go on past it.
  std::vector<int16_t>& recording() { return frames_; }
  ResampleStream* takeStream() { return std::exchange(stream_, nullptr); }
  const LoopFeed& feed() const { return feed_; }

 private:
  Outcome outcome() const { return outcome_.load(std::memory_order_acquire); }
  void end(Outcome outcome) {
    outcome_.store(outcome, std::memory_order_release);
    signal();
  }
  // Wakes a voice waiting for frames or for the end.
  void signal() {
    events_.fetch_add(1, std::memory_order_release);
    events_.notify_all();
  }
  void run();

  ResampleStream* stream_;
  LoopFeed feed_;
  const uint64_t period_;
  std::vector<int16_t> frames_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> ready_{0};   // output frames recorded
  std::atomic<uint32_t> events_{0};  // counts each block and the end
  std::atomic<Outcome> outcome_{Outcome::Running};
};

void LoopRecorder::run() {
  // Published in blocks: each wakes a waiting voice.
  constexpr uint64_t kBlockFrames = 4096;
  for (uint64_t done = 0; done < total();) {
    if (stop_) return end(Outcome::Failed);
    const uint64_t count = std::min(kBlockFrames, total() - done);
    const auto bytes = static_cast<int>(count * kFrameBytes);
    while (resampleAvailable(stream_) < bytes) {
      if (!feed_.put(stream_)) return end(Outcome::Failed);
    }
    if (resampleGet(stream_, &frames_[static_cast<size_t>(done) * 2], bytes) != bytes) {
      return end(Outcome::Failed);
    }
    done += count;
    ready_.store(done, std::memory_order_release);
    signal();
  }
  const auto lead = frames_.begin() + static_cast<ptrdiff_t>(2 * kReplayLead);
  const auto again = lead + static_cast<ptrdiff_t>(2 * period_);
  end(std::equal(again, frames_.end(), lead) ? Outcome::Repeats : Outcome::Differs);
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
    if (resamples() && !stream_ && !recorder_) throw std::bad_alloc();
  }
  ~Voice() { freeStream(); }
  Voice(const Voice&) = delete;
  Voice& operator=(const Voice&) = delete;

  bool playing() const { return playing_; }
  bool replaying() const { return replaying_; }
  uint32_t frequency() const { return frequency_; }
  void stop() { playing_ = false; }
  void rewind() { restart(0); }
  void play(bool loop);
  void setFrequency(uint32_t framesPerSecond);
  size_t pull(int16_t* out, size_t frames);
  void setOutputRate(int outRate);

 private:
  bool equalRate() const { return frequency_ == static_cast<uint32_t>(outRate_); }
  // Whether this voice goes through a resampler: it plays, at a rate not the
  // output's, in a build that resamples (in one that does not it is silent).
  bool resamples() const { return frequency_ != 0 && !equalRate() && kCanResample; }
  size_t copy(int16_t* out, size_t frames);
  uint32_t heardPosition() const;
  void restart(uint32_t position);
  void freeStream();
  void startRecorder();
  bool feed();
  bool feedOnce();
  bool put(const uint8_t* data, uint32_t frames);
  void finish();
  size_t pullRecorded(int16_t* out, size_t frames);
  size_t replay(int16_t* out, size_t frames);

  const uint32_t frames_;
  int outRate_;
  const size_t replayLimit_;
  const std::vector<uint8_t> pcm_;  // stereo
  uint32_t frequency_;
  bool playing_ = false;
  bool looping_ = false;

  ResampleStream* stream_ = nullptr;
  LoopFeed feed_{&pcm_, 0, 0, 0, 0, {}};
  uint64_t taken_ = 0;    // output frames taken since the stream started
  bool drained_ = false;  // a one-shot voice's last frame has been put
  uint64_t limit_ = 0;    // once drained: output frames the voice has in all

  uint64_t period_ = 0;                     // of a loop being recorded or replayed; 0: neither
  std::unique_ptr<LoopRecorder> recorder_;  // while the first period is recorded
  bool replaying_ = false;                  // the stream is gone and the recording plays
  std::vector<int16_t> played_;             // the recording: the lead and one period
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
  if (frequency_ == 0) return feed_.start;
  const uint64_t position = feed_.start + taken_ * frequency_ / static_cast<uint64_t>(outRate_);
  if (looping_) return static_cast<uint32_t>(position % frames_);
  return static_cast<uint32_t>(std::min<uint64_t>(position, frames_));
}

void Voice::freeStream() {
  recorder_.reset();
  if (stream_) freeResampleStream(stream_);
  stream_ = nullptr;
}

void Voice::restart(uint32_t position) {
  freeStream();
  feed_.start = position;
  feed_.fed = taken_ = limit_ = 0;
  drained_ = false;
  replaying_ = false;
  std::vector<int16_t>().swap(played_);
  period_ = looping_
                ? replayPeriod(frames_, frequency_, static_cast<uint32_t>(outRate_), replayLimit_)
                : 0;
  if (!resamples()) return;
  feed_.frames = frames_;
  feed_.chunk = chunkFrames(frequency_, static_cast<uint32_t>(outRate_));
  try {
    feed_.scratch.resize(size_t{feed_.chunk} * kFrameBytes);
  } catch (const std::bad_alloc&) {
    return;  // no stream: silent
  }
  stream_ = newResampleStream(static_cast<int>(frequency_), outRate_);
  if (stream_ && period_) startRecorder();
}

// The stream goes to a recorder. Without the memory or a thread for one the
// voice keeps the stream and resamples as it plays, never replaying. (A web
// build has no resampler, so no stream, and never gets here.)
void Voice::startRecorder() {
  try {
    recorder_ = std::make_unique<LoopRecorder>(stream_, feed_, period_);
    stream_ = nullptr;
  } catch (const std::bad_alloc&) {
    period_ = 0;
  } catch (const std::system_error&) {
    period_ = 0;
  }
}

bool Voice::put(const uint8_t* data, uint32_t frames) {
  if (!resamplePut(stream_, data, static_cast<int>(frames * kFrameBytes))) return false;
  feed_.fed += frames;
  return true;
}

// Puts the next chunk up to the end; at the end, a chunk of silence pushes the
// resampler's look-ahead through and the flush drains the rest. The output
// is cut where the PCM ends (rounded up to a whole output frame).
bool Voice::feedOnce() {
  const uint64_t next = feed_.start + feed_.fed;
  if (next < frames_) {
    const uint32_t run = static_cast<uint32_t>(std::min<uint64_t>(feed_.chunk, frames_ - next));
    return put(&pcm_[next * kFrameBytes], run);
  }
  const uint64_t sourceFrames = feed_.fed;
  std::fill(feed_.scratch.begin(), feed_.scratch.end(), 0);
  const bool ok = put(feed_.scratch.data(), feed_.chunk) && resampleFlush(stream_);
  limit_ = (sourceFrames * static_cast<uint64_t>(outRate_) + frequency_ - 1) / frequency_;
  drained_ = true;
  return ok;
}

bool Voice::feed() {
  return looping_ ? feed_.put(stream_) : feedOnce();
}

// Played to the end: stopped, and back at the first frame for the next play.
void Voice::finish() {
  playing_ = false;
  restart(0);
}

// Output frames from the recorder while it records: frame n of the stream is
// frame n of the recording. At the first period's end the voice waits for the
// check: a recording that repeats is replayed from then on; one that differs
// is played to its end and the recorder's stream, which carries on from
// there, then plays on. A recorder that failed ends the voice where its
// frames end, as a stream that failed would.
size_t Voice::pullRecorded(int16_t* out, size_t frames) {
  size_t done = 0;
  while (done < frames) {
    const uint64_t ready = recorder_->waitFor(taken_);
    uint64_t until = std::min(ready, kReplayLead + period_);
    if (taken_ >= until) {
      const LoopRecorder::Outcome outcome = recorder_->finish();
      if (outcome == LoopRecorder::Outcome::Repeats) {
        played_ = std::move(recorder_->recording());
        played_.resize(static_cast<size_t>(kReplayLead + period_) * 2);
        replaying_ = true;
        recorder_.reset();
        return done;
      }
      until = outcome == LoopRecorder::Outcome::Differs ? recorder_->total() : ready;
      if (taken_ >= until) {
        if (outcome == LoopRecorder::Outcome::Differs) {
          stream_ = recorder_->takeStream();
          feed_.fed = recorder_->feed().fed;
          period_ = 0;
          recorder_.reset();
        } else {
          recorder_.reset();
          finish();
        }
        return done;
      }
    }
    const auto run = static_cast<size_t>(std::min<uint64_t>(frames - done, until - taken_));
    std::memcpy(out + 2 * done, recorder_->frame(taken_), run * kFrameBytes);
    done += run;
    taken_ += run;
  }
  return done;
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
  if (equalRate()) return copy(out, frames);
  size_t done = recorder_ ? pullRecorded(out, frames) : 0;
  if (!playing_ || done == frames) return done;
  if (replaying_) return done + replay(out + 2 * done, frames - done);
  if (!stream_) return done;
  out += 2 * done;
  frames -= done;
  const auto wanted = static_cast<int>(frames * kFrameBytes);
  while (!drained_ && resampleAvailable(stream_) < wanted) {
    if (!feed()) {
      finish();
      return done;
    }
  }
  size_t count = frames;
  if (drained_) count = static_cast<size_t>(std::min<uint64_t>(count, limit_ - taken_));
  const int got = count ? resampleGet(stream_, out, static_cast<int>(count * kFrameBytes)) : 0;
  const size_t gotFrames = got > 0 ? static_cast<size_t>(got) / kFrameBytes : 0;
  taken_ += gotFrames;
  if (drained_ && (taken_ >= limit_ || gotFrames < count)) finish();
  return done + gotFrames;
}

// At the output rate a voice is its PCM as it is: output frame n is source
// frame n from where it started, wrapping when it loops.
size_t Voice::copy(int16_t* out, size_t frames) {
  const auto* pcm = reinterpret_cast<const int16_t*>(pcm_.data());
  size_t done = 0;
  while (done < frames) {
    const uint64_t at = feed_.start + taken_;
    if (!looping_ && at >= frames_) {
      finish();
      break;
    }
    const auto cursor = static_cast<uint32_t>(at % frames_);
    const auto run = static_cast<size_t>(std::min<uint64_t>(frames - done, frames_ - cursor));
    std::memcpy(out + 2 * done, pcm + size_t{cursor} * 2, run * kFrameBytes);
    done += run;
    taken_ += run;
  }
  return done;
}

void Voice::setOutputRate(int outRate) {
  const uint32_t position = heardPosition();
  outRate_ = outRate;
  restart(position);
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

uint32_t Mixer::frequency(Voice* voice) {
  std::lock_guard lock(mutex_);
  const Voice* v = find(voice);
  return v ? v->frequency() : 0;
}

void Mixer::setFrequency(Voice* voice, uint32_t framesPerSecond) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(voice)) v->setFrequency(framesPerSecond);
}

void Mixer::setOutputRate(int outputRate) {
  std::lock_guard lock(mutex_);
  if (outputRate <= 0 || outputRate == outputRate_) return;
  outputRate_ = outputRate;
  for (const auto& voice : voices_) voice->setOutputRate(outputRate);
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
