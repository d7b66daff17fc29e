// The benchmarks' media: our sample media written into a folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "programs/shared/file_set.h"
#include "samples/sample_media.h"

namespace bench {

// Makes the three sample files in memory and hands them over in a single call, under the names the
// frame benchmark's Workspace reads back, such as ka.jp.
inline void writeSampleFolder(const std::filesystem::path& dir) {
  media::SampleMedia media = media::makeSampleMedia();
  std::string error;
  if (!shared::writeAllOrNothing(dir,
                                 {{"ka.jp", std::move(media.ka)},
                                  {"lo.jp", std::move(media.lo)},
                                  {"music.ogg", std::move(media.music)}},
                                 error)) {
    // The caller gets no result, so this message is its only sign of a failed write.
    std::fprintf(stderr, "%s\n", error.c_str());
  }
}

}  // namespace bench
