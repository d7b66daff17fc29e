#include "platform/soft/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBackground = 0x11223344;
constexpr uint32_t kGuard = 0xDEADBEEF;
constexpr uint32_t kInk = 0x00FFFFFF;
constexpr const char* kCaption = "SINus RULEZ forever!!!";

// A width x height pixel buffer inside a frame of guard pixels, so a write
// outside the buffer shows up as a changed guard.
class Canvas {
 public:
  Canvas(int width, int height, int guard = 8)
      : width_(width),
        height_(height),
        guard_(guard),
        pitch_(width + 2 * guard),
        store_(static_cast<size_t>(pitch_) * (height + 2 * guard), kGuard) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) at(x, y) = kBackground;
    }
  }

  int draw(int x, int y, const char* text, uint32_t pixel = kInk) {
    return soft::Font::builtIn().draw(&at(0, 0), pitch_, width_, height_, x, y, text, pixel);
  }

  // Pixel (x, y) of the buffer; the guard frame lies at -guard..-1 and
  // width..width+guard-1 (likewise for y).
  uint32_t& at(int x, int y) { return store_[(y + guard_) * pitch_ + x + guard_]; }

  bool guardsIntact() {
    for (int y = -guard_; y < height_ + guard_; ++y) {
      for (int x = -guard_; x < width_ + guard_; ++x) {
        const bool inside = x >= 0 && x < width_ && y >= 0 && y < height_;
        if (!inside && at(x, y) != kGuard) return false;
      }
    }
    return true;
  }

  // The buffer's pixels, row by row.
  std::vector<uint32_t> pixels() {
    std::vector<uint32_t> out;
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) out.push_back(at(x, y));
    }
    return out;
  }

  struct Box {
    int left, top, right, bottom;  // inclusive; left > right when empty
  };
  Box inkBox(uint32_t pixel = kInk) {
    Box box{width_, height_, -1, -1};
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        if (at(x, y) != pixel) continue;
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
               std::max(box.bottom, y)};
      }
    }
    return box;
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_, guard_, pitch_;
  std::vector<uint32_t> store_;
};

TEST(FontMetrics, LineIsSixteenPixels) {
  EXPECT_EQ(soft::Font::builtIn().lineHeight(), 16);
}

TEST(FontMetrics, CaptionHasPlausibleWidthAndStaysInItsLine) {
  soft::Font& font = soft::Font::builtIn();
  const int width = font.measure(kCaption);
  EXPECT_GE(width, 150);
  EXPECT_LE(width, 260);

  Canvas canvas(400, 60);
  EXPECT_EQ(canvas.draw(30, 20, kCaption), width);
  const Canvas::Box box = canvas.inkBox();
  EXPECT_GE(box.left, 30);
  EXPECT_LT(box.right, 30 + width);
  EXPECT_GE(box.top, 20);
  EXPECT_LE(box.bottom, 20 + 15);
  EXPECT_GT(box.right - box.left, width * 3 / 4);  // the ink spans the text
}

// The baseline is a fixed distance below y: flat-bottomed letters of both
// cases end on the same row, descenders go below it but stay in the line.
TEST(FontMetrics, GlyphsShareABaselineInsideTheLine) {
  auto bottomOf = [](const char* text) {
    Canvas canvas(40, 40);
    canvas.draw(5, 10, text);
    return canvas.inkBox();
  };
  const int baseline = bottomOf("H").bottom;
  EXPECT_EQ(bottomOf("x").bottom, baseline);
  EXPECT_EQ(bottomOf("E").bottom, baseline);
  for (const char* descender : {"g", "p", "y"}) {
    EXPECT_GT(bottomOf(descender).bottom, baseline) << descender;
    EXPECT_LE(bottomOf(descender).bottom, 10 + 15) << descender;
  }
  EXPECT_GE(bottomOf("H").top, 10);
  EXPECT_GT(bottomOf("x").top, bottomOf("H").top);
}

TEST(FontMeasure, EmptyTextMeasuresZeroAndDrawsNothing) {
  Canvas canvas(50, 30);
  const std::vector<uint32_t> before = canvas.pixels();
  EXPECT_EQ(soft::Font::builtIn().measure(""), 0);
  EXPECT_EQ(canvas.draw(10, 5, ""), 0);
  EXPECT_EQ(canvas.pixels(), before);
}

