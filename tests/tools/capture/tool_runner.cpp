/*
 * Starts a program directly with fork and exec, waits for it to end, and hands back its exit code
 * with what it wrote. Both output streams go to temporary files open in parent and child alike, so
 * the child can write a lot without the parent having to drain a pipe meanwhile. The other helpers
 * search PATH, read a file whole and list a folder.
 */
#include "tests/tools/capture/tool_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace capture_test {
namespace {

std::string readAll(std::FILE* file) {
  // The child wrote through a duplicate of this descriptor, and the two share one file offset, so
  // reading has to go back to the start first.
  std::rewind(file);
  std::string text;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return text;
}

[[noreturn]] void execInChild(const std::string& program, const std::vector<std::string>& arguments,
                              const RunSettings& settings, std::FILE* out, std::FILE* err) {
  // _exit leaves without flushing the stdio buffers copied from the parent, which would print the
  // test's pending output a second time.
  if (!settings.workingDir.empty() && chdir(settings.workingDir.c_str()) != 0) _exit(126);
  // execvp searches this process's PATH, so a PATH among these settings also decides where the
  // program itself is found.
  for (const auto& [name, value] : settings.extraEnv) setenv(name.c_str(), value.c_str(), 1);
  dup2(fileno(out), STDOUT_FILENO);
  dup2(fileno(err), STDERR_FILENO);
  std::vector<std::string> words = arguments;
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  // The pointers refer into `words`, which must stay unchanged from here until execvp.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunSettings& settings) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ProgramRun run;
  const pid_t child = fork();
  if (child == 0) execInChild(program, arguments, settings, out, err);
  int status = 0;
  // A failed fork or a child ended by a signal skips this and leaves exitCode at -1.
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.out = readAll(out);
  run.err = readAll(err);
  std::fclose(out);
  std::fclose(err);
  return run;
}

ProgramRun runCapture(const std::vector<std::string>& arguments, const RunSettings& settings) {
  return runProgram(DRIFNOX_CAPTURE_EXE, arguments, settings);
}

bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty entry in PATH stands for the current folder, as in "/usr/bin::/bin".
    const auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> filesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // The order in which a directory is iterated is unspecified; sorting lets tests compare with a
  // fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace capture_test
