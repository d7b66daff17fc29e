// The video through ffmpeg: one frame per iteration at the rate asked, the
// sound alongside, and clear failures when ffmpeg is missing or fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/media_readers.h"
#include "tests/programs/capture/tool_runner.h"

namespace capture_test {
namespace {

using Stream = std::map<std::string, std::string>;

class VideoTest : public CaptureTest {
 protected:
  // GTEST_SKIP returns from SetUp at once, so the base fixture is not set up and the test body
  // does not run.
  void SetUp() override {
    if (!onPath("ffmpeg") || !onPath("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    CaptureTest::SetUp();
  }
};

// ffprobe's view of each stream, decoding every frame to count them.
std::vector<Stream> probeStreams(const std::filesystem::path& video) {
  // The compact format prints one line per stream with fields split by '|', so
  // "codec_type=video|width=800" becomes a map of two entries. The option -count_frames is what
  // fills nb_read_frames.
  const auto run = runProgram(
      "ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                  "stream=codec_type,codec_name,width,height,r_frame_rate,nb_read_frames,"
                  "sample_rate,channels,duration",
                  "-of", "compact=p=0", video.string()});
  std::vector<Stream> streams;
  std::stringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    Stream stream;
    std::stringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '|')) {
      const size_t equals = field.find('=');
      // Splits at the first '=', so a value may contain further ones. A field without any is
      // dropped.
      if (equals != std::string::npos) stream[field.substr(0, equals)] = field.substr(equals + 1);
    }
    streams.push_back(stream);
  }
  return streams;
}

// The result points into the caller's vector and is valid only as long as that lives unchanged. It
// is null when no stream has the type; a stream without a codec_type is passed over instead of
// making at() throw.
const Stream* streamOfType(const std::vector<Stream>& streams, const std::string& type) {
  for (const auto& stream : streams) {
    if (stream.count("codec_type") && stream.at("codec_type") == type) return &stream;
  }
  return nullptr;
}

// One stream decoded by ffmpeg to raw bytes: rgb24 pictures or s16le sound.
std::string decodeStream(const std::filesystem::path& video, bool pictures) {
  // The final "-" sends the bytes to standard output, where runProgram collects them. Raw pictures
  // follow one another without headers, so a frame's place can be computed from its number.
  const auto run = runProgram(
      "ffmpeg", {"-v", "error", "-i", video.string(), "-map", pictures ? "0:v" : "0:a", "-f",
                 pictures ? "rawvideo" : "s16le", "-pix_fmt", pictures ? "rgb24" : "s16le", "-"});
  return run.out;
}

