// drifnox-media --check: what the intro will do with each file, told by the
// runtime's own loaders; each problem comes with a command that fixes it.
#include <gtest/gtest.h>

#include <sstream>

#include "samples/jpeg_encode.h"
#include "samples/picture_fit.h"
#include "samples/vorbis_encode.h"
#include "tests/programs/media/media_tool.h"

namespace media_test {
namespace {

// Passes no seen-part note, unlike fittedJpeg(), so what the check says of such a picture rests on
// its own size and any Exif mark added afterwards.
std::vector<uint8_t> jpegOf(int width, int height) {
  return media::encodeJpeg(sampled(smoothColours, width, height), 90);
}

// A picture as drifnox-media writes one, holding `part` of a picture
// scaled to part.scaledWidth x part.scaledHeight.
std::vector<uint8_t> fittedJpeg(const media::SeenPart& part) {
  // The whole picture is made at its scaled size first, then showPictureOf() takes what the part
  // asks for. With seenPartOf(960, 600, 0.5), 960 × 600 pixels are sampled and the show sees 500
  // of the 960 columns, the "centre 52 %" the FittedPhoto case expects.
  const auto scaled = sampled(smoothColours, part.scaledWidth, part.scaledHeight);
  // The note must describe the same part as the pixels: the cases for fitted pictures expect the
  // check to tell which share of the scaled picture is seen, which the finished JPEG's size alone
  // doesn't give.
  return media::encodeShowJpeg(media::showPictureOf(scaled, part), 95, media::seenPartNote(part));
}

std::vector<uint8_t> vorbisOf(int channels, int rate, double seconds) {
  return media::encodeVorbis(markedTone(channels, rate, seconds, 441), channels, rate, 0.4f);
}

// `ext` picks the format, since ffmpeg is given only a file name to go by here. The file is made
// in the current directory, beside "show" and not in it, and removed once read. An encoding that
// fails gives an empty vector.
std::vector<uint8_t> ffmpegOf(int channels, int rate, double seconds, const std::string& ext) {
  const std::string file = "made." + ext;
  if (!encodeWithFfmpeg(markedTone(channels, rate, seconds, 441), channels, rate, file)) return {};
  std::vector<uint8_t> bytes = readBytes(file);
  fs::remove(file);
  return bytes;
}

struct CheckCase {
  const char* name;
  const char* file;                                 // in DIR: ka.jp, lo.jp or music.ogg
  std::function<void(const fs::path& where)> make;  // nothing: the file is missing
  std::string told;                                 // the file's line, after "name: "
  // True: the check must exit with 0 and print no advice for the file. False: it must exit with 1
  // and print a problem, a fix and a note on what the fix writes.
  bool asMeant;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CheckCase; without it a failing case would be printed as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << c.name;
}

// Puts off the encoding until the test calls `make`. The case values are built before any test
// body runs, when there is no scratch folder yet for ffmpegOf() to leave its temporary file in.
std::function<void(const fs::path&)> bytes(std::function<std::vector<uint8_t>()> make) {
  return [make](const fs::path& where) { writeBytes(where, make()); };
}

// The lines of `text` after the one that starts with `start`, up to the next
// file's line.
std::vector<std::string> linesAfter(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // rfind(start, 0) looks at position 0 only, so this is a "starts with" test. The result is
    // empty both when no line starts with `start` and when no indented line follows it; a caller
    // that needs the file's line itself must look for it separately.
    if (line.rfind(start, 0) == 0) {
      inside = true;
    } else if (inside && line.rfind("  ", 0) == 0) {
      lines.push_back(line);
    } else if (inside) {
      break;
    }
  }
  return lines;
}

// Its cases run as Files/Check, so the plain TEST(Check, ...) tests below can share the name
// without using this fixture.
class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, TellsWhatTheIntroDoesAndHowToFixIt) {
  const CheckCase& c = GetParam();
  support::ScratchDir scratch;
  fs::create_directory("show");
  // Around the file under test, two that are used as meant.
  writeBytes("show/ka.jp", jpegOf(500, 600));
  // Only 500 of its 960 scaled columns are seen, yet it counts as meant because its note says it
  // was fitted.
  writeBytes("show/lo.jp", fittedJpeg(media::seenPartOf(960, 600, 0.5)));
  writeBytes("show/music.ogg", vorbisOf(1, 22050, 2));
  // Removed first, so that a case without `make` really leaves the file missing and the others
  // start from nothing.
  fs::remove(fs::path("show") / c.file);
  if (c.make) c.make(fs::path("show") / c.file);

