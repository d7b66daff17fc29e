// The sine table's values, checked against the figures the effect was
// designed with (printed to eight significant digits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "effect/wave.h"
#include "state/intro_state.h"
#include "tests/support/harness.h"

namespace {

class WaveTable : public ::testing::Test {
 protected:
  void SetUp() override {
    zeroIntroState();
    buildWaveTable();
  }
};

TEST_F(WaveTable, EntriesAndFinalAngle) {
  const std::pair<int, const char*> entries[] = {
      {1, "150.91379"},    {256, "298.99994"},  {512, "150.23547"},  {768, "1.0004281"},
      {1024, "149.51619"}, {1793, "1.0000241"}, {2047, "148.14857"}, {1039, "163.2052"},
      {1038, "162.2948"},  {1201, "281.56754"}, {1113, "226.93248"}};
  for (const auto& [index, value] : entries) {
    EXPECT_EQ(support::printed(intro.WaveTable[index], 8), value) << "entry " << index;
  }
  EXPECT_EQ(intro.WaveTable[0], 150.0f);
  EXPECT_EQ(intro.WaveTable[2048], 0.0f);
  EXPECT_EQ(support::printed(intro.waveAngle, 8), "12.560078");
}

TEST_F(WaveTable, ExtremesOfTheWholeTableAndOfTheReadablePart) {
  const float* table = intro.WaveTable;
  EXPECT_EQ(std::max_element(table, table + 2048) - table, 256);
  EXPECT_EQ(std::min_element(table, table + 2048) - table, 1793);
  // Passes read entries 0 to 1621 only (row 598 plus phase 1023).
  EXPECT_EQ(std::min_element(table, table + 1622) - table, 768);
}

TEST_F(WaveTable, TheAngleAccumulatesInSinglePrecision) {
  // The step is the single-precision value nearest 6.28 / 1024, not 2 pi / 1024.
  const float step = static_cast<float>(6.28 / 1024);
  ASSERT_EQ(support::printed(step, 8), "0.0061328127");
  // Entry i is the sine of the angle after i single-precision additions of
  // the step; an angle computed as i * step gives other entries.
  float angle = 0.0f;
  int differFromProduct = 0;
  for (int i = 0; i < 2048; ++i) {
    const auto entry = [](double a) { return static_cast<float>(std::sin(a) * 149.0 + 150.0); };
    ASSERT_EQ(intro.WaveTable[i], entry(double{angle})) << "entry " << i;
    differFromProduct += intro.WaveTable[i] != entry(i * double{step});
    angle = static_cast<float>(double{angle} + double{step});
  }
  EXPECT_EQ(intro.waveAngle, angle);
  EXPECT_GT(differFromProduct, 0);
}

}  // namespace
