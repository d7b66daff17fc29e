// PNG files read back as 8-bit RGB, for the end-to-end checks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

std::optional<RgbImage> readPng(const std::string& file);

// FRAMES_DIR/frame-NNNNNN.png, as drifnox-capture names its frames.
std::string frameFile(const std::string& dir, int number);
