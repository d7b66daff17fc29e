#include "programs/capture/ffmpeg_command.h"

namespace capture {
namespace {

std::vector<std::string> rawVideoInput(const VideoSettings& s) {
  return {"-f",
          "rawvideo",
          "-pix_fmt",
          yuvMatrixOf(s) ? "yuv420p" : "rgb24",
          "-video_size",
          std::to_string(s.width) + "x" + std::to_string(s.height),
          "-framerate",
          std::to_string(s.rate),
          "-thread_queue_size",
          "64",
          "-i",
          "pipe:0"};
}

std::vector<std::string> soundInput(const VideoSettings& s) {
  return {"-f", "wav", "-i", s.sound.string()};
}

std::vector<std::string> encoders(const VideoSettings& s) {
  if (s.kind == VideoKind::Mkv) {
    // Lossless: every frame and sample comes back exactly.
    return {"-c:v", "ffv1", "-level", "3", "-slices", "16", "-c:a", "flac", "-f", "matroska"};
  }
  // Tuned for flat areas and hard edges; 4:2:0 and faststart for players
  // and video sites.
  return {"-c:v", "libx264", "-preset",   s.preset,     "-tune", "animation",
          "-crf", s.crf,     "-pix_fmt",  "yuv420p",    "-c:a",  "aac",
          "-b:a", "192k",    "-movflags", "+faststart", "-f",    "mp4"};
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Limited range in the matrix of the conversion, written into the H.264
// stream and the MP4 container alike, so players and video sites take the
// colours as they are instead of guessing; and the chroma sited at the
// centre of its 2 x 2 pixels, where the conversion takes it from.
std::vector<std::string> colourTags(const VideoSettings& s, ColourMatrix matrix) {
  const std::string name = ffmpegColourName(matrix);
  std::vector<std::string> tags = {"-color_range",
                                   "tv",
                                   "-colorspace",
                                   name,
                                   "-color_primaries",
                                   name,
                                   "-color_trc",
                                   name,
                                   "-chroma_sample_location",
                                   "center"};
  // Untold, ffmpeg's own conversion takes BT.601 whatever the tags say.
  if (s.ffmpegConverts) append(tags, {"-vf", "scale=out_color_matrix=" + name + ":out_range=tv"});
  return tags;
}

}  // namespace

std::optional<ColourMatrix> colourMatrixOf(const VideoSettings& settings) {
  if (settings.kind != VideoKind::Mp4) return std::nullopt;
  return colourMatrixFor(settings.width, settings.height);
}

std::optional<ColourMatrix> yuvMatrixOf(const VideoSettings& settings) {
  return settings.ffmpegConverts ? std::nullopt : colourMatrixOf(settings);
}

std::vector<std::string> ffmpegArguments(const VideoSettings& settings) {
  std::vector<std::string> arguments = {"ffmpeg",    "-hide_banner", "-nostats",
                                        "-loglevel", "error",        "-y"};
  append(arguments, rawVideoInput(settings));
  append(arguments, soundInput(settings));
  append(arguments, {"-map", "0:v", "-map", "1:a"});
  append(arguments, encoders(settings));
  if (const auto matrix = colourMatrixOf(settings))
    append(arguments, colourTags(settings, *matrix));
  // The muxer is named above: the staged file's name says nothing.
  arguments.push_back(settings.output.string());
  return arguments;
}

}  // namespace capture
