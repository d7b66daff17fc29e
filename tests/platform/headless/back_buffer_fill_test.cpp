// A fill of the whole back buffer is written lazily (platform/soft): each
// row outside the spans blits wrote into it, when the buffer is read, drawn
// on, locked or shown (a row that gets a third span apart from two at once).
// Whatever follows the fill, the buffer, the shown image and what is copied
// out of the buffer are the same as when the fill is written
// at once (here: forced by a lock straight after it).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/headless/headless_device.h"

namespace {

using platform::Surface;
using platform::SurfaceResult;

constexpr uint32_t kFill = 0x00336699;    // not one repeated byte: the block fill
constexpr uint32_t kRefill = 0x00000000;  // one repeated byte: memset

struct Scene {
  headless::HeadlessDevice device;
  Surface* strip = nullptr;  // 8 x 3, every pixel different
  Surface* grab = nullptr;   // 10 x 4, what a grab from the back buffer got
  void blit(int x, int y, int width, int height, SurfaceResult expected = SurfaceResult::Ok) {
    EXPECT_EQ(device.blitFast(device.backBuffer(), x, y, strip, {0, 0, width, height}), expected);
  }
};

struct Case {
  const char* name;
  std::function<void(Scene&)> afterFill;
};

std::vector<uint32_t> pixelsOf(headless::HeadlessDevice& device, Surface* surface) {
  platform::PixelLock lock;
  EXPECT_EQ(device.lock(surface, lock), SurfaceResult::Ok);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < lock.height; ++y) {
    pixels.insert(pixels.end(), lock.pixels + static_cast<ptrdiff_t>(y) * lock.pitch,
                  lock.pixels + static_cast<ptrdiff_t>(y) * lock.pitch + lock.width);
  }
  device.unlock(surface);
  return pixels;
}

// The back buffer, the grab and the image the next flip shows, after the
// fill and the case's steps.
struct Outcome {
  std::vector<uint32_t> back, grab, shown;
};

Outcome outcomeOf(const Case& c, bool fillAtOnce) {
  Scene run;
  auto& device = run.device;
  EXPECT_TRUE(device.createWindow(nullptr) && device.createDisplay() && device.setExclusiveMode() &&
              device.setDisplayMode(800, 600, 32) && device.createFlippingChain());
  device.showWindowMaximised();
  run.strip = device.createSurface(8, 3);
  run.grab = device.createSurface(10, 4);
  platform::PixelLock lock;
  EXPECT_EQ(device.lock(run.strip, lock), SurfaceResult::Ok);
  for (int i = 0; i < 24; ++i) lock.pixels[i] = 0x00010203u * static_cast<uint32_t>(i + 1);
  device.unlock(run.strip);
  // Yesterday's image, which the fill must hide wherever nothing else wrote.
  EXPECT_EQ(device.colourFill(device.backBuffer(), 0x00ffffff), SurfaceResult::Ok);
  device.blitFast(device.backBuffer(), 100, 100, run.strip, {0, 0, 8, 3});

  EXPECT_EQ(device.colourFill(device.backBuffer(), kFill), SurfaceResult::Ok);
  if (fillAtOnce) pixelsOf(device, device.backBuffer());
  c.afterFill(run);
  Outcome outcome;
  outcome.back = pixelsOf(device, device.backBuffer());
  outcome.grab = pixelsOf(device, run.grab);
  device.onImage = [&outcome](const headless::Image& image, int, bool shown) {
    if (shown) outcome.shown.assign(image.pixels, image.pixels + image.width * image.height);
  };
  EXPECT_EQ(device.flip(), SurfaceResult::Ok);
  device.releaseSurface(run.strip);
  device.releaseSurface(run.grab);
  device.releaseFlippingChain();
  return outcome;
}

