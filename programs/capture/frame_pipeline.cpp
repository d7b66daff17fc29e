#include "programs/capture/frame_pipeline.h"

#include <algorithm>

#include "programs/capture/png_file.h"
#include "programs/shared/interruption.h"

namespace capture {
namespace {

// What the slots may hold: past it, fewer slots than the threads could use.
constexpr size_t kSlotMemory = size_t{512} << 20;
// The fewest that still let the show, a worker and the writer each hold one
// (a writer that lends frames holds its last one too, freed by the next).
constexpr size_t kFewestSlots = 3;

}  // namespace

FramePipeline::~FramePipeline() {
  stop();
}

void FramePipeline::start(PipelineSettings settings) {
  settings_ = std::move(settings);
  const size_t pixels = static_cast<size_t>(settings_.width) * settings_.height;
  size_t finishedPixels = pixels;
  if (settings_.scaler) {
    const SharpLayout& layout = settings_.scaler->layout();
    finishedPixels = static_cast<size_t>(layout.width) * layout.height;
  }
  // RGB frames only for PNGs, or for a video that takes RGB.
  size_t slotBytes = pixels * 4;
  if (settings_.png || !settings_.yuv) {
    slotBytes += pixels * 3;
    if (settings_.scaler) slotBytes += finishedPixels * 3;
  }
  if (settings_.yuv) slotBytes += finishedPixels * 3 / 2;
  workers_ = std::vector<Worker>(static_cast<size_t>(settings_.jobs));
  if (settings_.jobs == 1) {
    inline_ = true;
    slots_ = std::vector<Slot>(1);
    return;
  }
  // Each worker holds a slot, the writer one and the show one; twice that
  // lets a slow frame not stall the others.
  const size_t busy = static_cast<size_t>(settings_.jobs) + 2;
  slots_ = std::vector<Slot>(std::clamp(kSlotMemory / slotBytes, kFewestSlots, 2 * busy));
  // A frame at least a pipe's worth is lent to the pipe, not copied: it is
  // out of the pipe once the next one is in, so the writer holds one slot.
  lend_ =
      settings_.video && settings_.yuv && finishedPixels * 3 / 2 >= settings_.video->pipeBytes();
  const shared::InterruptionsHeld held;  // the threads inherit the mask
  for (Worker& worker : workers_) worker.thread = std::thread([this, &worker] { work(worker); });
  if (settings_.video) writer_ = std::thread([this] { writeVideo(); });
}

bool FramePipeline::add(int frame, const headless::Image& image, bool png, std::string& error) {
  if (inline_) {
    Slot& slot = slots_[0];
    slot.frame = frame;
    slot.png = png;
    if (!process(image, slot, workers_[0], error)) return false;
    return !settings_.video || sendToVideo(slot, false, error);
  }
  std::unique_lock lock(mutex_);
  Slot& slot = slotOf(added_);
  changed_.wait(lock, [&] { return slot.state == State::Free || !error_.empty(); });
  if (!error_.empty()) {
    error = error_;
    return false;
  }
  // A free slot belongs to the show alone until it is queued.
  lock.unlock();
  slot.frame = frame;
  slot.png = png;
  slot.width = image.width;
  slot.height = image.height;
  slot.redHigh = image.redHigh;
  slot.pixels.assign(image.pixels, image.pixels + static_cast<size_t>(image.width) * image.height);
  lock.lock();
  slot.state = State::Waiting;
  queue_.push_back(added_++);
  changed_.notify_all();
  return true;
}

void FramePipeline::work(Worker& worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Slot& slot = slotOf(queue_.front());
    queue_.pop_front();
    slot.state = State::Working;
    const bool skip = !error_.empty();
    lock.unlock();
    std::string failure;
    const headless::Image image{slot.width, slot.height, slot.pixels.data(), slot.redHigh};
    const bool done = skip || process(image, slot, worker, failure);
    lock.lock();
    if (!done) fail(failure);
    if (settings_.video) {
      slot.state = State::Done;
    } else {
      slot.state = State::Free;
      ++released_;
    }
    changed_.notify_all();
  }
}

void FramePipeline::writeVideo() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Slot& slot = slotOf(written_);
    changed_.wait(lock,
                  [&] { return stopping_ || (written_ < added_ && slot.state == State::Done); });
    if (stopping_) return;
    const bool skip = !error_.empty();
    lock.unlock();
    std::string failure;
    const bool done = skip || sendToVideo(slot, lend_, failure);
    lock.lock();
    if (!done) fail(failure);
    if (lent_) {
      // The frame before is out of the pipe now: this one filled it.
      slotOf(written_ - 1).state = State::Free;
      ++released_;
    }
    lent_ = lend_;
    if (!lent_) {
      slot.state = State::Free;
      ++released_;
    }
    ++written_;
    changed_.notify_all();
  }
}

bool FramePipeline::process(const headless::Image& image, Slot& slot, Worker& worker,
                            std::string& error) const {
  if (settings_.video && settings_.yuv && !slot.png) {
    // Straight to the video's planes: no RGB frame between.
    if (settings_.scaler) {
      settings_.scaler->scale(image, *settings_.yuv, slot.yuv, worker.scratch);
    } else {
      convertToYuv420(image, *settings_.yuv, slot.yuv);
    }
    return true;
  }
  if (settings_.scaler) {
    settings_.scaler->scale(image, slot.scaled, worker.scratch);
  } else {
    slot.rgb.assign(image);
  }
  if (settings_.video && settings_.yuv) {
    convertToYuv420(finished(slot), *settings_.yuv, slot.yuv, pictureArea());
  }
  if (!slot.png) return true;
  const std::string name = pngName(slot.frame);
  std::string reason;
  if (writePngFile(settings_.png->stagedPath(name), finished(slot), reason)) return true;
  error = "cannot write " + (settings_.png->folder() / name).string() + ": " + reason;
  return false;
}

std::optional<FrameArea> FramePipeline::pictureArea() const {
  if (!settings_.scaler) return std::nullopt;
  const SharpLayout& layout = settings_.scaler->layout();
  return FrameArea{layout.left, layout.top, layout.shownWidth, layout.shownHeight};
}

bool FramePipeline::sendToVideo(const Slot& slot, bool lend, std::string& error) const {
  if (lend)
    return settings_.video->lendFrame(slot.yuv.planes.data(), slot.yuv.planes.size(), error);
  if (settings_.yuv)
    return settings_.video->addFrame(slot.yuv.planes.data(), slot.yuv.planes.size(), error);
  return settings_.video->addFrame(finished(slot), error);
}

void FramePipeline::fail(const std::string& error) {
  if (error_.empty()) error_ = error;
}

bool FramePipeline::finish(std::string& error) {
  if (inline_) return true;
  {
    std::unique_lock lock(mutex_);
    // With a video, every frame is done once written (the last may stay lent).
    const int64_t& done = settings_.video ? written_ : released_;
    changed_.wait(lock, [&] { return done == added_ || !error_.empty(); });
  }
  stop();
  error = error_;
  return error_.empty();
}

void FramePipeline::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (Worker& worker : workers_) {
    if (worker.thread.joinable()) worker.thread.join();
  }
  if (writer_.joinable()) writer_.join();
}

}  // namespace capture
