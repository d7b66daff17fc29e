/*
 * Writes a header, appends samples in little-endian order, then writes the header again with the
 * final sizes. The calls go open(), add() as often as needed, finish(). The plain or RF64 form is
 * settled in open() because it fixes where the samples start, at byte 44 or 80.
 */
#include "programs/capture/wav_file.h"

#include <cerrno>
#include <cstring>

namespace capture {
namespace {

constexpr int kBytesPerSample = 2;
constexpr uint32_t kUnknownSize = 0xffffffffu;  // RF64: see the ds64 chunk
constexpr uint32_t kDs64Size = 28;
constexpr size_t kPlainHeader = 44;
constexpr size_t kRf64Header = kPlainHeader + 8 + kDs64Size;

// Puts the low byte first whatever the machine's order and moves `out` past it: 0x1234 in 2 bytes
// becomes 34 12.
void putLittle(uint8_t*& out, uint64_t value, int bytes) {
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

bool WavFile::open(const std::filesystem::path& path, const std::filesystem::path& name,
                   int channels, int rate, uint64_t expectedFrames, std::string& error) {
  name_ = name;
  channels_ = channels;
  rate_ = rate;
  const uint64_t blockAlign = static_cast<uint64_t>(channels) * kBytesPerSample;
  // Dividing the limit avoids an overflow from multiplying a huge frame count. With the default
  // limit and 4 bytes a frame, 4294967259 / 4 lets 1073741814 frames stay plain.
  rf64_ = expectedFrames > largestPlainData_ / blockAlign;
  file_ = std::fopen(path.c_str(), "wbe");
  if (!file_ || !writeHeader()) return failed("write", error);
  return true;
}

bool WavFile::writeHeader() {
  const uint64_t blockAlign = static_cast<uint64_t>(channels_) * kBytesPerSample;
  const uint64_t data = frames_ * blockAlign;
  uint8_t header[kRf64Header];
  uint8_t* out = header;
  if (rf64_) {
    putTag(out, "RF64");
    putLittle(out, kUnknownSize, 4);
    putTag(out, "WAVE");
    putTag(out, "ds64");
    putLittle(out, kDs64Size, 4);
    // The size leaves out the first 8 bytes, the tag and this field's place: 1000 data bytes give
    // 80 - 8 + 1000 = 1072.
    putLittle(out, kRf64Header - 8 + data, 8);  // the RIFF size
    putLittle(out, data, 8);
    putLittle(out, frames_, 8);  // the sample count
    putLittle(out, 0, 4);        // no table of other chunk sizes
  } else {
    putTag(out, "RIFF");
    putLittle(out, kPlainHeader - 8 + data, 4);
    putTag(out, "WAVE");
  }
  putTag(out, "fmt ");
  putLittle(out, 16, 4);  // size of the format chunk
  putLittle(out, 1, 2);   // integer PCM
  putLittle(out, static_cast<uint64_t>(channels_), 2);
  putLittle(out, static_cast<uint64_t>(rate_), 4);
  putLittle(out, static_cast<uint64_t>(rate_) * blockAlign, 4);
  putLittle(out, blockAlign, 2);
  putLittle(out, 8 * kBytesPerSample, 2);
  putTag(out, "data");
  putLittle(out, rf64_ ? kUnknownSize : data, 4);
  const size_t size = static_cast<size_t>(out - header);
  // Seeking to the end matters in both uses: after open() the samples must follow the header, and
  // a rewrite must not leave the position inside them.
  return std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, size, file_) == size &&
         std::fseek(file_, 0, SEEK_END) == 0;
}

bool WavFile::add(const int16_t* samples, size_t frames, std::string& error) {
  const size_t count = frames * channels_;
  bytes_.resize(count * kBytesPerSample);
  uint8_t* out = bytes_.data();
  for (size_t i = 0; i < count; ++i) putLittle(out, static_cast<uint16_t>(samples[i]), 2);
  if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
    return failed("write", error);
  }
  frames_ += frames;
  return true;
}

bool WavFile::finish(std::string& error) {
  const uint64_t blockAlign = static_cast<uint64_t>(channels_) * kBytesPerSample;
  // Sizes past the limit don't fit the 32-bit fields, and an RF64 header, 36 bytes longer, would
  // overwrite the first samples, so the form can't be switched now.
  if (!rf64_ && frames_ > largestPlainData_ / blockAlign) {
    std::fclose(file_);
    file_ = nullptr;
    error =
        "cannot finish " + name_.string() + ": the sound outgrew the length it was meant to have";
    return false;
  }
  const bool written = writeHeader();
  // fclose flushes what is still buffered, so a full disk may show only here. Clearing file_
  // afterwards keeps the destructor from closing it twice.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed) return failed("finish", error);
  return true;
}

bool WavFile::failed(const char* doing, std::string& error) {
  error = std::string("cannot ") + doing + " " + name_.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace capture
