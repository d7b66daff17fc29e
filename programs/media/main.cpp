// drifnox-media DIR [--ka FILE] [--lo FILE] [--tune FILE] [--fit cover|contain]
// writes the intro's pictures and tune into DIR: the user's own, converted
// with ffmpeg, or our generated samples. drifnox-media --check DIR explains
// what the intro will do with the files already there.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "drifnox_version.h"
#include "programs/media/media_check.h"
#include "programs/media/media_make.h"
#include "programs/media/media_options.h"
#include "samples/media_write.h"

namespace {

int writeMedia(const media::MediaOptions& options) {
  std::vector<media::NamedFile> files;
  std::vector<std::string> errors;
  std::string error;
  if (media::makeMedia(options, files, errors) &&
      media::writeAllOrNothing(options.dir, files, error)) {
    for (const media::NamedFile& file : files) {
      std::printf("wrote %s: %s\n", (std::filesystem::path(options.dir) / file.name).c_str(),
                  file.made.c_str());
    }
    return 0;
  }
  if (!error.empty()) errors.push_back(error);
  for (const std::string& e : errors) std::fprintf(stderr, "drifnox-media: %s\n", e.c_str());
  std::fprintf(stderr, "drifnox-media: nothing written to %s\n", options.dir.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  media::MediaOptions options;
  std::string error;
  if (!media::parseMediaOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "drifnox-media: %s\n%s(drifnox-media --help tells more)\n", error.c_str(),
                 media::mediaUsage());
    return 2;
  }
  switch (options.mode) {
    case media::MediaOptions::Mode::Help:
      std::printf("%s\n%s", media::mediaUsage(), media::mediaHelp());
      return 0;
    case media::MediaOptions::Mode::Version:
      std::printf("drifnox-media %s\n", DRIFNOX_VERSION);
      return 0;
    case media::MediaOptions::Mode::Check:
      return media::runCheck(options.dir, stdout);
    case media::MediaOptions::Mode::Write:
      break;
  }
  return writeMedia(options);
}
