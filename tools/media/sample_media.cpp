#include "tools/media/sample_media.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "tools/media/jpeg_encode.h"
#include "tools/media/pictures.h"
#include "tools/media/tune.h"
#include "tools/media/vorbis_encode.h"

namespace media {
namespace {

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
               std::string& error) {
  errno = 0;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (out) return true;
  error = "cannot write " + path.string();
  if (errno != 0) error += std::string(": ") + std::strerror(errno);
  return false;
}

}  // namespace

SampleMedia makeSampleMedia() {
  constexpr int w = kSamplePictureWidth, h = kSamplePictureHeight;
  SampleMedia media;
  media.ka = encodeJpeg(drawHorizon(w, h), kSamplePictureQuality);
  media.lo = encodeJpeg(drawRings(w, h), kSamplePictureQuality);
  media.music = encodeVorbis(composeTune(kSampleTuneRate, 1, kTuneLoopBars), 1, kSampleTuneRate,
                             kSampleTuneQuality);
  return media;
}

bool writeSampleMedia(const std::filesystem::path& dir, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    error = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  const SampleMedia media = makeSampleMedia();
  return writeFile(dir / "ka.jp", media.ka, error) && writeFile(dir / "lo.jp", media.lo, error) &&
         writeFile(dir / "music.ogg", media.music, error);
}

}  // namespace media
