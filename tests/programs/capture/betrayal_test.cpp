// Outputs never betray: no file is written through a link, a replaced file
// keeps its permissions, a --png run that fails changes no frame, and what
// a killed run left is removed by the next one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/tool_runner.h"

namespace capture_test {
namespace {

namespace fs = std::filesystem;

// A process id above Linux's largest (pid_max is at most 2^22).
constexpr int kDeadPid = (1 << 22) + 7;

using BetrayalTest = CaptureTest;

std::string textOf(const fs::path& path) {
  const auto bytes = readBytes(path);
  return {bytes.begin(), bytes.end()};
}

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky. stat follows links, so for a link this is the mode of its target.
unsigned modeOf(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

TEST_F(BetrayalTest, AnOutputThatIsALinkIsRefusedAndItsTargetKept) {
  const fs::path dir = output("");
  std::ofstream(dir / "secret") << "keep me";
  chmod((dir / "secret").c_str(), 0600);
  for (const char* option : {"--wav", "--sheet", "--video"}) {
    SCOPED_TRACE(option);
    // The letter after the two dashes picks the name: --video gets out.mkv, while --wav and
    // --sheet share out.out.
    const fs::path link = dir / (std::string("out") + (option[2] == 'v' ? ".mkv" : ".out"));
    // Makes room for the new link, as creating one over an existing name fails. Only the link
    // goes, not its target, and a missing name is no error.
    fs::remove(link);
    fs::create_symlink(dir / "secret", link);
    const auto run = runCapture({"--dir", mediaDir().string(), "--frames", "2", option, link});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(link.string() + " is a symbolic link"), std::string::npos) << run.err;
    // Still a link: the tool did not put a regular file in its place either.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(textOf(dir / "secret"), "keep me");
    EXPECT_EQ(modeOf(dir / "secret"), 0600u);
  }
}

TEST_F(BetrayalTest, AReplacedFileKeepsItsMode) {
  const fs::path wav = output("sound.wav"), sheet = output("sheet.png");
  // Two different modes, so that one fixed mode for all outputs can't pass. They are set with
  // chmod after the file is made, because the umask limits the mode at creation.
  for (const auto& [path, mode] : {std::pair{wav, 0640u}, std::pair{sheet, 0600u}}) {
    std::ofstream(path) << "earlier";
    chmod(path.c_str(), mode);
  }
  const auto run = runCapture({"--dir", mediaDir().string(), "--frames", "2", "--wav", wav.string(),
                               "--sheet", sheet.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Shows that the file really was replaced, without which the modes would prove nothing.
  EXPECT_NE(textOf(wav), "earlier");
  EXPECT_EQ(modeOf(wav), 0640u);
  EXPECT_EQ(modeOf(sheet), 0600u);
}

TEST_F(BetrayalTest, AFailedPngRunChangesNoFrame) {
  const fs::path frames = output("frames");
  // Frames 2 and 3 can't be written but 1 and 4 could be. A run that put its frames in place one
  // by one would have replaced frame 1 before it met the folder.
  fs::create_directories(frames / "frame-000002.png");  // a folder where a frame goes
  std::ofstream(frames / "frame-000001.png") << "an earlier frame";
  // The link's target doesn't exist, so writing through the link would create it, which is checked
  // below.
  fs::create_symlink(output("elsewhere"), frames / "frame-000003.png");
  const auto run =
      runCapture({"--dir", mediaDir().string(), "--frames", "4", "--png", frames.string()});
  EXPECT_EQ(run.exitCode, 1);
  // The last digit is left open, since frame 2 or frame 3 may be the one named.
  EXPECT_NE(run.err.find("frame-00000"), std::string::npos) << run.err;
  EXPECT_EQ(textOf(frames / "frame-000001.png"), "an earlier frame");
  EXPECT_FALSE(fs::exists(frames / "frame-000004.png"));
  EXPECT_FALSE(fs::exists(output("elsewhere")));
  EXPECT_EQ(filesIn(frames),
            (std::vector<std::string>{"frame-000001.png", "frame-000002.png", "frame-000003.png"}));
}

// After SIGKILL the staging files stay; the next run removes those of dead
// processes and leaves those of a live one (this test's, as a stand-in).
TEST_F(BetrayalTest, TheNextRunRemovesWhatAKilledRunLeft) {
  const fs::path dir = output("");
  // This process runs for the whole test, so its id is sure to be a live one.
  const std::string dead = std::to_string(kDeadPid), live = std::to_string(getpid());
  // The names carry the output's name, the kind of file and the process id before a random ending.
  // The last entry lies in a staging folder, which is made along with it.
  const std::vector<fs::path> left = {
      dir / (".out.mkv.part-" + dead + "-Ab12Cd"),
      dir / (".out.mkv.sound-" + dead + "-Ab12Cd"),
      dir / (".out.wav.part-" + dead + "-Ab12Cd"),
      dir / "frames" / (".drifnox-capture-" + dead + "-Ab12Cd") / "frame-000001.png",
  };
  const std::vector<fs::path> kept = {
      dir / (".out.wav.part-" + live + "-Ab12Cd"),
      dir / "frames" / (".drifnox-capture-" + live + "-Ab12Cd"),
      dir / ".out.wav.part-Ab12Cd",  // not of this tool's naming
  };
  for (const auto& path : left) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "left by a killed run";
  }
  for (const auto& path : kept) {
    // Only the last part of the path is searched, so this picks the staging folder among the kept
    // ones; the others are files.
    const bool folder = path.filename().string().find("capture") != std::string::npos;
    fs::create_directories(folder ? path : path.parent_path());
    if (!folder) std::ofstream(path) << "";
  }
  // The outputs have the names and folders that the leftovers were made for.
  std::vector<std::string> arguments = {
      "--dir", mediaDir().string(),        "--frames", "2",
      "--wav", (dir / "out.wav").string(), "--png",    (dir / "frames").string()};
  // Without ffmpeg the run has no video output, so the leftovers of out.mkv are not checked below.
  if (onPath("ffmpeg")) arguments.insert(arguments.end(), {"--video", (dir / "out.mkv").string()});
  const auto run = runCapture(arguments);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const auto& path : left) {
    if (path.string().find(".mkv.") != std::string::npos && !onPath("ffmpeg")) continue;
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  // The dead run's staging folder has to go too, not just the frame in it.
  EXPECT_FALSE(fs::exists(left.back().parent_path()));
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
}

}  // namespace
}  // namespace capture_test
