// The runtime layer opened on a headless device, screen and all, for tests of
// single operations.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/headless/headless_device.h"
#include "platform/runtime.h"
#include "tests/support/harness.h"

class RuntimeWithScreen : public ::testing::Test {
 protected:
  void open(headless::Options options = {}) {
    device = std::make_unique<headless::HeadlessDevice>(options);
    OpenRuntime(*device);
    ASSERT_TRUE(InitSprites() && InitKeyboard() && InitMouse() && InitAudio());
    ASSERT_EQ(OpenScreen(800, 600, 32, "test"), 1);
  }
  void SetUp() override { open(); }
  void TearDown() override { ShutdownRuntime(); }

  // The back buffer's raw 32-bit pixel at (x, y).
  uint32_t back(int x, int y) const {
    return device->back()->pixels[static_cast<size_t>(y) * 800 + x];
  }
  // Writes a distinct raw value into every back-buffer pixel.
  void paintPattern() {
    auto& pixels = const_cast<soft::SoftSurface*>(device->back())->pixels;
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xffffff;
  }
  static uint32_t pattern(int x, int y) {
    return static_cast<uint32_t>((static_cast<size_t>(y) * 800 + x) * 2654435761u) & 0xffffff;
  }

  support::ScratchDir dir;
  std::unique_ptr<headless::HeadlessDevice> device;
};
