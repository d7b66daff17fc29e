#include "programs/media/tune_convert.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/decode/ogg.h"
#include "platform/device.h"
#include "programs/media/ffmpeg_input.h"
#include "programs/media/media_limits.h"
#include "samples/show_format.h"
#include "samples/vorbis_encode.h"

namespace media {
namespace {

// The intro counts a tune's samples in 32 bits.
static_assert(kMostTuneSamples <= std::numeric_limits<int32_t>::max());

// What ffmpeg does to the sound whatever its source: down to mono, and to
// the intro's rate with the SoX resampler at its best precision, by way of
// half that rate, for no longer than the longest tune. The show plays the
// mono stream's even samples on the left and its odd ones on the right, each
// channel at half the stream's rate: anything above that rate's Nyquist
// frequency (5512.5 Hz) would fold down into what is heard. The resampler's
// own anti-alias filter down to 11025 Hz, flat to 5 kHz and closed at
// 5512.5 Hz, then its interpolation back up, leaves nothing there; both keep
// the timing, so the length stays that of the source to within a sample.
// The source goes in a few samples at a time (kTuneFrameFilter), as the
// resampler makes each input frame's whole output at once.
std::vector<std::string> outputArguments() {
  const std::string rate = std::to_string(kShowTuneRate);
  const std::string channelRate = std::to_string(kShowTuneRate / 2);
  const std::string soxr = ":resampler=soxr:precision=28";
  const std::string filter = std::string(kTuneFrameFilter) + ",aresample=osr=" + channelRate +
                             ":ochl=mono" + soxr + ",aresample=osr=" + rate + soxr;
  std::vector<std::string> arguments{"-af", filter, "-ac", "1", "-ar", rate, "-c:a", "pcm_s16le"};
  const auto length = tuneLengthArguments();
  arguments.insert(arguments.end(), length.begin(), length.end());
  arguments.insert(arguments.end(), {"-f", "s16le", "pipe:1"});
  return arguments;
}

std::vector<std::string> fileArguments(const FfmpegInput& input) {
  std::vector<std::string> arguments{"-nostdin", "-hide_banner", "-loglevel", "error"};
  const auto in = input.inputArguments();
  arguments.insert(arguments.end(), in.begin(), in.end());
  arguments.insert(arguments.end(), {"-map", "0:a:0"});
  const auto out = outputArguments();
  arguments.insert(arguments.end(), out.begin(), out.end());
  return arguments;
}

// Vorbis orders its channels its own way (front left, centre, front right,
// ...); ffmpeg takes raw sound in its own order, named by these layouts.
// `order[i]` is the Vorbis channel that goes i-th.
struct VorbisLayout {
  const char* ffmpegLayout;
  std::vector<int> order;
};

const VorbisLayout* layoutFor(int channels) {
  static const VorbisLayout layouts[] = {
      {"mono", {0}},
      {"stereo", {0, 1}},
      {"FL+FR+FC", {0, 2, 1}},
      {"FL+FR+BL+BR", {0, 1, 2, 3}},
      {"FL+FR+FC+BL+BR", {0, 2, 1, 3, 4}},
      {"FL+FR+FC+LFE+BL+BR", {0, 2, 1, 5, 3, 4}},
      {"FL+FR+FC+LFE+BC+SL+SR", {0, 2, 1, 6, 5, 3, 4}},
      {"FL+FR+FC+LFE+BL+BR+SL+SR", {0, 2, 1, 7, 5, 6, 3, 4}},
  };
  return channels >= 1 && channels <= 8 ? &layouts[channels - 1] : nullptr;
}

// Puts every frame's samples into ffmpeg's channel order, in place.
void reorder(std::vector<uint8_t>& pcm, const VorbisLayout& layout) {
  if (std::is_sorted(layout.order.begin(), layout.order.end())) return;
  const size_t channels = layout.order.size();
  std::vector<uint8_t> frame(channels * 2);
  for (size_t at = 0; at + frame.size() <= pcm.size(); at += frame.size()) {
    std::copy_n(pcm.begin() + static_cast<ptrdiff_t>(at), frame.size(), frame.begin());
    for (size_t i = 0; i < channels; ++i) {
      pcm[at + 2 * i] = frame[2 * size_t(layout.order[i])];
      pcm[at + 2 * i + 1] = frame[2 * size_t(layout.order[i]) + 1];
    }
  }
}

std::vector<std::string> rawArguments(const decode::DecodedTune& tune, const VorbisLayout& layout) {
  std::vector<std::string> arguments{"-nostdin",   "-hide_banner",
                                     "-loglevel",  "error",
                                     "-f",         "s16le",
                                     "-ar",        std::to_string(tune.rate),
                                     "-ch_layout", layout.ffmpegLayout,
                                     "-i",         "pipe:0"};
  const auto out = outputArguments();
  arguments.insert(arguments.end(), out.begin(), out.end());
  return arguments;
}

// An Ogg Vorbis source is decoded by the intro's own decoder, which ends it
// exactly where its last page says; ffmpeg's Ogg reader leaves the encoder's
// padding at the end of some files and cuts real sound off others. False
// when the source is no Ogg Vorbis our decoder reads (ffmpeg reads it then).
bool decodeVorbisSource(const std::filesystem::path& source, decode::DecodedTune& tune,
                        const VorbisLayout*& layout) {
  // No larger file is read whole: ffmpeg reads it piece by piece.
  std::error_code unknown;
  const uintmax_t size = std::filesystem::file_size(source, unknown);
  if (unknown || size > platform::kMaxMediaFileBytes) return false;
  std::ifstream in(source, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  if (!decode::looksLikeOggVorbis(bytes.data(), bytes.size())) return false;
  if (!decode::decodeOggVorbis(bytes.data(), bytes.size(), tune)) return false;
  layout = layoutFor(tune.channels);
  if (!layout) return false;
  reorder(tune.pcm, *layout);
  return true;
}

// Takes ffmpeg's 16-bit little-endian samples as they come, in pieces of
// any length, and hands whole samples to the encoder.
class SampleFeed {
 public:
  explicit SampleFeed(VorbisWriter& writer) : writer_(writer) {}

  // Keeps the first kMostTuneSamples; false once more came (the tune is
  // cut there).
  bool take(const uint8_t* data, size_t size) {
    samples_.clear();
    size_t i = 0;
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
    const int64_t room = kMostTuneSamples - total_;
    if (static_cast<int64_t>(samples_.size()) > room) {
      samples_.resize(static_cast<size_t>(room));
      cut_ = true;
    }
    total_ += static_cast<int64_t>(samples_.size());
    writer_.write(samples_.data(), static_cast<long>(samples_.size()));
    return !cut_;
  }

  int64_t total() const { return total_; }
  bool cut() const { return cut_; }

 private:
  VorbisWriter& writer_;
  std::vector<int16_t> samples_;
  int64_t total_ = 0;
  bool cut_ = false;
  uint8_t pending_ = 0;
  bool halfSample_ = false;
};

}  // namespace

bool convertTune(const std::filesystem::path& ffmpeg, const std::filesystem::path& source,
                 const std::function<void(double)>& onProgress, std::vector<uint8_t>& ogg,
                 std::string& note, std::string& error) {
  FfmpegInput input;
  if (!input.open(source, error)) return false;
  decode::DecodedTune vorbis;
  const VorbisLayout* layout = nullptr;
  const bool ownDecode = decodeVorbisSource(source, vorbis, layout);

  VorbisWriter writer(kShowTuneChannels, kShowTuneRate, kConvertedTuneQuality);
  SampleFeed feed(writer);
  const auto onOutput = [&](const uint8_t* data, size_t size) {
    const bool more = feed.take(data, size);
    if (onProgress) onProgress(static_cast<double>(feed.total()) / kShowTuneRate);
    return more;
  };
  const ProgramResult result =
      ownDecode ? runProgram(ffmpeg, rawArguments(vorbis, *layout), onOutput, &vorbis.pcm)
                : runProgram(ffmpeg, fileArguments(input), onOutput);
  // A cut tune stopped ffmpeg itself.
  if (feed.cut()) {
    note = tuneCutNote(source);
  } else if (!result.started || result.exitCode != 0) {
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
    return text.size() < 256;
  });
  if (result.exitCode != 0) return std::nullopt;
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !std::isfinite(seconds) || seconds <= 0) return std::nullopt;
  return seconds;
}

}  // namespace media
