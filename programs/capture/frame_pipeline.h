// The frames of a run made ready on worker threads while the show composes
// the next ones: each image is turned into RGB, scaled when asked, written
// as a PNG file and, for a video that takes them so, converted to Y'CbCr
// 4:2:0 (the encoder then only encodes); a frame only such a video needs is
// scaled and converted two rows at a time, with no RGB frame between. A
// writer thread hands the finished
// frames to the video encoder strictly in their order. A fixed ring of slots bounds the
// memory: the show waits when every slot is busy. With one job there are no
// threads: each frame is done on the show's thread, straight from the
// composed image, which on one core beats handing it over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless_device.h"
#include "programs/capture/frame_folder.h"
#include "programs/capture/rgb_frame.h"
#include "programs/capture/sharp_scaler.h"
#include "programs/capture/video_encoder.h"
#include "programs/capture/yuv_frame.h"

namespace capture {

struct PipelineSettings {
  int width = 800;  // of the composed images
  int height = 600;
  int jobs = 1;                       // worker threads
  std::optional<SharpScaler> scaler;  // none: frames as composed
  const FrameFolder* png = nullptr;   // where PNG frames go; none: no PNGs
  VideoEncoder* video = nullptr;      // none: no video
  std::optional<ColourMatrix> yuv;    // the video's frames as yuv420p; none: rgb24
};

class FramePipeline {
 public:
  FramePipeline() = default;
  ~FramePipeline();
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;

  // Starts the threads, which take no signals (see programs/shared/interruption.h).
  void start(PipelineSettings settings);
  // Takes a copy of the image, to be written as a PNG when `png`; waits
  // while every slot is busy. Returns false with the first error once any
  // frame failed.
  bool add(int frame, const headless::Image& image, bool png, std::string& error);
  // Waits for every frame given; returns false with the first error.
  bool finish(std::string& error);
  // Stops the threads once their current frames are done; frames not yet
  // started are dropped.
  void stop();

 private:
  enum class State { Free, Waiting, Working, Done };
  struct Slot {
    State state = State::Free;
    int frame = 0;
    bool png = false;
    int width = 0;
    int height = 0;
    bool redHigh = true;
    std::vector<uint32_t> pixels;
    RgbFrame rgb;     // as composed
    RgbFrame scaled;  // at --size
    YuvFrame yuv;     // for the video, when it takes yuv420p
  };
  struct Worker {
    std::thread thread;
    SharpScaler::Scratch scratch;
  };

  void work(Worker& worker);
  void writeVideo();
  bool process(const headless::Image& image, Slot& slot, Worker& worker, std::string& error) const;
  const RgbFrame& finished(const Slot& slot) const {
    return settings_.scaler ? slot.scaled : slot.rgb;
  }
  bool sendToVideo(const Slot& slot, bool lend, std::string& error) const;
  // Where a scaled frame's picture lies: the rest is black.
  std::optional<FrameArea> pictureArea() const;
  void fail(const std::string& error);  // with mutex_ held
  Slot& slotOf(int64_t sequence) { return slots_[sequence % slots_.size()]; }

  PipelineSettings settings_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::deque<int64_t> queue_;  // frames waiting for a worker, oldest first
  int64_t added_ = 0;          // frames given
  int64_t released_ = 0;       // frames whose slot is free again
  int64_t written_ = 0;        // frames the writer has handed to the video
  bool stopping_ = false;
  bool inline_ = false;  // one job: all on the show's thread
  bool lend_ = false;    // the writer lends the video its frames (VideoEncoder::lendFrame)
  bool lent_ = false;    // the last frame written is still lent: its slot stays Done
  std::string error_;
  std::vector<Worker> workers_;
  std::thread writer_;
};

}  // namespace capture
