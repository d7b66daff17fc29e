// Everything a run writes, as the command line asked: PNG frames, the WAV
// sound, the video and the contact sheet. Each is staged under a temporary
// name beside its target before the show runs, so a path that can't be
// written is found before the long part; only a run that completes every
// output moves them into place. A run that fails or is interrupted leaves
// every existing file as it was and no temporary file anywhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/headless/headless_device.h"
#include "programs/capture/capture_options.h"
#include "programs/capture/capture_run.h"
#include "programs/capture/contact_sheet.h"
#include "programs/capture/frame_folder.h"
#include "programs/capture/frame_pipeline.h"
#include "programs/capture/rgb_frame.h"
#include "programs/capture/staged_file.h"
#include "programs/capture/video_encoder.h"
#include "programs/capture/wav_file.h"

namespace capture {

class CaptureOutputs {
 public:
  CaptureOutputs() = default;
  ~CaptureOutputs();  // abandons whatever was not committed
  CaptureOutputs(const CaptureOutputs&) = delete;
  CaptureOutputs& operator=(const CaptureOutputs&) = delete;

  // Stages every output. Output paths should be absolute: the show may run
  // in another directory. On failure returns false with an error naming the
  // path; nothing is staged when ffmpeg is missing.
  bool open(const CaptureOptions& options, std::string& error);
  // In the show's directory, just before the run: the video's sound track is
  // made, ffmpeg and the frame threads started.
  bool start(std::string& error);

  // The handlers that pass the run to the outputs.
  ShowHandlers handlers();
  // Completes every staged file. Reports the first failure, after trying
  // them all.
  bool finish(std::string& error);
  // Moves every output into place.
  bool commit(std::string& error);
  // Stops ffmpeg and the frame threads, and removes everything staged.
  void abandon();

 private:
  bool openPngFolder(std::string& error);
  bool prepareVideo(std::string& error);
  bool addFrame(int frame, int scriptState, const headless::Image& image, std::string& error);
  bool finishSheet(std::string& error);
  int jobs() const;

  CaptureOptions options_;
  RgbFrame rgb_;
  FrameFolder pngFolder_;
  StagedFile wavFile_;
  std::optional<WavFile> wav_;
  StagedFile sheetFile_;
  std::optional<ContactSheet> sheet_;
  std::filesystem::path ffmpeg_;
  StagedFile videoFile_;
  StagedFile videoSound_;  // never committed
  std::optional<VideoEncoder> video_;
  std::optional<FramePipeline> pipeline_;
};

// The message for a missing ffmpeg program.
std::string ffmpegMissingMessage();

}  // namespace capture
