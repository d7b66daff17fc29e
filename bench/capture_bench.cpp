// drifnox-capture's speed: as a multiple of real time (x_realtime: seconds
// of show captured per second of wall time), and against ffmpeg doing the
// same encode on the same cores.
// - Sound alone.
// - Video through ffmpeg against ffmpeg encoding the same frames from memory
//   (800x600, the show's first 2 s): near 1, the encoder sets the pace.
// - PNG frames on N cores against ffmpeg's PNG encoder on the same N cores
//   (-compression_level 1 -pred sub): frames 841-1080, full pictures. Both
//   run the same show for those frames; ffmpeg gets them down a pipe.
// - 1080p and 4K H.264 (--size, the default x264 settings) on 4 cores,
//   frames 841-1080 and 841-960, against ffmpeg with the same settings fed
//   the same frames from memory, scaled and converted (the encoder alone),
//   and scaled only, as rgb24 (ffmpeg's own conversion in the pipeline).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/interleave.h"
#include "bench/ratio_reporter.h"
#include "bench/sample_folder.h"
#include "programs/capture/capture_outputs.h"
#include "programs/capture/capture_run.h"
#include "programs/capture/frame_pipeline.h"
#include "programs/capture/sharp_scaler.h"
#include "programs/capture/sound_track.h"
#include "programs/capture/video_encoder.h"
#include "programs/capture/yuv_frame.h"
#include "programs/shared/child_process.h"
#include "samples/sample_media.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 60;
constexpr int kSoundFrames = 600;  // 10 s of show
constexpr int kVideoFrames = 120;  // 2 s; held in memory for the baseline
constexpr int kDenseFirst = 841;   // a stretch of full pictures
constexpr int kPngFrames = 240;
constexpr int kHdCores = 4;  // for the 1080p and 4K videos

// The sample media in a folder of their own, made the current directory.
struct Workspace {
  fs::path dir = fs::temp_directory_path() / "drifnox-bench-capture";
  Workspace() {
    bench::writeSampleFolder(dir);
    fs::current_path(dir);
  }
  ~Workspace() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(dir, ignored);
  }
};

Workspace* workspace = nullptr;

// The library keeps the message's pointer, so it must outlive the run.
void fail(benchmark::State& state, const std::string& error) {
  static std::string kept;
  kept = error;
  state.SkipWithError(kept.c_str());
}

void countShowSeconds(benchmark::State& state, int frames) {
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(frames) / kRate * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

// The process on its first `cores` allowed CPUs while it lives; threads and
// children made meanwhile inherit that.
class PinnedToCores {
 public:
  explicit PinnedToCores(int cores) {
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0, left = cores; cpu < CPU_SETSIZE && left > 0; ++cpu) {
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &chosen);
        --left;
      }
    }
    sched_setaffinity(0, sizeof chosen, &chosen);
  }
  ~PinnedToCores() { sched_setaffinity(0, sizeof saved_, &saved_); }

 private:
  cpu_set_t saved_;
};

fs::path emptyFolder(const std::string& name) {
  const fs::path folder = workspace->dir / name;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  return folder;
}

// What drifnox-capture does after reading its command line.
void capture(benchmark::State& state, const capture::CaptureOptions& options) {
  capture::CaptureOutputs outputs;
  std::string error;
  if (!outputs.open(options, error) || !outputs.start(error)) return fail(state, error);
  capture::runShow({options.frames, options.rate}, outputs.handlers(), nullptr, error);
  if (!outputs.finish(error) || !error.empty() || !outputs.commit(error)) fail(state, error);
}

void SoundOnlyCapture(benchmark::State& state) {
  capture::CaptureOptions options;
  options.frames = kSoundFrames;
  options.rate = kRate;
  options.wav = workspace->dir / "out.wav";
  for (auto _ : state) capture(state, options);
  countShowSeconds(state, kSoundFrames);
}

