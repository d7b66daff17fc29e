#include "programs/media/picture_convert.h"

#include <cctype>
#include <cstdio>

#include "platform/decode/jpeg.h"
#include "programs/media/ffmpeg_input.h"
#include "programs/media/media_limits.h"
#include "samples/jpeg_encode.h"
#include "samples/picture_fit.h"
#include "samples/show_format.h"

namespace media {
namespace {

// A scaled picture larger than this is refused (a cover fit of a very long
// panorama could ask for gigabytes).
constexpr uint64_t kMostScaledBytes = uint64_t{256} << 20;

// The filter chain: alpha multiplied in (over black) before scaling, so
// transparent pixels' hidden colours can't bleed into the edges; then
// Lanczos scaling in RGB to cover the seen 500 x 600 or to fit inside it.
// ffmpeg turns the picture upright first, as its EXIF orientation asks.
std::string filterFor(Fit fit) {
  const std::string box = std::to_string(kSeenColumns) + ":" + std::to_string(kShowPictureHeight);
  return "format=gbrap,premultiply=inplace=1,format=gbrp,scale=" + box +
         ":force_original_aspect_ratio=" + (fit == Fit::Cover ? "increase" : "decrease") +
         ":flags=lanczos+accurate_rnd,format=rgb24";
}

// Reads ffmpeg's binary PPM (P6, 8 bits) as it arrives: the header first,
// which gives the scaled size, then exactly that many pixels.
class PpmReader {
 public:
  // False (and `refused`) once the picture is larger than allowed or not
  // what was announced.
  bool take(const uint8_t* data, size_t size) {
    refused = !takeMore(data, size);
    return !refused;
  }

  bool complete() const { return headerRead_ && image.rgb.size() == expected_; }
  decode::RgbImage image;
  bool refused = false;

 private:
  bool takeMore(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (!headerRead_) {
        header_ += static_cast<char>(data[i]);
        if (!readHeader()) return false;
        continue;
      }
      const size_t room = expected_ - image.rgb.size();
      if (size - i > room) return false;
      image.rgb.insert(image.rgb.end(), data + i, data + size);
      break;
    }
    return true;
  }

  // False on a header that is not a sane P6 one; true while it is still
  // coming.
  bool readHeader() {
    if (header_.size() > 64) return false;
    int width = 0, height = 0, depth = 0, used = 0;
    if (std::sscanf(header_.c_str(), "P6 %d %d %d%n", &width, &height, &depth, &used) != 3 ||
        size_t(used) + 1 != header_.size() ||
        !std::isspace(static_cast<unsigned char>(header_.back()))) {
      return true;
    }
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 3;
    if (depth != 255 || width <= 0 || height <= 0 || bytes > kMostScaledBytes) return false;
    image.width = width;
    image.height = height;
    expected_ = static_cast<size_t>(bytes);
    image.rgb.reserve(expected_);
    headerRead_ = true;
    return true;
  }

  std::string header_;
  bool headerRead_ = false;
  size_t expected_ = 0;
};

}  // namespace

bool convertPicture(const std::filesystem::path& ffmpeg, const std::filesystem::path& source,
                    Fit fit, double focus, std::vector<uint8_t>& jpeg, SeenPart& seen,
                    std::string& error) {
  FfmpegInput input;
  if (!input.open(source, error)) return false;
  std::vector<std::string> arguments{"-nostdin", "-hide_banner", "-loglevel", "error"};
  const auto bound = pictureSizeArguments();
  arguments.insert(arguments.end(), bound.begin(), bound.end());
  const auto in = input.inputArguments();
  arguments.insert(arguments.end(), in.begin(), in.end());
  arguments.insert(arguments.end(), {"-map", "0:v:0", "-frames:v", "1", "-vf", filterFor(fit), "-f",
                                     "image2pipe", "-c:v", "ppm", "pipe:1"});

  PpmReader reader;
  const ProgramResult result = runProgram(
      ffmpeg, arguments, [&](const uint8_t* data, size_t size) { return reader.take(data, size); });
  if (reader.refused) {
    error = source.string() + ": scaled to cover 500 x 600 it would take more than " +
            std::to_string(kMostScaledBytes >> 20) + " MiB (is it very long and narrow?)";
    return false;
  }
  if (!result.started || result.exitCode != 0) {
    error = pictureTooLarge(source, result.errors).value_or(input.messageOf(result, "picture"));
    return false;
  }
  if (!reader.complete()) {
    error = source.string() + ": ffmpeg gave no whole picture of it";
    return false;
  }
  seen = seenPartOf(reader.image.width, reader.image.height, focus);
  jpeg = encodeShowJpeg(showPictureOf(reader.image, seen), kConvertedPictureQuality,
                        seenPartNote(seen));
  return true;
}

}  // namespace media
