// SIGINT, SIGTERM and SIGHUP end a run cleanly. The handler only notes the
// signal and kills the encoder's process group, so that a write to it or a
// wait for it returns at once; the run stops at its next frame, removes all
// it staged, and the tool then ends by the same signal. A signal ignored when
// the tool starts (nohup) stays ignored.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace capture {

// Installs the handlers; call before any thread starts.
void handleInterruptions();

// The first signal caught, or 0.
int interruptingSignal();

// "interrupted by SIGTERM".
const char* interruptionMessage(int signal);

// The process group killed as soon as a signal comes; 0 for none.
void watchChildGroup(pid_t group);

// Ends the process as the signal's default action does.
[[noreturn]] void endBySignal(int signal);

// Keeps the three signals from this thread while it lives: a thread made
// meanwhile inherits the mask, so signals reach only the main thread, and a
// step that must not be cut in two (moving outputs into place) is not.
class InterruptionsHeld {
 public:
  InterruptionsHeld();
  ~InterruptionsHeld();
  InterruptionsHeld(const InterruptionsHeld&) = delete;
  InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace capture
