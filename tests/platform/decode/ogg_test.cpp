#include "platform/decode/ogg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "samples/tune.h"
#include "samples/vorbis_encode.h"
#include "tests/platform/decode/guarded_bytes.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/vorbis_forge.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr float kQuality = 0.4f;

Bytes tone(const std::vector<double>& frequencies, int rate, int frames, uint32_t serial = 7) {
  const auto channels = static_cast<int>(frequencies.size());
  return media::encodeVorbis(media::sineTones(frequencies, 0.5, rate, frames), channels, rate,
                             kQuality, serial);
}

// A tone with a little noise on top. The noise costs bits, so the stream
// spreads over many pages, as real music does.
Bytes noisyTone(double hz, int rate, int frames) {
  std::vector<int16_t> pcm = media::sineTones({hz}, 0.5, rate, frames);
  uint32_t state = 12345;
  for (int16_t& v : pcm) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<int16_t>(v + static_cast<int32_t>(state >> 16) % 3000 - 1500);
  }
  return media::encodeVorbis(pcm, 1, rate, kQuality);
}

Bytes chain(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

bool decodeGuarded(const Bytes& bytes, decode::DecodedTune& tune) {
  GuardedBytes guarded(bytes);
  return decode::decodeOggVorbis(guarded.data(), guarded.size(), tune);
}

int16_t sampleAt(const decode::DecodedTune& tune, size_t index) {
  int16_t v;
  std::memcpy(&v, tune.pcm.data() + index * 2, 2);
  return v;
}

// Amplitude (0..1 of full scale) of `hz` in `frames` frames of one channel
// from frame `first`, for samples laid out `stride` apart.
double level(const decode::DecodedTune& tune, size_t first, size_t frames, int stride, int channel,
             double hz) {
  double re = 0, im = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double v = sampleAt(tune, (first + i) * stride + channel) / 32768.0;
    const double phase = 2 * M_PI * hz * static_cast<double>(i) / tune.rate;
    re += v * std::cos(phase);
    im += v * std::sin(phase);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(frames);
}

// Checks that `hz` is what sounds there: close to the encoded 0.5 and well
// above the other frequency.
void expectTone(const decode::DecodedTune& tune, size_t first, size_t frames, int stride,
                int channel, double hz, double other) {
  const double wanted = level(tune, first, frames, stride, channel, hz);
  EXPECT_NEAR(wanted, 0.5, 0.1) << hz << " Hz from frame " << first << ", channel " << channel;
  EXPECT_LT(level(tune, first, frames, stride, channel, other), wanted / 10)
      << other << " Hz from frame " << first << ", channel " << channel;
}

using Page = support::OggPage;
using support::withLastGranule;

std::vector<Page> pages(const Bytes& ogg) {
  return support::oggPages(ogg);
}

void sealPage(Bytes& ogg, const Page& page) {
  support::sealOggPage(ogg, page);
}

TEST(DecodeOggVorbis, ChannelsRatesAndLengthsComeThrough) {
  const struct {
    std::vector<double> frequencies;  // one per channel
    int rate;
  } cases[] = {
      {{440}, 8000},       {{440}, 11025},      {{523}, 22050},
      {{440, 660}, 44100}, {{660, 440}, 48000}, {{300, 450, 600, 750}, 48000},
  };
  for (const auto& c : cases) {
    const int channels = static_cast<int>(c.frequencies.size());
    const int frames = c.rate * 3 / 2;
    SCOPED_TRACE(std::to_string(channels) + " channels at " + std::to_string(c.rate));
    decode::DecodedTune tune;
    ASSERT_TRUE(decodeGuarded(tone(c.frequencies, c.rate, frames), tune));
    EXPECT_EQ(tune.channels, channels);
    EXPECT_EQ(tune.rate, c.rate);
    EXPECT_EQ(tune.samplesPerChannel, frames);
    ASSERT_EQ(tune.pcm.size(), size_t(frames) * channels * 2);
    for (int ch = 0; ch < channels; ++ch) {
      const double other = c.frequencies[(ch + 1) % channels] * (channels == 1 ? 1.5 : 1);
      expectTone(tune, frames / 4, frames / 2, channels, ch, c.frequencies[ch], other);
    }
  }
}

TEST(DecodeOggVorbis, ChainedStreamStartsWithItsShortFirstLink) {
  const int first = 3000, second = 44100;
  const Bytes shortLink = tone({440}, 44100, first, 1);
  int audioPages = 0;
  for (const Page& p : pages(shortLink)) audioPages += p.granule > 0;
  ASSERT_EQ(audioPages, 1) << "the first link's audio should fit in one page";

  decode::DecodedTune tune;
  ASSERT_TRUE(decodeGuarded(chain(shortLink, tone({1000}, 44100, second, 2)), tune));
  EXPECT_EQ(tune.channels, 1);
  EXPECT_EQ(tune.samplesPerChannel, first + second);
  ASSERT_EQ(tune.pcm.size(), size_t(first + second) * 2);
  expectTone(tune, 200, first - 400, 1, 0, 440, 1000);
  expectTone(tune, first + 200, second - 400, 1, 0, 1000, 440);
}

TEST(DecodeOggVorbis, LaterLinkWithMoreChannelsFillsOnlyTheBlock) {
  // The block holds (first + second) mono frames; the stereo link runs out of
  // room half way through its own frames and must stop exactly at the end.
  const int first = 3000, second = 44100;
  decode::DecodedTune tune;
  ASSERT_TRUE(
      decodeGuarded(chain(tone({440}, 44100, first, 1), tone({660, 990}, 44100, second, 2)), tune));
  EXPECT_EQ(tune.channels, 1);
  EXPECT_EQ(tune.samplesPerChannel, first + second);
  ASSERT_EQ(tune.pcm.size(), size_t(first + second) * 2);
  expectTone(tune, 200, first - 400, 1, 0, 440, 660);
  // From `first` on the samples are stereo pairs: left 660 Hz, right 990 Hz.
  const size_t pairs = (tune.pcm.size() / 2 - first) / 2;
  for (int ch = 0; ch < 2; ++ch) {
    const size_t sampleBase = first / 2;  // first is even: pairs start on a pair boundary
    expectTone(tune, sampleBase + 100, pairs - 200, 2, ch, ch == 0 ? 660 : 990,
               ch == 0 ? 990 : 660);
  }
  EXPECT_NE(sampleAt(tune, tune.pcm.size() / 2 - 1), 0) << "the block should be filled to its end";
}

// A damaged page in the middle of a real tune: the samples after it follow
// directly, and the tune keeps the length its stream states, what was lost
// being silence at its end. (A length the packets could not hold is cut:
// StatedLengthIsNeverTrustedBeyondWhatDecodes.)
TEST(DecodeOggVorbis, DamagedPageKeepsTheStatedLengthWithSilenceForWhatWasLost) {
  const int frames = 44100 * 4;
  Bytes ogg = noisyTone(440, 44100, frames);
  const std::vector<Page> all = pages(ogg);
  ASSERT_GE(all.size(), 8u);
  const Page& hit = all[all.size() / 2];
  for (size_t i = hit.offset + hit.length / 2; i < hit.offset + hit.length / 2 + 32; ++i) {
    ogg[i] ^= 0x5A;
  }
  decode::DecodedTune tune;
  ASSERT_TRUE(decodeGuarded(ogg, tune));
  EXPECT_EQ(tune.samplesPerChannel, frames) << "the stated length";
  ASSERT_EQ(tune.pcm.size(), size_t(frames) * 2) << "the whole stated length";
  size_t decoded = tune.pcm.size() / 2;
  while (decoded > 0 && sampleAt(tune, decoded - 1) == 0) --decoded;
  const auto lost = static_cast<size_t>(hit.granule - all[all.size() / 2 - 1].granule);
  EXPECT_LT(decoded, size_t(frames) - lost / 2) << "the damaged page's audio is missing";
  EXPECT_GT(decoded, size_t(frames) - 3 * lost) << "decoding went on after the damage";
  expectTone(tune, 1000, 8000, 1, 0, 440, 660);
  expectTone(tune, decoded - 9000, 8000, 1, 0, 440, 660);
}

TEST(DecodeOggVorbis, StreamCutInsideTheAudioLoadsWhatIsThere) {
  const int frames = 44100 * 4;
  const Bytes ogg = noisyTone(440, 44100, frames);
  const Bytes cut(ogg.begin(), ogg.begin() + static_cast<long>(ogg.size() * 6 / 10));
  decode::DecodedTune tune;
  ASSERT_TRUE(decodeGuarded(cut, tune));
  EXPECT_GT(tune.samplesPerChannel, frames / 3);
  EXPECT_LT(tune.samplesPerChannel, frames);
  ASSERT_EQ(tune.pcm.size(), size_t(tune.samplesPerChannel) * 2);
  expectTone(tune, 1000, tune.samplesPerChannel - 2000, 1, 0, 440, 660);
}

TEST(DecodeOggVorbis, UnusableDataFailsAndLeavesTheTuneEmpty) {
  // Several audio pages: the total then comes from the last page alone.
  const Bytes good = noisyTone(440, 22050, 22050 * 4);
  Bytes junk(20000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
  Bytes hugeRate = good;
  const uint32_t rate = 0xFFFFFFF0u;  // the identification header's rate field
  std::memcpy(&hugeRate[pages(good)[0].offset + 28 + 12], &rate, 4);
  sealPage(hugeRate, pages(good)[0]);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"junk", junk},
      {"first page only", Bytes(good.begin(), good.begin() + pages(good)[0].length)},
      {"no samples", media::encodeVorbis({}, 1, 22050, kQuality)},
      {"rate beyond 32 bits signed", hugeRate},
      {"negative total", withLastGranule(good, -1000)},
  };
  for (const auto& c : cases) {
    decode::DecodedTune tune{2, 44100, 5, {1, 2}};
    EXPECT_FALSE(decodeGuarded(c.bytes, tune)) << c.name;
    EXPECT_EQ(tune.channels, 0) << c.name;
    EXPECT_EQ(tune.samplesPerChannel, 0) << c.name;
    EXPECT_TRUE(tune.pcm.empty()) << c.name;
  }
}

