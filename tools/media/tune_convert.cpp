/*
 * Converts a media file's first audio track to Ogg Vorbis by running ffmpeg as a child process,
 * and reads a file's duration through ffprobe. For a conversion, raw PCM from ffmpeg's standard
 * output passes piece by piece through a feed that rebuilds 16-bit samples, counts them and writes
 * them to the encoder. The stream is finished only after the length, the exit status and the
 * sample count have been checked, so a failed conversion leaves the caller's output untouched.
 */
#include "tools/media/tune_convert.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "tools/media/ffmpeg_input.h"
#include "tools/media/show_format.h"
#include "tools/media/vorbis_encode.h"

namespace media {
namespace {

// The intro counts a tune's samples in 32 bits.
constexpr int64_t kMostSamples = std::numeric_limits<int32_t>::max();

// The output is headerless PCM, so nothing in it tells the reader its format: the rate, mono
// layout and sample width requested here must agree with the encoder setup and with SampleFeed.
std::vector<std::string> ffmpegArguments(const FfmpegInput& input) {
  const std::string rate = std::to_string(kShowTuneRate);
  std::vector<std::string> arguments{"-nostdin", "-hide_banner", "-loglevel", "error"};
  const auto in = input.inputArguments();
  arguments.insert(arguments.end(), in.begin(), in.end());
  arguments.insert(
      arguments.end(),
      {"-map", "0:a:0", "-af", "aresample=osr=" + rate + ":ochl=mono:resampler=soxr:precision=28",
       "-ac", "1", "-ar", rate, "-c:a", "pcm_s16le", "-f", "s16le", "pipe:1"});
  return arguments;
}

// Takes ffmpeg's 16-bit little-endian samples as they come, in pieces of
// any length, and hands whole samples to the encoder.
class SampleFeed {
 public:
  explicit SampleFeed(VorbisWriter& writer) : writer_(writer) {}

  // False once the tune is longer than the intro can count.
  bool take(const uint8_t* data, size_t size) {
    samples_.clear();
    size_t i = 0;
    // A piece may end in mid-sample. For pieces of 3 and 5 bytes, the first yields one sample and
    // keeps its last byte; the second joins that byte to data[0], then reads two pairs from index
    // 1, giving four samples in all.
    if (halfSample_ && size > 0) {
      samples_.push_back(static_cast<int16_t>(pending_ | data[0] << 8));
      halfSample_ = false;
      i = 1;
    }
    for (; i + 1 < size; i += 2)
      samples_.push_back(static_cast<int16_t>(data[i] | data[i + 1] << 8));
    if (i < size) {
      pending_ = data[i];
      halfSample_ = true;
    }
    // The 64-bit total can pass the limit without overflowing, and the piece that crosses it is
    // counted but not encoded, which is how tooLong() can tell afterwards.
    total_ += static_cast<int64_t>(samples_.size());
    if (total_ > kMostSamples) return false;
    writer_.write(samples_.data(), static_cast<long>(samples_.size()));
    return true;
  }

  int64_t total() const { return total_; }
  bool tooLong() const { return total_ > kMostSamples; }

 private:
  VorbisWriter& writer_;
  std::vector<int16_t> samples_;
  int64_t total_ = 0;
  uint8_t pending_ = 0;
  bool halfSample_ = false;
};

}  // namespace

bool convertTune(const std::filesystem::path& ffmpeg, const std::filesystem::path& source,
                 const std::function<void(double)>& onProgress, std::vector<uint8_t>& ogg,
                 std::string& error) {
  FfmpegInput input;
  if (!input.open(source, error)) return false;
  VorbisWriter writer(kShowTuneChannels, kShowTuneRate, kConvertedTuneQuality);
  SampleFeed feed(writer);
  const ProgramResult result =
      runProgram(ffmpeg, ffmpegArguments(input), [&](const uint8_t* data, size_t size) {
        const bool more = feed.take(data, size);
        // With one channel, samples divided by the rate give the seconds of sound converted so
        // far.
        if (onProgress) onProgress(static_cast<double>(feed.total()) / kShowTuneRate);
        return more;
      });
  // Tested before the exit status, since a run cut short by the feed may also look like an ffmpeg
  // failure.
  if (feed.tooLong()) {
    error = source.string() + ": too long for the intro, which counts at most " +
            std::to_string(kMostSamples) + " samples (" +
            std::to_string(kMostSamples / kShowTuneRate / 3600) + " hours at " +
            std::to_string(kShowTuneRate) + " Hz)";
    return false;
  }
  if (!result.started || result.exitCode != 0) {
    error = input.messageOf(result, "sound");
    return false;
  }
  if (feed.total() == 0) {
    error = source.string() + ": ffmpeg found no sound in it";
    return false;
  }
  ogg = writer.finish();
  return true;
}

std::optional<double> probeDuration(const std::filesystem::path& ffprobe,
                                    const std::filesystem::path& source) {
  FfmpegInput input;
  std::string ignored;
  if (!input.open(source, ignored)) return std::nullopt;
  std::vector<std::string> arguments{"-v", "error"};
  const auto in = input.inputArguments();
  arguments.insert(arguments.end(), in.begin(), in.end());
  arguments.insert(arguments.end(), {"-show_entries", "format=duration", "-of",
                                     "default=noprint_wrappers=1:nokey=1"});
  std::string text;
  const ProgramResult result = runProgram(ffprobe, arguments, [&text](const uint8_t* d, size_t n) {
    text.append(reinterpret_cast<const char*>(d), n);
    // A duration is one short number, so longer output is refused rather than collected without
    // bound.
    return text.size() < 256;
  });
  if (result.exitCode != 0) return std::nullopt;
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  // Text with no leading number, such as "N/A", leaves end at the start; strtod also accepts "inf"
  // and "nan", hence the finite test.
  if (end == text.c_str() || !std::isfinite(seconds) || seconds <= 0) return std::nullopt;
  return seconds;
}

}  // namespace media
