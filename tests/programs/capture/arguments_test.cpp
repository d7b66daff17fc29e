// The command line: usage errors exit 2 with the usage line, outputs that
// can't be written exit 1 naming the path, and output paths are relative to
// where the tool started.
#include <gtest/gtest.h>

#include <fstream>

#include "drifnox_version.h"
#include "tests/programs/capture/capture_fixture.h"
#include "tests/programs/capture/media_readers.h"
#include "tests/programs/capture/tool_runner.h"

namespace capture_test {
namespace {

// Looked for inside standard error and at the very start of the help. The closing newline is part
// of the match, so an option added to the tool's line has to be added here too.
const char* const kUsageLine =
    "drifnox-capture [--dir DIR] [--frames N] [--rate HZ] [--png OUTDIR] [--at LIST]\n";

using ArgumentsTest = CaptureTest;

// One command line to be refused. Exit code 2 stands for wrong usage and 1 for a path that can't
// be used, and the code also decides whether the usage line is expected.
struct BadCommand {
  std::vector<std::string> arguments;
  int exitCode;
  std::string inMessage;  // part of what stderr says
};

std::string lineOf(const std::vector<std::string>& words) {
  std::string line;
  for (const auto& word : words) line += word + " ";
  return line;
}

// Runs each command and checks its exit code, its message and the usage line. The trace names the
// command, since all the rows fail at the same lines here.
void expectRefused(const std::vector<BadCommand>& commands) {
  for (const auto& command : commands) {
    SCOPED_TRACE(lineOf(command.arguments));
    // Each would otherwise run the whole show, which takes seconds.
    const auto run = runCapture(command.arguments);
    EXPECT_EQ(run.exitCode, command.exitCode);
    EXPECT_NE(run.err.find(command.inMessage), std::string::npos) << run.err;
    // Both sides are booleans, so this checks two ways: a usage error has to print the usage line,
    // and a path error with exit code 1 must not.
    EXPECT_EQ(run.err.find(kUsageLine) != std::string::npos, command.exitCode == 2) << run.err;
  }
}

TEST_F(ArgumentsTest, BadOptionsAndUnwritableOutputsAreRefusedBeforeTheShow) {
  // Neither path exists yet: output() makes only the folder around them. That lets the end of the
  // test show that no refused run created either one.
  const std::string png = output("png").string();
  const std::string wav = output("x.wav").string();
  // Number options are tried on both sides of their range, such as 0 and 9 for --sheet-shrink or 0
  // and 257 for --jobs. A list for --at is also held against --frames: with 10 frames, "5-11" asks
  // for one frame too many, while "5-3" runs backwards. Options that need another output, such as
  // --crf without an .mp4, are refused instead of being ignored.
  expectRefused({
      {{"--loud"}, 2, "--loud"},
      {{"--frames"}, 2, "--frames"},
      // A path left out: the next option is not taken for it.
      {{"--png", "--frames", "10"}, 2, "--png wants a path, not \"--frames\""},
      {{"--dir", "--wav", wav}, 2, "--dir wants a path, not \"--wav\""},
      {{"--wav", "-x.wav"}, 2, "as ./-x.wav"},
      {{"--sheet", "s.png", "--sheet-shrink", "0"}, 2, "--sheet-shrink"},
      {{"--sheet", "s.png", "--sheet-shrink", "9"}, 2, "--sheet-shrink"},
      {{"--wav", wav, "--sheet-shrink", "2"}, 2, "--sheet-shrink sizes the thumbnails of --sheet"},
      {{"--frames", "0"}, 2, "--frames"},
      {{"--frames", "12x"}, 2, "--frames"},
      {{"--rate", "0"}, 2, "--rate"},
      {{"--rate", "1001"}, 2, "--rate"},
      {{"--png", png, "--at", "5-3"}, 2, "--at"},
      {{"--png", png, "--at", "x"}, 2, "--at"},
      {{"--png", png, "--at", "1,,2"}, 2, "--at"},
      {{"--png", png, "--at", "0"}, 2, "--at"},
      {{"--png", png, "--frames", "10", "--at", "5-11"}, 2, "--at"},
      {{"--video", "out.avi"}, 2, "--video"},
      {{"--png", png, "--jobs", "0"}, 2, "--jobs"},
      {{"--png", png, "--jobs", "257"}, 2, "--jobs"},
      {{"--png", png, "--size", "1920"}, 2, "--size"},
      {{"--png", png, "--size", "0x10"}, 2, "--size"},
      {{"--png", png, "--size", "1920x1080x2"}, 2, "--size"},
      {{"--png", png, "--size", "8193x100"}, 2, "--size"},
      {{"--wav", wav, "--size", "1920x1080"}, 2, "--size scales the frames of --png and --video"},
      {{"--video", "v.mp4", "--size", "1921x1080"}, 2, "even width and height"},
      {{"--video", "v.mp4", "--crf", "52"}, 2, "--crf"},
      {{"--video", "v.mp4", "--crf", "nan"}, 2, "--crf"},
      {{"--video", "v.mp4", "--preset", "quick"}, 2, "--preset"},
      {{"--video", "v.mkv", "--crf", "20"}, 2, "--crf sets the H.264 encoder of an .mp4"},
      {{"--wav", wav, "--preset", "slow"}, 2, "--preset sets the H.264 encoder of an .mp4"},
      {{"--wav", "/nonexistent-dir/x.wav"}, 1, "/nonexistent-dir/x.wav"},
      {{"--sheet", "/nonexistent-dir/s.png"}, 1, "/nonexistent-dir/s.png"},
      {{"--video", "/nonexistent-dir/v.mkv"}, 1, "/nonexistent-dir/v.mkv"},
      {{"--wav", mediaDir().string()}, 1, "is a directory"},
      {{"--png", "/proc/no-frames-here"}, 1, "/proc/no-frames-here"},
      {{"--dir", "/nonexistent-dir", "--wav", wav}, 1, "/nonexistent-dir"},
  });
  EXPECT_FALSE(std::filesystem::exists(png));
  EXPECT_FALSE(std::filesystem::exists(wav));
}

TEST_F(ArgumentsTest, ARunWithNothingToWriteIsRefusedNamingTheOutputs) {
  // --frames alone only says how long to run, so it is refused just like an empty command line.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"--frames", "5"}}) {
    SCOPED_TRACE(lineOf(arguments));
    const auto run = runCapture(arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("nothing to write"), std::string::npos) << run.err;
    // The space after the name keeps "--sheet-shrink" from counting as a mention of "--sheet".
    for (const char* option : {"--png", "--wav", "--video", "--sheet"}) {
      EXPECT_NE(run.err.find(std::string(option) + " "), std::string::npos) << option;
    }
  }
}

TEST_F(ArgumentsTest, OutputsThatWouldOverwriteEachOtherOrTheMediaAreRefused) {
  // An empty name gives the output folder itself.
  const auto dir = output("");
  const std::string a = (dir / "a.mkv").string();
  // An existing file under a second name, by a link and by a path with "..".
  std::ofstream(dir / "old.wav") << "an earlier sound";
  std::filesystem::create_symlink(dir / "old.wav", dir / "link.wav");
  // A hard link has no target to follow: resolving the paths leaves hard.wav and old.wav
  // different, and only the identity of the file shows that they are one.
  std::filesystem::create_hard_link(dir / "old.wav", dir / "hard.wav");
  const std::string frames = (dir / "frames").string();
  // Listed after the links are made, so that the comparison at the end sees only what the refused
  // runs add or remove.
  const auto before = filesIn(dir);
  // The clashes are found in different ways. Neither spelling of s.png exists, nor does the folder
  // x, so those two match by their paths alone; the links match through the existing file. A sheet
  // named like frame 3 clashes with a file that --png would write only later.
  expectRefused({
      {{"--wav", a, "--video", a}, 2, "--wav and --video name the same file"},
      {{"--video", a, "--sheet", a}, 2, "--video and --sheet name the same file"},
      {{"--wav", (dir / "s.png").string(), "--sheet", (dir / "x/../s.png").string()},
       2,
       "same file"},
      {{"--wav", (dir / "link.wav").string(), "--sheet", (dir / "old.wav").string()},
       2,
       "same file"},
      {{"--wav", (dir / "hard.wav").string(), "--sheet", (dir / "old.wav").string()},
       2,
       "same file"},
      {{"--png", frames, "--wav", frames}, 2, "--wav and --png name the same place"},
      {{"--png", frames, "--sheet", frames + "/frame-000003.png"}, 2, "one of the frames of --png"},
      {{"--dir", mediaDir().string(), "--wav", (mediaDir() / "music.ogg").string()},
       2,
       "would replace the show's own music.ogg"},
      {{"--dir", mediaDir().string(), "--sheet", (mediaDir() / "ka.jp").string()},
       2,
       "would replace the show's own ka.jp"},
  });
  EXPECT_EQ(filesIn(dir), before);
}

// The other side of the frame clash above: three frames take the names 1 to 3, so the sheet may be
// called frame 9 and lie in the same folder.
TEST_F(ArgumentsTest, AFrameNameOutsideTheRunIsNoClash) {
  const auto frames = output("frames");
  const auto sheet = frames / "frame-000009.png";
  const auto run = runCapture({"--dir", mediaDir().string(), "--frames", "3", "--png",
                               frames.string(), "--sheet", sheet.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(filesIn(frames), (std::vector<std::string>{"frame-000001.png", "frame-000002.png",
                                                       "frame-000003.png", "frame-000009.png"}));
}

TEST_F(ArgumentsTest, HelpPrintsTheUsageAndEveryOptionAndVersionTheVersion) {
  const auto help = runCapture({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Searching backwards from position 0 can match only there, so this means that the help starts
  // with the usage line.
  EXPECT_EQ(help.out.rfind(kUsageLine, 0), 0u) << help.out;
  for (const char* option : {"--dir", "--frames", "--rate", "--png", "--at", "--wav", "--video",
                             "--sheet", "--size", "--jobs", "--crf", "--preset", "--version"}) {
    // The line break and two spaces tie the option to the start of its own help line. Its mention
    // in the usage line or in another option's text is not enough.
    EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  const auto version = runCapture({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("drifnox-capture ") + DRIFNOX_VERSION + "\n");
}

TEST_F(ArgumentsTest, RelativeOutputsAreWhereTheToolStartedAndNothingElseIsPrinted) {
  // The tool starts in a folder other than the one given by --dir. If relative outputs were taken
  // from the media folder, they would turn up there and both listings below would differ.
  const auto start = output("start");
  // output() makes only the parent, and a process can't start in a folder that doesn't exist.
  std::filesystem::create_directories(start);
  const auto run = runCapture({"--dir", mediaDir(), "--frames", "3", "--png", "frames", "--wav",
                               "sound.wav", "--sheet", "sheet.png"},
                              {start, {}, {}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(filesIn(start), (std::vector<std::string>{"frames", "sheet.png", "sound.wav"}));
  EXPECT_EQ(filesIn(start / "frames").size(), 3u);
  // Only the three media files and the tests' own output folder: the run left nothing beside the
  // media.
  EXPECT_EQ(filesIn(mediaDir()), (std::vector<std::string>{"ka.jp", "lo.jp", "music.ogg", "out"}));
  // Standard error is no terminal here: no progress, no other chatter.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace capture_test
