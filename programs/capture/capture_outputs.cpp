/*
 * Carries the outputs of a capture from staging to their final place. The calls run in the order
 * open, start, the handlers during the show, finish and commit; abandon drops whatever is still
 * staged. Each composed frame passes through addFrame, which offers it to the contact sheet and
 * then to the pipeline behind the PNG files and the video. The WAV file's sound arrives block by
 * block through the sound handler, while the video's own track is rendered in start.
 */
#include "programs/capture/capture_outputs.h"

#include "programs/capture/available_cores.h"
#include "programs/capture/png_file.h"
#include "programs/capture/program_search.h"
#include "programs/capture/sound_track.h"

namespace capture {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

}  // namespace

std::string ffmpegMissingMessage() {
  return "--video needs the ffmpeg program, which is not on PATH: install the Debian package "
         "ffmpeg";
}

CaptureOutputs::~CaptureOutputs() {
  abandon();
}

// The options are copied first because prepareVideo and the later calls read the copy. After a
// failure, what was already staged stays until abandon.
bool CaptureOutputs::open(const CaptureOptions& options, std::string& error) {
  options_ = options;
  if (!options.video.empty() && !prepareVideo(error)) return false;
  if (!options.pngDir.empty() && !pngFolder_.create(options.pngDir, error)) return false;
  if (!options.wav.empty()) {
    if (!wavFile_.create(options.wav, "part", error)) return false;
    wav_.emplace();
    const RunRequest request{options.frames, options.rate};
    if (!wav_->open(wavFile_.path(), options.wav, kSoundChannels, kSoundRate,
                    soundFramesToHold(request), error)) {
      return false;
    }
  }
  if (!options.sheet.empty()) {
    if (!sheetFile_.create(options.sheet, "part", error)) return false;
    sheet_.emplace(options.frames, options.rate, options.sheetShrink);
  }
  return true;
}

bool CaptureOutputs::prepareVideo(std::string& error) {
  const auto ffmpeg = findOnPath("ffmpeg");
  if (!ffmpeg) {
    error = ffmpegMissingMessage();
    return false;
  }
  ffmpeg_ = *ffmpeg;
  return videoFile_.create(options_.video, "part", error) &&
         videoSound_.create(options_.video, "sound", error);
}

int CaptureOutputs::jobs() const {
  return options_.jobs > 0 ? options_.jobs : availableCores();
}

bool CaptureOutputs::start(std::string& error) {
  PipelineSettings pipeline;
  pipeline.width = kWidth;
  pipeline.height = kHeight;
  pipeline.jobs = jobs();
  if (options_.size)
    pipeline.scaler.emplace(kWidth, kHeight, options_.size->width, options_.size->height);
  if (!options_.pngDir.empty()) pipeline.png = &pngFolder_;
  if (!options_.video.empty()) {
    const RunRequest request{options_.frames, options_.rate};
    // ffmpeg takes this file by its path as its second input, so the track is rendered before the
    // encoder starts.
    if (!renderSoundTrack(request, videoSound_.path(), options_.video, error)) return false;
    VideoSettings settings;
    settings.ffmpeg = ffmpeg_;
    settings.output = videoFile_.path();
    settings.name = options_.video;
    settings.sound = videoSound_.path();
    settings.kind = options_.videoKind;
    // ffmpeg reads raw frames from a pipe and must be told their size, which is the scaler's when
    // there is one.
    settings.width = pipeline.scaler ? pipeline.scaler->layout().width : kWidth;
    settings.height = pipeline.scaler ? pipeline.scaler->layout().height : kHeight;
    settings.rate = options_.rate;
    settings.crf = options_.crf;
    settings.preset = options_.preset;
    video_.emplace();
    if (!video_->start(settings, error)) return false;
    pipeline.video = &*video_;
    pipeline.yuv = yuvMatrixOf(settings);
  }
  // The settings carry pointers to pngFolder_ and the encoder in video_, so both must outlive the
  // pipeline's work. A run with only a WAV file or a sheet has no pipeline.
  if (pipeline.png || pipeline.video) pipeline_.emplace().start(std::move(pipeline));
  return true;
}

ShowHandlers CaptureOutputs::handlers() {
  ShowHandlers handlers;
  handlers.frame = [this](int frame, int state, const headless::Image& image, std::string& error) {
    return addFrame(frame, state, image, error);
  };
  // Without a WAV file the handler stays empty, and runShow passes over it.
  if (wav_) {
    handlers.sound = [this](const int16_t* samples, size_t frames, std::string& error) {
      return wav_->add(samples, frames, error);
    };
  }
  return handlers;
}

bool CaptureOutputs::addFrame(int frame, int scriptState, const headless::Image& image,
                              std::string& error) {
  // The sheet follows the script state from frame to frame, so it is asked before the early return
  // below.
  if (sheet_ && sheet_->isTurningPoint(frame, scriptState)) {
    rgb_.assign(image);
    sheet_->keep(frame, rgb_);
  }
  // The list in `at` narrows the PNG files only: if it holds just frame 100, frame 99 still goes
  // to the video, with png false.
  const bool png = !options_.pngDir.empty() && (!options_.at || options_.at->contains(frame));
  if (!pipeline_ || (!png && !video_)) return true;
  return pipeline_->add(frame, image, png, error);
}

bool CaptureOutputs::finish(std::string& error) {
  std::string framesError, wavError, videoError, sheetError;
  // The pipeline feeds the video, so it finishes first.
  const bool frames = !pipeline_ || pipeline_->finish(framesError);
  const bool wav = !wav_ || wav_->finish(wavError);
  const bool video = !video_ || video_->finish(videoError);
  const bool sheet = !sheet_ || finishSheet(sheetError);
  // The first failure in this order is reported; when all succeed, error ends up empty.
  error = !frames ? framesError : !wav ? wavError : !video ? videoError : sheetError;
  return frames && wav && video && sheet;
}

bool CaptureOutputs::finishSheet(std::string& error) {
  std::string reason;
  if (writePngFile(sheetFile_.path(), sheet_->compose(), reason)) return true;
  error = "cannot write " + options_.sheet.string() + ": " + reason;
  return false;
}

bool CaptureOutputs::commit(std::string& error) {
  videoSound_.discard();
  return pngFolder_.commit(error) && wavFile_.commit(error) && videoFile_.commit(error) &&
         sheetFile_.commit(error);
}

void CaptureOutputs::abandon() {
  // ffmpeg first: a frame thread may be blocked writing to it.
  if (video_) video_->kill();
  // The pipeline holds a pointer to the encoder, so it is stopped before video_ is destroyed.
  if (pipeline_) pipeline_->stop();
  video_.reset();
  wav_.reset();
  pngFolder_.discard();
  wavFile_.discard();
  videoFile_.discard();
  videoSound_.discard();
  sheetFile_.discard();
}

}  // namespace capture
