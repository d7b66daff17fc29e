// The one PATH search and child runner of drifnox-capture and drifnox-media.
#include "programs/shared/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "programs/shared/program_run.h"
#include "tests/programs/capture/tool_runner.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

void writeScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  // The stream is a temporary, closed at the end of the line above, so the script is complete
  // before it is made executable; its first line lets it be run directly.
  chmod(path.c_str(), 0755);
}

// Sets $PATH for one test.
class PathSet {
 public:
  explicit PathSet(const char* value) {
    // The value is copied because setenv may invalidate the pointer from getenv. An unset PATH
    // leaves saved_ empty, which is not the same as a PATH set to nothing.
    if (const char* old = std::getenv("PATH")) saved_ = old;
    setenv("PATH", value, 1);
  }
  ~PathSet() {
    if (saved_) setenv("PATH", saved_->c_str(), 1);
  }

 private:
  std::optional<std::string> saved_;
};

struct PathCase {
  const char* path;
  bool findsTheCurrentFolders;
};

// An empty entry anywhere is the current folder, as for execvp.
TEST(FindOnPath, AnEmptyEntryIsTheCurrentFolder) {
  // The empty entry stands last, first, in the middle and as the whole value; the last two cases
  // have none, so prog must not be found.
  const PathCase cases[] = {
      {"/nonexistent:", true},           {":/nonexistent", true},
      {"/nonexistent::/also-not", true}, {"", true},
      {"/nonexistent", false},           {"/nonexistent:/also-not", false},
  };
  support::ScratchDir scratch;
  writeScript("prog", "exit 0");
  std::ofstream("plain") << "not executable";
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    const PathSet path(c.path);
    const auto found = shared::findOnPath("prog");
    ASSERT_EQ(found.has_value(), c.findsTheCurrentFolders);
    if (found) {
      // The path found may be spelled relative, so both are resolved before comparing.
      EXPECT_EQ(fs::canonical(*found), fs::canonical("prog"));
    }
    // Without the execute bit, or without the file, no PATH value may give a result.
    EXPECT_FALSE(shared::findOnPath("plain"));
    EXPECT_FALSE(shared::findOnPath("missing"));
  }
}

TEST(FindOnPath, TakesTheFirstExecutableInOrder) {
  support::ScratchDir scratch;
  fs::create_directories("a");
  fs::create_directories("b");
  fs::create_directories("c/prog");  // a folder is no program
  std::ofstream("a/prog") << "not executable";
  writeScript("b/prog", "exit 0");
  // The folder c/prog and the non-executable a/prog come before the real script, so the result
  // shows that both are passed over.
  const std::string path = (scratch.path() / "c").string() + ":" + (scratch.path() / "a").string() +
                           ":" + (scratch.path() / "b").string();
  const PathSet set(path.c_str());
  EXPECT_EQ(shared::findOnPath("prog"), scratch.path() / "b/prog");
}

// Both programs look for ffmpeg the same way: with PATH=/nonexistent: each
// runs the ffmpeg of the current folder; without the empty entry, neither.
TEST(FindOnPath, BothProgramsFindTheSameFfmpeg) {
  struct Program {
    const char* exe;
    std::vector<std::string> arguments;
  };
  const Program programs[] = {
      {DRIFNOX_CAPTURE_EXE, {"--frames", "2", "--video", "out.mkv"}},
      {DRIFNOX_MEDIA_EXE, {"out", "--tune", "tune.wav"}},
  };
  for (const char* path : {"/nonexistent:", "/nonexistent"}) {
    for (const Program& program : programs) {
      SCOPED_TRACE(std::string(program.exe) + " with PATH=" + path);
      support::ScratchDir scratch;
      writeScript("ffmpeg", "echo ran >\"${0%/*}/ran\"\nexit 3");  // builtins only
      std::ofstream("tune.wav") << "not a tune";
      const auto run = capture_test::runProgram(program.exe, program.arguments,
                                                {scratch.path(), {{"PATH", path}}, {}, 0});
      // Exit code 1 is expected in both cases, whether ffmpeg fails with 3 or is not found; only
      // the marker file tells them apart.
      EXPECT_EQ(run.exitCode, 1) << run.err;
      EXPECT_EQ(fs::exists("ran"), std::string(path).back() == ':') << run.err;
    }
  }
}

TEST(RunProgram, ATimeLimitStopsTheProgramAndWhatItStarted) {
  const auto start = std::chrono::steady_clock::now();
  shared::ProgramLimits limits;
  limits.timeLimit = std::chrono::milliseconds(300);
  // The background sleep holds the output pipe open: only killing the whole
  // group ends the run.
  const auto result = shared::runProgram(
      "/bin/sh", {"-c", "sleep 30 & echo started; sleep 30"},
      [](const uint8_t*, size_t) { return true; }, nullptr, limits);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(result.started);
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_NE(result.failure.find("time limit"), std::string::npos) << result.failure;
  // A run that waited for either sleep would take 30 seconds, so 10 separates the two while
  // leaving room for a slow machine.
  EXPECT_LT(seconds, 10);
}

TEST(RunProgram, RunsInTheFolderAskedAndReportsTheExit) {
  support::ScratchDir scratch;
  fs::create_directories("inside");
  std::string out;
  shared::ProgramLimits limits;
  limits.folder = scratch.path() / "inside";
  const auto result = shared::runProgram(
      "/bin/sh", {"-c", "pwd; echo oops >&2; exit 4"},
      [&out](const uint8_t* data, size_t size) {
        // Output may arrive in pieces, so each is appended.
        out.append(reinterpret_cast<const char*>(data), size);
        return true;
      },
      nullptr, limits);
  EXPECT_EQ(result.exitCode, 4);
  EXPECT_FALSE(result.timedOut);
  // pwd may spell the folder through a link, so both are resolved; its newline is cut off first.
  EXPECT_EQ(fs::canonical(out.substr(0, out.find('\n'))), fs::canonical(limits.folder));
  EXPECT_EQ(result.errors, "oops\n");
}

TEST(RunProgram, AProgramThatCannotRunSaysWhy) {
  const auto result =
      shared::runProgram("/nonexistent/prog", {}, [](const uint8_t*, size_t) { return true; });
  // started tells a program that never ran from one that ran and failed; the text is the system's
  // message for a missing file.
  EXPECT_FALSE(result.started);
  EXPECT_NE(result.failure.find("No such file"), std::string::npos) << result.failure;
}

}  // namespace
