// A 16-bit PCM WAV file written block by block; its sizes are filled in when
// it is finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace capture {

class WavFile {
 public:
  WavFile() = default;
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Creates or replaces the file and writes the header. On failure returns
  // false with an error naming the path.
  bool open(const std::filesystem::path& path, int channels, int rate, std::string& error);
  // Appends interleaved frames.
  bool add(const int16_t* samples, size_t frames, std::string& error);
  // Writes the final sizes and closes the file.
  bool finish(std::string& error);

  uint64_t framesWritten() const { return frames_; }

 private:
  bool writeHeader();
  bool failed(const char* doing, std::string& error);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  int channels_ = 0;
  int rate_ = 0;
  uint64_t frames_ = 0;
  std::vector<uint8_t> bytes_;  // one block in file order
};

}  // namespace capture
