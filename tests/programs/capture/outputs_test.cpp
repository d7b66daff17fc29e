// Outputs are never left broken: a refused, failed or interrupted run
// leaves every existing file as it was and no temporary file anywhere, and
// ffmpeg never outlives the tool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <map>

#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/media_readers.h"
#include "tests/programs/capture/tool_runner.h"

namespace capture_test {
namespace {

namespace fs = std::filesystem;

// Every file and folder under `dir`, hidden ones included, with its bytes.
std::map<std::string, std::vector<uint8_t>> snapshot(const fs::path& dir) {
  std::map<std::string, std::vector<uint8_t>> all;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    all[name] = entry.is_directory() ? std::vector<uint8_t>{'/'} : readBytes(entry.path());
  }
  return all;
}

void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

void writeScript(const fs::path& path, const std::string& body) {
  writeText(path, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
}

// A folder of outputs from an earlier run, and an empty $TMPDIR inside it:
// a run that must change nothing leaves the whole folder as it was.
class OutputsTest : public CaptureTest {
 protected:
  void SetUp() override {
    CaptureTest::SetUp();
    writeText(old("sound.wav"), "an earlier sound");
    writeText(old("show.mp4"), "an earlier video");
    writeText(old("sheet.png"), "an earlier sheet");
    writeText(old("frames/frame-000001.png"), "an earlier frame");
    fs::create_directories(tmp());
  }

  fs::path old(const std::string& name) const { return output("old") / name; }
  fs::path tmp() const { return output("tmp"); }
  fs::path outputs() const { return output("old").parent_path(); }
  std::map<std::string, std::string> environment(const fs::path& bin = {}) const {
    std::map<std::string, std::string> env = {{"TMPDIR", tmp().string()}};
    if (!bin.empty()) env["PATH"] = bin.string() + ":/usr/bin:/bin";
    return env;
  }
  // Every output over the earlier ones, and a new folder of frames.
  std::vector<std::string> everyOutput(int frames) const {
    return {"--dir",   mediaDir().string(),      "--frames", std::to_string(frames),
            "--png",   old("frames").string(),   "--wav",    old("sound.wav").string(),
            "--video", old("show.mp4").string(), "--sheet",  old("sheet.png").string()};
  }
  // A stand-in ffmpeg that notes its process number outside the outputs,
  // writes part of a file, then runs `rest`.
  fs::path fakeFfmpeg(const std::string& rest) const {
    const fs::path bin = mediaDir() / "bin";
    writeScript(bin / "ffmpeg", "echo $$ > " + pidFile().string() +
                                    "\nfor last; do :; done\necho partial > \"$last\"\n" + rest);
    return bin;
  }
  fs::path pidFile() const { return mediaDir() / "ffmpeg.pid"; }
  pid_t fakeFfmpegPid() const {
    std::ifstream in(pidFile());
    pid_t pid = -1;
    in >> pid;
    return pid;
  }
  bool fakeFfmpegStarted() const { return fakeFfmpegPid() > 0; }
};

TEST_F(OutputsTest, ARefusedRunChangesNoFile) {
  // One output that can't be written, found after the others and a new
  // folder of frames were made.
  const std::vector<std::string> arguments = {
      "--dir",   mediaDir().string(),        "--frames", "5",
      "--png",   old("new/frames").string(), "--wav",    old("sound.wav").string(),
      "--video", old("show.mp4").string(),   "--sheet",  "/nonexistent-dir/sheet.png"};
  const auto before = snapshot(outputs());
  const auto run = runCapture(arguments, {{}, environment(), {}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("/nonexistent-dir/sheet.png"), std::string::npos) << run.err;
  EXPECT_EQ(snapshot(outputs()), before);
}

TEST_F(OutputsTest, AFailedEncodeChangesNoFile) {
  const auto bin = fakeFfmpeg("cat >/dev/null\nexit 3");
  const auto before = snapshot(outputs());
  const auto run = runCapture(everyOutput(20), {{}, environment(bin), {}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find(old("show.mp4").string()), std::string::npos) << run.err;
  EXPECT_EQ(snapshot(outputs()), before);
}

TEST_F(OutputsTest, AWriteThatFailsMidRunChangesNoFile) {
  // Files may grow to 100 KB: the sound outgrows it in half a second, the
  // frames once the pictures fill them, on the frame threads.
  const std::vector<std::vector<std::string>> runs = {
      {"--png", old("frames").string()},
      {"--png", old("frames").string(), "--jobs", "1"},  // on the show's own thread
      {"--wav", old("sound.wav").string()},
  };
  for (const auto& outputArguments : runs) {
    SCOPED_TRACE(outputArguments[0] + " " + outputArguments.back());
    std::vector<std::string> arguments = {"--dir", mediaDir().string(), "--frames", "1000"};
    arguments.insert(arguments.end(), outputArguments.begin(), outputArguments.end());
    const auto before = snapshot(outputs());
    const auto run = runCapture(arguments, {{}, environment(), {}, 100 * 1024});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("cannot write " + outputArguments[1]), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(outputs()), before);
  }
}

struct Interruption {
  int signal;
  const char* name;
  const char* jobs;  // frame threads; 1: none, all on the show's thread
};

TEST_F(OutputsTest, AnInterruptedRunChangesNoFileEndsBySignalAndTakesFfmpegWithIt) {
  // This ffmpeg never reads: the run is stuck on a full pipe, mid-show,
  // with every output staged, until the signal comes.
  const auto bin = fakeFfmpeg("exec sleep 600");
  for (const Interruption i :
       {Interruption{SIGINT, "SIGINT", "4"}, Interruption{SIGTERM, "SIGTERM", "1"},
        Interruption{SIGHUP, "SIGHUP", "4"}}) {
    SCOPED_TRACE(std::string(i.name) + " --jobs " + i.jobs);
    fs::remove(pidFile());
    const auto before = snapshot(outputs());
    auto arguments = everyOutput(6300);
    arguments.insert(arguments.end(), {"--jobs", i.jobs});
    StartedProgram capture(DRIFNOX_CAPTURE_EXE, arguments, {{}, environment(bin), {}});
    ASSERT_TRUE(waitUntil([&] { return fakeFfmpegStarted(); }, 60));
    kill(capture.pid(), i.signal);
    const auto run = capture.wait();
    EXPECT_EQ(run.signal, i.signal) << run.err;
    EXPECT_NE(run.err.find(std::string("interrupted by ") + i.name), std::string::npos) << run.err;
    EXPECT_FALSE(processRuns(fakeFfmpegPid()));
    EXPECT_EQ(snapshot(outputs()), before);
  }
}

TEST_F(OutputsTest, InterruptedMidEncodeTheRealFfmpegGoesAndNoPartialVideoStays) {
  if (!onPath("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const auto before = snapshot(outputs());
  StartedProgram capture(DRIFNOX_CAPTURE_EXE, everyOutput(6300), {{}, environment(), {}});
  // ffmpeg has written part of the staged video.
  const auto encoding = [&] {
    for (const auto& entry : fs::directory_iterator(old(""))) {
      const std::string name = entry.path().filename().string();
      if (name.rfind(".show.mp4.part-", 0) == 0 && entry.file_size() > 0) return true;
    }
    return false;
  };
  ASSERT_TRUE(waitUntil(encoding, 60));
  kill(capture.pid(), SIGINT);
  const auto run = capture.wait();
  EXPECT_EQ(run.signal, SIGINT) << run.err;
  EXPECT_EQ(processesMentioning(outputs().string()), std::vector<pid_t>{});
  EXPECT_EQ(snapshot(outputs()), before);
}

TEST_F(OutputsTest, ASignalIgnoredAtStartStaysIgnored) {
  // As under nohup: the hangup must not end the run, which then completes.
  const auto bin = fakeFfmpeg("sleep 0.5\ncat >/dev/null\necho encoded > \"$last\"");
  StartedProgram capture(DRIFNOX_CAPTURE_EXE, everyOutput(60), {{}, environment(bin), {SIGHUP}});
  ASSERT_TRUE(waitUntil([&] { return fakeFfmpegStarted(); }, 60));
  kill(capture.pid(), SIGHUP);
  const auto run = capture.wait();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readBytes(old("show.mp4")),
            (std::vector<uint8_t>{'e', 'n', 'c', 'o', 'd', 'e', 'd', '\n'}));
  EXPECT_EQ(readWav(old("sound.wav")).frames(), 60u * 800);
  EXPECT_EQ(filesIn(old("frames")).size(), 60u);
  EXPECT_EQ(filesIn(tmp()), std::vector<std::string>{});
}

TEST_F(OutputsTest, FfmpegDiesWithAToolThatIsKilled) {
  const auto bin = fakeFfmpeg("exec sleep 600");
  StartedProgram capture(DRIFNOX_CAPTURE_EXE, everyOutput(6300), {{}, environment(bin), {}});
  ASSERT_TRUE(waitUntil([&] { return fakeFfmpegStarted(); }, 60));
  kill(capture.pid(), SIGKILL);
  EXPECT_EQ(capture.wait().signal, SIGKILL);
  EXPECT_TRUE(waitUntil([&] { return !processRuns(fakeFfmpegPid()); }, 5));
}

}  // namespace
}  // namespace capture_test