TEST(BackBufferFill, EndsAsAFillWrittenAtOnceWhateverFollowsIt) {
  const std::vector<Case> cases = {
      {"nothing", [](Scene&) {}},
      {"a strip", [](Scene& r) { r.blit(300, 5, 8, 1); }},
      {"strips over strips on the same rows",
       [](Scene& r) {
         r.blit(300, 5, 8, 3);
         r.blit(302, 6, 4, 1);
       }},
      {"two strips apart on a row, the later one to the left",
       [](Scene& r) {
         r.blit(320, 5, 8, 2);
         r.blit(300, 5, 8, 3);
       }},
      {"two strips touching on a row",
       [](Scene& r) {
         r.blit(300, 5, 8, 1);
         r.blit(308, 5, 8, 1);
       }},
      {"two strips overlapping on some rows",
       [](Scene& r) {
         r.blit(300, 5, 8, 2);
         r.blit(304, 6, 8, 2);
       }},
      {"a strip joining two apart",
       [](Scene& r) {
         r.blit(300, 5, 8, 1);
         r.blit(316, 5, 8, 1);
         r.blit(308, 5, 8, 1);
       }},
      {"a third and fourth strip apart from two",
       [](Scene& r) {
         r.blit(300, 5, 8, 1);
         r.blit(320, 5, 8, 1);
         r.blit(340, 5, 8, 1);
         r.blit(310, 5, 8, 1);
       }},
      {"strips at both edges of a row and an empty one",
       [](Scene& r) {
         r.blit(0, 5, 8, 1);
         r.blit(792, 5, 8, 1);
         r.blit(400, 6, 0, 1);
       }},
      {"a block at the buffer's corner", [](Scene& r) { r.blit(792, 597, 8, 3); }},
      {"a block at the left edge", [](Scene& r) { r.blit(0, 0, 8, 3); }},
      {"a blit refused past the edge",
       [](Scene& r) { r.blit(795, 10, 8, 1, SurfaceResult::Failed); }},
      {"a grab over rows with and without strips",
       [](Scene& r) {
         r.blit(300, 5, 8, 1);
         EXPECT_EQ(r.device.blitFast(r.grab, 0, 0, r.device.backBuffer(), {296, 4, 10, 4}),
                   SurfaceResult::Ok);
       }},
      {"a copy within the buffer",
       [](Scene& r) {
         r.blit(300, 5, 8, 1);
         EXPECT_EQ(
             r.device.blitFast(r.device.backBuffer(), 0, 0, r.device.backBuffer(), {296, 4, 10, 4}),
             SurfaceResult::Ok);
       }},
      {"text across a strip",
       [](Scene& r) {
         r.blit(150, 290, 8, 3);
         platform::TextContext* text = r.device.getTextContext(r.device.backBuffer());
         ASSERT_NE(text, nullptr);
         r.device.drawText(text, 140, 285, "Ag", 255, 255, 255, true);
         r.device.releaseTextContext(r.device.backBuffer(), text);
       }},
      {"a second fill between strips",
       [](Scene& r) {
         r.blit(300, 5, 8, 1);
         EXPECT_EQ(r.device.colourFill(r.device.backBuffer(), kRefill), SurfaceResult::Ok);
         r.blit(300, 7, 8, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome lazy = outcomeOf(c, false);
    const Outcome atOnce = outcomeOf(c, true);
    EXPECT_EQ(lazy.back, atOnce.back);
    EXPECT_EQ(lazy.grab, atOnce.grab);
    EXPECT_EQ(lazy.shown, atOnce.shown);
    EXPECT_EQ(lazy.shown, lazy.back);
  }
}

TEST(BackBufferFill, AStripLiesOnTheFillAndYesterdaysImageIsGone) {
  const Case strip{"a strip", [](Scene& r) { r.blit(300, 5, 8, 1); }};
  const Outcome outcome = outcomeOf(strip, false);
  ASSERT_EQ(outcome.back.size(), 800u * 600u);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const bool onStrip = y == 5 && x >= 300 && x < 308;
      const uint32_t expected = onStrip ? 0x00010203u * static_cast<uint32_t>(x - 300 + 1) : kFill;
      ASSERT_EQ(outcome.back[static_cast<size_t>(y) * 800 + x], expected) << x << "," << y;
    }
  }
}

}  // namespace