  const ToolRun run = runTool("--check show");
  EXPECT_EQ(run.status, c.asMeant ? 0 : 1) << run.out;
  // The closing full stop and newline are part of the match: a further remark at the end of the
  // line fails the case.
  const std::string line = std::string(c.file) + ": " + c.told + ".\n";
  EXPECT_NE(run.out.find(line), std::string::npos) << "wanted\n" << line << "in\n" << run.out;
  for (const char* other : {"ka.jp", "lo.jp", "music.ogg"}) {
    // One side is a std::string, so the names are compared by content and not by pointer.
    if (other == std::string(c.file)) continue;
    EXPECT_TRUE(linesAfter(run.out, std::string(other) + ": ").empty())
        << other << " is used as meant\n"
        << run.out;
  }
  const auto advice = linesAfter(run.out, std::string(c.file) + ": ");
  if (c.asMeant) {
    EXPECT_TRUE(advice.empty()) << run.out;
    return;
  }
  // ASSERT, not EXPECT: the indexing below would run past the end of a shorter list.
  ASSERT_GE(advice.size(), 2u) << run.out;
  EXPECT_EQ(advice[0].rfind("  problem: ", 0), 0u) << run.out;
  const std::string fixPrefix = "  fix: drifnox-media ";
  ASSERT_EQ(advice[1].rfind(fixPrefix, 0), 0u) << run.out;
  // A fix that converts the file in its own place says so.
  ASSERT_GE(advice.size(), 3u) << run.out;
  // The space after the name keeps a longer file name from matching. A fix either replaces the
  // user's file, which must then change, or writes a sample.
  const bool replaces =
      advice[2].rfind(std::string("       (it replaces show/") + c.file + " ", 0) == 0;
  EXPECT_TRUE(replaces || advice[2].rfind("       (writes our sample ", 0) == 0) << run.out;

  // The command given fixes it, keeping the other two as they were.
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed to run the fix";
  // Read before the fix runs, as a fix may overwrite the file in place.
  const auto original = readBytes(fs::path("show") / c.file);
  const auto keptPicture = readBytes("show/ka.jp"), keptTune = readBytes("show/music.ogg");
  // Cutting off the prefix leaves just the arguments, which is what runTool() takes.
  const ToolRun fix = runTool(advice[1].substr(fixPrefix.size()));
  ASSERT_EQ(fix.status, 0) << advice[1] << "\n" << fix.errors;
  // Status 0 needs all three files to be as meant, so a fix that spoilt another one would show
  // here too.
  const ToolRun again = runTool("--check show");
  EXPECT_EQ(again.status, 0) << again.out;
  if (replaces) {
    EXPECT_NE(readBytes(fs::path("show") / c.file), original);
  }
  if (std::string(c.file) != "ka.jp") {
    EXPECT_EQ(readBytes("show/ka.jp"), keptPicture);
  }
  if (std::string(c.file) != "music.ogg") {
    EXPECT_EQ(readBytes("show/music.ogg"), keptTune);
  }
}

