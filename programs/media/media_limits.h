// The most drifnox-media takes on: the longest tune it writes and the
// largest picture it decodes. Both are asked of ffmpeg, so it never makes
// more, and checked on what comes back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/decode/ogg.h"
#include "samples/show_format.h"

namespace media {

// The longest tune written: what the intro's tune loader keeps of any file
// at the least (decode::kMinPcmCapBytes of decoded sound; more of larger
// files), 16 777 216 samples of 22050 Hz mono (12 min 40.9 s). So a
// converted tune is heard whole however well it compresses; hours more
// would cost minutes of encoding.
constexpr int64_t kMostTuneSamples = decode::kMinPcmCapBytes / (2 * kShowTuneChannels);

// ffmpeg's output options that end the sound a second past the longest
// tune, so a source of hours is never decoded whole.
std::vector<std::string> tuneLengthArguments();

// Put before the resampler: ffmpeg resamples a frame of the source at a
// time, so a WAV's frame of 2048 samples at 1 Hz became 45 million samples
// (and 900 MB) at once. Frames of 256 samples keep that under 250 MB at any
// rate and add about 15 % to ffmpeg's time on a normal tune.
constexpr const char* kTuneFrameFilter = "asetnsamples=n=256:p=0";

// The one line that says a tune was cut to the longest one.
std::string tuneCutNote(const std::filesystem::path& source);

// The largest picture decoded. ffmpeg's decoding and filtering take about
// 16 bytes a pixel (1.6 GB for 100 megapixels), and a picture becomes
// 800 x 600 anyway. 120 megapixels takes the pictures of cameras up to the
// 100-megapixel medium-format ones (11648 x 8736); it refuses the rare
// larger ones (150-megapixel backs, phones' 200-megapixel modes), which the
// message asks to scale down, and such as a 16000 x 16000 PNG of a few KB,
// which would take 4 GB.
constexpr int64_t kMostPicturePixels = 120'000'000;

// ffmpeg's input options that make its decoder refuse a larger picture
// before making room for it, whatever its format.
std::vector<std::string> pictureSizeArguments();

// The message for a picture ffmpeg refused as larger than that, naming its
// size when ffmpeg said it; nullopt when ffmpeg failed for another reason.
std::optional<std::string> pictureTooLarge(const std::filesystem::path& source,
                                           const std::string& ffmpegErrors);

}  // namespace media