void videoCapture(benchmark::State& state, capture::VideoKind kind, const char* file) {
  capture::CaptureOptions options;
  options.frames = kVideoFrames;
  options.rate = kRate;
  options.video = workspace->dir / file;
  options.videoKind = kind;
  for (auto _ : state) capture(state, options);
  countShowSeconds(state, kVideoFrames);
}

// Frames first..last of the show as composed, each as 800x600 RGB.
std::vector<capture::RgbFrame> composedFrames(int first, int last) {
  std::vector<capture::RgbFrame> kept(static_cast<size_t>(last - first + 1));
  capture::ShowHandlers handlers;
  handlers.frame = [&](int frame, int, const headless::Image& image, std::string&) {
    if (frame >= first) kept[frame - first].assign(image);
    return true;
  };
  std::string error;
  capture::runShow({last, kRate}, handlers, nullptr, error);
  return kept;
}

capture::VideoSettings videoSettings(capture::VideoKind kind, const char* file, int frames) {
  capture::VideoSettings settings;
  settings.ffmpeg = shared::findOnPath("ffmpeg").value_or("ffmpeg");
  settings.output = workspace->dir / file;
  settings.name = settings.output;
  settings.sound = workspace->dir / (std::string(file) + ".wav");
  settings.kind = kind;
  settings.rate = kRate;
  std::string error;
  if (!capture::renderSoundTrack({frames, kRate}, settings.sound, settings.sound, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
  }
  return settings;
}

// The same ffmpeg command and sound, fed from memory.
void encoderAlone(benchmark::State& state, capture::VideoKind kind, const char* file) {
  if (!shared::findOnPath("ffmpeg")) return fail(state, "ffmpeg is not installed");
  const auto settings = videoSettings(kind, file, kVideoFrames);
  const auto frames = composedFrames(1, kVideoFrames);
  // H.264 takes the frames as the capture gives them, converted.
  std::vector<capture::YuvFrame> converted(frames.size());
  const auto yuv = capture::yuvMatrixOf(settings);
  for (size_t i = 0; yuv && i < frames.size(); ++i) {
    capture::convertToYuv420(frames[i], *yuv, converted[i]);
  }
  std::string error;
  for (auto _ : state) {
    capture::VideoEncoder encoder;
    bool ok = encoder.start(settings, error);
    for (size_t i = 0; ok && i < frames.size(); ++i) {
      ok = yuv ? encoder.addFrame(converted[i].planes.data(), converted[i].planes.size(), error)
               : encoder.addFrame(frames[i], error);
    }
    if (!encoder.finish(error) || !ok) fail(state, error);
  }
  countShowSeconds(state, kVideoFrames);
}

void VideoCaptureMp4(benchmark::State& state) {
  videoCapture(state, capture::VideoKind::Mp4, "capture.mp4");
}
void EncoderAloneMp4(benchmark::State& state) {
  encoderAlone(state, capture::VideoKind::Mp4, "alone.mp4");
}
void VideoCaptureMkv(benchmark::State& state) {
  videoCapture(state, capture::VideoKind::Mkv, "capture.mkv");
}
void EncoderAloneMkv(benchmark::State& state) {
  encoderAlone(state, capture::VideoKind::Mkv, "alone.mkv");
}

// --- PNG frames on N cores ---------------------------------------------

void PngCapture(benchmark::State& state, int cores) {
  capture::CaptureOptions options;
  options.frames = kDenseFirst + kPngFrames - 1;
  options.rate = kRate;
  options.at =
      capture::FrameList::parse(std::to_string(kDenseFirst) + "-" + std::to_string(options.frames));
  options.jobs = cores;
  const PinnedToCores pinned(cores);
  for (auto _ : state) {
    state.PauseTiming();
    options.pngDir = emptyFolder("png-capture");
    state.ResumeTiming();
    capture(state, options);
  }
  countShowSeconds(state, kPngFrames);
}

// The frames of the same show piped to ffmpeg's PNG encoder as they come.
void FfmpegPng(benchmark::State& state, int cores) {
  const auto ffmpeg = shared::findOnPath("ffmpeg");
  if (!ffmpeg) return fail(state, "ffmpeg is not installed");
  const PinnedToCores pinned(cores);
  for (auto _ : state) {
    state.PauseTiming();
    const fs::path folder = emptyFolder("png-ffmpeg");
    const std::string command =
        ffmpeg->string() +
        " -v error -f rawvideo -pix_fmt rgb24 -video_size 800x600 -framerate 60 -i pipe:0"
        " -threads " +
        std::to_string(cores) + " -compression_level 1 -pred sub -start_number " +
        std::to_string(kDenseFirst) + " " + (folder / "out%06d.png").string();
    state.ResumeTiming();
    std::FILE* pipe = popen(command.c_str(), "w");
    capture::RgbFrame rgb;
    capture::ShowHandlers handlers;
    handlers.frame = [&](int frame, int, const headless::Image& image, std::string&) {
      if (frame < kDenseFirst) return true;
      rgb.assign(image);
      return std::fwrite(rgb.rgb.data(), 1, rgb.rgb.size(), pipe) == rgb.rgb.size();
    };
    std::string error;
    capture::runShow({kDenseFirst + kPngFrames - 1, kRate}, handlers, nullptr, error);
    if (pclose(pipe) != 0 || !error.empty()) fail(state, "ffmpeg failed to write the frames");
  }
  countShowSeconds(state, kPngFrames);
}

// --- 1080p and 4K H.264 on 4 cores --------------------------------------

// A size of the large videos and the stretch of show measured at it.
struct LargeVideo {
  const char* name;
  int width, height;
  int frames;
};
constexpr LargeVideo kHd{"1080p", 1920, 1080, 240};
constexpr LargeVideo kUhd{"4K", 3840, 2160, 120};

capture::VideoSettings largeSettings(const LargeVideo& size, const std::string& file) {
  auto settings = videoSettings(capture::VideoKind::Mp4, file.c_str(), size.frames);
  settings.width = size.width;
  settings.height = size.height;
  const capture::CaptureOptions defaults;
  settings.crf = defaults.crf;
  settings.preset = defaults.preset;
  return settings;
}

// Waits until ffmpeg, loaded and set up, blocks reading its first frame from
// standard input (system call 0, read, on descriptor 0), so that neither
// timing includes starting it.
void waitUntilReadingFrames(pid_t ffmpeg) {
  const std::string syscall = "/proc/" + std::to_string(ffmpeg) + "/syscall";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(syscall);
    std::string number, descriptor;
    if (!(in >> number >> descriptor)) return;  // gone: the timing reports its error
    if (number == "0" && descriptor == "0x0") return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The capture's own frame threads (scaling and converting) and encoder on
// the frames of the stretch, timed from the first of them to ffmpeg's exit;
// ffmpeg is started before and waiting for frames, outside the timing.
void LargeCapture(benchmark::State& state, LargeVideo size) {
  if (!shared::findOnPath("ffmpeg")) return fail(state, "ffmpeg is not installed");
  const auto settings = largeSettings(size, std::string("capture-") + size.name + ".mp4");
  const PinnedToCores pinned(kHdCores);
  for (auto _ : state) {
    capture::VideoEncoder encoder;
    capture::FramePipeline pipeline;
    std::string error;
    bool ok = encoder.start(settings, error);
    capture::PipelineSettings frames;
    frames.jobs = kHdCores;
    frames.scaler.emplace(800, 600, size.width, size.height);
    frames.video = &encoder;
    frames.yuv = capture::yuvMatrixOf(settings);
    pipeline.start(std::move(frames));
    std::chrono::steady_clock::time_point start;
    capture::ShowHandlers handlers;
    handlers.frame = [&](int frame, int, const headless::Image& image, std::string& failure) {
      if (frame < kDenseFirst) return true;
      if (frame == kDenseFirst) {
        waitUntilReadingFrames(encoder.encoderPid());
        start = std::chrono::steady_clock::now();
      }
      return pipeline.add(frame, image, false, failure);
    };
    capture::runShow({kDenseFirst + size.frames - 1, kRate}, handlers, nullptr, error);
    ok = ok && error.empty() && pipeline.finish(error) && encoder.finish(error);
    state.SetIterationTime(secondsSince(start));
    if (!ok) fail(state, error);
  }
  countShowSeconds(state, size.frames);
}

// The stretch's frames scaled (and for `yuv` converted) beforehand into a
// file, mapped so they take no memory of ours; made once for every
// repetition, and mapped in at once so that no run takes the page faults.
class ReadyFrames {
 public:
  static const ReadyFrames& get(const LargeVideo& size, bool yuv) {
    static std::map<std::pair<std::string, bool>, std::unique_ptr<ReadyFrames>> made;
    auto& frames = made[{size.name, yuv}];
    if (!frames) frames.reset(new ReadyFrames(size, yuv));
    return *frames;
  }
  ~ReadyFrames() {
    if (mapped_ != MAP_FAILED) munmap(mapped_, frameBytes_ * frames_);
  }
  bool ready() const { return mapped_ != MAP_FAILED; }
  const uint8_t* frame(int i) const {
    return static_cast<const uint8_t*>(mapped_) + frameBytes_ * static_cast<size_t>(i);
  }
  size_t frameBytes() const { return frameBytes_; }

 private:
  ReadyFrames(const LargeVideo& size, bool yuv)
      : frameBytes_(static_cast<size_t>(size.width) * size.height * (yuv ? 3 : 6) / 2),
        frames_(static_cast<size_t>(size.frames)) {
    const fs::path raw = workspace->dir / (std::string(size.name) + (yuv ? ".yuv" : ".rgb"));
    write(raw, size, yuv);
    const int fd = open(raw.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
      mapped_ = mmap(nullptr, frameBytes_ * frames_, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (fd >= 0) close(fd);
  }
  static void write(const fs::path& raw, const LargeVideo& size, bool yuv) {
    const capture::SharpScaler scaler(800, 600, size.width, size.height);
    const auto matrix = capture::colourMatrixFor(size.width, size.height);
    capture::SharpScaler::Scratch scratch;
    capture::RgbFrame scaled;
    capture::YuvFrame converted;
    std::ofstream out(raw, std::ios::binary);
    capture::ShowHandlers handlers;
    handlers.frame = [&](int frame, int, const headless::Image& image, std::string&) {
      if (frame < kDenseFirst) return true;
      scaler.scale(image, scaled, scratch);
      if (yuv) capture::convertToYuv420(scaled, matrix, converted);
      const auto& bytes = yuv ? converted.planes : scaled.rgb;
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
      return true;
    };
    std::string error;
    capture::runShow({kDenseFirst + size.frames - 1, kRate}, handlers, nullptr, error);
  }

  size_t frameBytes_;
  size_t frames_;
  void* mapped_ = MAP_FAILED;
};

// The same frames, ready, written to ffmpeg with the same settings: as
// yuv420p (the encoder alone) or as rgb24 that ffmpeg converts itself. Timed
// from the first frame, ffmpeg started before and waiting as for the capture.
// The mapped frames never change, so they are lent to the pipe, as the
// capture lends its large frames, rather than copied into it.
void LargeEncoder(benchmark::State& state, LargeVideo size, bool ffmpegConverts) {
  if (!shared::findOnPath("ffmpeg")) return fail(state, "ffmpeg is not installed");
  auto settings = largeSettings(size, std::string("alone-") + size.name + ".mp4");
  settings.ffmpegConverts = ffmpegConverts;
  const ReadyFrames& frames = ReadyFrames::get(size, !ffmpegConverts);
  if (!frames.ready()) return fail(state, "cannot map the ready frames");
  const PinnedToCores pinned(kHdCores);
  for (auto _ : state) {
    capture::VideoEncoder encoder;
    std::string error;
    bool ok = encoder.start(settings, error);
    waitUntilReadingFrames(encoder.encoderPid());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; ok && i < size.frames; ++i) {
      ok = encoder.lendFrame(frames.frame(i), frames.frameBytes(), error);
    }
    ok = encoder.finish(error) && ok;
    state.SetIterationTime(secondsSince(start));
    if (!ok) fail(state, error);
  }
  countShowSeconds(state, size.frames);
}

// Also keeps the fastest and slowest run of each in milliseconds, for the
// real-time figure.
class CaptureReporter : public RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const double ms = run.GetAdjustedRealTime();
      auto [it, added] = range_.try_emplace(name, ms, ms);
      it->second.first = std::min(it->second.first, ms);
      it->second.second = std::max(it->second.second, ms);
    }
    RatioReporter::ReportRuns(runs);
  }
  // With a target above 0, also whether the fastest run meets it.
  void printRealTime(const std::string& name, double showSeconds, double target) const {
    const auto it = range_.find(name);
    if (it == range_.end()) return;
    const double fastest = showSeconds / (it->second.first / 1000);
    const double slowest = showSeconds / (it->second.second / 1000);
    std::printf("%s: %.2fx real time (fastest run; slowest %.2fx)", name.c_str(), fastest, slowest);
    if (target > 0)
      std::printf(" (target >= %.1f): %s", target, fastest >= target ? "met" : "MISSED");
    std::printf("\n");
  }

 private:
  std::map<std::string, std::pair<double, double>> range_;
};

