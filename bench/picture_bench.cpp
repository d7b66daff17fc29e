// Hostile pictures against the picture budget and the scan limits: files
// under 1 MB that state huge pictures or carry thousands of empty scans, each
// loaded and cut into its 600 strips as the show does (as picture A, or as
// both pictures), in a fresh child process. Prints the time and the
// process's resident peak against the targets (2 s, 300 MB), and the time as
// a multiple of an ordinary 800 x 600 picture's, measured in the same run.
// A 48-megapixel photo must still show, as both pictures too.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_device.h"
#include "platform/runtime.h"
#include "samples/jpeg_encode.h"
#include "samples/pictures.h"
#include "tests/support/jpeg_forge.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

constexpr double kSecondsAllowed = 2.0;
constexpr double kPeakAllowed = 300e6;

int64_t statusField(const char* name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(std::strlen(name))) * 1024;
  }
  return -1;
}

struct Outcome {
  int loaded = -1;  // 1 shown, 0 refused
  int loadedSecond = -1;
  int width = 0;
  double seconds = 0;
  int64_t peak = 0;  // resident bytes of the whole process at its highest
};

// cutPicture's steps for one picture into the strips from `firstStrip`.
int cut(const fs::path& file, int firstStrip) {
  const int loaded = LoadSpriteFile(1000, file.c_str(), 0);
  BlitSprite(1000, 0, 0);
  for (int k = 0; k < 600; ++k) GrabScreenArea(firstStrip + k, 0, k, GetSpriteWidth(1000), 1, 0);
  FillScreen(0, 0, 0);
  return loaded;
}

// buildStrips's steps on a fresh headless runtime: picture A from `file`,
// then, with `both`, picture B from the same file.
Outcome loadAndCut(const fs::path& file, bool both) {
  headless::HeadlessDevice device;
  OpenRuntime(device);
  InitSprites();
  OpenScreen(800, 600, 32, "bench");
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // restarts the resident peak
  Outcome outcome;
  const auto start = std::chrono::steady_clock::now();
  outcome.loaded = cut(file, 0);
  outcome.width = GetSpriteWidth(0);
  ReleaseSprite(1000);
  if (both) outcome.loadedSecond = cut(file, 600);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.peak = statusField("VmHWM:");
  ShutdownRuntime();
  return outcome;
}

Outcome inChild(const fs::path& file, bool both) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const Outcome outcome = loadAndCut(file, both);
    _exit(write(fds[1], &outcome, sizeof outcome) == sizeof outcome ? 0 : 1);
  }
  close(fds[1]);
  Outcome outcome;
  if (read(fds[0], &outcome, sizeof outcome) != sizeof outcome) outcome = {};
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return outcome;
}

// The fastest of three runs.
Outcome measure(const fs::path& file, bool both) {
  Outcome best = inChild(file, both);
  for (int i = 0; i < 2; ++i) {
    const Outcome again = inChild(file, both);
    if (again.seconds < best.seconds) best = again;
  }
  return best;
}

decode::RgbImage gradient(int width, int height) {
  decode::RgbImage image{width, height, Bytes(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgb[(size_t(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = static_cast<uint8_t>((x ^ y) & 255);
    }
  }
  return image;
}

struct Case {
  std::string name;
  Bytes jpeg;
  bool mustShow;
  bool both = false;  // as both pictures
  bool secondMustShow = false;
};

}  // namespace

int main() {
  const fs::path dir =
      fs::temp_directory_path() / ("drifnox-bench-picture-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const Bytes baseline = media::encodeJpeg(gradient(64, 48), 90);
  const Bytes progressive = support::progressiveJpegOf(gradient(64, 48), 90);
  std::vector<Case> cases = {
      {"ordinary 800 x 600 picture (the baseline)",
       media::encodeJpeg(media::drawHorizon(800, 600), 90), true},
      {"48-megapixel photo, 8064 x 6048 stated", support::withJpegSize(baseline, 8064, 6048), true},
      {"65500 x 65500 stated", support::withJpegSize(baseline, 65500, 65500), false},
      {"progressive 8064 x 6048 stated", support::withJpegSize(progressive, 8064, 6048), false},
      {"progressive 4000 x 3000, 2,000 empty scans",
       support::withEmptyScans(support::withJpegSize(progressive, 4000, 3000), 2000), false},
      {"progressive 4000 x 3000, 2,000 empty refinement scans",
       support::withEmptyScans(support::withJpegSize(progressive, 4000, 3000), 2000, true), false},
      {"progressive 2000 x 1500, 20,000 empty scans",
       support::withEmptyScans(support::withJpegSize(progressive, 2000, 1500), 20000), false},
      // The largest progressive picture the budget takes, with as many
      // scans as the block limit allows: the slowest files that still show.
      {"progressive 6600 x 5000, 35 scans",
       support::withEmptyScans(support::withJpegSize(progressive, 6600, 5000), 25), true},
      {"progressive 6600 x 5000, 48 scans, refinements",
       support::withEmptyScans(support::withJpegSize(progressive, 6600, 5000), 38, true), true},
      {"progressive 6600 x 5000, 100 scans",
       support::withEmptyScans(support::withJpegSize(progressive, 6600, 5000), 90), false},
      {"both pictures 8064 x 6048 stated", support::withJpegSize(baseline, 8064, 6048), true, true,
       true},
      {"both pictures 65500 x 1", media::encodeJpeg(gradient(65500, 1), 90), true, true, false},
      {"both pictures 65500 x 359 stated", support::withJpegSize(baseline, 65500, 359), true, true,
       false},
      {"both pictures 6000 x 6000 grey, arithmetic, 100 scans",
       support::withJpegSize(media::encodeArithmeticScansJpeg(gradient(16, 16), 90, 100), 6000,
                             6000),
       false, true, false},
  };
  double baselineSeconds = 0;
  bool allMet = true;
  for (const Case& c : cases) {
    const fs::path file = dir / "ka.jp";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.jpeg.data()), std::streamsize(c.jpeg.size()));
    const Outcome o = measure(file, c.both);
    if (baselineSeconds == 0) baselineSeconds = o.seconds;
    const bool met = o.loaded >= 0 && c.jpeg.size() < 1000000 && o.seconds <= kSecondsAllowed &&
                     double(o.peak) <= kPeakAllowed && (o.loaded == 1) == c.mustShow &&
                     (!c.both || (o.loadedSecond == 1) == c.secondMustShow);
    allMet = allMet && met;
    std::printf("%s (%zu bytes): %s", c.name.c_str(), c.jpeg.size(),
                o.loaded == 1 ? "shown" : "refused");
    if (o.loaded == 1) std::printf(", %d wide", o.width);
    if (c.both) std::printf("; the second %s", o.loadedSecond == 1 ? "shown" : "refused");
    std::printf(
        "\n  %.3f s = %.2f of %.0f s (%.1fx the baseline); peak %.1f MB = %.2f of %.0f MB: %s\n",
        o.seconds, o.seconds / kSecondsAllowed, kSecondsAllowed, o.seconds / baselineSeconds,
        double(o.peak) / 1e6, double(o.peak) / kPeakAllowed, kPeakAllowed / 1e6,
        met ? "met" : "MISSED");
  }
  fs::remove_all(dir);
  std::printf("every file decodes or is refused within 2 s and 300 MB: %s\n",
              allMet ? "met" : "MISSED");
  return 0;
}
