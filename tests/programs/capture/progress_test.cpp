// Progress on standard error when it is a terminal: frames done, speed and
// time left, rewritten in place a few times a second.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/programs/capture/capture_fixture.h"

namespace capture_test {
namespace {

struct TerminalRun {
  int exitCode = -1;
  std::string shown;
  double seconds = 0;
};

// Runs drifnox-capture with a pseudo-terminal for its output.
TerminalRun runOnTerminal(std::vector<std::string> arguments) {
  TerminalRun run;
  const auto start = std::chrono::steady_clock::now();
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    arguments.insert(arguments.begin(), DRIFNOX_CAPTURE_EXE);
    std::vector<char*> argv;
    for (auto& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(DRIFNOX_CAPTURE_EXE, argv.data());
    _exit(127);
  }
  if (child < 0) return run;
  char buffer[4096];
  ssize_t got = 0;
  // Reading ends with EIO once the child has closed the terminal.
  while ((got = read(terminal, buffer, sizeof buffer)) > 0) run.shown.append(buffer, got);
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  return run;
}

using ProgressTest = CaptureTest;

TEST_F(ProgressTest, ALongRunShowsFramesSpeedAndTimeLeftInPlace) {
  // Long enough to outlast the first quarter second on any machine: most of
  // the time goes to compressing the PNG files, on one thread.
  const auto run = runOnTerminal(
      {"--dir", mediaDir().string(), "--frames", "400", "--png", output("png"), "--jobs", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.shown;
  EXPECT_NE(run.shown.find("\r"), std::string::npos) << run.shown;
  EXPECT_NE(run.shown.find("400/400 frames"), std::string::npos) << run.shown;
  EXPECT_NE(run.shown.find(" fps"), std::string::npos) << run.shown;
  EXPECT_NE(run.shown.find(" s left"), std::string::npos) << run.shown;
  // Four refreshes a second at most, and the last line once more at the end.
  const auto refreshes = std::count(run.shown.begin(), run.shown.end(), '\r');
  EXPECT_LE(refreshes, static_cast<long>(run.seconds * 4) + 2) << run.shown;
}

}  // namespace
}  // namespace capture_test