// The tune figures follow from a pass that takes as many samples as one channel has, from the
// interleaved data, at 22050 a second. StereoSong holds 2 × 88200 samples: a pass plays 88200 of
// them, the first 1.0 s, in 4.0 s, so at 25 % speed. Surround plays 96000 of 576000 in 4.4 s.
// Picture shares are areas: 500 × 600 of 1920 × 1080 is 14 %.
INSTANTIATE_TEST_SUITE_P(
    Files, Check,
    ::testing::Values(
        CheckCase{"RightPicture", "ka.jp", bytes([] { return jpegOf(500, 600); }),
                  "shown: a JPEG of 500 × 600; the show sees columns 0–499 and rows 0–599, the "
                  "whole picture",
                  true},
        CheckCase{"FittedPhoto", "ka.jp",
                  bytes([] { return fittedJpeg(media::seenPartOf(960, 600, 0.5)); }),
                  "shown: a picture fitted by drifnox-media; the show sees its centre 52 %", true},
        CheckCase{"FittedPortraitFocusTop", "lo.jp",
                  bytes([] { return fittedJpeg(media::seenPartOf(500, 800, 0)); }),
                  "shown: a picture fitted by drifnox-media; the show sees its top 75 %", true},
        CheckCase{"FullScreenSize", "ka.jp", bytes([] { return jpegOf(800, 600); }),
                  "shown: a JPEG of 800 × 600; the show sees columns 0–499 and rows 0–599, its "
                  "left 62 %",
                  false},
        CheckCase{"Photo", "ka.jp", bytes([] { return jpegOf(1920, 1080); }),
                  "shown: a JPEG of 1920 × 1080; the show sees columns 0–499 and rows 0–599, its "
                  "top-left 14 %",
                  false},
        CheckCase{"Portrait", "lo.jp", bytes([] { return jpegOf(600, 1600); }),
                  "shown: a JPEG of 600 × 1600; the show sees columns 0–499 and rows 0–599, its "
                  "top-left 31 %",
                  false},
        CheckCase{"Tiny", "ka.jp", bytes([] { return jpegOf(64, 48); }),
                  "shown: a JPEG of 64 × 48; the show sees columns 0–63 and rows 0–47, the whole "
                  "picture; columns 64–499 of its place are black; rows 48–599 are black",
                  false},
        CheckCase{"PhoneShotOnItsSide", "ka.jp",
                  bytes([] { return withOrientation(jpegOf(600, 500), 6); }),
                  "shown: a JPEG of 600 × 500; the show sees columns 0–499 and rows 0–499, its "
                  "left 83 %; rows 500–599 are black; its camera marked it to be shown turned a "
                  "quarter to the right, which the intro ignores",
                  false},
        CheckCase{"Png", "ka.jp",
                  bytes([] { return pngOf(sampledRgba(smoothColours, 64, 48), 64, 48); }),
                  "not shown: a PNG picture, not JPEG data", false},
        CheckCase{"CmykJpeg", "lo.jp",
                  bytes([] { return media::encodeCmykJpeg(sampled(smoothColours, 320, 240), 90); }),
                  "not shown: a CMYK JPEG of 320 × 240, which the intro's decoder can't deliver "
                  "as RGB",
                  false},
        CheckCase{"MissingPicture", "ka.jp", nullptr, "not shown: there is no such file", false},
        CheckCase{"TextAsPicture", "lo.jp", bytes([] {
                    return std::vector<uint8_t>{'h', 'i', '\n'};
                  }),
                  "not shown: text, not JPEG data", false},
        CheckCase{"RightTune", "music.ogg", bytes([] { return vorbisOf(1, 22050, 2); }),
                  "Ogg Vorbis, 22050 Hz mono, 2.0 s: plays all of it at its own speed and pitch; "
                  "one pass lasts 2.0 s",
                  true},
        CheckCase{"StereoSong", "music.ogg", bytes([] { return vorbisOf(2, 44100, 2); }),
                  "Ogg Vorbis, 44100 Hz stereo, 2.0 s: plays its first 1.0 s at 25 % speed, two "
                  "octaves low; one pass lasts 4.0 s",
                  false},
        CheckCase{"MonoLowRate", "music.ogg", bytes([] { return vorbisOf(1, 11025, 2); }),
                  "Ogg Vorbis, 11025 Hz mono, 2.0 s: plays all of it at 200 % speed, an octave "
                  "high; one pass lasts 1.0 s",
                  false},
        CheckCase{"StereoLowRate", "music.ogg", bytes([] { return vorbisOf(2, 11025, 2); }),
                  "Ogg Vorbis, 11025 Hz stereo, 2.0 s: plays its first 1.0 s at its own speed and "
                  "pitch; one pass lasts 1.0 s",
                  false},
        CheckCase{"Surround", "music.ogg", bytes([] { return vorbisOf(6, 48000, 2); }),
                  "Ogg Vorbis, 48000 Hz 5.1, 2.0 s: plays its first 0.3 s at 7.7 % speed, 3.7 "
                  "octaves low, its 6 channels jumbled into stereo; one pass lasts 4.4 s",
                  false},
        CheckCase{"Flac", "music.ogg", bytes([] { return ffmpegOf(2, 44100, 1, "flac"); }),
                  "silent: a FLAC file, not Ogg Vorbis", false},
        CheckCase{"Mp3", "music.ogg", bytes([] { return ffmpegOf(2, 44100, 1, "mp3"); }),
                  "silent: an MP3 file, not Ogg Vorbis", false},
        CheckCase{"EmptyTune", "music.ogg", bytes([] { return std::vector<uint8_t>{}; }),
                  "silent: an empty file, not Ogg Vorbis", false},
        CheckCase{"MissingTune", "music.ogg", nullptr, "silent: there is no such file", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Check, SaysWhenItsPictureWillShowSideways) {
  support::ScratchDir scratch;
  fs::create_directory("show");
  // The stored size fits the show exactly, so the camera's mark is the only thing wrong with this
  // picture.
  writeBytes("show/ka.jp", withOrientation(jpegOf(500, 600), 6));
  const ToolRun run = runTool("--check show");
  // The missing lo.jp and music.ogg are enough for status 1, so it is the text below that ties
  // this test to ka.jp.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("ka.jp: shown: a JPEG of 500 × 600; the show sees columns 0–499 and "
                         "rows 0–599, the whole picture; its camera marked it to be shown turned "
                         "a quarter to the right, which the intro ignores.\n  problem: it will "
                         "show sideways.\n  fix: drifnox-media show --ka show/ka.jp\n"),
            std::string::npos)
      << run.out;
}

