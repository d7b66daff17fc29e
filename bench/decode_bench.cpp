// The tune load against the decoder library's bare read loop over the same
// bytes, a three-minute stereo 44.1 kHz tune decoded whole:
// - decodeOggVorbis decoding everything (target: at most 1.1 of the loop);
// - LoadSoundFile, which decodes only the first 2 x S bytes that the sound
//   keeps, reads the file and makes the sound (target: at most 0.55);
// - the load's peak memory, counted on the heap and as resident memory of a
//   fresh process, against file + 2 x S + 1 MiB; and for the same tune with a
//   last page stating 1,073,741,000 samples, against file + what decodes +
//   1 MiB.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/allocation_counter.h"
#include "bench/interleave.h"
#include "bench/ratio_reporter.h"
#include "platform/decode/ogg.h"
#include "platform/headless/headless_device.h"
#include "platform/runtime.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"
#include "tests/support/ogg_pages.h"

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
  explicit TuneFile(const std::vector<uint8_t>& bytes)
      : dir_(std::filesystem::temp_directory_path() /
             ("drifnox-bench-tune-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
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
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_, previous_;
  headless::HeadlessDevice device_;
};

void BM_LoadSoundFile(benchmark::State& state) {
  TuneFile file(threeMinuteTune());
  for (auto _ : state) {
    ReleaseAllSounds();
    InitAudio();
    if (!LoadSoundFile(0, "music.ogg")) {
      state.SkipWithError("the tune did not load");
      break;
    }
  }
}

int64_t statusField(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(std::strlen(name))) * 1024;
  }
  return -1;
}

struct LoadPeak {
  int64_t heap = -1;  // bytes from operator new, beyond what was live before
  int64_t rss = -1;   // resident bytes, beyond what was resident before
};

// One LoadSoundFile of `bytes` in this process, once its allocator maps
// every large block afresh and holds no freed memory.
LoadPeak measureOneLoad(const std::vector<uint8_t>& bytes) {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  LoadPeak peak;
  TuneFile file(bytes);
  malloc_trim(0);  // what earlier work freed leaves before the measurement starts
  allocation::resetPeak();
  const int64_t live = allocation::live();
  const int64_t resident = statusField("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";  // restarts the resident peak
  if (LoadSoundFile(0, "music.ogg")) {
    peak.heap = allocation::peak() - live;
    peak.rss = statusField("VmHWM:") - resident;
  }
  return peak;
}

constexpr char kMeasureFlag[] = "--measure-one-load";

// The child's side: drifnox-bench-decode --measure-one-load FILE FD.
int measureAndReport(const char* path, int fd) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const LoadPeak peak = measureOneLoad(bytes);
  return write(fd, &peak, sizeof peak) == sizeof peak ? 0 : 1;
}

// The peak of one load in a fresh process, this program started again: a
// child that is only forked inherits the benchmarks' scattered heap, and the
// decoder's small blocks landing on its freed pages counted 0.9 MB more than
// the load itself touches.
LoadPeak peakOfOneLoad(const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("drifnox-bench-peak-" + std::to_string(getpid()) + ".ogg");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execl("/proc/self/exe", "drifnox-bench-decode", kMeasureFlag, path.c_str(), fd.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  LoadPeak peak;
  if (read(fds[0], &peak, sizeof peak) != sizeof peak) peak = {};
  close(fds[0]);
  waitpid(child, nullptr, 0);
  std::filesystem::remove(path);
  return peak;
}

int64_t soundBytes(int64_t stated, int) {
  return 2 * stated;
}

void printPeak(const char* name, const std::vector<uint8_t>& bytes) {
  decode::DecodedTune kept;
  decode::decodeOggVorbis(bytes.data(), bytes.size(), kept, soundBytes);
  const int64_t base = int64_t(bytes.size()) + int64_t(kept.pcm.size());
  constexpr int64_t kAllowance = 1 << 20;
  const LoadPeak peak = peakOfOneLoad(bytes);
  std::printf("%s: file %zu bytes, sound %zu bytes (stated S = %d)\n", name, bytes.size(),
              kept.pcm.size(), kept.samplesPerChannel);
  for (const auto& [what, value] :
       {std::pair{"heap", peak.heap}, std::pair{"resident", peak.rss}}) {
    const int64_t beyond = value - base;
    std::printf("  peak %s %lld bytes = file + sound + %lld bytes (target <= %lld): %s\n", what,
                static_cast<long long>(value), static_cast<long long>(beyond),
                static_cast<long long>(kAllowance),
                value >= 0 && beyond <= kAllowance ? "met" : "MISSED");
  }
}

BENCHMARK(BM_LoadSoundFile)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_DecodeOggVorbis)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BareTremorLoop)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kMeasureFlag) == 0) {
    return measureAndReport(argv[2], std::atoi(argv[3]));
  }
  interleaveRepetitions(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  threeMinuteTune();  // encode once, outside the timings
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_DecodeOggVorbis", "BM_BareTremorLoop", 1.1);
  reporter.printRatio("BM_LoadSoundFile", "BM_BareTremorLoop", 0.55);
  printPeak("three-minute stereo tune", threeMinuteTune());
  printPeak("the same, last page stating 1,073,741,000 samples",
            support::withLastGranule(threeMinuteTune(), 1073741000));
  benchmark::Shutdown();
  return 0;
}
