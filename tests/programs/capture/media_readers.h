// Reading back what drifnox-capture wrote: PNG through libpng, WAV by its
// header.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace capture_test {

struct PngImage {
  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int colourType = -1;       // libpng's PNG_COLOR_TYPE_*
  std::vector<uint8_t> rgb;  // width * height * 3, when 8-bit RGB
  bool loaded = false;

  // 0xRRGGBB
  uint32_t at(int x, int y) const;
};

PngImage readPng(const std::filesystem::path& path);

struct WavSound {
  int format = 0;  // 1: integer PCM
  int channels = 0;
  int rate = 0;
  int bitsPerSample = 0;
  uint32_t riffSize = 0;
  std::vector<int16_t> samples;  // the data chunk, interleaved
  bool loaded = false;
  size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// The canonical layout: RIFF, "fmt " then "data".
WavSound readWav(const std::filesystem::path& path);

}  // namespace capture_test
