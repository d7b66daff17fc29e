// What drifnox-media writes never betrays what DIR holds: files not named
// keep DIR's own, a link is never written through, and what a killed run
// left is removed by the next one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "samples/jpeg_encode.h"
#include "samples/sample_media.h"
#include "samples/vorbis_encode.h"
#include "tests/programs/media/media_tool.h"

namespace media_test {
namespace {

// A process id above Linux's largest (pid_max is at most 2^22).
constexpr int kDeadPid = (1 << 22) + 7;

// A tune the intro plays as meant, so it is copied without ffmpeg.
std::vector<uint8_t> tuneAsMeant() {
  return media::encodeVorbis(markedTone(1, 22050, 1, 441), 1, 22050, 0.4f);
}

std::vector<uint8_t> pictureAsMeant() {
  return media::encodeJpeg(sampled(smoothColours, 800, 600), 90);
}

TEST(MediaOutputs, FilesNotNamedKeepWhatDirHoldsAndSamplesFillTheRest) {
  support::ScratchDir scratch;
  fs::create_directories("show");
  const auto ownKa = pictureAsMeant();
  writeBytes("show/ka.jp", ownKa);
  writeBytes("song.ogg", tuneAsMeant());
  const ToolRun run = runTool("show --tune song.ogg");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(readBytes("show/ka.jp"), ownKa);
  EXPECT_EQ(readBytes("show/lo.jp"), media::sampleLo());
  EXPECT_EQ(readBytes("show/music.ogg"), readBytes("song.ogg"));
  // A run naming nothing then has nothing to fill.
  const ToolRun again = runTool("show");
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(readBytes("show/ka.jp"), ownKa);
  EXPECT_EQ(readBytes("show/music.ogg"), readBytes("song.ogg"));
}

TEST(MediaOutputs, ALinkIsNeverWrittenThrough) {
  support::ScratchDir scratch;
  fs::create_directories("show");
  writeBytes("secret", {'k', 'e', 'e', 'p'});
  writeBytes("mine.jp", pictureAsMeant());
  writeBytes("song.ogg", tuneAsMeant());
  fs::create_symlink(scratch.path() / "secret", "show/music.ogg");
  fs::create_symlink(scratch.path() / "mine.jp", "show/ka.jp");
  struct Case {
    const char* arguments;
    int status;
  };
  // Naming the tune would write through its link (refused); a dangling link
  // in lo.jp's place would be filled through (refused); a link to a picture
  // that is not named is kept as it is.
  for (const Case& c : {Case{"show --tune song.ogg", 2}, Case{"show", 2}}) {
    SCOPED_TRACE(c.arguments);
    if (std::string(c.arguments) == "show") {
      fs::remove("show/music.ogg");
      writeBytes("show/music.ogg", tuneAsMeant());
      fs::create_symlink(scratch.path() / "nowhere", "show/lo.jp");
    }
    const ToolRun run = runTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_NE(run.errors.find("is a symbolic link"), std::string::npos) << run.errors;
    EXPECT_EQ(readBytes("secret"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_TRUE(fs::is_symlink("show/ka.jp"));
  }
  fs::remove("show/lo.jp");
  const ToolRun filled = runTool("show");
  EXPECT_EQ(filled.status, 0) << filled.errors;
  EXPECT_TRUE(fs::is_symlink("show/ka.jp"));
  EXPECT_EQ(readBytes("show/lo.jp"), media::sampleLo());
}

TEST(MediaOutputs, TheNextRunRemovesWhatAKilledRunLeft) {
  support::ScratchDir scratch;
  fs::create_directories("show");
  const std::string dead = "show/.ka.jp.new-" + std::to_string(kDeadPid) + "-Ab12Cd";
  const std::string live = "show/.ka.jp.new-" + std::to_string(getpid()) + "-Ab12Cd";
  writeBytes(dead, {'x'});
  writeBytes(live, {'x'});
  const ToolRun run = runTool("show");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
}

}  // namespace
}  // namespace media_test
