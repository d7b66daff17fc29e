// The command line of drifnox-media: the input split at NUL bytes into
// arguments. Every command line parses, or is refused with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/media/media_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words(2);
  words[0] = "drifnox-media";
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  media::MediaOptions options;
  std::string error;
  const bool parsed = media::parseMediaOptions(int(argv.size()), argv.data(), options, error);
  if (!parsed && error.empty()) std::abort();
  return 0;
}
