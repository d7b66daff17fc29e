// drifnox-media DIR: writes our sample pictures and tune (ka.jp, lo.jp,
// music.ogg) into DIR, creating it if needed.
#include <cstdio>
#include <string>

#include "tools/media/sample_media.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: drifnox-media DIR\n"
                 "writes ka.jp, lo.jp and music.ogg, generated from code, into DIR\n");
    return 2;
  }
  std::string error;
  if (!media::writeSampleMedia(argv[1], error)) {
    std::fprintf(stderr, "drifnox-media: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
