// What a file looks like from its first bytes, for telling a user what a
// file the intro can't use is instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

enum class Content {
  Empty,
  Picture,  // a picture format other programs read
  Sound,    // a sound or video format other programs read
  Text,
  Unknown,
};

struct FileKind {
  Content content = Content::Unknown;
  std::string description;  // e.g. "a PNG picture", "an MP3 file", "text"
};

FileKind kindOf(const uint8_t* data, size_t size);

}  // namespace media
