#include "programs/media/picture_convert.h"

#include "platform/decode/jpeg.h"
#include "programs/media/ffmpeg_input.h"
#include "samples/jpeg_encode.h"
#include "samples/show_format.h"

namespace media {
namespace {

const std::string kSize =
    std::to_string(kShowPictureWidth) + ":" + std::to_string(kShowPictureHeight);

// The filter chain: alpha multiplied in (over black) before scaling, so
// transparent pixels' hidden colours can't bleed into the edges; Lanczos
// scaling in RGB; then the crop or the bars.
std::string filterFor(Fit fit) {
  const std::string scale = "scale=" + kSize + ":force_original_aspect_ratio=" +
                            (fit == Fit::Cover ? "increase" : "decrease") +
                            ":flags=lanczos+accurate_rnd";
  const std::string frame =
      fit == Fit::Cover ? "crop=" + kSize : "pad=" + kSize + ":(ow-iw)/2:(oh-ih)/2:black";
  return "format=gbrap,premultiply=inplace=1,format=gbrp," + scale + "," + frame + ",format=rgb24";
}

}  // namespace

bool convertPicture(const std::filesystem::path& ffmpeg, const std::filesystem::path& source,
                    Fit fit, std::vector<uint8_t>& jpeg, std::string& error) {
  FfmpegInput input;
  if (!input.open(source, error)) return false;
  std::vector<std::string> arguments{"-nostdin", "-hide_banner", "-loglevel", "error"};
  const auto in = input.inputArguments();
  arguments.insert(arguments.end(), in.begin(), in.end());
  arguments.insert(arguments.end(), {"-map", "0:v:0", "-frames:v", "1", "-vf", filterFor(fit), "-f",
                                     "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});

  const size_t expected = size_t{kShowPictureWidth} * kShowPictureHeight * 3;
  decode::RgbImage image{kShowPictureWidth, kShowPictureHeight, {}};
  image.rgb.reserve(expected);
  const ProgramResult result = runProgram(ffmpeg, arguments, [&](const uint8_t* data, size_t size) {
    if (image.rgb.size() + size > expected) return false;
    image.rgb.insert(image.rgb.end(), data, data + size);
    return true;
  });
  if (!result.started || result.exitCode != 0) {
    error = input.messageOf(result, "picture");
    return false;
  }
  if (image.rgb.size() != expected) {
    error = source.string() + ": ffmpeg gave no " + std::to_string(kShowPictureWidth) + " x " +
            std::to_string(kShowPictureHeight) + " picture of it";
    return false;
  }
  jpeg = encodeShowJpeg(image, kConvertedPictureQuality);
  return true;
}

}  // namespace media
