// The `drifnox` program: no arguments, exit code 0 on every path.
#include "intro/run_intro.h"
#include "platform/default_device.h"

int main() {
  auto device = platform::makeDefaultDevice();
  return runIntro(*device);
}
