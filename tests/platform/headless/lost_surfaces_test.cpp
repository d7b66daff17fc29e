// What the headless device promises about lost surfaces: leaving the
// foreground of its exclusive display loses every surface it made, the
// flipping chain and each off-screen surface, until the surfaces are
// restored; a surface made after the loss works; restored memory keeps its
// pixels.
#include <gtest/gtest.h>

#include <functional>

#include "platform/headless/headless_device.h"

namespace {

using platform::Surface;
using platform::SurfaceResult;

// Runs surface operations against a headless device before and after a loss and checks the result
// codes. SetUp brings the device to an exclusive 800 x 600 display with a flipping chain and one 4
// x 2 off-screen surface filled with a known pixel. The tests then cause a loss, either directly
// or through a posted deactivation, and use the helpers to see which surfaces answer Lost and
// which still work.
class LostSurfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    // The && chain stops at the first step that fails, and a failed assertion here skips the test
    // body, though TearDown still runs.
    ASSERT_TRUE(device.createWindow(nullptr) && device.createDisplay() &&
                device.setExclusiveMode() && device.setDisplayMode(800, 600, 32) &&
                device.createFlippingChain());
    device.showWindowMaximised();
    offScreen = device.createSurface(4, 2);
    ASSERT_NE(offScreen, nullptr);
    ASSERT_EQ(device.colourFill(offScreen, kPixel), SurfaceResult::Ok);
  }
  void TearDown() override {
    device.releaseSurface(offScreen);
    device.releaseFlippingChain();
  }

  // Unlocks only after a successful lock, so a Lost result comes back with no unlock to match it.
  SurfaceResult lockAndUnlock(Surface* surface) {
    platform::PixelLock pixels;
    const SurfaceResult result = device.lock(surface, pixels);
    if (result == SurfaceResult::Ok) device.unlock(surface);
    return result;
  }
  SurfaceResult blit(Surface* target, Surface* source) {
    return device.blitFast(target, 0, 0, source, {0, 0, 4, 2});
  }

  // Every operation on a surface made before the loss.
  std::vector<std::pair<const char*, std::function<SurfaceResult()>>> operations() {
    // Each lambda looks up its surfaces when it is called, so the same steps serve on both sides
    // of a restore. The first one fills the off-screen surface with 0, so running the list
    // successfully destroys kPixel.
    return {
        {"fill the off-screen surface", [this] { return device.colourFill(offScreen, 0); }},
        {"lock the off-screen surface", [this] { return lockAndUnlock(offScreen); }},
        {"blit it to the back buffer", [this] { return blit(device.backBuffer(), offScreen); }},
        {"blit the back buffer to it", [this] { return blit(offScreen, device.backBuffer()); }},
        {"fill the back buffer", [this] { return device.colourFill(device.backBuffer(), 0); }},
        {"lock the back buffer", [this] { return lockAndUnlock(device.backBuffer()); }},
        {"flip", [this] { return device.flip(); }},
    };
  }

  static constexpr uint32_t kPixel = 0x123456;
  headless::HeadlessDevice device;
  Surface* offScreen = nullptr;
};

TEST_F(LostSurfaces, EverySurfaceMadeBeforeTheLossIsLostUntilRestored) {
  device.loseAllSurfaces();
  for (const auto& [name, operation] : operations()) {
    EXPECT_EQ(operation(), SurfaceResult::Lost) << name;
  }
  device.restoreAllSurfaces();
  platform::PixelLock pixels;
  // This check must come before the second round of operations, which overwrites the pixels. It
  // also shows that the refused fill with 0 wrote nothing.
  ASSERT_EQ(device.lock(offScreen, pixels), SurfaceResult::Ok);
  // Index pitch + 3 is column 3 of row 1, the last pixel of the 4 x 2 surface.
  EXPECT_EQ(pixels.pixels[pixels.pitch + 3], kPixel) << "restored with its pixels";
  device.unlock(offScreen);
  for (const auto& [name, operation] : operations()) {
    EXPECT_EQ(operation(), SurfaceResult::Ok) << name;
  }
}

TEST_F(LostSurfaces, ASurfaceMadeAfterTheLossWorks) {
  device.loseAllSurfaces();
  Surface* made = device.createSurface(4, 2);
  Surface* other = device.createSurface(4, 2);
  ASSERT_TRUE(made && other);
  EXPECT_EQ(device.colourFill(made, kPixel), SurfaceResult::Ok);
  EXPECT_EQ(lockAndUnlock(made), SurfaceResult::Ok);
  EXPECT_EQ(blit(other, made), SurfaceResult::Ok);
  // The target has just taken a fill and a lock, so only the source can make this Lost.
  EXPECT_EQ(blit(made, offScreen), SurfaceResult::Lost) << "its source was lost";
  device.releaseSurface(made);
  device.releaseSurface(other);
}

TEST_F(LostSurfaces, LeavingTheForegroundLosesThemAndAReleasedSurfaceIsForgotten) {
  // Released before the loss: the loss must not touch it (AddressSanitizer
  // sees it if it does).
  device.releaseSurface(device.createSurface(8, 8));
  device.postActivation(false);
  device.pumpMessages();
  EXPECT_EQ(lockAndUnlock(offScreen), SurfaceResult::Lost);
  EXPECT_EQ(device.flip(), SurfaceResult::Lost);
}

TEST_F(LostSurfaces, WithoutExclusiveModeNothingIsLost) {
  // Undoes the exclusive mode from SetUp; the deactivation below is otherwise the same as in the
  // test above.
  device.setNormalMode();
  device.postActivation(false);
  device.pumpMessages();
  EXPECT_EQ(lockAndUnlock(offScreen), SurfaceResult::Ok);
}

}  // namespace
