// decodeOggVorbis against the decoder library's bare read loop over the same
// bytes: a three-minute stereo 44.1 kHz tune, decoded whole. The summary line
// gives the ratio of the two (target: at most 1.1).
#include <benchmark/benchmark.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/ratio_reporter.h"
#include "platform/decode/ogg.h"
#include "platform/headless/headless_device.h"
#include "platform/runtime.h"
#include "tools/media/tune.h"
#include "tools/media/vorbis_encode.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBars = 90;  // 180 s at 2 s a bar

const std::vector<uint8_t>& threeMinuteTune() {
  static const std::vector<uint8_t> bytes =
      media::encodeVorbis(media::composeTune(kRate, 2, kBars), 2, kRate, 0.4f);
  return bytes;
}

void BM_DecodeOggVorbis(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = threeMinuteTune();
  for (auto _ : state) {
    decode::DecodedTune tune;
    if (!decode::decodeOggVorbis(bytes.data(), bytes.size(), tune)) {
      state.SkipWithError("the tune did not decode");
      break;
    }
    benchmark::DoNotOptimize(tune.pcm.data());
  }
}

// The baseline: open, read everything into one small buffer, clear.
struct Source {
  const uint8_t* data;
  size_t size, pos;
};

size_t readSource(void* out, size_t itemSize, size_t count, void* source) {
  auto* s = static_cast<Source*>(source);
  const size_t items = std::min(count, (s->size - s->pos) / itemSize);
  std::memcpy(out, s->data + s->pos, items * itemSize);
  s->pos += items * itemSize;
  return items;
}

int seekSource(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<Source*>(source);
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->size;
  s->pos = static_cast<size_t>(base + offset);
  return 0;
}

int closeSource(void*) {
  return 0;
}
long tellSource(void* source) {
  return static_cast<long>(static_cast<Source*>(source)->pos);
}

void BM_BareTremorLoop(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = threeMinuteTune();
  const ov_callbacks callbacks = {readSource, seekSource, closeSource, tellSource};
  static char buffer[4096];
  for (auto _ : state) {
    Source source{bytes.data(), bytes.size(), 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
      state.SkipWithError("the tune did not open");
      break;
    }
    int bitstream = 0;
    while (ov_read(&vf, buffer, sizeof buffer, &bitstream) != 0) {
    }
    benchmark::DoNotOptimize(buffer);
    ov_clear(&vf);
  }
}

// The runtime's whole load of the tune from its file: read, decode, make the
// sound on a headless device.
class TuneFile {
 public:
  TuneFile() : dir_(std::filesystem::temp_directory_path() / "drifnox-bench-tune") {
    std::filesystem::create_directories(dir_);
    const auto& bytes = threeMinuteTune();
    std::ofstream(dir_ / "music.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    OpenRuntime(device_);
    InitSprites();
    InitAudio();
  }
  ~TuneFile() {
    ShutdownRuntime();
    std::filesystem::current_path(previous_);
  }

 private:
  std::filesystem::path dir_, previous_;
  headless::HeadlessDevice device_;
};

void BM_LoadSoundFile(benchmark::State& state) {
  TuneFile file;
  for (auto _ : state) {
    ReleaseAllSounds();
    InitAudio();
    if (!LoadSoundFile(0, "music.ogg")) {
      state.SkipWithError("the tune did not load");
      break;
    }
  }
}

// Peak heap use of one load against the bound of file bytes, decoded PCM
// (S x C x 2) and sound (2 x S).
void printLoadMemory() {
  TuneFile file;
  decode::DecodedTune tune;
  const auto& bytes = threeMinuteTune();
  decode::decodeOggVorbis(bytes.data(), bytes.size(), tune);
  const int64_t bound =
      int64_t(bytes.size()) + int64_t(tune.pcm.size()) + 2 * int64_t{tune.samplesPerChannel};
  tune = {};
  allocation::resetPeak();
  const int64_t before = allocation::live();
  LoadSoundFile(0, "music.ogg");
  const int64_t peak = allocation::peak() - before;
  std::printf("LoadSoundFile peak heap: %lld bytes; bound %lld bytes; beyond it: %lld bytes\n",
              static_cast<long long>(peak), static_cast<long long>(bound),
              static_cast<long long>(peak - bound));
}

BENCHMARK(BM_LoadSoundFile)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DecodeOggVorbis)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareTremorLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  threeMinuteTune();  // encode once, outside the timings
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_DecodeOggVorbis", "BM_BareTremorLoop", 1.1);
  reporter.printRatio("BM_LoadSoundFile", "BM_BareTremorLoop", 1.1);
  printLoadMemory();
  benchmark::Shutdown();
  return 0;
}
