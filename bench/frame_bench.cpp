// The cost of a headless frame of the real show: the unchanged intro runs on
// the headless device with the sample media up to a frame of its timeline,
// and that frame is then composed again and again, from the state the frame
// loop had when it began. Each frame is held against a baseline of the bytes
// it has to write anyway: the same fills done with memset and the same strip
// copies done with memcpy, recorded from that very frame. The 1,197-strip
// worst case (both row spacings 1.0) is a second figure. The start-up cut is
// held against decoding the two pictures.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/interleave.h"
#include "bench/ratio_reporter.h"
#include "bench/sample_folder.h"
#include "effect/strips.h"
#include "intro/run_intro.h"
#include "platform/decode/jpeg.h"
#include "platform/headless/headless_device.h"
#include "platform/runtime.h"
#include "state/intro_state.h"

namespace {

namespace fs = std::filesystem;

// Each repetition runs the show afresh up to the frame and times this many
// compositions of it: two seconds of sound, so the sound costs what it costs
// at that point of the show. The fastest repetition counts.
constexpr int kIterations = 120;
constexpr int kRepetitions = 15;
constexpr double kFrameTarget = 1.2;

// The frames of the timeline measured, from the first to well past the last
// turn: picture A's rows closing up (1, 360), its white flash (714), pass A
// alone at spacing 1.0 (800, 1600), picture B closing up over it (2450), the
// densest frame with its white flash (2699), picture B alone (3500), the
// interleaving's flash (4201), the two interleaved pictures under each of the
// last three captions (4300, 5800, 6500). Frames before 1920 hear the tune's
// first pass, the later ones its replays.
constexpr int kShowFrames[] = {1, 360, 714, 800, 1600, 2450, 2699, 3500, 4201, 4300, 5800, 6500};
// The worst case is frame 800 with pass B's spacing lowered to 1.0 as well.
constexpr int kWorstCaseFrame = 800;

// The sample media in a folder of their own, made the current directory.
struct Workspace {
  fs::path dir = fs::temp_directory_path() / "drifnox-bench-frame";
  fs::path previous = fs::current_path();
  std::vector<uint8_t> ka, lo;
  Workspace() {
    bench::writeSampleFolder(dir);
    fs::current_path(dir);
    ka = bytesOf("ka.jp");
    lo = bytesOf("lo.jp");
  }
  static std::vector<uint8_t> bytesOf(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  ~Workspace() {
    std::error_code ignored;
    fs::current_path(previous, ignored);
    fs::remove_all(dir, ignored);
  }
};

Workspace* workspace = nullptr;

// What a frame writes into the back buffer, in order: whole-buffer fills and
// strip copies.
struct Write {
  bool fill = false;
  uint32_t pixel = 0;  // of a fill
  int source = 0;      // of a copy: which sprite surface, numbered as first seen
  platform::Rect from{};
  int x = 0;
  int y = 0;
};

struct FrameWork {
  std::vector<Write> writes;
  int strips = 0;
};

// The headless device, which can also note down the writes into the back
// buffer while `recording` is set.
class RecordingDevice : public headless::HeadlessDevice {
 public:
  bool recording = false;
  FrameWork work;

  platform::SurfaceResult blitFast(platform::Surface* target, int x, int y,
                                   platform::Surface* source, const platform::Rect& from) override {
    if (recording && target == backBuffer()) {
      const auto [it, added] = sources_.try_emplace(source, static_cast<int>(sources_.size()));
      work.writes.push_back({false, 0, it->second, from, x, y});
      ++work.strips;
    }
    return HeadlessDevice::blitFast(target, x, y, source, from);
  }

  platform::SurfaceResult colourFill(platform::Surface* target, uint32_t pixel) override {
    if (recording && target == backBuffer()) work.writes.push_back({true, pixel, 0, {}, 0, 0});
    return HeadlessDevice::colourFill(target, pixel);
  }

