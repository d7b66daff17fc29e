// The command line of drifnox-capture: the input split at NUL bytes into
// arguments. Every command line parses into options, help or a usage error
// with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/capture/capture_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  const capture::ParsedCommandLine parsed = capture::parseCommandLine(arguments);
  using Outcome = capture::ParsedCommandLine::Outcome;
  if (parsed.outcome == Outcome::UsageError && parsed.reason.empty()) std::abort();
  return 0;
}
