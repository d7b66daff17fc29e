#include "platform/soft/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>

namespace soft {

namespace {

// FreeType's library and a face, released together.
struct FaceHandle {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FaceHandle() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// The largest pixel size whose line (the hinted, rounded height of the face)
// fits kFontLineHeight; for the bold sans font that is 14 pixels per em, a
// line of exactly 16 with the baseline 13 below the top.
bool setLineSize(FT_Face face) {
  int best = 0;
  for (int size = 1; size <= 4 * kFontLineHeight; ++size) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
    if ((face->size->metrics.height + 32) >> 6 <= kFontLineHeight) best = size;
  }
  return best > 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(best)) == 0;
}

// The glyph slot's 1-bit bitmap as one byte per pixel.
std::vector<uint8_t> unpackMono(const FT_Bitmap& bitmap) {
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  std::vector<uint8_t> ink(static_cast<size_t>(width) * rows);
  const int stride = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  for (int row = 0; row < rows; ++row) {
    const int stored = bitmap.pitch < 0 ? rows - 1 - row : row;
    const unsigned char* bits = bitmap.buffer + static_cast<ptrdiff_t>(stored) * stride;
    for (int col = 0; col < width; ++col) {
      ink[static_cast<size_t>(row) * width + col] = (bits[col >> 3] >> (7 - (col & 7))) & 1;
    }
  }
  return ink;
}

// The glyph of a Latin-1 code point, hinted and rendered monochrome; empty
// when the font has none.
GlyphBitmap renderGlyph(FT_Face face, unsigned char code, int ascender) {
  GlyphBitmap glyph;
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return glyph;
  const FT_GlyphSlot slot = face->glyph;
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO || !slot->bitmap.buffer) return glyph;
  glyph.left = slot->bitmap_left;
  glyph.top = ascender - slot->bitmap_top;
  glyph.width = static_cast<int>(slot->bitmap.width);
  glyph.rows = static_cast<int>(slot->bitmap.rows);
  glyph.ink = unpackMono(slot->bitmap);
  return glyph;
}

}  // namespace

bool rasteriseFont(const std::string& fontFile, GlyphSet& glyphs, std::string& error) {
  FaceHandle handle;
  if (FT_Init_FreeType(&handle.library) != 0) {
    error = "FreeType did not start";
    return false;
  }
  if (FT_New_Face(handle.library, fontFile.c_str(), 0, &handle.face) != 0) {
    error = fontFile + " is not a font FreeType reads";
    return false;
  }
  if (!setLineSize(handle.face)) {
    error =
        fontFile + " has no size whose line fits " + std::to_string(kFontLineHeight) + " pixels";
    return false;
  }
  const int ascender = static_cast<int>((handle.face->size->metrics.ascender + 32) >> 6);
  glyphs = {};
  for (int code = 1; code < 256; ++code) {
    glyphs[code] = renderGlyph(handle.face, static_cast<unsigned char>(code), ascender);
  }
  return true;
}

}  // namespace soft
