// Writes generated fixtures into a folder, for the programs that make them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace support {

// DIR/NAME holds `bytes`; DIR is made first where it is missing.
inline void writeFile(const std::filesystem::path& dir, const std::string& name,
                      const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace support
