// Writes the fuzz targets' seed corpora, made by the tests' own encoders:
// drifnox-fuzz-seeds DIR fills DIR/picture, DIR/tune, DIR/frame_list,
// DIR/capture_args, DIR/media_file and DIR/media_args.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "samples/jpeg_encode.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"
#include "tests/support/jpeg_forge.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/vorbis_forge.h"
#include "tests/support/write_file.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Every seed ends up here, whether built as bytes or handed on by writeText, so this is the one
// place that decides how a seed reaches the disk.
void write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  support::writeFile(dir, name, bytes);
}

// Copies by the string's length, not up to a terminator, so NUL bytes inside the text reach the
// file.
void writeText(const fs::path& dir, const std::string& name, const std::string& text) {
  write(dir, name, Bytes(text.begin(), text.end()));
}

// Red rises with x, green with y, and blue repeats in a pattern of both. Dividing by the full
// width keeps red below 255: in a 40x24 image, x = 39 gives 255 * 39 / 40 = 248, and blue at (39,
// 23) is 572 & 255 = 60.
decode::RgbImage gradient(int width, int height) {
  decode::RgbImage image{width, height, Bytes(size_t(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &image.rgb[(size_t(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(255 * x / width);
      p[1] = static_cast<uint8_t>(255 * y / height);
      p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 255);
    }
  }
  return image;
}

void pictures(const fs::path& dir) {
  const decode::RgbImage small = gradient(40, 24);
  const Bytes baseline = media::encodeJpeg(small, 80);
  write(dir, "baseline.jpg", baseline);
  write(dir, "grey.jpg", media::encodeJpeg(small, 80, true));
  write(dir, "progressive.jpg", support::progressiveJpegOf(small, 80));
  // A kind of colour the decoder refuses once it has read the header.
  write(dir, "cmyk.jpg", media::encodeCmykJpeg(gradient(16, 16), 80));
  // Half a file makes the decoder run out of data and take the end-of-image marker it is fed
  // instead.
  write(dir, "cut.jpg", Bytes(baseline.begin(), baseline.begin() + long(baseline.size() / 2)));
  write(dir, "stated-larger.jpg", support::withJpegSize(baseline, 640, 480));
  write(dir, "empty-scans.jpg", support::withEmptyScans(support::progressiveJpegOf(small, 80), 20));
  const Bytes arithmetic = media::encodeArithmeticScansJpeg(small, 80, 100);
  write(dir, "arithmetic-scans.jpg", arithmetic);
  // At three bytes a pixel 6000x6000 comes to 108,000,000 bytes, still under decodeJpeg's limit of
  // 2^28.
  write(dir, "arithmetic-scans-6000x6000.jpg", support::withJpegSize(arithmetic, 6000, 6000));
  // 65500 is the largest dimension libjpeg accepts.
  write(dir, "wide-65500x1.jpg", support::withJpegSize(baseline, 65500, 1));
}

// Makes one channel for each frequency, so {440, 660} gives stereo; 2000 frames at 8000 a second
// last a quarter of a second.
Bytes tone(const std::vector<double>& frequencies, int rate, int frames, uint32_t serial = 7) {
  const auto channels = static_cast<int>(frequencies.size());
  return media::encodeVorbis(media::sineTones(frequencies, 0.5, rate, frames), channels, rate, 0.1f,
                             serial);
}

void tunes(const fs::path& dir) {
  const Bytes mono = tone({440}, 8000, 2000);
  write(dir, "mono.ogg", mono);
  write(dir, "stereo.ogg", tone({440, 660}, 11025, 2000));
  write(dir, "three-channels.ogg", tone({300, 450, 600}, 8000, 1000));
  // The two streams joined here need different serial numbers, 1 and 2, because Ogg tells streams
  // apart by them. The second also changes from one channel to two.
  Bytes chained = tone({440}, 8000, 1000, 1);
  const Bytes second = tone({660, 990}, 8000, 1000, 2);
  chained.insert(chained.end(), second.begin(), second.end());
  write(dir, "chained.ogg", chained);
  // The last granule position states a Vorbis stream's length in frames: this one claims
  // 1,073,741,000 where 2,000 were encoded.
  write(dir, "stated-longer.ogg", support::withLastGranule(mono, 1073741000));
  write(dir, "forged.ogg", support::forgeVorbis({.silentPackets = 40}));
  // The flood follows a complete tune, so the start of the file is still valid Ogg Vorbis.
  Bytes flooded = mono;
  const Bytes flood = support::checksumFlood(3000);
  flooded.insert(flooded.end(), flood.begin(), flood.end());
  write(dir, "checksum-flood.ogg", flooded);
  // Exponent 13 means blocks of 8192 samples, the largest Vorbis allows.
  write(dir, "silent-packets.ogg",
        support::forgeVorbis({.blockExponent = 13, .silentPackets = 64}));
  int n = 0;
  for (const support::ForgedCase& c : support::hugeCodebookCases()) {
    write(dir, "huge-codebooks-" + std::to_string(++n) + ".ogg", c.bytes);
  }
}

// Seeds are numbered from 1 by position, so an entry inserted in the middle renames those after
// it. 2147483647 is INT_MAX, where the fuzzer must skip its test of the next frame up.
void frameLists(const fs::path& dir) {
  const char* lists[] = {
      "1", "1,2,714,1000-1010", "5-3", "0", "2147483647", "1-2147483647", "1,,2", "-4", "7-"};
  int n = 0;
  for (const char* list : lists) writeText(dir, "list" + std::to_string(++n), list);
}

void captureArguments(const fs::path& dir) {
  using namespace std::string_literals;
  // The s suffix keeps the literal's whole length; as a plain C string it would end at its first
  // NUL.
  const std::string lines[] = {
      "--help"s,
      "--png\0frames\0--at\0001,714,3000"s,
      "--wav\0show.wav\0--frames\0600"s,
      "--video\0show.mp4\0--rate\0030"s,
      "--dir\0media\0--sheet\0sheet.png\0--at\0001-100"s,
      "--wav\0x.wav\0--video\0x.wav"s,
      "--rate\0-1"s,
      "--unknown"s,
  };
  int n = 0;
  for (const std::string& line : lines) writeText(dir, "args" + std::to_string(++n), line);
}

// The fuzzer supplies the program name itself, so each line begins with the first real argument.
void mediaArguments(const fs::path& dir) {
  using namespace std::string_literals;
  const std::string lines[] = {
      "out"s,
      "--help"s,
      "--version"s,
      "--check\0media"s,
      "show\0--ka\0photo.png\0--lo\0other.jpg\0--tune\0song.flac"s,
      "show\0--fit\0contain\0--ka\0a.png"s,
      "show\0--fit\0stretch"s,
      "--\0--odd-name"s,
  };
  int n = 0;
  for (const std::string& line : lines) writeText(dir, "args" + std::to_string(++n), line);
}

// Files a user may hand drifnox-media: our pictures and tunes, and a few
// other kinds by their first bytes.
void mediaFiles(const fs::path& dir) {
  using namespace std::string_literals;
  // Pictures and tunes share this directory, so their names must stay distinct; the .jpg and .ogg
  // endings see to that.
  pictures(dir);
  tunes(dir);
  writeText(dir, "text.txt", "not a picture\n");
  // The PNG signature, then the length (13) and type of the header chunk, without its contents.
  write(dir, "png", {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
  writeText(dir, "wave", "RIFF\x24\0\0\0WAVEfmt "s);
  writeText(dir, "flac", "fLaC\0\0\0\x22"s);
  writeText(dir, "mp3", "ID3\x04\0\0\0\0\0\0"s);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: drifnox-fuzz-seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  pictures(dir / "picture");
  tunes(dir / "tune");
  frameLists(dir / "frame_list");
  captureArguments(dir / "capture_args");
  mediaFiles(dir / "media_file");
  mediaArguments(dir / "media_args");
  return 0;
}
