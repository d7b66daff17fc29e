// drifnox-media and ffmpeg: ffmpeg opens only the one file named, under a
// name it cannot read as a pattern, never blocks, and leaves nothing behind
// when the run is interrupted or killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/programs/media/media_tool.h"

namespace media_test {
namespace {

// A process id above Linux's largest (pid_max is at most 2^22).
constexpr int kDeadPid = (1 << 22) + 7;

std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

void writeScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
}

TEST(FfmpegSafety, APlaylistNamingAFifoIsRefusedAtOnce) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::ScratchDir scratch;
  fs::create_directories("tmp");
  ASSERT_EQ(mkfifo("fifo.ts", 0600), 0);
  std::ofstream("list.m3u8") << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n"
                             << (scratch.path() / "fifo.ts").string() << "\n#EXT-X-ENDLIST\n";
  const auto start = std::chrono::steady_clock::now();
  // `timeout` ends a run that blocks, as one did when ffmpeg opened the FIFO.
  const ToolRun run = runTool("out --tune list.m3u8", "TMPDIR=tmp timeout 20");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("list.m3u8: ffmpeg reads it as a format (hls)"), std::string::npos)
      << run.errors;
  EXPECT_TRUE(entriesOf("tmp").empty());
  EXPECT_FALSE(fs::exists("out"));
}

TEST(FfmpegSafety, ATmpdirHoldingAPatternIsReadAsAPlainPath) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::ScratchDir scratch;
  // ffmpeg's image2 takes "%d" for a frame number and found no file here.
  fs::create_directories("tmp%d");
  writeBytes("in.png", pngOf(sampledRgba(smoothColours, 64, 48), 64, 48));
  const ToolRun run = runTool("out --ka in.png", "TMPDIR='tmp%d'");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(fs::is_regular_file("out/ka.jp"));
  EXPECT_TRUE(entriesOf("tmp%d").empty());
}

// Runs drifnox-media with `arguments` in the current folder, $TMPDIR and
// $PATH set, standard error to `errors`.
pid_t startTool(const std::vector<std::string>& arguments, const std::string& tmpdir,
                const std::string& path, const fs::path& errors) {
  const pid_t child = fork();
  if (child != 0) return child;
  setenv("TMPDIR", tmpdir.c_str(), 1);
  setenv("PATH", path.c_str(), 1);
  if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
  std::vector<std::string> words{DRIFNOX_MEDIA_EXE};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(DRIFNOX_MEDIA_EXE, argv.data());
  _exit(127);
}

bool waitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Each catchable signal while ffmpeg runs: ffmpeg goes, the temporary
// folder goes, DIR is not made, and the run says so and ends by the signal.
TEST(FfmpegSafety, AnInterruptedConversionLeavesNothing) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    support::ScratchDir scratch;
    fs::create_directories("tmp");
    fs::create_directories("bin");
    // An ffmpeg that notes its process id and then waits.
    writeScript("bin/ffmpeg", "echo $$ >\"" + (scratch.path() / "ffmpeg.pid").string() +
                                  ".new\"\nmv \"" + (scratch.path() / "ffmpeg.pid").string() +
                                  ".new\" \"" + (scratch.path() / "ffmpeg.pid").string() +
                                  "\"\nexec sleep 60");
    writeBytes("in.png", pngOf(sampledRgba(smoothColours, 8, 8), 8, 8));
    const pid_t tool =
        startTool({"out", "--ka", "in.png"}, (scratch.path() / "tmp").string(),
                  (scratch.path() / "bin").string() + ":/usr/bin:/bin", scratch.path() / "errors");
    ASSERT_TRUE(waitFor([] { return fs::exists("ffmpeg.pid"); }));
    std::ifstream pidFile("ffmpeg.pid");
    pid_t ffmpeg = 0;
    pidFile >> ffmpeg;
    EXPECT_EQ(entriesOf("tmp").size(), 1u);
    kill(tool, signal);
    int status = 0;
    ASSERT_EQ(waitpid(tool, &status, 0), tool);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(waitFor([ffmpeg] { return kill(ffmpeg, 0) != 0; })) << "ffmpeg still runs";
    EXPECT_TRUE(entriesOf("tmp").empty());
    EXPECT_FALSE(fs::exists("out"));
    std::ifstream errorsFile("errors");
    const std::string errors((std::istreambuf_iterator<char>(errorsFile)), {});
    EXPECT_NE(errors.find(std::string("interrupted by SIG") + sigabbrev_np(signal) +
                          ": nothing written to out"),
              std::string::npos)
        << errors;
  }
}

// What a killed run left (named with its process id) goes at the next run;
// what a live one holds stays.
TEST(FfmpegSafety, TheNextRunRemovesWhatAKilledRunLeft) {
  support::ScratchDir scratch;
  const fs::path dead = fs::path("tmp") / ("drifnox-media-" + std::to_string(kDeadPid) + "-AbC123");
  const fs::path live = fs::path("tmp") / ("drifnox-media-" + std::to_string(getpid()) + "-AbC123");
  const fs::path other = fs::path("tmp") / "drifnox-media-notes";
  fs::create_directories(dead);
  fs::create_directories(live);
  fs::create_directories(other);
  fs::create_symlink(scratch.path() / "keep", dead / "input.png");
  std::ofstream("keep") << "the link's target stays";
  const ToolRun run = runTool("out", "TMPDIR=tmp");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::exists("keep"));
}

}  // namespace
}  // namespace media_test
