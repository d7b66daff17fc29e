/*
 * Records the first of three signals in a flag that the run polls, and kills the watched process
 * group from inside the handler. The handler touches only a sig_atomic_t, a lock-free atomic and
 * kill, all allowed in a signal handler. endBySignal later restores the default action and raises
 * the signal again.
 */
#include "programs/capture/interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace capture {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught = 0;
std::atomic<pid_t> childGroup{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read from a signal handler");

void onSignal(int signal) {
  // Later signals do not replace the first, which decides how the process ends.
  if (caught == 0) caught = signal;
  const pid_t group = childGroup.load();
  // A negative pid addresses a whole group; the check matters because kill with 0 would hit the
  // caller's own group.
  if (group > 0) kill(-group, SIGKILL);
}

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kSignals) sigaddset(&set, signal);
  return set;
}

}  // namespace

void handleInterruptions() {
  for (int signal : kSignals) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking write or wait returns EINTR and the run
    // looks at the signal.
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
  }
}

int interruptingSignal() {
  return caught;
}

const char* interruptionMessage(int signal) {
  switch (signal) {
    case SIGINT:
      return "interrupted by SIGINT";
    case SIGTERM:
      return "interrupted by SIGTERM";
    case SIGHUP:
      return "interrupted by SIGHUP";
    default:
      return "interrupted";
  }
}

void watchChildGroup(pid_t group) {
  childGroup.store(group);
}

void endBySignal(int signal) {
  // The default action must be back before unblocking, or a pending signal would run onSignal
  // again.
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  // Reached only if raise returns; SIGINT, 2, would give 130.
  _exit(128 + signal);
}

InterruptionsHeld::InterruptionsHeld() {
  const sigset_t held = handledSignals();
  pthread_sigmask(SIG_BLOCK, &held, &saved_);
}

InterruptionsHeld::~InterruptionsHeld() {
  // Restores the earlier mask rather than unblocking, so nested holds work; a signal held back
  // meanwhile arrives now if that mask allows it.
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace capture
