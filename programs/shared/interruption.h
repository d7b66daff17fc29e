// SIGINT, SIGTERM and SIGHUP end a run of drifnox-capture or drifnox-media
// cleanly. The handler only notes the signal and kills the running child's
// process group (child_process.h), so that a write to it, a read from it or
// a wait for it returns at once; the run stops at its next step, removes all
// it staged, says what it did, and the tool then ends by the same signal. A
// signal ignored when the tool starts (nohup) stays ignored.
//
// The player (`drifnox`) takes the same three signals its own way, in its
// device (platform/sdl/end_signals.h): there a signal is the show's end
// request, read by the keyboard snapshot, and a thread waiting for it closes
// a message box that is up. That belongs to the back end, which the
// programs' room sits above, and it must not cut blocking calls short as
// these handlers do; so the two stay apart.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace shared {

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

}  // namespace shared
