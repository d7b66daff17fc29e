// The caption font's glyphs rendered by FreeType from a TrueType file: the
// largest size whose line fits kFontLineHeight, hinted, monochrome. Used at
// build time only, by the tool that writes the embedded glyph table and by
// the test that holds the table against FreeType.
#pragma once

#include <array>
#include <string>

#include "platform/soft/glyph_bitmap.h"

namespace soft {

using GlyphSet = std::array<GlyphBitmap, 256>;  // indexed by Latin-1 code; 0 stays empty

// False, with `error` saying why, when the file is not a usable font.
bool rasteriseFont(const std::string& fontFile, GlyphSet& glyphs, std::string& error);

}  // namespace soft
