#include "platform/sdl/end_signals.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sdl {

namespace {

sigset_t endSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// The parent of process `pid`, from /proc; 0 when it can't be read.
pid_t parentOf(const char* pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
  FILE* file = std::fopen(path, "r");
  if (!file) return 0;
  char line[512];
  const bool read = std::fgets(line, sizeof line, file) != nullptr;
  std::fclose(file);
  // "pid (name) state ppid ...": the name may hold spaces and brackets.
  const char* nameEnd = read ? std::strrchr(line, ')') : nullptr;
  char state = 0;
  int parent = 0;
  if (!nameEnd || std::sscanf(nameEnd + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent;
}

}  // namespace

EndSignals::EndSignals() {
  const sigset_t set = endSignals();
  sigset_t previous;
  if (pthread_sigmask(SIG_BLOCK, &set, &previous) != 0) return;
  started_ = pthread_create(&thread_, nullptr, &EndSignals::watch, this) == 0;
  // Without the thread nothing would take them: they keep ending the process.
  if (!started_) pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

EndSignals::~EndSignals() {
  if (!started_) return;
  stopping_.store(true);
  // Any of the waited-for signals wakes the thread; it then sees stopping_.
  pthread_kill(thread_, SIGHUP);
  pthread_join(thread_, nullptr);
}

void* EndSignals::watch(void* self) {
  auto& signals = *static_cast<EndSignals*>(self);
  const sigset_t set = endSignals();
  for (;;) {
    int signal = 0;
    if (sigwait(&set, &signal) != 0) continue;
    if (signals.stopping_.load()) return nullptr;
    signals.take(signal);
  }
}

void EndSignals::take(int signal) {
  int none = 0;
  if (!pending_.compare_exchange_strong(none, signal)) std::_Exit(128 + signal);
  // A box being shown (or about to be) is closed until the main thread is
  // out of it; a fork that comes a moment after the signal is caught too.
  while (boxUp_.load() && !stopping_.load()) {
    closeBoxes();
    usleep(50 * 1000);
  }
}

// The message box runs in a child process (SDL forks one, or starts a helper
// program); its signals are blocked like ours, so it is killed outright.
// The box tells the main thread it failed, which goes on to the shutdown.
void EndSignals::closeBoxes() {
  DIR* processes = opendir("/proc");
  if (!processes) return;
  const pid_t self = getpid();
  while (const dirent* entry = readdir(processes)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    if (parentOf(entry->d_name) == self)
      kill(static_cast<pid_t>(std::atoi(entry->d_name)), SIGKILL);
  }
  closedir(processes);
}

}  // namespace sdl
