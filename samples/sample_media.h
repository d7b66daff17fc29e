// Our own sample media for the intro: two pictures and a looping tune, all
// generated from code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "samples/show_format.h"

namespace media {

constexpr int kSamplePictureQuality = 90;
constexpr int kSampleTuneRate = kShowTuneRate;  // mono; the intro plays it at its own speed
constexpr float kSampleTuneQuality = 0.4f;

// The contents of the three files.
struct SampleMedia {
  std::vector<uint8_t> ka;     // "ka.jp": the horizon picture
  std::vector<uint8_t> lo;     // "lo.jp": the rings picture
  std::vector<uint8_t> music;  // "music.ogg": one loop of the tune
};

SampleMedia makeSampleMedia();
std::vector<uint8_t> sampleKa();
std::vector<uint8_t> sampleLo();
std::vector<uint8_t> sampleMusic();

// Writes ka.jp, lo.jp and music.ogg into `dir`, creating it if needed, all
// three or none. On failure returns false with a message naming what could
// not be written.
bool writeSampleMedia(const std::filesystem::path& dir, std::string& error);

}  // namespace media
