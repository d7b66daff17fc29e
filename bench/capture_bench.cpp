// drifnox-capture's speed: as a multiple of real time (x_realtime: seconds
// of show captured per second of wall time), and against ffmpeg doing the
// same encode on the same cores.
// - Sound alone.
// - Video through ffmpeg against ffmpeg encoding the same frames from memory
//   (800x600, the show's first 2 s): near 1, the encoder sets the pace.
// - PNG frames on N cores against ffmpeg's PNG encoder on the same N cores
//   (-compression_level 1 -pred sub): frames 841-1080, full pictures. Both
//   run the same show for those frames; ffmpeg gets them down a pipe.
// - 1080p H.264 (--size 1920x1080, the default x264 settings) on 4 cores,
//   frames 841-960, against ffmpeg alone encoding the same scaled frames
//   from memory.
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
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "programs/capture/capture_outputs.h"
#include "programs/capture/capture_run.h"
#include "programs/capture/frame_pipeline.h"
#include "programs/capture/program_search.h"
#include "programs/capture/sharp_scaler.h"
#include "programs/capture/sound_track.h"
#include "programs/capture/video_encoder.h"
#include "samples/sample_media.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 60;
constexpr int kSoundFrames = 600;  // 10 s of show
constexpr int kVideoFrames = 120;  // 2 s; held in memory for the baseline
constexpr int kDenseFirst = 841;   // a stretch of full pictures
constexpr int kPngFrames = 240;
constexpr int kHdFrames = 120;
constexpr int kHdCores = 4;
constexpr int kHdWidth = 1920;
constexpr int kHdHeight = 1080;

