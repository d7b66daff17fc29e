/*
 * Passes the frames and samples of one run on to the outputs that were asked for. The calls go in
 * order: open, start, the handlers while the show runs, then finish. The sound file, sheet and
 * video are optional members that stay empty when not wanted, which is how the later steps know
 * what to skip. The picture outputs share one RGB buffer, refilled for each frame that at least
 * one of them needs.
 */
#include "tools/capture/capture_outputs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/capture/png_file.h"
#include "tools/capture/program_search.h"
#include "tools/capture/sound_track.h"

namespace capture {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

std::string cannot(const char* doing, const std::filesystem::path& path, const std::string& why) {
  return std::string("cannot ") + doing + " " + path.string() + ": " + why;
}

// Whether the file can be created or replaced, leaving no new file behind.
bool probeWritable(const std::filesystem::path& path, std::string& error) {
  // With an error code, exists returns false on trouble instead of throwing; the open below then
  // gives the reason.
  std::error_code ignored;
  const bool existed = std::filesystem::exists(path, ignored);
  // Without O_TRUNC the contents of an existing file survive the probe.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = cannot("write", path, std::strerror(errno));
    return false;
  }
  close(fd);
  if (!existed) unlink(path.c_str());
  return true;
}

// Zeros keep the names in frame order when sorted: frame 714 becomes frame-000714.png.
std::string pngName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  return name;
}

}  // namespace

std::string ffmpegMissingMessage() {
  return "--video needs the ffmpeg program, which is not on PATH: install the Debian package "
         "ffmpeg";
}

bool CaptureOutputs::open(const CaptureOptions& options, std::string& error) {
  options_ = options;
  // The video goes first because the other outputs create files or folders, which must not happen
  // when ffmpeg is missing.
  if (!options.video.empty() && !prepareVideo(error)) return false;
  if (!options.pngDir.empty() && !openPngFolder(error)) return false;
  if (!options.wav.empty()) {
    wav_.emplace();
    if (!wav_->open(options.wav, kSoundChannels, kSoundRate, error)) return false;
  }
  return options.sheet.empty() || openSheet(error);
}

bool CaptureOutputs::prepareVideo(std::string& error) {
  const auto ffmpeg = findOnPath("ffmpeg");
  if (!ffmpeg) {
    error = ffmpegMissingMessage();
    return false;
  }
  ffmpeg_ = *ffmpeg;
  // The temporary sound file is made only once the video's own path has proved writable.
  return probeWritable(options_.video, error) && videoSound_.create(".wav", error);
}

bool CaptureOutputs::openPngFolder(std::string& error) {
  std::error_code failure;
  std::filesystem::create_directories(options_.pngDir, failure);
  if (failure) {
    error = cannot("create", options_.pngDir, failure.message());
    return false;
  }
  // create_directories also succeeds for a folder that already exists, even a read-only one, so
  // write access is asked for separately.
  if (access(options_.pngDir.c_str(), W_OK) != 0) {
    error = cannot("write into", options_.pngDir, std::strerror(errno));
    return false;
  }
  return true;
}

bool CaptureOutputs::openSheet(std::string& error) {
  // The "e" closes the file in programs started later, so ffmpeg doesn't inherit it.
  sheetFile_.reset(std::fopen(options_.sheet.c_str(), "wbe"));
  if (!sheetFile_) {
    error = cannot("write", options_.sheet, std::strerror(errno));
    return false;
  }
  sheet_.emplace(options_.frames, options_.rate);
  return true;
}

bool CaptureOutputs::start(std::string& error) {
  if (options_.video.empty()) return true;
  const RunRequest request{options_.frames, options_.rate};
  // The encoder gets the sound as a finished file, so the whole track is rendered before the first
  // frame.
  if (!renderSoundTrack(request, videoSound_.path(), error)) return false;
  VideoSettings settings;
  settings.ffmpeg = ffmpeg_;
  settings.output = options_.video;
  settings.sound = videoSound_.path();
  settings.kind = options_.videoKind;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.rate = options_.rate;
  video_.emplace();
  return video_->start(settings, error);
}

ShowHandlers CaptureOutputs::handlers() {
  ShowHandlers handlers;
  // The handlers hold `this`, so the object must stay in place for as long as they are used.
  handlers.frame = [this](int frame, int state, const headless::Image& image, std::string& error) {
    return addFrame(frame, state, image, error);
  };
  // Only the WAV file listens to the run's sound; the video has its own track from start().
  if (wav_) {
    handlers.sound = [this](const int16_t* samples, size_t frames, std::string& error) {
      return addSound(samples, frames, error);
    };
  }
  return handlers;
}

bool CaptureOutputs::addFrame(int frame, int scriptState, const headless::Image& image,
                              std::string& error) {
  // --at narrows the PNG files alone; the sheet and the video still see the other frames.
  const bool png = !options_.pngDir.empty() && (!options_.at || options_.at->contains(frame));
  const bool sheet = sheet_ && sheet_->isTurningPoint(frame, scriptState);
  // Spares the pixel conversion for frames that no output wants.
  if (!png && !sheet && !video_) return true;
  rgb_.assign(image);
  if (png && !writeFramePng(frame, error)) return false;
  if (sheet) sheet_->keep(frame, rgb_);
  return !video_ || video_->addFrame(rgb_, error);
}

bool CaptureOutputs::writeFramePng(int frame, std::string& error) {
  return writePngFile(options_.pngDir / pngName(frame), rgb_, error);
}

bool CaptureOutputs::addSound(const int16_t* samples, size_t frames, std::string& error) {
  return wav_->add(samples, frames, error);
}

bool CaptureOutputs::finish(std::string& error) {
  // Separate strings keep a later failure from overwriting an earlier one. If several fail, the
  // WAV file's error is reported before the video's, and the video's before the sheet's.
  std::string wavError, videoError, sheetError;
  const bool wav = !wav_ || wav_->finish(wavError);
  const bool video = !video_ || video_->finish(videoError);
  const bool sheet = !sheet_ || finishSheet(sheetError);
  error = !wav ? wavError : !video ? videoError : sheetError;
  return wav && video && sheet;
}

bool CaptureOutputs::finishSheet(std::string& error) {
  std::string reason;
  const bool written = writePng(sheetFile_.get(), sheet_->compose(), reason);
  // Buffered data may reach the disk only here, so closing can be the first step to fail.
  // release() keeps the pointer from closing the file a second time.
  const bool closed = std::fclose(sheetFile_.release()) == 0;
  // errno counts only if closing was the first failure; otherwise the reason from writePng stays.
  if (!closed && written) reason = std::strerror(errno);
  if (written && closed) return true;
  error = cannot("write", options_.sheet, reason);
  return false;
}

}  // namespace capture
