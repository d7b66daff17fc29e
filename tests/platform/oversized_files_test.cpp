// Media files larger than any picture or tune the intro can use: refused
// from their size, before anything is read, like a file that can't be
// opened. The files are sparse, so the test costs no disk.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/device.h"
#include "tests/platform/runtime_fixture.h"
#include "tests/support/pictures.h"

namespace {

// A sparse file of `size` bytes that starts with `head`.
void sparseFile(const char* name, uint64_t size, const std::string& head) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0) << name;
  ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size())) << name;
  ASSERT_EQ(ftruncate(fd, off_t(size)), 0) << name;
  close(fd);
}

class OversizedFiles : public RuntimeWithScreen {};

TEST_F(OversizedFiles, AreRefusedFromTheirSizeBeforeAnythingIsRead) {
  const uint64_t limit = platform::kMaxMediaFileBytes;
  const struct {
    uint64_t size;
    bool read;
  } cases[] = {{limit, true}, {limit + 1, false}, {uint64_t{2} << 30, false}};
  for (const auto& c : cases) {
    sparseFile("big.jp", c.size, "\xFF\xD8\xFF");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(device->readFile("big.jp", bytes), c.read) << c.size << " bytes";
    EXPECT_EQ(bytes.size(), c.read ? c.size : 0) << c.size << " bytes";
  }
}

TEST_F(OversizedFiles, LeaveTheSpriteAloneAndTheRunSilent) {
  dir.write("pic.jp", support::jpegOf(support::rowPicture(32, 16)));
  ASSERT_EQ(LoadSpriteFile(3, "pic.jp", 0), 1);
  sparseFile("big.jp", uint64_t{2} << 30, "\xFF\xD8\xFF");
  sparseFile("big.ogg", uint64_t{2} << 30, "OggS");
  EXPECT_EQ(LoadSpriteFile(3, "big.jp", 0), 0);
  EXPECT_EQ(GetSpriteWidth(3), 32);
  EXPECT_EQ(LoadSoundFile(0, "big.ogg"), 0);
}

}  // namespace
