// Everything a run writes, as the command line asked: PNG frames, the WAV
// sound, the video and the contact sheet. Files are opened before the show
// runs, so a path that can't be written is found before the long part.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless/headless_device.h"
#include "tools/capture/capture_options.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/contact_sheet.h"
#include "tools/capture/rgb_frame.h"
#include "tools/capture/temporary_file.h"
#include "tools/capture/video_encoder.h"
#include "tools/capture/wav_file.h"

namespace capture {

class CaptureOutputs {
 public:
  // Opens every output. Output paths should be absolute: the show may run in
  // another directory. On failure returns false with an error naming the
  // path; nothing is written when ffmpeg is missing.
  bool open(const CaptureOptions& options, std::string& error);
  // In the show's directory, just before the run: the video's sound track is
  // made and ffmpeg started.
  bool start(std::string& error);

  // The handlers that pass the run to the outputs.
  ShowHandlers handlers();
  // Completes every file. Reports the first failure, after trying them all.
  bool finish(std::string& error);

 private:
  bool openPngFolder(std::string& error);
  bool openSheet(std::string& error);
  bool prepareVideo(std::string& error);
  bool addFrame(int frame, int scriptState, const headless::Image& image, std::string& error);
  bool addSound(const int16_t* samples, size_t frames, std::string& error);
  bool writeFramePng(int frame, std::string& error);
  bool finishSheet(std::string& error);

  CaptureOptions options_;
  RgbFrame rgb_;
  std::optional<WavFile> wav_;
  std::optional<ContactSheet> sheet_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> sheetFile_{nullptr, std::fclose};
  std::filesystem::path ffmpeg_;
  TemporaryFile videoSound_;
  std::optional<VideoEncoder> video_;
};

// The message for a missing ffmpeg program.
std::string ffmpegMissingMessage();

}  // namespace capture
