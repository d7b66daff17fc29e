// The embedded glyph table holds, pixel for pixel, what FreeType renders from
// the font file the build embedded.
#include <gtest/gtest.h>

#include <string>

#include "platform/soft/font_raster.h"
#include "platform/soft/font_table.h"

namespace {

TEST(FontTable, EveryGlyphIsFreeTypesRendering) {
  soft::GlyphSet rendered;
  std::string error;
  ASSERT_TRUE(soft::rasteriseFont(DRIFNOX_FONT_FILE, rendered, error)) << error;
  int inked = 0;
  for (int code = 0; code < 256; ++code) {
    const soft::GlyphBitmap embedded = soft::tableGlyph(static_cast<unsigned char>(code));
    EXPECT_EQ(embedded, rendered[code]) << "glyph " << code;
    if (!embedded.ink.empty()) ++inked;
  }
  EXPECT_GT(inked, 180);  // the printable Latin-1 letters, not an empty table
}

TEST(FontTable, AFileThatIsNoFontIsRefused) {
  soft::GlyphSet glyphs;
  std::string error;
  EXPECT_FALSE(soft::rasteriseFont(__FILE__, glyphs, error));
  EXPECT_NE(error.find(__FILE__), std::string::npos) << error;
}

}  // namespace
