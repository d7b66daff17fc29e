// Filling the back buffer in either byte order of the screen.
#include "tests/platform/runtime_fixture.h"

namespace {

// One colour and the raw pixel it must give. redHigh puts red in bits 16 to 23 and blue in bits 0
// to 7; otherwise they change places, so 0x12, 0x34, 0x56 packs to 0x123456 or 0x563412.
struct Packing {
  bool redHigh;
  int red, green, blue;
  uint32_t raw;
};

class FillScreenPacking : public RuntimeWithScreen, public ::testing::WithParamInterface<Packing> {
 protected:
  // Replaces the fixture's plain open(), so the screen opens once, already in the parameter's byte
  // order.
  void SetUp() override { open({.redHigh = GetParam().redHigh}); }
};

TEST_P(FillScreenPacking, PacksTheColourForTheDisplaysByteOrder) {
  const Packing& p = GetParam();
  EXPECT_EQ(FillScreen(p.red, p.green, p.blue), 1);
  // The first and last pixels of the 800x600 buffer stand for the whole fill.
  EXPECT_EQ(back(0, 0), p.raw);
  EXPECT_EQ(back(799, 599), p.raw);
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, FillScreenPacking,
                         ::testing::Values(Packing{true, 0x12, 0x34, 0x56, 0x123456},
                                           Packing{false, 0x12, 0x34, 0x56, 0x563412},
                                           Packing{true, 255, 255, 255, 0xffffff},
                                           Packing{false, 255, 255, 255, 0xffffff},
                                           Packing{false, 0, 0, 0, 0x000000}));

TEST(FillScreenClosed, FailsWithoutAScreen) {
  headless::HeadlessDevice device;
  OpenRuntime(device);
  EXPECT_EQ(FillScreen(0, 0, 0), 0);
}

}  // namespace
