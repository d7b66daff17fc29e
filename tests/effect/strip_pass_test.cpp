// The strip passes: which strip lands on which row, for spacings and phases
// of chosen frames.
#include <gtest/gtest.h>

#include <vector>

#include "effect/wave.h"
#include "state/intro_state.h"
#include "tests/platform/runtime_fixture.h"

namespace {

constexpr int kNoStrip = -1;

// Every sprite 0..1199 is one pixel whose raw value is its number + 1, so
// column 300 of the back buffer tells which strip each row got.
class StripPass : public RuntimeWithScreen {
 protected:
  void SetUp() override {
    RuntimeWithScreen::SetUp();
    auto& pixels = const_cast<soft::SoftSurface*>(device->back())->pixels;
    for (int n = 0; n < 1200; ++n) {
      pixels[0] = static_cast<uint32_t>(n + 1);
      ASSERT_EQ(GrabScreenArea(n, 0, 0, 1, 1, 0), 1);
    }
    FillScreen(0, 0, 0);
    zeroIntroState();
    buildWaveTable();
  }

  // The strip drawn on each screen row, or kNoStrip.
  std::vector<int> stripsByRow() const {
    std::vector<int> rows(600);
    for (int y = 0; y < 600; ++y) rows[y] = static_cast<int>(back(300, y)) - 1;
    return rows;
  }
  std::vector<int> drawnRows() const {
    std::vector<int> rows;
    const auto strips = stripsByRow();
    for (int y = 0; y < 600; ++y) {
      if (strips[y] != kNoStrip) rows.push_back(y);
    }
    return rows;
  }
};

TEST_F(StripPass, FrameOne) {
  intro.phaseA1 = intro.phaseA2 = 512;
  intro.rowStepA = intro.rowStepB = 600.0f;
  drawPictures();
  EXPECT_EQ(drawnRows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(stripsByRow()[0], 300);        // entry 512 twice: 300.47
  EXPECT_EQ(stripsByRow()[1], 600 + 302);  // entry 1 twice: 301.83
  EXPECT_EQ(intro.phaseA1, 513);
  EXPECT_EQ(intro.phaseA2, 516);
  EXPECT_EQ(intro.phaseB1, 1021);
  EXPECT_EQ(intro.phaseB2, 1023);
}

TEST_F(StripPass, FrameTwo) {
  intro.phaseA1 = 513;
  intro.phaseA2 = 516;
  intro.phaseB1 = 1021;
  intro.phaseB2 = 1023;
  intro.rowStepA = static_cast<float>(600.0 - double{0.83f});  // 599.17: row 599 is not below 599
  intro.rowStepB = 600.0f;
  drawPictures();
  EXPECT_EQ(drawnRows(), (std::vector<int>{0, 1}));
  EXPECT_EQ(stripsByRow()[0], 296);
  EXPECT_EQ(stripsByRow()[1], 897);
}

struct ChosenRow {
  const char* name;
  int16_t phase1, phase2;
  int row;
  int strip;
};

class ChosenRows : public StripPass, public ::testing::WithParamInterface<ChosenRow> {};

TEST_P(ChosenRows, TheStripOffsetIsTheExactSumRoundedOnceTiesToEven) {
  const ChosenRow& c = GetParam();
  drawStripPass(0, c.phase1, c.phase2, 1.0f, 0);
  EXPECT_EQ(stripsByRow()[c.row], c.strip);
}

INSTANTIATE_TEST_SUITE_P(Frames, ChosenRows,
                         ::testing::Values(
                             // 163.2052 + 162.2948 is exactly 325.5: the tie goes to the even 326.
                             ChosenRow{"Frame1366Tie", 853, 852, 186, 326},
                             // 281.56754 + 226.93248 is 508.500015...: rounded to single precision
                             // first it would be 508.5 and give 508.
                             ChosenRow{"Frame1337ExactSum", 824, 736, 377, 509}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Spacing {
  const char* name;
  float rowStep;
  int firstRow;
  std::vector<int> rows;
};

std::vector<int> everyRow(int first, int step, int last) {
  std::vector<int> rows;
  for (int y = first; y <= last; y += step) rows.push_back(y);
  return rows;
}

class Spacings : public StripPass, public ::testing::WithParamInterface<Spacing> {};

TEST_P(Spacings, DrawTheRowsBelow599) {
  const Spacing& c = GetParam();
  drawStripPass(c.firstRow, 0, 0, c.rowStep, 0);
  EXPECT_EQ(drawnRows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Rows, Spacings,
                         ::testing::Values(Spacing{"OneA", 1.0f, 0, everyRow(0, 1, 598)},
                                           Spacing{"OneB", 1.0f, 1, everyRow(1, 1, 598)},
                                           Spacing{"TwoA", 2.0f, 0, everyRow(0, 2, 598)},
                                           Spacing{"TwoB", 2.0f, 1, everyRow(1, 2, 597)},
                                           Spacing{"Eight", 8.211832f, 0, everyRow(0, 8, 592)},
                                           Spacing{"FirstRowOnly", 600.0f, 0, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each pass drawn on its own, at spacing 1 over a whole cycle of phases: pass
// A never draws sprites 0, 1 or 599 on any row, pass B never 600, 601 or 1199,
// and neither draws row 599.
TEST_F(StripPass, EveryPhaseOfTheCycleReadsOnlyStripsTwoTo598AndNeverRow599) {
  intro.rowStepA = intro.rowStepB = 1.0f;
  for (int frame = 0; frame < 1024; ++frame) {
    struct Pass {
      int firstRow;
      int16_t phase1, phase2;
      int firstStrip;
    };
    for (const Pass pass :
         {Pass{0, intro.phaseA1, intro.phaseA2, 0}, Pass{1, intro.phaseB1, intro.phaseB2, 600}}) {
      FillScreen(0, 0, 0);
      drawStripPass(pass.firstRow, pass.phase1, pass.phase2, 1.0f, pass.firstStrip);
      const auto strips = stripsByRow();
      ASSERT_EQ(strips[599], kNoStrip);
      for (int y = pass.firstRow; y < 599; ++y) {
        ASSERT_GE(strips[y], pass.firstStrip + 2) << "frame " << frame << " row " << y;
        ASSERT_LE(strips[y], pass.firstStrip + 598) << "frame " << frame << " row " << y;
      }
    }
    drawPictures();  // the phases move on as in a frame
  }
  // A full cycle of 1024 frames brings every phase back.
  EXPECT_EQ(intro.phaseA1, 0);
  EXPECT_EQ(intro.phaseA2, 0);
  EXPECT_EQ(intro.phaseB1, 0);
  EXPECT_EQ(intro.phaseB2, 0);
}

// A picture without strips draws nothing in its pass: the rows it would draw
// show black, or the other pass's strips where that draws them.
struct MissingPicture {
  const char* name;
  int firstGone;  // its strips firstGone..firstGone + 599 are released
  float rowStepA, rowStepB;
  std::vector<int> drawn;
};

class WithoutStrips : public StripPass, public ::testing::WithParamInterface<MissingPicture> {};

TEST_P(WithoutStrips, ThatPassDrawsNothing) {
  const MissingPicture& c = GetParam();
  for (int n = c.firstGone; n < c.firstGone + 600; ++n) ReleaseSprite(n);
  intro.rowStepA = c.rowStepA;
  intro.rowStepB = c.rowStepB;
  drawPictures();
  EXPECT_EQ(drawnRows(), c.drawn);
  for (int y : drawnRows()) {
    const int strip = stripsByRow()[y];
    ASSERT_TRUE(strip < c.firstGone || strip >= c.firstGone + 600) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, WithoutStrips,
    ::testing::Values(MissingPicture{"AMissingBOnEveryRow", 0, 1.0f, 1.0f, everyRow(1, 1, 598)},
                      MissingPicture{"AMissingBOnItsFirstRow", 0, 2.0f, 600.0f, {1}},
                      MissingPicture{"BMissingAOnEveryOtherRow", 600, 2.0f, 1.0f,
                                     everyRow(0, 2, 598)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
