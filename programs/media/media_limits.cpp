/*
 * Puts the limits on tunes and pictures into ffmpeg's arguments and into the messages for sources
 * that exceed them. A long tune is cut and noted, while a picture that is too large is refused,
 * which pictureTooLarge recognises from ffmpeg's error text.
 */
#include "programs/media/media_limits.h"

#include <cstdio>

namespace media {
namespace {

std::string minutesAndSeconds(double seconds) {
  const int minutes = static_cast<int>(seconds / 60);
  char text[48];
  std::snprintf(text, sizeof text, "%d min %.1f s", minutes, seconds - 60.0 * minutes);
  return text;
}

std::string megapixels(int64_t pixels) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f megapixels", static_cast<double>(pixels) / 1e6);
  return text;
}

}  // namespace

std::vector<std::string> tuneLengthArguments() {
  // The division drops the fraction: 16777216 / 22050 is 760, so ffmpeg gets 762, a little over a
  // second past the limit.
  return {"-t", std::to_string(kMostTuneSamples / kShowTuneRate + 2)};
}

std::string tuneCutNote(const std::filesystem::path& source) {
  const std::string longest = minutesAndSeconds(double(kMostTuneSamples) / kShowTuneRate);
  return source.string() + ": longer than the " + longest +
         " the intro keeps of a tune; only its first " + longest + " are written";
}

std::vector<std::string> pictureSizeArguments() {
  return {"-max_pixels", std::to_string(kMostPicturePixels)};
}

std::optional<std::string> pictureTooLarge(const std::filesystem::path& source,
                                           const std::string& ffmpegErrors) {
  // ffmpeg's words for it: "Picture size WxH exceeds specified max pixel count N".
  if (ffmpegErrors.find("max pixel count") == std::string::npos) return std::nullopt;
  // Stays empty when the size can't be read from ffmpeg's text; the message still reads well
  // without it.
  std::string size;
  const size_t at = ffmpegErrors.find("Picture size ");
  unsigned width = 0, height = 0;
  if (at != std::string::npos &&
      std::sscanf(ffmpegErrors.c_str() + at, "Picture size %ux%u", &width, &height) == 2) {
    // Widened before multiplying: 70000 × 70000 would overflow 32 bits.
    size = " of " + std::to_string(width) + " × " + std::to_string(height) + " (" +
           megapixels(int64_t{width} * height) + ")";
  }
  return source.string() + ": a picture" + size + ", larger than the " +
         megapixels(kMostPicturePixels) + " drifnox-media converts; scale it down first";
}

}  // namespace media
