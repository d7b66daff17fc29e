// Media names that are not regular files: a FIFO, a directory, a device.
// Each is refused at once, like a missing file; none may block the run.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "intro/run_intro.h"
#include "tests/platform/runtime_fixture.h"
#include "tests/support/pictures.h"

namespace {

// Long enough for any build; a load that blocks in open() never ends, so the
// child is killed by the alarm and the test fails instead of hanging.
constexpr unsigned kSecondsAllowed = 20;

void makeFifo(const char* name) {
  ASSERT_EQ(mkfifo(name, 0600), 0) << name;
}

class SpecialFiles : public RuntimeWithScreen {};

TEST_F(SpecialFiles, AreRefusedWithoutBlockingAndLeaveTheSpriteAlone) {
  dir.write("pic.jp", support::jpegOf(support::rowPicture(32, 16)));
  makeFifo("fifo.jp");
  makeFifo("fifo.ogg");
  std::filesystem::create_directory("folder.jp");
  std::filesystem::create_symlink("/dev/zero", "zero.jp");
  ASSERT_EQ(LoadSpriteFile(3, "pic.jp", 0), 1);
  EXPECT_EXIT(
      {
        alarm(kSecondsAllowed);
        int loaded = 0;
        for (const char* name : {"fifo.jp", "folder.jp", "zero.jp"}) {
          loaded += LoadSpriteFile(3, name, 0);
          // Refused at the open: the sprite already there stays.
          if (GetSpriteWidth(3) != 32) std::_Exit(2);
        }
        loaded += LoadSoundFile(0, "fifo.ogg") + LoadSoundFile(0, "folder.jp");
        std::_Exit(loaded);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SpecialMediaFiles, TheIntroRunsOnWhenAllThreeAreFifos) {
  support::ScratchDir dir;
  for (const char* name : {"ka.jp", "lo.jp", "music.ogg"}) makeFifo(name);
  EXPECT_EXIT(
      {
        alarm(kSecondsAllowed);
        headless::HeadlessDevice device;
        const int status = support::runIntroFor(device, 3);
        const auto reads = support::callsStartingWith(device, {"readFile"});
        std::_Exit(status == 0 && reads.size() == 3 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
