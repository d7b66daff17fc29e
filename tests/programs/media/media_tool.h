// What the drifnox-media tests share: running the program, making fixtures
// (pictures from a smooth colour function, tunes from a marked tone, encoded
// by our own encoders, libpng or ffmpeg) and seeing and hearing the intro
// headless on what the program wrote.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/decode/jpeg.h"
#include "tests/support/harness.h"

namespace media_test {

namespace fs = std::filesystem;

std::vector<uint8_t> readBytes(const fs::path& path);
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes);
std::string quoted(const std::string& word);  // for a shell

struct ToolRun {
  int status = -1;
  std::string out;
  std::string errors;
  long peakKilobytes = 0;  // the most memory it or a program it ran (ffmpeg) held
};

// Runs drifnox-media with `arguments`, already shell words, in the current
// folder; `environment` (VAR=value words) goes before it.
ToolRun runTool(const std::string& arguments, const std::string& environment = "");

bool haveFfmpeg();

// --- pictures ---

// A colour for every point (u, v) of the unit square, u across, v down, and
// its alpha (255 opaque).
using ColourField = std::function<std::array<double, 4>(double u, double v)>;

// The photo-like field every picture fixture samples: smooth hues that
// change along both axes.
std::array<double, 4> smoothColours(double u, double v);

// The field sampled at the centres of a width x height grid.
decode::RgbImage sampled(const ColourField& field, int width, int height);
// The same as RGBA rows, for a PNG with transparency.
std::vector<uint8_t> sampledRgba(const ColourField& field, int width, int height);
std::vector<uint8_t> pngOf(const std::vector<uint8_t>& rgba, int width, int height);
// A white width x height PNG, 1 bit a pixel, written row by row: a few KB
// however large a picture it says it is.
std::vector<uint8_t> whitePng(uint32_t width, uint32_t height);

enum class FitAsked { Cover, Contain };

// The colour of pixel (x, y), x < 500, of the 800 x 600 picture that `fit`
// (centred) makes of a width x height source showing `field`, alpha applied
// over black (and black in the bars); `nearEdge` is true within two pixels
// of an edge of the picture or of the seen 500 x 600, where scaling filters
// differ.
std::array<double, 3> expectedPixel(const ColourField& field, int width, int height, FitAsked fit,
                                    int x, int y, bool& nearEdge);

// The JPEG with an Exif block whose orientation tag is `orientation` (6: to
// be shown turned a quarter to the right), as a phone writes it.
std::vector<uint8_t> withOrientation(const std::vector<uint8_t>& jpeg, int orientation);

// --- the intro run headless in the current folder ---

struct ShownFrames {
  std::map<int, support::Frame> frames;
  std::vector<float> table;                        // the wave table
  std::map<int, std::array<int, 4>> captionBoxes;  // frame -> x0, y0, x1, y1
};

// Runs the intro until `last` and keeps the frames asked for.
ShownFrames showFrames(int last, const std::vector<int>& keep);

// The picture row that pass A (firstStrip 0) or B (600) puts on screen row
// y in frame n, from the wave table and the phases of that frame.
int stripRow(const ShownFrames& shown, bool passA, int frame, int y);

// Left channel of everything heard in `frames` frames.
std::vector<int16_t> hear(int frames);
constexpr int kHeardRate = 48000;

// --- tunes ---

// `seconds` of a marker tone at twice `tone` for the first third, then
// `tone`, the same in every channel: interleaved 16-bit samples at `rate`.
std::vector<int16_t> markedTone(int channels, int rate, double seconds, double tone);

// Encodes interleaved samples with ffmpeg into `file`, whose extension picks
// the format.
bool encodeWithFfmpeg(const std::vector<int16_t>& pcm, int channels, int rate,
                      const fs::path& file);

}  // namespace media_test
