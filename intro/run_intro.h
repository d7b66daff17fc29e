// The intro's entry: start-up, the frame loop and the shutdown, on the given
// back end. Returns the process's exit code, which is 0 on every path.
#pragma once

namespace platform {
class Device;
}

int runIntro(platform::Device& device);