// The pictures last 30 / 50 = 0.6 s, or 28800 sample pairs. That is 28.1 AAC blocks, so 29 whole
// blocks would last 0.619 s, which is inside the tolerance of one block, 0.021 s.
TEST_F(VideoTest, AnMp4HasOneFramePerIterationAtTheRateAndSoundAsLongAsThePictures) {
  const auto video = output("show.mp4");
  const auto run = runCapture(
      {"--dir", mediaDir(), "--frames", "30", "--rate", "50", "--video", video.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto streams = probeStreams(video);
  const Stream* pictures = streamOfType(streams, "video");
  const Stream* sound = streamOfType(streams, "audio");
  ASSERT_NE(pictures, nullptr);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(pictures->at("codec_name"), "h264");
  EXPECT_EQ(pictures->at("width"), "800");
  EXPECT_EQ(pictures->at("height"), "600");
  EXPECT_EQ(pictures->at("r_frame_rate"), "50/1");
  EXPECT_EQ(pictures->at("nb_read_frames"), "30");
  EXPECT_EQ(sound->at("codec_name"), "aac");
  EXPECT_EQ(sound->at("sample_rate"), "48000");
  EXPECT_EQ(sound->at("channels"), "2");
  // 30 frames at 50 Hz; AAC rounds up to whole blocks of 1024 samples.
  EXPECT_NEAR(std::stod(sound->at("duration")), 0.6, 1024.0 / 48000);
  // x264's settings, written into the stream: the default quality, tuned
  // for animation.
  const auto bytes = readBytes(video);
  // Built from iterators, so the zero bytes of the binary file do not cut the text short and find
  // searches all of it.
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find(" crf=18.0 "), std::string::npos);
  EXPECT_NE(text.find(" psy_rd=0.40:0.00 "), std::string::npos);
}

// All three outputs come from one run, and the decoded video is compared byte for byte with the
// PNG and WAV files. This can only hold if the MKV stores both pictures and sound without loss.
TEST_F(VideoTest, AnMkvHoldsExactlyTheFramesAndTheSoundOfTheSameRun) {
  constexpr int kFrames = 30;
  const auto video = output("show.mkv");
  const auto png = output("png");
  const auto wav = output("sound.wav");
  const auto run = runCapture({"--dir", mediaDir(), "--frames", std::to_string(kFrames), "--png",
                               png.string(), "--wav", wav.string(), "--video", video.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto streams = probeStreams(video);
  ASSERT_NE(streamOfType(streams, "video"), nullptr);
  EXPECT_EQ(streamOfType(streams, "video")->at("r_frame_rate"), "60/1");

  const std::string pictures = decodeStream(video, true);
  constexpr size_t kFrameBytes = 800 * 600 * 3;
  // 30 frames of 1,440,000 bytes each; a dropped or doubled frame fails here, before the loop
  // below takes slices by frame number.
  ASSERT_EQ(pictures.size(), kFrames * kFrameBytes);
  for (int frame = 1; frame <= kFrames; ++frame) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    const PngImage image = readPng(png / name);
    ASSERT_TRUE(image.loaded);
    // Where char is signed, a channel value of 255 reads as -1 from the string, so it is cast back
    // to uint8_t before comparing.
    EXPECT_TRUE(std::equal(image.rgb.begin(), image.rgb.end(),
                           pictures.begin() + (frame - 1) * kFrameBytes,
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
        << "frame " << frame;
  }

  const std::string sound = decodeStream(video, false);
  const WavSound heard = readWav(wav);
  ASSERT_TRUE(heard.loaded);
  // Each 16-bit sample is two bytes. The sizes must agree first, because memcmp reads as many
  // bytes from both sides.
  ASSERT_EQ(sound.size(), heard.samples.size() * 2);
  EXPECT_EQ(std::memcmp(sound.data(), heard.samples.data(), sound.size()), 0);
}

// The stream is a temporary, closed at the end of its statement. The script is therefore complete
// on disk before it is made executable, and Linux would refuse to run it while it was still open
// for writing.
void writeScript(const std::filesystem::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
}

// Uses CaptureTest rather than VideoTest, so it also runs on machines without ffmpeg. PATH names
// just the new, empty folder, which hides an installed ffmpeg too.
TEST_F(CaptureTest, WithoutFfmpegOnThePathItSaysWhatToInstallAndWritesNothing) {
  const auto bin = output("bin");
  std::filesystem::create_directories(bin);
  const auto video = output("show.mp4");
  const auto wav = output("sound.wav");
  const auto run = runCapture(
      {"--dir", mediaDir(), "--frames", "5", "--wav", wav.string(), "--video", video.string()},
      {{}, {{"PATH", bin.string()}}, {}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("install the Debian package ffmpeg"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(video));
  EXPECT_FALSE(std::filesystem::exists(wav));
}

// Needs no real ffmpeg either, since a shell script takes its place. In the second script the loop
// over the arguments leaves the final one in "last", and the broken file is written to that path.
TEST_F(CaptureTest, AFailedEncodeIsAnErrorAndLeavesNoVideo) {
  // Stand-ins for an ffmpeg that fails: one stops reading part-way, the
  // other takes every frame, leaves a broken file and only then fails.
  const std::vector<std::string> failures = {
      "head -c 1000 >/dev/null\nexit 3",
      "for last; do :; done\ncat >/dev/null\necho broken >\"$last\"\nexit 3",
  };
  // Each round overwrites the previous script, as opening the file for writing empties it.
  for (const auto& script : failures) {
    SCOPED_TRACE(script);
    const auto bin = output("bin");
    std::filesystem::create_directories(bin);
    writeScript(bin / "ffmpeg", script);
    const auto video = output("show.mp4");
    // The script's folder comes first in PATH and so hides an installed ffmpeg; the system folders
    // stay because the scripts call head and cat. Their exit code 3 must come out as the tool's
    // own 1, with the video's path in the message.
    const auto run = runCapture({"--dir", mediaDir(), "--frames", "20", "--video", video.string()},
                                {{}, {{"PATH", bin.string() + ":/usr/bin:/bin"}}, {}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(video.string()), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(video));
  }
}

}  // namespace
}  // namespace capture_test
