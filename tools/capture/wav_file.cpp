/*
 * Streams samples to disk behind a 44-byte header that is written twice: open() puts it down to
 * reserve its place, and finish() rewrites it once the frame count is known. In between, add()
 * turns each block into little-endian bytes, appends them and raises the count from which both
 * sizes come. add() and finish() need the file that a successful open() leaves in file_.
 */
#include "tools/capture/wav_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace capture {
namespace {

constexpr int kBytesPerSample = 2;
constexpr uint64_t kLargestData = 0xffffffffu - 36;  // what the 32-bit RIFF size can hold

void putLittle(uint8_t*& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) *out++ = static_cast<uint8_t>(value >> (8 * i));
}

void putTag(uint8_t*& out, const char* tag) {
  std::memcpy(out, tag, 4);
  out += 4;
}

}  // namespace

WavFile::~WavFile() {
  if (file_) std::fclose(file_);
}

bool WavFile::open(const std::filesystem::path& path, int channels, int rate, std::string& error) {
  path_ = path;
  channels_ = channels;
  rate_ = rate;
  file_ = std::fopen(path.c_str(), "wbe");
  if (!file_ || !writeHeader()) return failed("write", error);
  return true;
}

bool WavFile::writeHeader() {
  const uint64_t dataBytes = frames_ * channels_ * kBytesPerSample;
  // Capped so that 36 + data is at most 0xffffffff; the sizes of a longer sound would otherwise
  // wrap round to small ones.
  const auto data = static_cast<uint32_t>(std::min(dataBytes, kLargestData));
  const auto blockAlign = static_cast<uint32_t>(channels_ * kBytesPerSample);
  std::array<uint8_t, 44> header;
  uint8_t* out = header.data();
  putTag(out, "RIFF");
  putLittle(out, 36 + data, 4);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putLittle(out, 16, 4);  // size of the format chunk
  putLittle(out, 1, 2);   // integer PCM
  putLittle(out, static_cast<uint32_t>(channels_), 2);
  putLittle(out, static_cast<uint32_t>(rate_), 4);
  putLittle(out, static_cast<uint32_t>(rate_) * blockAlign, 4);
  putLittle(out, blockAlign, 2);
  putLittle(out, 8 * kBytesPerSample, 2);
  putTag(out, "data");
  putLittle(out, data, 4);
  // Ends back at the end of the file, so that the first add() lands after the header.
  return std::fseek(file_, 0, SEEK_SET) == 0 &&
         std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
         std::fseek(file_, 0, SEEK_END) == 0;
}

bool WavFile::add(const int16_t* samples, size_t frames, std::string& error) {
  const size_t count = frames * channels_;
  bytes_.resize(count * kBytesPerSample);
  uint8_t* out = bytes_.data();
  // The cast keeps the bit pattern: -2 becomes 0xfffe, stored as fe ff.
  for (size_t i = 0; i < count; ++i) putLittle(out, static_cast<uint16_t>(samples[i]), 2);
  if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
    return failed("write", error);
  }
  frames_ += frames;
  return true;
}

bool WavFile::finish(std::string& error) {
  const bool written = writeHeader();
  // fclose flushes buffered samples, so a full disk may show only here.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) return failed("finish", error);
  return true;
}

bool WavFile::failed(const char* doing, std::string& error) {
  error = std::string("cannot ") + doing + " " + path_.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace capture