TEST(Check, AFolderThatIsNotThereIsToldOnce) {
  support::ScratchDir scratch;
  writeBytes("file", std::vector<uint8_t>{'x'});
  for (const auto& [dir, told] : {std::pair{"nowhere", "there is no folder nowhere"},
                                  std::pair{"file", "file is not a folder"}}) {
    const ToolRun run = runTool(std::string("--check ") + dir);
    // 2 means the check could not be made at all, as against 1 for files with problems.
    EXPECT_EQ(run.status, 2) << dir;
    // Compared whole, so a second message, such as one for each file, would fail.
    EXPECT_EQ(run.errors, std::string("drifnox-media: ") + told + "\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST(Check, AFolderWhereAFileShouldBe) {
  support::ScratchDir scratch;
  fs::create_directories("show/ka.jp");
  const ToolRun run = runTool("--check show");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("ka.jp: not shown: it is a folder, not a file.\n"), std::string::npos)
      << run.out;
  // This fix begins with a step done by hand, so it lacks the "fix: drifnox-media " prefix that
  // the parameterised test demands and runs.
  EXPECT_NE(run.out.find("  fix: move show/ka.jp out of the way, then: drifnox-media show\n"),
            std::string::npos)
      << run.out;
}

TEST(Check, FilesLargerThanTheIntroReadsAreNamedWithoutBeingRead) {
  support::ScratchDir scratch;
  fs::create_directory("show");
  writeBytes("show/lo.jp", jpegOf(800, 600));
  // Sparse: 2 GiB each, of which only the first bytes are written.
  writeBytes("show/ka.jp", {0xFF, 0xD8, 0xFF});
  writeBytes("show/music.ogg", {'O', 'g', 'g', 'S'});
  // Growing a file keeps its first bytes. The shift is done in uintmax_t because 2 << 30 is
  // 2147483648, one more than a 32-bit int holds; it is the 2048 MiB in the lines expected below.
  fs::resize_file("show/ka.jp", uintmax_t{2} << 30);
  fs::resize_file("show/music.ogg", uintmax_t{2} << 30);
  const ToolRun run = runTool("--check show");
  EXPECT_EQ(run.status, 1);
  for (const char* line :
       {"ka.jp: not shown: a JPEG picture, 2048 MiB: larger than any file the intro reads (240 "
        "MiB).\n",
        "music.ogg: silent: an Ogg file, 2048 MiB: larger than any file the intro reads (240 "
        "MiB).\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
}

}  // namespace
}  // namespace media_test