void registerLargeVideos() {
  for (const LargeVideo& size : {kHd, kUhd}) {
    const std::string name = size.name;
    const auto timed = [](benchmark::internal::Benchmark* b) {
      b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
    };
    timed(benchmark::RegisterBenchmark(("LargeCapture/" + name).c_str(), LargeCapture, size));
    timed(benchmark::RegisterBenchmark(("EncoderYuv/" + name).c_str(), LargeEncoder, size, false));
    timed(benchmark::RegisterBenchmark(("FfmpegRgb/" + name).c_str(), LargeEncoder, size, true));
  }
}

void registerPerCoreCount() {
  for (int cores : {1, 4}) {
    const std::string count = std::to_string(cores);
    benchmark::RegisterBenchmark(("PngCapture/" + count).c_str(), PngCapture, cores)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(5);
    benchmark::RegisterBenchmark(("FfmpegPng/" + count).c_str(), FfmpegPng, cores)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(5);
  }
}

}  // namespace

BENCHMARK(SoundOnlyCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(VideoCaptureMp4)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(EncoderAloneMp4)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(VideoCaptureMkv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(EncoderAloneMkv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

int main(int argc, char** argv) {
  interleaveRepetitions(argc, argv);
  registerPerCoreCount();
  registerLargeVideos();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Workspace here;
  workspace = &here;
  CaptureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("SoundOnlyCapture: %d frames at %d Hz, %.0f s of show; x_realtime above\n",
              kSoundFrames, kRate, static_cast<double>(kSoundFrames) / kRate);
  reporter.printRatio("VideoCaptureMp4", "EncoderAloneMp4", 1.25);
  reporter.printRatio("VideoCaptureMkv", "EncoderAloneMkv", 1.25);
  reporter.printRatio("PngCapture/1", "FfmpegPng/1", 1.0);
  reporter.printRatio("PngCapture/4", "FfmpegPng/4", 1.0);
  for (const LargeVideo& size : {kHd, kUhd}) {
    const std::string name = size.name;
    // The encoder's own speed sets the pace: at most a quarter more.
    reporter.printRatio("LargeCapture/" + name, "EncoderYuv/" + name, 1.25);
    // At least twice as fast as ffmpeg converting the RGB frames itself.
    reporter.printRatio("LargeCapture/" + name, "FfmpegRgb/" + name, 0.5);
    reporter.printRealTime("LargeCapture/" + name, static_cast<double>(size.frames) / kRate,
                           size.width == kHd.width ? 4.0 : 0);
  }
  benchmark::Shutdown();
  return 0;
}
