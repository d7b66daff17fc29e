// The null back end runs the whole show: start-up succeeds on it, the frame
// loop paces on its clock and its Escape ends the run the normal way.
#include "platform/null/null_device.h"

#include <gtest/gtest.h>

#include "intro/run_intro.h"

namespace {

TEST(NullDevice, RunsTheShowUntilItsEscapeAndExitsZero) {
  null_device::NullDevice device({.framesPerSecond = 1000, .escapeAfterFrames = 40});
  EXPECT_EQ(runIntro(device), 0);
  // Escape is read once a frame: the run ends within a frame or two of it.
  EXPECT_GE(device.frames(), 40);
  EXPECT_LE(device.frames(), 42);
}

TEST(NullDevice, RefusesAModeOtherThanThirtyTwoBits) {
  null_device::NullDevice device;
  EXPECT_FALSE(device.setDisplayMode(800, 600, 16));
  EXPECT_FALSE(device.createFlippingChain());
  EXPECT_TRUE(device.setDisplayMode(800, 600, 32));
  EXPECT_TRUE(device.createFlippingChain());
}

}  // namespace
