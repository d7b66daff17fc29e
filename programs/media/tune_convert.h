// A user's tune made into one the intro plays whole at its own speed and
// pitch: decoded, mixed down to mono and resampled to 22050 Hz by ffmpeg
// (with the SoX resampler, by way of 11025 Hz so that nothing is left above
// what each of the show's channels carries), encoded as Ogg Vorbis by
// libvorbisenc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace media {

// Converts the first sound stream of `source` with the `ffmpeg` program; an
// Ogg Vorbis source is decoded by the intro's own decoder first and handed
// to ffmpeg as raw sound, as ffmpeg's Ogg reader misplaces the end of some.
// The encoding follows the decoding as the sound arrives; `onProgress` gets
// the seconds of sound converted so far. The result holds the source's
// length at 22050 Hz to within a sample: nothing is added at either end, so
// a tune that loops seamlessly still does. A source longer than the
// longest tune (media_limits.h) is cut there, with `note` saying so. On
// failure returns false with `error` holding what ffmpeg said.
bool convertTune(const std::filesystem::path& ffmpeg, const std::filesystem::path& source,
                 const std::function<void(double seconds)>& onProgress, std::vector<uint8_t>& ogg,
                 std::string& note, std::string& error);

// The source's length in seconds as ffprobe reads it from its headers, when
// it can (for showing progress).
std::optional<double> probeDuration(const std::filesystem::path& ffprobe,
                                    const std::filesystem::path& source);

}  // namespace media
