// WAV files longer than a plain header can describe: RF64, which sox and
// ffmpeg read. The writer is tried with a small limit, since a real run past
// 4 GiB takes minutes and the disk space.
#include <gtest/gtest.h>

#include <cstring>

#include "programs/capture/wav_file.h"
#include "tests/programs/capture/tool_runner.h"
#include "tests/support/harness.h"

namespace capture_test {
namespace {

constexpr uint64_t kLimit = 4000;  // bytes of data: 1000 stereo frames

// Builds the value from the highest byte down, so the bytes A0 0F 00 00 give 0x0FA0, which is
// 4000. Nothing here checks the range: callers first assert the size of the file, and `count` may
// be at most 8.
uint64_t little(const std::vector<uint8_t>& bytes, size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

std::string tag(const std::vector<uint8_t>& bytes, size_t at) {
  return std::string(bytes.begin() + at, bytes.begin() + at + 4);
}

// Writes `frames` frames of a ramp, its right channel the left negated.
std::vector<int16_t> writeRamp(const std::filesystem::path& path, uint64_t expected,
                               size_t frames) {
  // At 7 a frame the ramp stays within 16 bits up to frame 4681 (32767); the longest used here
  // ends at 2999 * 7 = 20993. The negated right channel shows up swapped or merged channels.
  std::vector<int16_t> samples;
  for (size_t i = 0; i < frames; ++i) {
    samples.push_back(static_cast<int16_t>(i * 7));
    samples.push_back(static_cast<int16_t>(-static_cast<int>(i * 7)));
  }
  capture::WavFile wav(kLimit);
  std::string error;
  // `expected` is the number of frames announced before any sound is written, and may differ from
  // `frames`, the number really added.
  EXPECT_TRUE(wav.open(path, path, 2, 48000, expected, error)) << error;
  EXPECT_TRUE(wav.add(samples.data(), frames, error)) << error;
  EXPECT_TRUE(wav.finish(error)) << error;
  return samples;
}

std::vector<uint8_t> bytesOf(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());  // little-endian machine
  return bytes;
}

TEST(WavFileTest, UpToTheLimitTheHeaderIsPlainPastItRf64WithTheTrueSizes) {
  support::ScratchDir scratch;
  const auto plain = scratch.path() / "plain.wav";
  const auto samples = writeRamp(plain, 1000, 1000);
  auto bytes = readBytes(plain);
  // 44 bytes are 12 of RIFF and WAVE, 24 of the fmt chunk and 8 of the data chunk's head. The
  // assertion must come before the reads at fixed offsets below.
  ASSERT_EQ(bytes.size(), 44 + kLimit);
  EXPECT_EQ(tag(bytes, 0), "RIFF");
  EXPECT_EQ(little(bytes, 4, 4), 36 + kLimit);
  EXPECT_EQ(tag(bytes, 36), "data");
  EXPECT_EQ(little(bytes, 40, 4), kLimit);

  const auto long_ = scratch.path() / "long.wav";
  // Announces 1001 frames, just past the limit, but writes 3000, so the sizes checked below must
  // come from what was written and not from the announcement.
  const auto more = writeRamp(long_, 1001, 3000);
  bytes = readBytes(long_);
  // The ds64 chunk adds 36 bytes to the plain 44: a head of 8 and a body of 28.
  ASSERT_EQ(bytes.size(), 80 + 12000u);
  EXPECT_EQ(tag(bytes, 0), "RF64");
  // The 32-bit size fields hold all ones in RF64, which sends a reader to the 64-bit sizes in
  // ds64.
  EXPECT_EQ(little(bytes, 4, 4), 0xffffffffu);
  EXPECT_EQ(tag(bytes, 8), "WAVE");
  EXPECT_EQ(tag(bytes, 12), "ds64");
  EXPECT_EQ(little(bytes, 16, 4), 28u);
  EXPECT_EQ(little(bytes, 20, 8), bytes.size() - 8);  // RIFF size
  EXPECT_EQ(little(bytes, 28, 8), 12000u);            // data size
  EXPECT_EQ(little(bytes, 36, 8), 3000u);             // frames
  EXPECT_EQ(tag(bytes, 48), "fmt ");
  EXPECT_EQ(tag(bytes, 72), "data");
  EXPECT_EQ(little(bytes, 76, 4), 0xffffffffu);
  EXPECT_TRUE(std::equal(bytes.begin() + 80, bytes.end(), bytesOf(more).begin()));
}

TEST(WavFileTest, SoxAndFfmpegReadTheRf64Sound) {
  support::ScratchDir scratch;
  const auto file = scratch.path() / "long.wav";
  const auto expected = bytesOf(writeRamp(file, 1001, 3000));
  const auto asBytes = [](const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  // A reader that is not installed is passed over, so with neither present this test checks only
  // that the file can be written.
  if (onPath("ffmpeg")) {
    const auto run = runProgram("ffmpeg", {"-v", "error", "-i", file.string(), "-f", "s16le", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(asBytes(run.out), expected);
  }
  if (onPath("sox")) {
    const auto run = runProgram("sox", {file.string(), "-t", "raw", "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(asBytes(run.out), expected);
  }
}

TEST(WavFileTest, SoundThatOutgrowsAPlainHeaderFailsRatherThanLie) {
  support::ScratchDir scratch;
  const auto file = scratch.path() / "short.wav";
  // 1001 stereo frames are 4004 bytes, 4 past the limit, while open() is told 1000 and so has no
  // reason to choose RF64.
  std::vector<int16_t> samples(2 * 1001, 0);
  capture::WavFile wav(kLimit);
  std::string error;
  ASSERT_TRUE(wav.open(file, "short.wav", 2, 48000, 1000, error)) << error;
  ASSERT_TRUE(wav.add(samples.data(), 1001, error)) << error;
  // Adding the extra frame succeeds; the failure is reported by finish(), so a caller has to check
  // its result too.
  EXPECT_FALSE(wav.finish(error));
  EXPECT_NE(error.find("short.wav"), std::string::npos) << error;
}

}  // namespace
}  // namespace capture_test
