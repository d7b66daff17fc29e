// The one command-line convention, as each of the three programs meets it.
#include "programs/shared/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/programs/capture/tool_runner.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

struct LineCase {
  const char* program;  // the executable
  std::vector<std::string> arguments;
  int exitCode;
  const char* told;  // part of standard error ("" for nothing asked)
};

const char* const kPlayer = DRIFNOX_PLAYER_EXE;
const char* const kCapture = DRIFNOX_CAPTURE_EXE;
const char* const kMedia = DRIFNOX_MEDIA_EXE;

TEST(CommandLine, OneConventionInAllThreePrograms) {
  const LineCase cases[] = {
      // An unknown option is a usage error wherever --help stands.
      {kPlayer, {"--bogus", "--help"}, 2, "unknown option \"--bogus\""},
      {kCapture, {"--bogus", "--help"}, 2, "unknown option \"--bogus\""},
      {kMedia, {"out", "--bogus", "--help"}, 2, "unknown option \"--bogus\""},
      {kPlayer, {"--help", "-x"}, 2, "unknown option \"-x\""},
      {kCapture, {"--help", "-x"}, 2, "unknown option \"-x\""},
      {kMedia, {"--help", "-x"}, 2, "unknown option \"-x\""},
      {kPlayer, {"--help=yes"}, 2, "--help takes no value"},
      {kMedia, {"--version=1"}, 2, "--version takes no value"},
      // A missing value is refused naming the option, and the next option
      // is never taken for one.
      {kPlayer, {"--dir"}, 2, "--dir needs a value"},
      {kCapture, {"--wav"}, 2, "--wav needs a value"},
      {kMedia, {"out", "--ka"}, 2, "--ka needs a value"},
      {kPlayer, {"--dir", "--window"}, 2, "--dir needs a value"},
      {kCapture, {"--png", "--frames", "10"}, 2, "--png needs a value"},
      {kMedia, {"out", "--tune", "--fit", "cover"}, 2, "--tune needs a value"},
      // A flag takes no value.
      {kPlayer, {"--window=yes"}, 2, "--window takes no value"},
      {kMedia, {"out", "--check=yes"}, 2, "--check takes no value"},
      // "--" ends the options.
      {kPlayer, {"--", "--help"}, 2, "unexpected argument \"--help\""},
      {kCapture, {"--", "--help"}, 2, "unexpected argument \"--help\""},
      // The values are checked as before, in either form.
      {kPlayer, {"--rate=0"}, 2, "--rate wants a whole number"},
      {kCapture, {"--frames=0"}, 2, "--frames wants a whole number"},
      {kMedia, {"out", "--fit=fill"}, 2, "--fit is cover or contain"},
      {kCapture, {"--rate", "-5"}, 2, "--rate needs a value"},
      {kCapture, {"--rate=-5", "--wav", "x.wav"}, 2, "--rate wants a whole number"},
      // Help and version answer on a clean line, before values are checked.
      {kPlayer, {"--rate", "0", "--help"}, 0, ""},
      {kCapture, {"--version", "--frames", "0"}, 0, ""},
      {kMedia, {"-h"}, 0, ""},
  };
  for (const LineCase& c : cases) {
    std::string line = c.program;
    for (const auto& word : c.arguments) line += " " + word;
    SCOPED_TRACE(line);
    support::ScratchDir scratch;
    const auto run = capture_test::runProgram(c.program, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_empty(scratch.path())) << "a refused line writes nothing";
  }
}

TEST(CommandLine, ValuesJoinedOrApartAndOperandsAfterTheEnd) {
  support::ScratchDir scratch;
  auto run = capture_test::runProgram(kCapture, {"--frames=2", "--wav=a.wav", "--rate", "30"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file("a.wav"));
  // A DIR that starts with "-" comes after "--".
  run = capture_test::runProgram(kMedia, {"--fit=contain", "--", "-media"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file("-media/ka.jp"));
}

TEST(SplitCommandLine, KeepsTheOrderAndTheOperands) {
  const std::vector<shared::OptionSpec> specs = {{"--dir", true}, {"--window", false}};
  shared::CommandLine line;
  ASSERT_FALSE(shared::splitCommandLine(
      {"a", "--dir=x=y", "-", "--window", "--dir", "-", "--", "--window"}, specs, line));
  EXPECT_EQ(line.answer, shared::CommandLine::Answer::Run);
  const std::vector<std::pair<std::string, std::string>> options = {
      {"--dir", "x=y"}, {"--window", ""}, {"--dir", "-"}};
  EXPECT_EQ(line.options, options);
  EXPECT_EQ(line.operands, (std::vector<std::string>{"a", "-", "--window"}));
  ASSERT_FALSE(shared::splitCommandLine({"--version", "--help"}, specs, line));
  EXPECT_EQ(line.answer, shared::CommandLine::Answer::Version);
}

}  // namespace
