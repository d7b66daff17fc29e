/*
 * Runs drifnox-media in a shell child, builds picture and tune fixtures, and plays the intro
 * headless to record what it shows and sounds like. Pictures start from a colour function: sampled
 * and sampledRgba evaluate it at pixel centres, and expectedPixel evaluates the same function
 * through the fitting geometry, so tests compare colours without a stored reference. Tunes start
 * from markedTone, whose samples encodeWithFfmpeg can turn into a file. stripRow reads the wave
 * table that showFrames copied, so showFrames has to run first.
 */
#include "tests/programs/media/media_tool.h"

#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <numbers>

#include "state/intro_state.h"

namespace media_test {

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike to
// the caller.
std::vector<uint8_t> readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string quoted(const std::string& word) {
  std::string text = "'";
  // Single quotes keep everything literal except another single quote, so each one closes the
  // string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

ToolRun runTool(const std::string& arguments, const std::string& environment) {
  static int count = 0;
  const fs::path base =
      fs::temp_directory_path() /
      ("drifnox-media-run-" + std::to_string(getpid()) + "-" + std::to_string(++count));
  const std::string out = base.string() + ".out", errors = base.string() + ".err";
  const std::string command = environment + " " + quoted(DRIFNOX_MEDIA_EXE) + " " + arguments +
                              " >" + quoted(out) + " 2>" + quoted(errors);
  ToolRun run;
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 also returns the resource usage. A signal may interrupt the wait, so it is retried;
  // after a failed fork child is -1 and the loop is skipped, which makes the status below -1.
  while (child > 0 && wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.status = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.peakKilobytes = usage.ru_maxrss;
  const auto outBytes = readBytes(out), errorBytes = readBytes(errors);
  run.out.assign(outBytes.begin(), outBytes.end());
  run.errors.assign(errorBytes.begin(), errorBytes.end());
  fs::remove(out);
  fs::remove(errors);
  return run;
}

bool haveFfmpeg() {
  return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0;
}

std::array<double, 4> smoothColours(double u, double v) {
  return {50 + 170 * u, 50 + 170 * v,
          128 + 90 * std::sin(2 * std::numbers::pi * (0.8 * u - 0.6 * v)), 255};
}

decode::RgbImage sampled(const ColourField& field, int width, int height) {
  decode::RgbImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto c = field((x + 0.5) / width, (y + 0.5) / height);
      for (int k = 0; k < 3; ++k) {
        // Clamping comes before the cast, since 256 would otherwise wrap to 0.
        image.rgb[(size_t(y) * width + x) * 3 + k] =
            static_cast<uint8_t>(std::lrint(std::clamp(c[k], 0.0, 255.0)));
      }
    }
  }
  return image;
}

std::vector<uint8_t> sampledRgba(const ColourField& field, int width, int height) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto c = field((x + 0.5) / width, (y + 0.5) / height);
      for (int k = 0; k < 4; ++k) {
        rgba[(size_t(y) * width + x) * 4 + k] =
            static_cast<uint8_t>(std::lrint(std::clamp(c[k], 0.0, 255.0)));
      }
    }
  }
  return rgba;
}

std::vector<uint8_t> pngOf(const std::vector<uint8_t>& rgba, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // Given no buffer, libpng only works out the size; the second call writes into a vector of that
  // size. A row stride of 0 means rows packed without gaps.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<uint8_t> png(size);
  png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr);
  png.resize(size);
  return png;
}

std::vector<uint8_t> whitePng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t size) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + size);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  // Widths round up to whole bytes, so 10 pixels take 2, and a set bit is white. The one row is
  // written again for the whole height, so the full picture is never held unpacked.
  std::vector<uint8_t> row((width + 7) / 8, 0xff);
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::array<double, 3> expectedPixel(const ColourField& field, int width, int height, FitAsked fit,
                                    int x, int y, bool& nearEdge) {
  // The picture is fitted to the 500 x 600 the show sees, centred.
  const double kx = 500.0 / width, ky = 600.0 / height;
  // A 1000 x 600 source has kx 0.5 and ky 1: Cover takes 1 and cuts 250 off each side (left is
  // -250), Contain takes 0.5 and leaves bars of 150 above and below.
  const double k = fit == FitAsked::Cover ? std::max(kx, ky) : std::min(kx, ky);
  const double scaledW = width * k, scaledH = height * k;
  // Where the scaled picture's left and top edges fall in the seen 500 x 600.
  const double left = (500 - scaledW) / 2, top = (600 - scaledH) / 2;
  const double px = x + 0.5 - left, py = y + 0.5 - top;
  const double margin = 2;
  // Set before the early return so that pixels in the bars get it too. In the seen area x = 0, 1,
  // 498 and 499 are within the margin: 499.5 - 498 is 1.5, but 499.5 - 497 is 2.5.
  nearEdge = std::min({std::abs(px), std::abs(scaledW - px), std::abs(py),
                       std::abs(scaledH - py)}) < margin ||
             std::min({x + 0.5, 499.5 - x, y + 0.5, 599.5 - y}) < margin;
  if (px < 0 || px >= scaledW || py < 0 || py >= scaledH) return {0, 0, 0};
  const auto c = field(px / scaledW, py / scaledH);
  const double alpha = c[3] / 255;
  return {c[0] * alpha, c[1] * alpha, c[2] * alpha};
}

