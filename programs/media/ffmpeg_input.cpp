#include "programs/media/ffmpeg_input.h"

#include <stdlib.h>

#include <cctype>
#include <sstream>
#include <system_error>

#include "programs/shared/stale_staging.h"

namespace media {

// Single-file picture and sound formats. Left out on purpose: playlists and
// manifests (hls, dash), concatenation (concat), numbered sequences of files
// (image2's patterns, which the bare name below never holds anyway), capture
// devices, network and generated inputs.
const char* const kAllowedDemuxers =
    // pictures
    "image2,png_pipe,apng,jpeg_pipe,jpegls_pipe,jpegxl_pipe,j2k_pipe,webp_pipe,gif,gif_pipe,"
    "bmp_pipe,tiff_pipe,ppm_pipe,pgm_pipe,pbm_pipe,pam_pipe,pcx_pipe,psd_pipe,qoi_pipe,sgi_pipe,"
    "sunrast_pipe,xbm_pipe,xpm_pipe,xwd_pipe,dpx_pipe,exr_pipe,svg_pipe,ico,"
    // sound, alone or in a video's container
    "ogg,mp3,flac,wav,w64,aiff,caf,au,aac,ac3,eac3,dts,wv,ape,tta,tak,mpc,mpc8,amr,voc,loas,"
    "mov,matroska,avi,asf,mpeg,mpegts,flv,nut";

const char* const kTemporaryPrefix = "drifnox-media-";

namespace {

constexpr size_t kMessageLines = 4;

// The source's extension when it is a plain one (letters and digits).
std::string plainExtension(const std::filesystem::path& source) {
  const std::string extension = source.extension().string();
  if (extension.size() < 2 || extension.size() > 9) return {};
  for (size_t i = 1; i < extension.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(extension[i]))) return {};
  }
  return extension;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

FfmpegInput::~FfmpegInput() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool FfmpegInput::open(const std::filesystem::path& source, std::string& error) {
  std::error_code ec;
  source_ = source;
  const std::filesystem::path target = std::filesystem::absolute(source, ec);
  std::string pattern =
      (std::filesystem::temp_directory_path(ec) / shared::stagingPattern(kTemporaryPrefix))
          .string();
  if (ec || !mkdtemp(pattern.data())) {
    error = "cannot make a temporary folder for ffmpeg's input";
    return false;
  }
  folder_ = pattern;
  link_ = folder_ / ("input" + plainExtension(source));
  std::filesystem::create_symlink(target, link_, ec);
  if (ec) {
    error = "cannot link " + source.string() + " for ffmpeg: " + ec.message();
    return false;
  }
  return true;
}

int removeStaleTemporaries() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return ec ? 0 : shared::removeStaleStaging(folder, kTemporaryPrefix);
}

std::vector<std::string> FfmpegInput::inputArguments() const {
  return {"-protocol_whitelist", "file", "-format_whitelist",
          kAllowedDemuxers,      "-i",   "file:" + link_.filename().string()};
}

ProgramLimits FfmpegInput::limits(std::chrono::seconds timeLimit) const {
  return {timeLimit, folder_};
}

std::string FfmpegInput::messageOf(const ProgramResult& result, const std::string& wanted) const {
  if (!result.started || result.timedOut || result.interruptedBy != 0) {
    return source_.string() + ": " + result.failure;
  }
  if (result.errors.find("matches no streams") != std::string::npos) {
    return source_.string() + ": ffmpeg finds no " + wanted + " in it";
  }
  // "[hls @ 0x...] Format not on whitelist '...'"
  const size_t refused = result.errors.find("Format not on whitelist");
  if (refused != std::string::npos) {
    const size_t open = result.errors.rfind('[', refused);
    const size_t at = result.errors.find(" @", open == std::string::npos ? 0 : open);
    const std::string format = open != std::string::npos && at < refused
                                   ? " (" + result.errors.substr(open + 1, at - open - 1) + ")"
                                   : "";
    return source_.string() + ": ffmpeg reads it as a format" + format +
           " that drifnox-media does not open: only a " + wanted +
           " held in the one file, not a playlist or a list of other files";
  }
  std::string text = result.errors;
  replaceAll(text, "file:" + link_.filename().string(), link_.filename().string());
  replaceAll(text, link_.filename().string(), source_.string());
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    // ffmpeg's advice on its own command line is no help to our user.
    if (line.empty() || line.rfind("To ignore this", 0) == 0) continue;
    if (!lines.empty() && lines.back() == line) continue;
    lines.push_back(line);
  }
  if (lines.size() > kMessageLines) lines.erase(lines.begin(), lines.end() - kMessageLines);
  std::string message;
  for (const std::string& line : lines) message += (message.empty() ? "" : "; ") + line;
  if (message.empty()) {
    message = result.exitCode >= 0
                  ? "ffmpeg failed with exit code " + std::to_string(result.exitCode)
                  : "ffmpeg was stopped by a signal";
  }
  // ffmpeg often starts with the file's name itself.
  const std::string name = source_.string();
  if (message.rfind(name + ": ", 0) == 0) return message;
  return name + ": " + message;
}

}  // namespace media
