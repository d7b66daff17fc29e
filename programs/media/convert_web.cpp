// The web page's converter. Pictures: the browser decodes a visitor's
// picture, turns it upright and scales it to the size fittedSize gives (in a
// worker, off the page's thread); this places it in the seen area and writes
// it exactly as drifnox-media does, with the same code compiled to
// WebAssembly. Tunes: the browser decodes and resamples them to 22050 Hz
// mono; this filters out what the show's channels can't carry and encodes
// them with drifnox-media's Vorbis writer and settings. Each call leaves its result here for the
// worker.
#include <emscripten/emscripten.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "programs/media/jpeg_header.h"
#include "samples/jpeg_encode.h"
#include "samples/low_pass.h"
#include "samples/picture_fit.h"
#include "samples/show_format.h"
#include "samples/vorbis_encode.h"

namespace {

std::vector<uint8_t> result;
std::string told;

// An Ogg Vorbis file in memory, read by libvorbis's own file layer.
struct Memory {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

size_t readMemory(void* into, size_t size, size_t count, void* source) {
  auto* m = static_cast<Memory*>(source);
  const size_t bytes = std::min(size * count, m->size - m->at);
  std::memcpy(into, m->data + m->at, bytes);
  m->at += bytes;
  return size ? bytes / size : 0;
}

}  // namespace

extern "C" {

// The scaled size for a width x height picture: out[0] x out[1].
EMSCRIPTEN_KEEPALIVE void drifnoxFittedSize(int width, int height, int contain, int* out) {
  media::fittedSize(width, height, contain != 0, out[0], out[1]);
}

// A scaled picture (RGBA rows, alpha already over black) made into the
// show's JPEG; the result is drifnoxResult(), what the show sees of it
// drifnoxTold().
EMSCRIPTEN_KEEPALIVE int drifnoxFitPicture(const uint8_t* rgba, int width, int height,
                                           double focus) {
  if (width <= 0 || height <= 0) return 0;
  decode::RgbImage scaled{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (size_t i = 0; i < size_t(width) * height; ++i) {
    for (int c = 0; c < 3; ++c) scaled.rgb[i * 3 + c] = rgba[i * 4 + c];
  }
  const media::SeenPart part = media::seenPartOf(width, height, focus);
  result = media::encodeShowJpeg(media::showPictureOf(scaled, part),
                                 media::kConvertedPictureQuality, media::seenPartNote(part));
  told = "fitted: the show sees " + media::describeSeenPart(part);
  return 1;
}

// 1 when the intro already shows the file as meant (it is then used as it
// is, and drifnoxTold() says what is seen), else 0.
EMSCRIPTEN_KEEPALIVE int drifnoxPictureAsMeant(const uint8_t* bytes, int size) {
  const media::JpegHeader header = media::readJpegHeader(bytes, size_t(size));
  if (!header.read) return 0;
  const bool fullSize =
      header.width == media::kShowPictureWidth && header.height == media::kShowPictureHeight;
  const auto fitted = fullSize ? media::parseSeenPartNote(header.comment) : std::nullopt;
  if (!media::fitsTheShow(header.width, header.height, header.orientation, fitted.has_value())) {
    return 0;
  }
  if (header.colourSpace == "CMYK" || header.colourSpace == "YCCK") return 0;
  told = "used as it is: the show sees " +
         (fitted ? media::describeSeenPart(*fitted) : std::string("the whole picture"));
  return 1;
}

// 1 when the tune is Ogg Vorbis at 22050 Hz mono with sound in it, which the
// intro plays whole at its own speed and pitch (it is then used as it is).
EMSCRIPTEN_KEEPALIVE int drifnoxTuneAsMeant(const uint8_t* bytes, int size) {
  Memory memory{bytes, size_t(size)};
  OggVorbis_File file;
  const ov_callbacks callbacks{readMemory, nullptr, nullptr, nullptr};
  if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) return 0;
  const vorbis_info* info = ov_info(&file, -1);
  float** pcm = nullptr;
  int link = 0;
  const bool asMeant = info && info->channels == media::kShowTuneChannels &&
                       info->rate == media::kShowTuneRate &&
                       ov_read_float(&file, &pcm, 1, &link) > 0;
  ov_clear(&file);
  if (asMeant) told = "used as it is: it plays whole at its own speed and pitch";
  return asMeant ? 1 : 0;
}

// A tune at 22050 Hz mono (`count` float samples, -1..1), low-passed for the
// show's channels and encoded; the file is then drifnoxResult().
EMSCRIPTEN_KEEPALIVE int drifnoxEncodeTune(const float* samples, int count) {
  if (count <= 0) return 0;
  const std::vector<float> filtered = media::lowPassForTheShow({samples, samples + count});
  std::vector<int16_t> pcm(filtered.size());
  for (size_t i = 0; i < pcm.size(); ++i) {
    pcm[i] = static_cast<int16_t>(
        std::clamp(std::nearbyint(double{filtered[i]} * 32768), -32768.0, 32767.0));
  }
  media::VorbisWriter writer(media::kShowTuneChannels, media::kShowTuneRate,
                             media::kConvertedTuneQuality);
  writer.write(pcm.data(), static_cast<long>(pcm.size()));
  result = writer.finish();
  told = "converted to " + std::to_string(media::kShowTuneRate) + " Hz mono Ogg Vorbis";
  return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* drifnoxResult() {
  return result.data();
}

EMSCRIPTEN_KEEPALIVE int drifnoxResultSize() {
  return static_cast<int>(result.size());
}

EMSCRIPTEN_KEEPALIVE const char* drifnoxTold() {
  return told.c_str();
}

}  // extern "C"
