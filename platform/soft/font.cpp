#include "platform/soft/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

extern const unsigned char embeddedFontData[];
extern const std::size_t embeddedFontSize;

namespace soft {

namespace {

// The line box of a desktop system font: 16 pixels from the top of the
// ascender to the bottom of the descender.
constexpr int kLineHeight = 16;

// One byte's glyph, rendered once: its integer advance and its ink, one byte
// per pixel, placed relative to the pen on the top of the line box.
struct Glyph {
  int advance = 0;
  int left = 0;  // ink's first column, from the pen
  int top = 0;   // ink's first row, from the top of the line box
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> ink;  // width * rows; nonzero where the glyph is set
};

// FreeType's library and the face over the embedded data, released together.
struct FaceHandle {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~FaceHandle() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// The largest pixel size whose line (the hinted, rounded height of the face)
// fits kLineHeight; for the bold sans font that is 14 pixels per em, a line
// of exactly 16 with the baseline 13 below the top.
bool setLineSize(FT_Face face) {
  int best = 0;
  for (int size = 1; size <= 4 * kLineHeight; ++size) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) return false;
    if ((face->size->metrics.height + 32) >> 6 <= kLineHeight) best = size;
  }
  return best > 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(best)) == 0;
}

bool openFace(FaceHandle& handle) {
  return FT_Init_FreeType(&handle.library) == 0 &&
         FT_New_Memory_Face(handle.library, embeddedFontData,
                            static_cast<FT_Long>(embeddedFontSize), 0, &handle.face) == 0 &&
         setLineSize(handle.face);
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

// The glyph of a Latin-1 code point, hinted and rendered monochrome.
Glyph renderGlyph(FT_Face face, unsigned char code, int ascender) {
  Glyph glyph;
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

class EmbeddedFont final : public Font {
 public:
  EmbeddedFont();

  int measure(const char* text) override;
  int lineHeight() override { return kLineHeight; }
  int draw(uint32_t* pixels, int pitch, int width, int height, int x, int y, const char* text,
           uint32_t pixel) override;

 private:
  // Every glyph is rendered up front; without FreeType they stay empty, so
  // text then measures 0 and draws nothing.
  std::array<Glyph, 256> glyphs_;
};

EmbeddedFont::EmbeddedFont() {
  FaceHandle handle;
  if (!openFace(handle)) return;
  const int ascender = static_cast<int>((handle.face->size->metrics.ascender + 32) >> 6);
  for (int code = 1; code < 256; ++code) {
    glyphs_[code] = renderGlyph(handle.face, static_cast<unsigned char>(code), ascender);
  }
}

int EmbeddedFont::measure(const char* text) {
  int advance = 0;
  for (auto* byte = reinterpret_cast<const unsigned char*>(text); byte && *byte; ++byte) {
    advance += glyphs_[*byte].advance;
  }
  return advance;
}

// Sets the glyph's ink at (x, y), the pen on the top of the line box, within
// the buffer.
void drawGlyph(const Glyph& glyph, uint32_t* pixels, int pitch, int width, int height, long long x,
               long long y, uint32_t pixel) {
  const long long left = x + glyph.left;
  const long long top = y + glyph.top;
  const long long colBegin = std::max(0LL, -left);
  const long long colEnd = std::min<long long>(glyph.width, width - left);
  const long long rowBegin = std::max(0LL, -top);
  const long long rowEnd = std::min<long long>(glyph.rows, height - top);
  for (long long row = rowBegin; row < rowEnd; ++row) {
    const uint8_t* ink = &glyph.ink[static_cast<size_t>(row * glyph.width)];
    uint32_t* line = pixels + (top + row) * pitch;
    for (long long col = colBegin; col < colEnd; ++col) {
      if (ink[col]) line[left + col] = pixel;
    }
  }
}

int EmbeddedFont::draw(uint32_t* pixels, int pitch, int width, int height, int x, int y,
                       const char* text, uint32_t pixel) {
  const bool visible = pixels && width > 0 && height > 0;
  long long pen = x;
  for (auto* byte = reinterpret_cast<const unsigned char*>(text); byte && *byte; ++byte) {
    const Glyph& glyph = glyphs_[*byte];
    if (visible) drawGlyph(glyph, pixels, pitch, width, height, pen, y, pixel);
    pen += glyph.advance;
  }
  return static_cast<int>(pen - x);
}

}  // namespace

Font& Font::builtIn() {
  static EmbeddedFont font;
  return font;
}

}  // namespace soft
