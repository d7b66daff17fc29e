// The command line: usage errors exit 2 with the usage line, outputs that
// can't be written exit 1 naming the path, and output paths are relative to
// where the tool started.
#include <gtest/gtest.h>

#include "tests/tools/capture/capture_fixture.h"
#include "tests/tools/capture/media_readers.h"
#include "tests/tools/capture/tool_runner.h"

namespace capture_test {
namespace {

// Matched as one exact block, line break and indentation included, so a change to the tool's
// option list has to be repeated here.
const char* const kUsageLine =
    "drifnox-capture [--dir DIR] [--frames N] [--rate HZ] [--png OUTDIR] [--at LIST]\n"
    "                [--wav FILE] [--video FILE] [--sheet FILE]\n";

using ArgumentsTest = CaptureTest;

struct BadCommand {
  std::vector<std::string> arguments;
  int exitCode;
  std::string inMessage;  // part of what stderr says
};

TEST_F(ArgumentsTest, BadOptionsAndUnwritableOutputsAreRefusedBeforeTheShow) {
  const std::string png = output("png").string();
  // Exit code 2 marks a line that is wrong in itself, such as a reversed range, an empty list item
  // or a frame past the count (5-11 with 10 frames). Exit code 1 marks a well-formed line whose
  // path can't be used, and the message must then name that path.
  const std::vector<BadCommand> commands = {
      {{"--loud"}, 2, "--loud"},
      {{"--frames"}, 2, "--frames"},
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
      {{"--wav", "/nonexistent-dir/x.wav"}, 1, "/nonexistent-dir/x.wav"},
      {{"--sheet", "/nonexistent-dir/s.png"}, 1, "/nonexistent-dir/s.png"},
      {{"--video", "/nonexistent-dir/v.mkv"}, 1, "/nonexistent-dir/v.mkv"},
      {{"--png", "/proc/no-frames-here"}, 1, "/proc/no-frames-here"},
      {{"--dir", "/nonexistent-dir"}, 1, "/nonexistent-dir"},
  };
  for (const auto& command : commands) {
    std::string line;
    for (const auto& word : command.arguments) line += word + " ";
    SCOPED_TRACE(line);
    // Each would otherwise run the whole show, which takes seconds.
    const auto run = runCapture(command.arguments);
    EXPECT_EQ(run.exitCode, command.exitCode);
    EXPECT_NE(run.err.find(command.inMessage), std::string::npos) << run.err;
    // Checks both directions: the usage text must appear with exit code 2 and must be absent with
    // exit code 1.
    EXPECT_EQ(run.err.find(kUsageLine) != std::string::npos, command.exitCode == 2) << run.err;
  }
  // Several refused lines above named this folder, so its absence shows that none of them got as
  // far as creating it.
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST_F(ArgumentsTest, HelpPrintsTheUsageAndSucceeds) {
  const auto run = runCapture({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  // The text must open standard output, not merely occur in it; more help may follow.
  EXPECT_EQ(run.out.rfind(kUsageLine, 0), 0u) << run.out;
}

TEST_F(ArgumentsTest, RelativeOutputsAreWhereTheToolStartedAndNothingElseIsPrinted) {
  const auto start = output("start");
  std::filesystem::create_directories(start);
  const auto run = runCapture({"--dir", mediaDir(), "--frames", "3", "--png", "frames", "--wav",
                               "sound.wav", "--sheet", "sheet.png"},
                              {start, {}});
  // Stops the test here on failure, since the listings below mean nothing without a finished run.
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The whole listing is compared, so a stray extra file fails as surely as a lacking one.
  EXPECT_EQ(filesIn(start), (std::vector<std::string>{"frames", "sheet.png", "sound.wav"}));
  EXPECT_EQ(filesIn(start / "frames").size(), 3u);
  // An output placed relative to the --dir folder instead of the starting folder would show up
  // here as an extra name.
  EXPECT_EQ(filesIn(mediaDir()), (std::vector<std::string>{"ka.jp", "lo.jp", "music.ogg", "out"}));
  // Standard error is no terminal here: no progress, no other chatter.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace capture_test