// Drawing a text at x equals drawing any prefix at x and the rest at
// x + measure(prefix); so the advances of measure and draw agree and add up.
TEST(FontMeasure, AdvancesAddUpAcrossEverySplit) {
  soft::Font& font = soft::Font::builtIn();
  for (const std::string& text : {std::string(kCaption), std::string("AV Wa.T,j")}) {
    Canvas whole(400, 30);
    ASSERT_EQ(whole.draw(7, 6, text.c_str()), font.measure(text.c_str()));
    for (size_t split = 1; split < text.size(); ++split) {
      const std::string head = text.substr(0, split);
      const std::string tail = text.substr(split);
      Canvas parts(400, 30);
      const int headAdvance = parts.draw(7, 6, head.c_str());
      ASSERT_EQ(headAdvance, font.measure(head.c_str()));
      const int tailAdvance = parts.draw(7 + headAdvance, 6, tail.c_str());
      EXPECT_EQ(headAdvance + tailAdvance, font.measure(text.c_str())) << text << " @" << split;
      EXPECT_EQ(parts.pixels(), whole.pixels()) << text << " @" << split;
    }
  }
}

// No kerning: a pair measures the sum of its letters, even for pairs a
// kerning font would tighten.
TEST(FontMeasure, PairsMeasureTheSumOfTheirLetters) {
  soft::Font& font = soft::Font::builtIn();
  for (const char* pair : {"AV", "To", "LT", "Yo", "WA"}) {
    const char first[] = {pair[0], 0};
    const char second[] = {pair[1], 0};
    EXPECT_EQ(font.measure(pair), font.measure(first) + font.measure(second)) << pair;
  }
}

TEST(FontDraw, SetsOnlyTheGivenPixelValue) {
  for (uint32_t pixel : {kInk, 0xFF000000u, 0x00000001u}) {
    Canvas canvas(400, 30);
    canvas.draw(3, 4, kCaption, pixel);
    int inked = 0;
    for (uint32_t value : canvas.pixels()) {
      if (value == pixel) {
        ++inked;
      } else {
        EXPECT_EQ(value, kBackground);
      }
    }
    EXPECT_GT(inked, 200) << std::hex << pixel;
  }
}

TEST(FontDraw, ShapeDoesNotDependOnThePixelValue) {
  Canvas white(300, 30);
  Canvas black(300, 30);
  white.draw(2, 2, kCaption, 0xFFFFFFFF);
  black.draw(2, 2, kCaption, 0xFF000000);
  const std::vector<uint32_t> a = white.pixels();
  const std::vector<uint32_t> b = black.pixels();
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i] == 0xFFFFFFFF, b[i] == 0xFF000000) << i;
  }
}

// Bytes are Latin-1 code points: the upper half draws its own glyphs.
TEST(FontDraw, DrawsLatin1Letters) {
  soft::Font& font = soft::Font::builtIn();
  Canvas plain(40, 30);
  Canvas umlaut(40, 30);
  plain.draw(5, 5, "A");
  umlaut.draw(5, 5, "\xC4");  // A with diaeresis
  EXPECT_EQ(font.measure("\xC4"), font.measure("A"));
  EXPECT_LT(umlaut.inkBox().top, plain.inkBox().top);  // the dots above
  EXPECT_EQ(umlaut.inkBox().bottom, plain.inkBox().bottom);
  EXPECT_GT(font.measure("\xE9t\xE9"), font.measure("t"));
}

struct ClipCase {
  const char* name;
  int x, y;
};

// Drawn into a small buffer at any position, the text shows exactly the part
// of the unclipped drawing that falls inside the buffer, and nothing beyond.
TEST(FontDraw, ClipsAtEveryEdge) {
  constexpr int kWidth = 60;
  constexpr int kHeight = 12;
  constexpr int kMargin = 300;  // where the buffer sits inside the reference
  const int textWidth = soft::Font::builtIn().measure(kCaption);
  const ClipCase cases[] = {
      {"inside", 2, 0},
      {"left", -20, 0},
      {"right", kWidth - 25, -2},
      {"top", 0, -9},
      {"bottom", -30, kHeight - 5},
      {"top left corner", -70, -6},
      {"bottom right corner", kWidth - 10, kHeight - 4},
      {"wider than the buffer", -50, -3},
      {"just off the left", -textWidth, 0},
      {"off the right", kWidth, 0},
      {"off the top", 0, -16},
      {"off the bottom", 0, kHeight},
      {"far away", -100000, 100000},
  };
  for (const ClipCase& c : cases) {
    Canvas reference(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
    reference.draw(kMargin + c.x, kMargin + c.y, kCaption);
    Canvas clipped(kWidth, kHeight);
    EXPECT_EQ(clipped.draw(c.x, c.y, kCaption), textWidth) << c.name;
    EXPECT_TRUE(clipped.guardsIntact()) << c.name;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        ASSERT_EQ(clipped.at(x, y), reference.at(kMargin + x, kMargin + y))
            << c.name << " at " << x << "," << y;
      }
    }
  }
}

TEST(FontDraw, NothingForAnEmptyBuffer) {
  Canvas canvas(0, 0);
  EXPECT_EQ(canvas.draw(0, 0, kCaption), soft::Font::builtIn().measure(kCaption));
  EXPECT_TRUE(canvas.guardsIntact());
}

}  // namespace
