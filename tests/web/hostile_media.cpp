// web-hostile-media DIR: writes the hostile media the page must load without
// freezing, one folder each, named as the page fetches them:
//   DIR/pcm-bomb/music.ogg       1-byte silent packets of 8192-sample blocks
//   DIR/checksum-flood/music.ogg a short tune, then pages failing their checksums
//   DIR/arithmetic/ka.jp, lo.jp  100 arithmetic-coded scans stated 6000 x 6000
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "samples/jpeg_encode.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"
#include "tests/support/jpeg_forge.h"
#include "tests/support/vorbis_forge.h"
#include "tests/support/write_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

Bytes checksumFloodTune() {
  Bytes tune = media::encodeVorbis(media::sineTones({440}, 0.5, 8000, 2000), 1, 8000, 0.1f, 7);
  const Bytes flood = support::checksumFlood(940'000);
  tune.insert(tune.end(), flood.begin(), flood.end());
  return tune;
}

Bytes arithmeticPicture() {
  decode::RgbImage small{40, 24, Bytes(40 * 24 * 3)};
  for (size_t i = 0; i < small.rgb.size(); ++i) small.rgb[i] = static_cast<uint8_t>(i * 7);
  return support::withJpegSize(media::encodeArithmeticScansJpeg(small, 80, 100), 6000, 6000);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path dir = argv[1];
  support::writeFile(dir / "pcm-bomb", "music.ogg",
                     support::forgeVorbis({.blockExponent = 13, .silentPackets = 65'000}));
  support::writeFile(dir / "checksum-flood", "music.ogg", checksumFloodTune());
  const Bytes picture = arithmeticPicture();
  support::writeFile(dir / "arithmetic", "ka.jp", picture);
  support::writeFile(dir / "arithmetic", "lo.jp", picture);
  return 0;
}
