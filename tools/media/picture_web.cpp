// The web page's picture converter: the browser decodes a visitor's picture,
// turns it upright and scales it to the size fittedSize gives (in a worker,
// off the page's thread); this places it in the seen area and writes it
// exactly as drifnox-media does, with the same code compiled to WebAssembly.
// Each call leaves its result here for the worker to read.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/decode/jpeg.h"
#include "tools/media/jpeg_encode.h"
#include "tools/media/jpeg_header.h"
#include "tools/media/picture_fit.h"
#include "tools/media/show_format.h"

namespace {

std::vector<uint8_t> result;
std::string told;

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
  decode::RgbImage image;
  if (!decode::decodeJpeg(bytes, size_t(size), image)) return 0;
  told = "used as it is: the show sees " +
         (fitted ? media::describeSeenPart(*fitted) : std::string("the whole picture"));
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
