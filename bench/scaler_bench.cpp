// The player's CPU scaling of one 800x600 frame to a 1920x1080 screen (its
// 1440x1080 picture), by each rule, against copying the picture's bytes: with
// the fastest kernels this processor runs, and with the baseline ones
// (kernels.h), which other x86-64 processors run.
#include "platform/scale/picture_scaler.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "bench/interleave.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
// Repetitions of each, taking turns, so that a change in the machine's
// memory traffic falls on all alike; each ratio is of the fastest.
constexpr int kRepetitions = 15;

std::vector<uint32_t> noise(size_t pixels) {
  std::mt19937 random(12);
  std::vector<uint32_t> image(pixels);
  for (uint32_t& pixel : image) pixel = random() & 0xFFFFFF;
  return image;
}

void BM_Scale(benchmark::State& state, scale::ScaleMode mode, scale::Kernels kernels) {
  const scale::PictureLayout layout =
      scale::layoutPicture(mode, kScreenWidth, kScreenHeight, kWidth, kHeight);
  const std::vector<uint32_t> source = noise(size_t{kWidth} * kHeight);
  std::vector<uint32_t> screen(size_t{kScreenWidth} * kScreenHeight);
  scale::PictureScaler scaler(kernels);
  scaler.prepare(kWidth, kHeight, layout);
  uint32_t* target = &screen[static_cast<size_t>(layout.y) * kScreenWidth + layout.x];
  for (auto _ : state) {
    scaler.scale(source.data(), kWidth, target, kScreenWidth);
    benchmark::DoNotOptimize(screen.data());
  }
  state.SetLabel(std::to_string(layout.width) + "x" + std::to_string(layout.height));
}

// Each rule with the fastest kernels, and the two that use the kernels with
// the baseline ones: named BM_Scale/RULE or BM_Scale/RULE_baseline.
struct ScaleRun {
  const char* name;
  scale::ScaleMode mode;
  scale::Kernels kernels;
};
const ScaleRun kScaleRuns[] = {
    {"sharp", scale::ScaleMode::Sharp, scale::fastestKernels()},
    {"nearest", scale::ScaleMode::Nearest, scale::fastestKernels()},
    {"integer", scale::ScaleMode::Integer, scale::fastestKernels()},
    {"sharp_baseline", scale::ScaleMode::Sharp, scale::Kernels::Baseline},
    {"nearest_baseline", scale::ScaleMode::Nearest, scale::Kernels::Baseline},
};

// The baseline: the sharp picture's bytes copied once, row by row.
void BM_CopyPicture(benchmark::State& state) {
  const scale::PictureLayout layout =
      scale::layoutPicture(scale::ScaleMode::Sharp, kScreenWidth, kScreenHeight, kWidth, kHeight);
  const std::vector<uint32_t> source = noise(size_t{kScreenWidth} * kScreenHeight);
  std::vector<uint32_t> screen(size_t{kScreenWidth} * kScreenHeight);
  for (auto _ : state) {
    for (int y = 0; y < layout.height; ++y) {
      std::memcpy(&screen[size_t(y) * kScreenWidth], &source[size_t(y) * kScreenWidth],
                  size_t(layout.width) * sizeof(uint32_t));
    }
    benchmark::DoNotOptimize(screen.data());
  }
}
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  interleaveRepetitions(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const ScaleRun& run : kScaleRuns) {
    benchmark::RegisterBenchmark((std::string("BM_Scale/") + run.name).c_str(), BM_Scale, run.mode,
                                 run.kernels)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(kRepetitions);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const ScaleRun& run : kScaleRuns) {
    reporter.printRatio(std::string("BM_Scale/") + run.name, "BM_CopyPicture");
  }
  reporter.printRatio("BM_Scale/sharp", "BM_Scale/sharp_baseline");
  reporter.printRatio("BM_Scale/nearest", "BM_Scale/nearest_baseline");
  benchmark::Shutdown();
  return 0;
}