// The sample media in a folder of their own, made the current directory.
struct Workspace {
  fs::path dir = fs::temp_directory_path() / "drifnox-bench-capture";
  Workspace() {
    std::string error;
    if (!media::writeSampleMedia(dir, error)) std::fprintf(stderr, "%s\n", error.c_str());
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
  settings.ffmpeg = capture::findOnPath("ffmpeg").value_or("ffmpeg");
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
  if (!capture::findOnPath("ffmpeg")) return fail(state, "ffmpeg is not installed");
  const auto settings = videoSettings(kind, file, kVideoFrames);
  const auto frames = composedFrames(1, kVideoFrames);
  std::string error;
  for (auto _ : state) {
    capture::VideoEncoder encoder;
    bool ok = encoder.start(settings, error);
    for (size_t i = 0; ok && i < frames.size(); ++i) ok = encoder.addFrame(frames[i], error);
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
  const auto ffmpeg = capture::findOnPath("ffmpeg");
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

// --- 1080p H.264 on 4 cores ----------------------------------------------

capture::VideoSettings hdSettings(const char* file) {
  auto settings = videoSettings(capture::VideoKind::Mp4, file, kHdFrames);
  settings.width = kHdWidth;
  settings.height = kHdHeight;
  const capture::CaptureOptions defaults;
  settings.crf = defaults.crf;
  settings.preset = defaults.preset;
  return settings;
}

// The capture's own frame threads, scaler and encoder on the frames of the
// stretch, timed from the first of them to ffmpeg's exit.
void HdCapture(benchmark::State& state) {
  if (!capture::findOnPath("ffmpeg")) return fail(state, "ffmpeg is not installed");
  const auto settings = hdSettings("hd-capture.mp4");
  const PinnedToCores pinned(kHdCores);
  for (auto _ : state) {
    capture::VideoEncoder encoder;
    capture::FramePipeline pipeline;
    std::string error;
    bool ok = encoder.start(settings, error);
    capture::PipelineSettings frames;
    frames.jobs = kHdCores;
    frames.scaler.emplace(800, 600, kHdWidth, kHdHeight);
    frames.video = &encoder;
    pipeline.start(std::move(frames));
    std::chrono::steady_clock::time_point start;
    capture::ShowHandlers handlers;
    handlers.frame = [&](int frame, int, const headless::Image& image, std::string& failure) {
      if (frame < kDenseFirst) return true;
      if (frame == kDenseFirst) start = std::chrono::steady_clock::now();
      return pipeline.add(frame, image, false, failure);
    };
    capture::runShow({kDenseFirst + kHdFrames - 1, kRate}, handlers, nullptr, error);
    ok = ok && error.empty() && pipeline.finish(error) && encoder.finish(error);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!ok) fail(state, error);
  }
  countShowSeconds(state, kHdFrames);
}

// The stretch's frames scaled beforehand into a file, mapped so they take
// no memory of ours; made once for every repetition.
class ScaledFrames {
 public:
  static const ScaledFrames& get() {
    static const ScaledFrames frames;
    return frames;
  }
  ~ScaledFrames() {
    if (mapped_ != MAP_FAILED) munmap(mapped_, bytes_);
  }
  bool ready() const { return mapped_ != MAP_FAILED; }
  const uint8_t* frame(int i) const { return static_cast<const uint8_t*>(mapped_) + kBytes * i; }
  static constexpr size_t kBytes = size_t{kHdWidth} * kHdHeight * 3;

 private:
  ScaledFrames() {
    const fs::path raw = workspace->dir / "hd.rgb";
    write(raw);
    const int fd = open(raw.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) mapped_ = mmap(nullptr, bytes_, PROT_READ, MAP_SHARED, fd, 0);
    if (fd >= 0) close(fd);
  }
  static void write(const fs::path& raw) {
    const capture::SharpScaler scaler(800, 600, kHdWidth, kHdHeight);
    capture::SharpScaler::Scratch scratch;
    capture::RgbFrame scaled;
    std::ofstream out(raw, std::ios::binary);
    capture::ShowHandlers handlers;
    handlers.frame = [&](int frame, int, const headless::Image& image, std::string&) {
      if (frame < kDenseFirst) return true;
      scaler.scale(image, scaled, scratch);
      out.write(reinterpret_cast<const char*>(scaled.rgb.data()),
                static_cast<std::streamsize>(scaled.rgb.size()));
      return true;
    };
    std::string error;
    capture::runShow({kDenseFirst + kHdFrames - 1, kRate}, handlers, nullptr, error);
  }

  size_t bytes_ = kBytes * kHdFrames;
  void* mapped_ = MAP_FAILED;
};

// The same scaled frames written to the same ffmpeg command.
void HdEncoderAlone(benchmark::State& state) {
  if (!capture::findOnPath("ffmpeg")) return fail(state, "ffmpeg is not installed");
  const auto settings = hdSettings("hd-alone.mp4");
  const ScaledFrames& frames = ScaledFrames::get();
  if (!frames.ready()) return fail(state, "cannot map the scaled frames");
  const PinnedToCores pinned(kHdCores);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    capture::VideoEncoder encoder;
    std::string error;
    bool ok = encoder.start(settings, error);
    for (int i = 0; ok && i < kHdFrames; ++i) {
      ok = encoder.addFrame(frames.frame(i), ScaledFrames::kBytes, error);
    }
    ok = encoder.finish(error) && ok;
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!ok) fail(state, error);
  }
  countShowSeconds(state, kHdFrames);
}

// Also keeps the fastest run of each in milliseconds, for the real-time
// figure.
class CaptureReporter : public RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      const double ms = run.GetAdjustedRealTime();
      if (!fastest_.count(name) || ms < fastest_[name]) fastest_[name] = ms;
    }
    RatioReporter::ReportRuns(runs);
  }
  void printRealTime(const std::string& name, double showSeconds, double target) const {
    const auto it = fastest_.find(name);
    if (it == fastest_.end()) return;
    const double times = showSeconds / (it->second / 1000);
    std::printf("%s (fastest run): %.2fx real time (target >= %.1f): %s\n", name.c_str(), times,
                target, times >= target ? "met" : "MISSED");
  }

 private:
  std::map<std::string, double> fastest_;
};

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
BENCHMARK(HdCapture)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(HdEncoderAlone)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

int main(int argc, char** argv) {
  // Repetitions of the captures and of their baselines take turns in a
  // random order, so a change in the machine's load falls on both alike.
  // Arguments given later override this.
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  argc = static_cast<int>(args.size());
  argv = args.data();
  registerPerCoreCount();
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
  reporter.printRatio("HdCapture", "HdEncoderAlone", 1.1);
  reporter.printRealTime("HdCapture", static_cast<double>(kHdFrames) / kRate, 2.0);
  benchmark::Shutdown();
  return 0;
}
