// What drifnox-media --check reads of a user's file before it explains it:
// the kind of file from its first bytes, and a JPEG's header. Any bytes give
// a kind with a description, and a header either read or refused with a
// reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "programs/media/file_kind.h"
#include "programs/media/jpeg_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const media::FileKind kind = media::kindOf(data, size);
  if (kind.description.empty()) std::abort();
  const media::JpegHeader header = media::readJpegHeader(data, size);
  if (header.read ? header.width <= 0 || header.height <= 0 : header.problem.empty()) std::abort();
  return 0;
}
