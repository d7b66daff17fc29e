/*
 * Measures text and draws it into 32-bit pixel buffers from 256 glyphs, one for each byte value.
 * builtIn constructs the single font, whose constructor unpacks the whole glyph table; measure and
 * draw then only read it. draw moves a pen along the text by each glyph's advance and leaves the
 * clipping to drawGlyph.
 */
#include "platform/soft/font.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/soft/font_table.h"

namespace soft {

namespace {

class EmbeddedFont final : public Font {
 public:
  EmbeddedFont();

  int measure(const char* text) override;
  int lineHeight() override { return kFontLineHeight; }
  int draw(uint32_t* pixels, int pitch, int width, int height, int x, int y, const char* text,
           uint32_t pixel) override;

 private:
  std::array<GlyphBitmap, 256> glyphs_;
};

EmbeddedFont::EmbeddedFont() {
  for (int code = 0; code < 256; ++code)
    glyphs_[code] = tableGlyph(static_cast<unsigned char>(code));
}

int EmbeddedFont::measure(const char* text) {
  int advance = 0;
  // Read as unsigned, bytes from 128 up index the upper half of glyphs_ instead of going negative;
  // null text measures 0.
  for (auto* byte = reinterpret_cast<const unsigned char*>(text); byte && *byte; ++byte) {
    advance += glyphs_[*byte].advance;
  }
  return advance;
}

// Sets the glyph's ink at (x, y), the pen on the top of the line box, within
// the buffer.
void drawGlyph(const GlyphBitmap& glyph, uint32_t* pixels, int pitch, int width, int height,
               long long x, long long y, uint32_t pixel) {
  const long long left = x + glyph.left;
  const long long top = y + glyph.top;
  // Clips in glyph coordinates: with left at -3, a glyph 8 wide starts at its column 3. A glyph
  // wholly outside gets an end no greater than its begin, so no pixel is touched.
  const long long colBegin = std::max(0LL, -left);
  const long long colEnd = std::min<long long>(glyph.width, width - left);
  const long long rowBegin = std::max(0LL, -top);
  const long long rowEnd = std::min<long long>(glyph.rows, height - top);
  for (long long row = rowBegin; row < rowEnd; ++row) {
    const uint8_t* ink = &glyph.ink[static_cast<size_t>(row * glyph.width)];
    uint32_t* line = pixels + (top + row) * pitch;
    // A select rather than a branch per pixel: the row vectorises, and
    // unset pixels keep what they held.
    for (long long col = colBegin; col < colEnd; ++col) {
      line[left + col] = ink[col] ? pixel : line[left + col];
    }
  }
}

int EmbeddedFont::draw(uint32_t* pixels, int pitch, int width, int height, int x, int y,
                       const char* text, uint32_t pixel) {
  // Without a usable buffer the pen still advances, so the returned width matches measure.
  const bool visible = pixels && width > 0 && height > 0;
  long long pen = x;
  for (auto* byte = reinterpret_cast<const unsigned char*>(text); byte && *byte; ++byte) {
    const GlyphBitmap& glyph = glyphs_[*byte];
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