std::vector<uint8_t> withOrientation(const std::vector<uint8_t>& jpeg, int orientation) {
  // Exif: "II" TIFF, IFD0 at 8 holding one SHORT entry, tag 0x0112.
  const std::vector<uint8_t> exif = {'E', 'x',  'i',  'f', 0,
                                     0,   'I',  'I',  42,  0,
                                     8,   0,    0,    0,   1,
                                     0,   0x12, 0x01, 3,   0,
                                     1,   0,    0,    0,   static_cast<uint8_t>(orientation),
                                     0,   0,    0,    0,   0,
                                     0,   0};
  // A JPEG segment length counts its own two bytes but not the marker: 32 + 2 gives 34, written
  // high byte first although the TIFF data inside is little-endian.
  const size_t length = exif.size() + 2;
  const uint8_t marker[] = {0xff, 0xe1, static_cast<uint8_t>(length >> 8),
                            static_cast<uint8_t>(length & 0xff)};
  std::vector<uint8_t> out;
  out.reserve(jpeg.size() + sizeof marker + exif.size());
  for (size_t i = 0; i < 2; ++i) out.push_back(jpeg[i]);  // start of image
  for (uint8_t b : marker) out.push_back(b);
  for (uint8_t b : exif) out.push_back(b);
  for (size_t i = 2; i < jpeg.size(); ++i) out.push_back(jpeg[i]);
  return out;
}

ShownFrames showFrames(int last, const std::vector<int>& keep) {
  ShownFrames shown;
  headless::HeadlessDevice device;
  device.onPump = [&shown](headless::HeadlessDevice&, int pump) {
    const int frame = pump - 1;
    if (pump == 1) shown.table.assign(intro.WaveTable, intro.WaveTable + WaveTableSize);
    if (frame >= 1) {
      const int width = intro.captionWidth;
      const int y =
          static_cast<int>(std::nearbyint(std::sin(double{intro.captionPhase}) * 50 + 290));
      // The right edge is derived from the left, so an odd width stays exact: 101 gives 100 to
      // 201.
      shown.captionBoxes[frame] = {150 - width / 2, y, 150 - width / 2 + width, y + 16};
    }
  };
  support::runIntroFor(device, last + 1, keep, &shown.frames);
  return shown;
}

int stripRow(const ShownFrames& shown, bool passA, int frame, int y) {
  auto phase = [frame](int start, int step) {
    // In C++ the remainder of a negative number is negative, so 1024 is added and the remainder
    // taken again: pass B's first phase in frame 2 goes from -3 to 1021.
    return ((start + step * (frame - 1)) % 1024 + 1024) % 1024;
  };
  const int p1 = passA ? phase(512, 1) : phase(0, -3);
  const int p2 = passA ? phase(512, 4) : phase(0, -1);
  // A phase can reach 1023 before y is added, so the table must run past 1024 by the largest y
  // asked for. The two values are summed first and rounded once.
  return static_cast<int>(
      std::nearbyint(double{shown.table[size_t(y + p1)]} + shown.table[size_t(y + p2)]));
}

std::vector<int16_t> hear(int frames) {
  headless::HeadlessDevice device;
  std::vector<int16_t> left;
  device.onSound = [&left](const int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) left.push_back(samples[2 * i]);
  };
  support::runIntroFor(device, frames);
  return left;
}

std::vector<int16_t> markedTone(int channels, int rate, double seconds, double tone) {
  const int frames = static_cast<int>(std::lround(seconds * rate));
  std::vector<int16_t> pcm;
  pcm.reserve(size_t(frames) * channels);
  double phase = 0;
  for (int i = 0; i < frames; ++i) {
    const auto sample = static_cast<int16_t>(std::lrint(12000 * std::sin(phase)));
    // The phase is carried on across the change of pitch, so the wave has no jump there. With one
    // second at rate 22050 and a tone of 441, the first 7350 samples play 882 Hz.
    phase += 2 * std::numbers::pi * (i < frames / 3 ? 2 * tone : tone) / rate;
    for (int c = 0; c < channels; ++c) pcm.push_back(sample);
  }
  return pcm;
}

bool encodeWithFfmpeg(const std::vector<int16_t>& pcm, int channels, int rate,
                      const fs::path& file) {
  const fs::path raw = file.string() + ".raw";
  std::vector<uint8_t> bytes(pcm.size() * 2);
  for (size_t i = 0; i < pcm.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(pcm[i] & 0xff);
    bytes[2 * i + 1] = static_cast<uint8_t>((pcm[i] >> 8) & 0xff);
  }
  writeBytes(raw, bytes);
  // Any count but 1 or 2 is declared as 5.1, so only 6 channels fit there.
  const char* layout = channels == 1 ? "mono" : channels == 2 ? "stereo" : "5.1";
  const std::string command = "ffmpeg -nostdin -v error -y -f s16le -ar " + std::to_string(rate) +
                              " -ch_layout " + layout + " -i " + quoted(raw.string()) + " " +
                              quoted(file.string());
  const bool ok = std::system(command.c_str()) == 0;
  fs::remove(raw);
  return ok;
}

}  // namespace media_test

// libvorbis 1.3.7 leaks part of its set-up for more than two channels (a
// ten-line program that only opens and closes an encoder shows it); the
// tests encode 5.1 fixtures, drifnox-media itself only mono.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this by name and ignores leaks whose stack passes through that function;
  // nothing here calls it, hence the used attribute.
  return "leak:vorbis_encode_setup_init\n";
}
