// SIGINT, SIGTERM and SIGHUP as a request to end the run. The signals are
// blocked in every thread and taken by a thread of their own, so nothing
// runs in a signal handler: the first one is kept as the pending request
// (the runtime then ends the run the normal way, and the program exits with
// 128 + its number); while a message box is up, the box is closed too, since
// the run can only end once it is gone. A second signal ends the process at
// once, in case the shutdown itself hangs.
#pragma once

#include <pthread.h>

#include <atomic>

namespace sdl {

class EndSignals {
 public:
  // Must run before any other thread is started, so every thread inherits the
  // blocked signals.
  EndSignals();
  ~EndSignals();
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

  // The signal that asked to end the run, or 0.
  int pending() const { return pending_.load(); }

  // Brackets a modal message box, shown in a child process of ours.
  void boxShown(bool shown) { boxUp_.store(shown); }

 private:
  static void* watch(void* self);
  void take(int signal);
  void closeBoxes();

  pthread_t thread_{};
  bool started_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<int> pending_{0};
  std::atomic<bool> boxUp_{false};
};

}  // namespace sdl
