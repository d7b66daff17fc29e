// The `drifnox` program of the back ends that take no options (DirectX 7, the
// web): no arguments, exit code 0 on every path it takes itself; 128 + the
// signal's number when a signal ended it.
#include "intro/run_intro.h"
#include "platform/default_device.h"

int main() {
  auto device = platform::makeDefaultDevice();
  const int status = runIntro(*device);
  // Ended by a signal: the status a shell expects of a process it ended.
  if (const int signal = device->endRequest()) return 128 + signal;
  return status;
}
