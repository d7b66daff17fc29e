// The page's sounds that decode as they play, with the web build's mixer
// (no resampler) and the Ogg Vorbis decode in steps: what the audio turns
// mix is what a sound decoded whole gives, however little is decoded ahead.
#include "platform/web/decoding_sounds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/decode/ogg.h"
#include "platform/soft/mixer.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"

namespace {

constexpr int kRate = 22050;
constexpr size_t kTurnFrames = 4096;  // the web device's audio turn

int64_t twoBytesPerSample(int64_t stated, int) {
  return 2 * stated;
}

// A sound's decode in steps, owning what it reads, as the runtime's is.
class StepDecode final : public platform::PcmDecode {
 public:
  explicit StepDecode(std::vector<uint8_t> file) : file_(std::move(file)) {}
  bool start(decode::DecodedTune& tune) {
    return decode_.start(file_.data(), file_.size(), twoBytesPerSample, 4, tune);
  }
  decode::OggDecode& decode() { return decode_; }
  bool decodeUpTo(uint8_t* block, size_t bytes) override {
    ++calls;
    return decode_.decodeUpTo(block, bytes);
  }
  int calls = 0;

 private:
  std::vector<uint8_t> file_;
  decode::OggDecode decode_;
};

platform::SoundFormat stereoAt(int rate) {
  platform::SoundFormat format;
  format.samplesPerSecond = static_cast<uint32_t>(rate);
  format.averageBytesPerSecond = 4 * static_cast<uint32_t>(rate);
  return format;
}

// `turns` audio turns of a looping voice made from `pcm`, each mixed after
// `beforeTurn` ran.
template <typename BeforeTurn>
std::vector<int16_t> mixTurns(soft::Mixer& mixer, soft::Voice* voice, int turns,
                              BeforeTurn beforeTurn) {
  mixer.play(voice, true);
  std::vector<int16_t> out(kTurnFrames * 2 * static_cast<size_t>(turns));
  for (int turn = 0; turn < turns; ++turn) {
    beforeTurn(turn);
    mixer.mix(out.data() + kTurnFrames * 2 * static_cast<size_t>(turn), kTurnFrames);
  }
  return out;
}

// Ahead of the turns or not at all: every other turn finds only what the
// turns before it asked for, the rest get one piece decoded ahead, and one
// run decodes nothing ahead; the mix is the whole decode's, two passes of the
// loop, and the decode is let go once done.
TEST(DecodingSounds, TheTurnsMixWhatTheWholeDecodeGives) {
  std::vector<int16_t> pcm = media::sineTones({440}, 0.5, kRate, kRate * 3 / 2);
  uint32_t noise = 7;
  for (int16_t& v : pcm) {
    noise = noise * 1664525u + 1013904223u;
    v = static_cast<int16_t>(v + static_cast<int32_t>(noise >> 16) % 2000 - 1000);
  }
  const std::vector<uint8_t> ogg = media::encodeVorbis(pcm, 1, kRate, 0.4f);
  decode::DecodedTune whole;
  ASSERT_TRUE(decode::decodeOggVorbis(ogg.data(), ogg.size(), whole, twoBytesPerSample));
  const int turns = static_cast<int>(2 * whole.pcm.size() / 4 / kTurnFrames) + 2;

  soft::Mixer wholeMixer(kRate);
  std::vector<uint8_t> wholeBlock = whole.pcm;
  soft::Voice* wholeVoice = wholeMixer.add(stereoAt(kRate), std::move(wholeBlock));
  ASSERT_NE(wholeVoice, nullptr);
  const std::vector<int16_t> expected = mixTurns(wholeMixer, wholeVoice, turns, [](int) {});

  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "a piece ahead every other turn" : "nothing ahead");
    auto steps = std::make_unique<StepDecode>(ogg);
    StepDecode* decode = steps.get();
    decode::DecodedTune started;
    ASSERT_TRUE(decode->start(started));
    ASSERT_TRUE(decode->decode().lengthKnown());
    std::vector<uint8_t> block = decode->decode().takeBlock();
    ASSERT_EQ(block.size(), whole.pcm.size());
    uint8_t* at = block.data();
    const size_t bytes = block.size();
    soft::Mixer mixer(kRate);
    soft::Voice* voice = mixer.add(stereoAt(kRate), std::move(block));
    ASSERT_NE(voice, nullptr);
    web::DecodingSounds sounds;
    sounds.add(nullptr, at, bytes, std::move(steps));
    const std::vector<int16_t> heard = mixTurns(mixer, voice, turns, [&](int turn) {
      if (ahead && turn % 2 == 1) {
        bool once = true;
        sounds.decodeAhead([&once] { return std::exchange(once, false); });
      }
      sounds.beforeTurn(kTurnFrames);
    });
    EXPECT_TRUE(sounds.empty()) << "the decode is let go once done";
    EXPECT_EQ(heard, expected);
  }
}

// A decode that only counts what it is asked.
class CountingDecode final : public platform::PcmDecode {
 public:
  explicit CountingDecode(std::vector<size_t>& asked) : asked_(asked) {}
  bool decodeUpTo(uint8_t*, size_t bytes) override {
    asked_.push_back(bytes);
    return bytes >= kBytes;
  }
  static constexpr size_t kBytes = 100000;

 private:
  std::vector<size_t>& asked_;
};

// A turn asks for what it can play and no more; decoding ahead stops when
// time is up; a sound released is never decoded again.
TEST(DecodingSounds, TurnsAskAsFarAsTheyPlayAndTimeEndsTheDecodingAhead) {
  std::vector<size_t> asked;
  web::DecodingSounds sounds;
  uint8_t block[1];
  auto* sound = reinterpret_cast<platform::SoundBuffer*>(&asked);
  sounds.add(sound, block, CountingDecode::kBytes, std::make_unique<CountingDecode>(asked));
  sounds.beforeTurn(1000);
  sounds.beforeTurn(0);
  EXPECT_EQ(asked, (std::vector<size_t>{4000})) << "a turn that plays nothing asks nothing";
  int pieces = 3;
  sounds.decodeAhead([&pieces] { return pieces-- > 0; });
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_GT(asked.back(), asked[2]);
  sounds.remove(sound);
  sounds.beforeTurn(1000);
  sounds.decodeAhead([] { return true; });
  EXPECT_EQ(asked.size(), 4u);
  EXPECT_TRUE(sounds.empty());
}

}  // namespace
