// A 16-bit PCM WAV file written block by block; its sizes are filled in when
// it is finished. Sound longer than the 32-bit sizes of a WAV header can
// describe is written as RF64 (EBU Tech 3306), whose ds64 chunk holds 64-bit
// sizes; the choice is made at the start from the length the run will have.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace capture {

// The most data bytes a plain WAV header can describe: its RIFF size also
// counts the 36 bytes of header after it.
constexpr uint64_t kLargestPlainWavData = 0xffffffffu - 36;

class WavFile {
 public:
  explicit WavFile(uint64_t largestPlainData = kLargestPlainWavData)
      : largestPlainData_(largestPlainData) {}
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates or replaces the file at `path` for `expectedFrames` frames of
  // sound and writes the header; errors name `name`, the file as the user
  // knows it. On failure returns false with an error.
  bool open(const std::filesystem::path& path, const std::filesystem::path& name, int channels,
            int rate, uint64_t expectedFrames, std::string& error);
  // Appends interleaved frames.
  bool add(const int16_t* samples, size_t frames, std::string& error);
  // Writes the final sizes and closes the file.
  bool finish(std::string& error);

  uint64_t framesWritten() const { return frames_; }
  bool isRf64() const { return rf64_; }

 private:
  bool writeHeader();
  bool failed(const char* doing, std::string& error);

  uint64_t largestPlainData_;
  std::filesystem::path name_;
  std::FILE* file_ = nullptr;
  int channels_ = 0;
  int rate_ = 0;
  bool rf64_ = false;
  uint64_t frames_ = 0;
  std::vector<uint8_t> bytes_;  // one block in file order
};

}  // namespace capture