 private:
  std::map<const platform::Surface*, int> sources_;
};

// The state the frame loop has when iteration `frame` begins, the worst case
// with both row spacings at 1.0.
void prepare(bool worstCase) {
  if (worstCase) intro.rowStepA = intro.rowStepB = 1.0f;
}

// Runs the show to `frame` and then, once the pump of that iteration has
// come, calls `atFrame` at the start of every iteration until it returns
// false; Escape then ends the run. Returns whether the show got that far.
template <typename AtFrame>
bool runShowTo(headless::HeadlessDevice& device, int frame, AtFrame atFrame) {
  bool reached = false;
  bool ending = false;
  device.onPump = [&](headless::HeadlessDevice& d, int pump) {
    if (pump < frame || ending) return;
    reached = true;
    if (!atFrame(pump)) {
      ending = true;
      d.setKey(KeyEscape, true);
    }
  };
  runIntro(device);
  return reached;
}

// The writes of one frame, recorded once per frame.
const FrameWork& workOf(int frame, bool worstCase) {
  static std::map<std::pair<int, bool>, FrameWork> recorded;
  const auto key = std::make_pair(frame, worstCase);
  if (const auto found = recorded.find(key); found != recorded.end()) return found->second;
  RecordingDevice device;
  runShowTo(device, frame, [&](int pump) {
    device.recording = pump == frame;
    if (pump == frame) prepare(worstCase);
    return pump == frame;
  });
  return recorded[key] = std::move(device.work);
}

// The show's own helper threads (a looping tune's first pass is resampled
// ahead on one) have ended. The timed frames ask for sound hundreds of times
// faster than the show plays it; with the thread still busy they would wait
// for it, where the show in real time finds the sound long ready.
void awaitHelperThreads() {
  constexpr int kMaxWaitMs = 10000;
  for (int waited = 0; waited < kMaxWaitMs; ++waited) {
    std::error_code error;
    const auto tasks =
        std::distance(fs::directory_iterator("/proc/self/task", error), fs::directory_iterator());
    if (error || tasks <= 1) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Every iteration from `frame` on composes that same frame again: the intro's
// state is put back to what it was when the frame first began. The timer runs
// from the start of one iteration to the start of the next, so it takes in
// the flip, the sound of one frame, the keyboard poll and the composition.
void ShowFrame(benchmark::State& state, int frame, bool worstCase) {
  headless::HeadlessDevice device;
  IntroState start;
  const bool reached = runShowTo(device, frame, [&](int pump) {
    if (pump == frame) {
      prepare(worstCase);
      awaitHelperThreads();
      start = intro;
      return true;
    }
    if (!state.KeepRunning()) return false;
    intro = start;
    return true;
  });
  if (!reached) state.SkipWithError("the show did not reach the frame");
  state.counters["strips"] = workOf(frame, worstCase).strips;
}

// The same fills with memset and the same copies with memcpy, between plain
// buffers of the same sizes.
void Baseline(benchmark::State& state, int frame, bool worstCase) {
  const FrameWork& work = workOf(frame, worstCase);
  constexpr size_t kScreenPixels = 800 * 600;
  constexpr size_t kSpriteWidth = 800;
  std::vector<uint32_t> screen(kScreenPixels, 0);
  std::vector<uint32_t> sprites(1201 * kSpriteWidth, 0x123456);
  for (auto _ : state) {
    for (const Write& write : work.writes) {
      if (write.fill) {
        std::memset(screen.data(), static_cast<int>(write.pixel & 0xff), kScreenPixels * 4);
      } else {
        std::memcpy(&screen[static_cast<size_t>(write.y) * 800 + static_cast<size_t>(write.x)],
                    &sprites[static_cast<size_t>(write.source) * kSpriteWidth +
                             static_cast<size_t>(write.from.x)],
                    static_cast<size_t>(write.from.width) * 4);
      }
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  state.counters["strips"] = work.strips;
}

std::string frameName(int frame, bool worstCase) {
  return worstCase ? "WorstCase" : "Frame" + std::to_string(frame);
}

std::string baselineName(int frame, bool worstCase) {
  return frameName(frame, worstCase) + "Baseline";
}

void registerFrame(int frame, bool worstCase) {
  benchmark::RegisterBenchmark(frameName(frame, worstCase).c_str(), ShowFrame, frame, worstCase)
      ->Iterations(kIterations)
      ->Repetitions(kRepetitions)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(baselineName(frame, worstCase).c_str(), Baseline, frame, worstCase)
      ->Iterations(kIterations)
      ->Repetitions(kRepetitions)
      ->Unit(benchmark::kMicrosecond);
}

// The runtime opened with a screen, for the cut alone.
void BuildStrips(benchmark::State& state) {
  headless::HeadlessDevice device;
  OpenRuntime(device);
  InitSprites();
  OpenScreen(800, 600, 32, "bench");
  for (auto _ : state) buildStrips();
  ShutdownRuntime();
}

void DecodeBothPictures(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto* bytes : {&workspace->ka, &workspace->lo}) {
      decode::RgbImage image;
      decode::decodeJpeg(bytes->data(), bytes->size(), image);
      benchmark::DoNotOptimize(image.rgb.data());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  interleaveRepetitions(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Workspace files;
  workspace = &files;
  for (const int frame : kShowFrames) registerFrame(frame, false);
  registerFrame(kWorstCaseFrame, true);
  benchmark::RegisterBenchmark("BuildStrips", BuildStrips)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DecodeBothPictures", DecodeBothPictures)
      ->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const int frame : kShowFrames) {
    reporter.printRatio(frameName(frame, false), baselineName(frame, false), kFrameTarget);
  }
  reporter.printRatio(frameName(kWorstCaseFrame, true), baselineName(kWorstCaseFrame, true));
  reporter.printRatio("BuildStrips", "DecodeBothPictures");
  benchmark::Shutdown();
  return 0;
}
