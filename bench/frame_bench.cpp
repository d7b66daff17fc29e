// The cost of the picture passes: the densest frame against a plain copy of
// the same bytes, and the start-up cut against decoding the two pictures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "effect/strips.h"
#include "effect/wave.h"
#include "platform/decode/jpeg.h"
#include "platform/headless/headless_device.h"
#include "platform/runtime.h"
#include "state/intro_state.h"
#include "tools/media/jpeg_encode.h"
#include "tools/media/pictures.h"

namespace {

// 599 strips in pass A and 598 in pass B, 500 visible pixels each.
constexpr size_t kDensestBytes = (599 + 598) * 500 * sizeof(uint32_t);

void openRuntime(headless::HeadlessDevice& device) {
  OpenRuntime(device);
  InitSprites();
  OpenScreen(800, 600, 32, "bench");
}

// Strips 0..1199, each 800 pixels wide, grabbed from a patterned buffer.
void makeStrips() {
  for (int n = 0; n < 1200; ++n) {
    FillScreen(n & 255, (n >> 2) & 255, 7);
    GrabScreenArea(n, 0, n % 600, 800, 1, 0);
  }
}

void DensestFrame(benchmark::State& state) {
  headless::HeadlessDevice device;
  openRuntime(device);
  makeStrips();
  zeroIntroState();
  buildWaveTable();
  intro.rowStepA = intro.rowStepB = 1.0f;
  for (auto _ : state) drawPictures();
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDensestBytes));
  ShutdownRuntime();
}

void CopyOfTheSameBytes(benchmark::State& state) {
  // The same pixels copied row by row into a screen-sized buffer.
  std::vector<uint32_t> from(1200 * 800, 1);
  std::vector<uint32_t> to(800 * 600, 0);
  for (auto _ : state) {
    for (int row = 0; row < 1197; ++row) {
      std::memcpy(&to[size_t(row % 599) * 800 + 300], &from[size_t(row) * 800], 500 * 4);
    }
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDensestBytes));
}

struct PictureFiles {
  PictureFiles() {
    dir = std::filesystem::temp_directory_path() / "drifnox-bench-pictures";
    std::filesystem::create_directories(dir);
    ka = media::encodeJpeg(media::drawHorizon(800, 600), 90);
    lo = media::encodeJpeg(media::drawRings(800, 600), 90);
    std::ofstream(dir / "ka.jp", std::ios::binary)
        .write(reinterpret_cast<char*>(ka.data()), ka.size());
    std::ofstream(dir / "lo.jp", std::ios::binary)
        .write(reinterpret_cast<char*>(lo.data()), lo.size());
  }
  std::filesystem::path dir;
  std::vector<uint8_t> ka, lo;
};

PictureFiles& pictures() {
  static PictureFiles files;
  return files;
}

void BuildStrips(benchmark::State& state) {
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(pictures().dir);
  headless::HeadlessDevice device;
  openRuntime(device);
  for (auto _ : state) buildStrips();
  ShutdownRuntime();
  std::filesystem::current_path(previous);
}

void DecodeBothPictures(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto* bytes : {&pictures().ka, &pictures().lo}) {
      decode::RgbImage image;
      decode::decodeJpeg(bytes->data(), bytes->size(), image);
      benchmark::DoNotOptimize(image.rgb.data());
    }
  }
}

}  // namespace

BENCHMARK(DensestFrame);
BENCHMARK(CopyOfTheSameBytes);
BENCHMARK(BuildStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeBothPictures)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("DensestFrame", "CopyOfTheSameBytes", 1.5);
  reporter.printRatio("BuildStrips", "DecodeBothPictures");
  benchmark::Shutdown();
  return 0;
}
