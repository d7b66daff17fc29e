// The sine table's values, checked against the figures the effect was
// designed with (printed to eight significant digits).
#include <gtest/gtest.h>

#include <algorithm>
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
  // Accumulated single-precision steps differ from i * step in the last places.
  const float step = static_cast<float>(6.28 / 1024);
  EXPECT_NE(intro.waveAngle, static_cast<float>(2048 * double{step}));
}

}  // namespace
