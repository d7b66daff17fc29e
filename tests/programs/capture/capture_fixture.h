// A scratch folder, made the current directory, holding media made for the
// tests: two 640x480 pictures whose every row differs from the others and a
// steady two-tone tune.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/decode/jpeg.h"
#include "tests/support/harness.h"

namespace capture_test {

// The pictures as the intro decodes them from their files.
const decode::RgbImage& decodedPictureA();
const decode::RgbImage& decodedPictureB();

class CaptureTest : public testing::Test {
 protected:
  void SetUp() override;

  // The media folder, for --dir; also the current directory.
  const std::filesystem::path& mediaDir() const { return scratch_.path(); }
  // A path for an output, in a folder of its own beside the media.
  std::filesystem::path output(const std::string& name) const;

 private:
  support::ScratchDir scratch_;
};

}  // namespace capture_test