// Decoding stops where the caller's length says, at the same bytes a whole
// decode gives there.
int64_t firstTwoBytesPerSample(int64_t stated, int) {
  return 2 * stated;
}

TEST(DecodeOggVorbis, StopsAtTheLengthAskedForWithTheWholeDecodesBytes) {
  for (const std::vector<double>& frequencies :
       std::vector<std::vector<double>>{{440}, {440, 660}, {300, 450, 600, 750}}) {
    const int channels = static_cast<int>(frequencies.size());
    SCOPED_TRACE(std::to_string(channels) + " channels");
    const Bytes ogg = tone(frequencies, 22050, 22050 * 3);
    decode::DecodedTune whole, part;
    ASSERT_TRUE(decodeGuarded(ogg, whole));
    ASSERT_TRUE(decode::decodeOggVorbis(ogg.data(), ogg.size(), part, firstTwoBytesPerSample));
    EXPECT_EQ(part.samplesPerChannel, whole.samplesPerChannel);
    ASSERT_EQ(part.pcm.size(), size_t(whole.samplesPerChannel) * 2);
    EXPECT_TRUE(std::equal(part.pcm.begin(), part.pcm.end(), whole.pcm.begin()));
  }
}

// A stream whose last page states more samples than there are: the tune is
// what really decodes, and its block is sized from the packets, not from the
// stated length. Stating fewer cuts the decode short, as a full block does.
TEST(DecodeOggVorbis, StatedLengthIsNeverTrustedBeyondWhatDecodes) {
  const Bytes mono = noisyTone(440, 22050, 22050 * 4);
  const Bytes stereo = tone({440, 660}, 22050, 22050 * 4);
  const struct {
    const char* name;
    const Bytes& honest;
    int64_t stated;
  } cases[] = {
      {"mono, 1,073,741,000", mono, 1073741000},
      {"mono, 2^31 + 100", mono, (int64_t{1} << 31) + 100},
      {"mono, 2^62", mono, int64_t{1} << 62},
      {"stereo, 2^29", stereo, int64_t{1} << 29},
      {"mono, a tenth", mono, 22050 * 4 / 10},
      {"stereo, a tenth", stereo, 22050 * 4 / 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    decode::DecodedTune honest, forged;
    ASSERT_TRUE(decodeGuarded(c.honest, honest));
    ASSERT_TRUE(decodeGuarded(withLastGranule(c.honest, c.stated), forged));
    EXPECT_EQ(forged.samplesPerChannel, std::min<int64_t>(c.stated, INT32_MAX));
    const size_t statedBytes = size_t(std::min<int64_t>(c.stated, 1 << 30)) * honest.channels * 2;
    // Without the true end the decoder no longer trims the last packet's
    // padding: up to one block more.
    const size_t oneBlock = 2048 * size_t(honest.channels) * 2;
    const size_t expected = std::min(honest.pcm.size(), statedBytes);
    ASSERT_GE(forged.pcm.size(), expected);
    EXPECT_LE(forged.pcm.size(), std::min(honest.pcm.size() + oneBlock, statedBytes));
    EXPECT_TRUE(
        std::equal(honest.pcm.begin(), honest.pcm.begin() + long(expected), forged.pcm.begin()));
    // The block is sized from the packets, with room for one 4096-byte
    // request past the end.
    EXPECT_LE(forged.pcm.capacity(), honest.pcm.size() + oneBlock + 4096)
        << "the block was sized from the stated length";
  }
}

// A decode taken in steps, as a sound that plays while it decodes takes it
// (a first piece at the start, the least or 16 KB, then pieces of uneven
// sizes into the block at its final length), ends with the whole decode's
// outcome: the same
// refusals, the same length, the same bytes, silence where damage was. A
// length the packets can't hold is not known before the end: that decode
// finishes at once.
TEST(OggDecode, InStepsEndsWithTheWholeDecodesOutcome) {
  const Bytes mono = noisyTone(440, 22050, 22050 * 4);
  Bytes damaged = mono;
  const std::vector<Page> all = pages(damaged);
  const Page& hit = all[all.size() / 2];
  for (size_t i = hit.offset + hit.length / 2; i < hit.offset + hit.length / 2 + 32; ++i) {
    damaged[i] ^= 0x5A;
  }
  const struct {
    const char* name;
    Bytes bytes;
    bool lengthKnown;
  } cases[] = {
      {"mono", mono, true},
      {"stereo", tone({440, 660}, 44100, 44100 * 2), true},
      {"chained, short first link", chain(tone({440}, 22050, 800, 1), mono), true},
      {"a damaged page", damaged, true},
      {"cut inside the audio", Bytes(mono.begin(), mono.begin() + long(mono.size() / 2)), true},
      {"shorter than the first piece", tone({440}, 22050, 1000), true},
      {"stating far more than it holds", withLastGranule(mono, int64_t{1} << 29), false},
      {"junk", Bytes(5000, 0x4f), false},
      {"no samples", media::encodeVorbis({}, 1, 22050, kQuality), false},
  };
  for (const auto& c : cases) {
    for (const size_t first : {size_t{1}, size_t{16384}}) {
      SCOPED_TRACE(std::string(c.name) + ", first piece " + std::to_string(first));
      const GuardedBytes guarded(c.bytes);
      decode::DecodedTune whole, started;
      const bool decodes =
          decode::decodeOggVorbis(guarded.data(), guarded.size(), whole, firstTwoBytesPerSample);
      decode::OggDecode steps;
      ASSERT_EQ(steps.start(guarded.data(), guarded.size(), firstTwoBytesPerSample, first, started),
                decodes);
      if (!decodes) continue;
      EXPECT_EQ(started.channels, whole.channels);
      EXPECT_EQ(started.rate, whole.rate);
      EXPECT_EQ(started.samplesPerChannel, whole.samplesPerChannel);
      ASSERT_EQ(steps.lengthKnown(), c.lengthKnown);
      if (!steps.lengthKnown()) {
        ASSERT_TRUE(steps.finish(started));
        EXPECT_EQ(started.pcm, whole.pcm);
        continue;
      }
      std::vector<uint8_t> block = steps.takeBlock();
      ASSERT_EQ(block.size(), whole.pcm.size());
      EXPECT_TRUE(std::equal(block.begin(), block.begin() + long(steps.ready()), whole.pcm.begin()))
          << "the first piece";
      const size_t pieces[] = {1, 4095, 4097, 16384, 333};
      size_t asked = 0;
      for (int i = 0; !steps.decodeUpTo(block.data(), asked += pieces[i % 5]); ++i) {
        ASSERT_GE(steps.ready(), std::min(asked, block.size()));
      }
      EXPECT_EQ(steps.ready(), block.size());
      EXPECT_EQ(block, whole.pcm);
    }
  }
}

TEST(DecodeOggVorbis, ChainWithALaterLinksHeadersDamagedIsRefused) {
  // The open fails while the decoder searches for the links; the decoder
  // leaks what it had read of them (see tests/lsan-suppressions.txt).
  for (int links : {2, 3}) {
    Bytes ogg;
    for (int i = 0; i < links; ++i) ogg = chain(ogg, tone({440.0 + 110 * i}, 8000, 2000, 1 + i));
    // The last link's second page holds its comment and setup headers.
    const std::vector<Page> all = pages(ogg);
    int seen = 0;
    for (const Page& p : all) {
      if (p.serial == uint32_t(links) && ++seen == 2) ogg[p.offset + p.length / 2] ^= 0xFF;
    }
    ASSERT_GE(seen, 2);
    decode::DecodedTune tune;
    EXPECT_FALSE(decodeGuarded(ogg, tune)) << links << " links";
    EXPECT_TRUE(tune.pcm.empty());
  }
}

// Setup headers declaring codebooks far past what any encoder writes are
// refused before the decoder builds their tables (which took its stack or
// gigabytes of memory); the bound itself lets books of 2^16 entries through.
TEST(DecodeOggVorbis, CodebooksNoEncoderWritesAreRefusedBeforeTheDecoderSeesThem) {
  for (const support::ForgedCase& c : support::hugeCodebookCases()) {
    decode::DecodedTune tune;
    EXPECT_FALSE(decodeGuarded(c.bytes, tune)) << c.name;
    EXPECT_TRUE(tune.pcm.empty()) << c.name;
  }
  const struct {
    int books;
    int64_t entries;
    bool loads;
  } edges[] = {
      {0, 0, true},        // the forged stream itself is sound
      {1, 1 << 16, true},  // the largest book allowed
      {1, (1 << 16) + 1, false},
      {3, 1 << 16, true},   // with the forge's own two-entry book:
      {4, 1 << 16, false},  // 2^18 + 2 entries in the link, two too many
  };
  for (const auto& e : edges) {
    SCOPED_TRACE(std::to_string(e.books) + " books of " + std::to_string(e.entries));
    const Bytes ogg = support::forgeVorbis(
        {.hugeBooks = e.books, .hugeBookEntries = e.entries, .silentPackets = 9});
    decode::DecodedTune tune;
    ASSERT_EQ(decodeGuarded(ogg, tune), e.loads);
    if (e.loads) {
      EXPECT_EQ(tune.samplesPerChannel, 8 * 128);
      EXPECT_EQ(tune.pcm, Bytes(8 * 128 * 2, 0)) << "silent packets decode to silence";
    }
  }
}

// What real encodings ask for stays well inside the bounds: the settings
// where libvorbisenc writes its largest book (8 kHz stereo), its most entries
// and values (6 channels at 44.1 kHz, quality 0.9), and the extremes of
// quality.
TEST(DecodeOggVorbis, EveryEncoderSettingPassesTheCodebookBounds) {
  const struct {
    int channels, rate;
    float quality;
  } settings[] = {
      {1, 8000, -0.1f}, {2, 8000, -0.1f},  {2, 32000, 0.5f},  {6, 44100, 0.9f},
      {2, 44100, 1.0f}, {1, 96000, -0.1f}, {2, 48000, -0.1f}, {8, 48000, 0.4f},
  };
  for (const auto& s : settings) {
    SCOPED_TRACE(std::to_string(s.channels) + " channels at " + std::to_string(s.rate) +
                 ", quality " + std::to_string(s.quality));
    const Bytes ogg = media::encodeVorbis(
        media::sineTones(std::vector<double>(size_t(s.channels), 440.0), 0.5, s.rate, 4000),
        s.channels, s.rate, s.quality);
    decode::DecodedTune tune;
    ASSERT_TRUE(decodeGuarded(ogg, tune));
    EXPECT_EQ(tune.samplesPerChannel, 4000);
  }
}

// One-byte silent packets of the largest blocks decode to 4,096 samples
// each, far more than any real tune holds per byte: decoding stops at the
// cap, and memory with it.
TEST(DecodeOggVorbis, SilentPacketsPastWhatRealTunesHoldAreCut) {
  const int packets = 40000;  // 82 KB stating 164 million samples
  const Bytes bomb = support::forgeVorbis({.blockExponent = 13, .silentPackets = packets});
  ASSERT_LT(bomb.size(), 100000u);
  decode::DecodedTune tune;
  ASSERT_TRUE(decodeGuarded(bomb, tune));
  EXPECT_EQ(tune.samplesPerChannel, (packets - 1) * 4096);
  ASSERT_EQ(int64_t(tune.pcm.size()), decode::kMinPcmCapBytes);
  EXPECT_LE(int64_t(tune.pcm.capacity()), decode::kMinPcmCapBytes + 4096);
  EXPECT_EQ(std::count(tune.pcm.begin(), tune.pcm.end(), 0), long(tune.pcm.size()));
}

// Capture patterns every few bytes, each announcing a long page that fails
// its checksum, cost the page reader thousands of checksummed bytes per byte
// and the decoder's open a quadratic search: refused. Real damage, pages
// failing their checksums here and there, still loads.
TEST(DecodeOggVorbis, ChecksumFloodsAreRefusedWhileScatteredDamageLoads) {
  const Bytes good = noisyTone(440, 22050, 22050 * 10);
  const std::vector<Page> all = pages(good);
  Bytes scattered = good;
  int damaged = 0;
  for (size_t i = 3; i < all.size(); i += 4, ++damaged) scattered[all[i].offset + 40] ^= 0xFF;
  ASSERT_GE(damaged, 3);
  const struct {
    const char* name;
    Bytes bytes;
    bool loads;
  } cases[] = {
      {"a tune, then 0.94 MB of flood", chain(good, support::checksumFlood(940000)), false},
      {"20 KB of flood, then a tune", chain(support::checksumFlood(20000), good), false},
      {"a tune with every fourth page damaged", scattered, true},
  };
  for (const auto& c : cases) {
    decode::DecodedTune tune;
    ASSERT_EQ(decodeGuarded(c.bytes, tune), c.loads) << c.name;
    if (c.loads) expectTone(tune, 1000, 8000, 1, 0, 440, 660);
  }
}

TEST(LooksLikeOggVorbis, TellsVorbisFromOtherData) {
  const Bytes good = tone({440}, 22050, 4000);
  const struct {
    const char* name;
    Bytes bytes;
    bool expected;
  } cases[] = {
      {"a tune", good, true},
      {"a chained tune", chain(good, tone({660}, 22050, 4000, 9)), true},
      {"empty", {}, false},
      {"a JPEG start", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}, false},
      {"an Ogg capture pattern alone", {'O', 'g', 'g', 'S', 0}, false},
      {"first page only", Bytes(good.begin(), good.begin() + pages(good)[0].length), false},
  };
  for (const auto& c : cases) {
    GuardedBytes guarded(c.bytes);
    EXPECT_EQ(decode::looksLikeOggVorbis(guarded.data(), guarded.size()), c.expected) << c.name;
  }
}

}  // namespace
