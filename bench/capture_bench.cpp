// drifnox-capture's speed as a multiple of real time (x_realtime: seconds of
// show captured per second of wall time): the sound alone, and video through
// ffmpeg against ffmpeg encoding the same frames from memory, without the
// intro. A video ratio near 1 means the encoder, not the show, sets the pace.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "tools/capture/capture_outputs.h"
#include "tools/capture/capture_run.h"
#include "tools/capture/program_search.h"
#include "tools/capture/sound_track.h"
#include "tools/capture/video_encoder.h"
#include "tools/media/sample_media.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 60;
constexpr int kSoundFrames = 600;  // 10 s of show
constexpr int kVideoFrames = 120;  // 2 s; held in memory for the baseline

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

// What drifnox-capture does after reading its command line.
void capture(benchmark::State& state, const capture::CaptureOptions& options) {
  capture::CaptureOutputs outputs;
  std::string error;
  if (!outputs.open(options, error) || !outputs.start(error)) return fail(state, error);
  capture::runShow({options.frames, options.rate}, outputs.handlers(), nullptr, error);
  if (!outputs.finish(error) || !error.empty()) fail(state, error);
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

// The frames of the video runs, composed once.
const std::vector<capture::RgbFrame>& showFrames() {
  static const std::vector<capture::RgbFrame> frames = [] {
    std::vector<capture::RgbFrame> kept(kVideoFrames);
    capture::ShowHandlers handlers;
    handlers.frame = [&kept](int frame, int, const headless::Image& image, std::string&) {
      kept[frame - 1].assign(image);
      return true;
    };
    std::string error;
    capture::runShow({kVideoFrames, kRate}, handlers, nullptr, error);
    return kept;
  }();
  return frames;
}

// The same ffmpeg command and sound, fed from memory.
void encoderAlone(benchmark::State& state, capture::VideoKind kind, const char* file) {
  const auto ffmpeg = capture::findOnPath("ffmpeg");
  if (!ffmpeg) return fail(state, "ffmpeg is not installed");
  capture::VideoSettings settings;
  settings.ffmpeg = *ffmpeg;
  settings.output = workspace->dir / file;
  settings.sound = workspace->dir / "sound.wav";
  settings.kind = kind;
  settings.rate = kRate;
  std::string error;
  if (!capture::renderSoundTrack({kVideoFrames, kRate}, settings.sound, settings.sound, error)) {
    return fail(state, error);
  }
  const auto& frames = showFrames();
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

}  // namespace

BENCHMARK(SoundOnlyCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(VideoCaptureMp4)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(EncoderAloneMp4)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(VideoCaptureMkv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(EncoderAloneMkv)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Workspace here;
  workspace = &here;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("SoundOnlyCapture: %d frames at %d Hz, %.0f s of show; x_realtime above\n",
              kSoundFrames, kRate, static_cast<double>(kSoundFrames) / kRate);
  reporter.printRatio("VideoCaptureMp4", "EncoderAloneMp4", 1.25);
  reporter.printRatio("VideoCaptureMkv", "EncoderAloneMkv", 1.25);
  benchmark::Shutdown();
  return 0;
}
