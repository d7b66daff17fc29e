// drifnox-media as a user meets it: our sample media, its command line, the
// promise that DIR is left as it was when anything fails, and progress on a
// terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "drifnox_version.h"
#include "platform/decode/jpeg.h"
#include "platform/decode/ogg.h"
#include "samples/jpeg_encode.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"
#include "tests/programs/media/media_tool.h"

namespace media_test {
namespace {

decode::RgbImage loadPicture(const fs::path& path) {
  const std::vector<uint8_t> bytes = readBytes(path);
  decode::RgbImage image;
  // A function that returns a value cannot use ASSERT, so after a failed decode the test goes on
  // with whatever `image` holds; callers assert the dimensions before they index pixels.
  EXPECT_TRUE(decode::decodeJpeg(bytes.data(), bytes.size(), image)) << path;
  return image;
}

// The spread of brightness along row `y`.
int rowRange(const decode::RgbImage& image, int y) {
  // Brightness is the sum of the three channels, 0 to 765. Starting `low` at the top and `high` at
  // the bottom lets the first pixel set both.
  int low = 255 * 3, high = 0;
  for (int x = 0; x < image.width; ++x) {
    const uint8_t* p = &image.rgb[(size_t(y) * image.width + x) * 3];
    low = std::min(low, p[0] + p[1] + p[2]);
    high = std::max(high, p[0] + p[1] + p[2]);
  }
  return high - low;
}

// A range of 30 is a grey step of 10 levels in each channel. ASSERT leaves only this helper, at
// the first flat row, and the calling test carries on.
void expectDetailInEveryRow(const decode::RgbImage& image, const char* name) {
  for (int y = 0; y < image.height; ++y) {
    ASSERT_GE(rowRange(image, y), 30) << name << " row " << y << " is nearly flat";
  }
}

TEST(SampleMedia, PicturesFillTheScreenAndTheTunePlaysWhole) {
  support::ScratchDir dir;
  const ToolRun run = runTool("new/media");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.out,
            "wrote new/media/ka.jp: our sample\nwrote new/media/lo.jp: our sample\n"
            "wrote new/media/music.ogg: our sample\n");

  const decode::RgbImage ka = loadPicture("new/media/ka.jp");
  const decode::RgbImage lo = loadPicture("new/media/lo.jp");
  for (const decode::RgbImage* image : {&ka, &lo}) {
    ASSERT_EQ(image->width, 800);
    ASSERT_EQ(image->height, 600);
  }
  expectDetailInEveryRow(ka, "ka.jp");
  expectDetailInEveryRow(lo, "lo.jp");
  double difference = 0;
  // Both pictures were asserted to be 800 x 600, so one index fits both. The bytes are promoted to
  // int before the subtraction, so a negative difference does not wrap. The mean is per channel
  // value, out of 255.
  for (size_t i = 0; i < ka.rgb.size(); ++i) difference += std::abs(ka.rgb[i] - lo.rgb[i]);
  EXPECT_GT(difference / ka.rgb.size(), 40) << "the two pictures should look different";

  const std::vector<uint8_t> music = readBytes("new/media/music.ogg");
  decode::DecodedTune tune;
  ASSERT_TRUE(decode::decodeOggVorbis(music.data(), music.size(), tune));
  EXPECT_EQ(tune.channels, 1);
  EXPECT_EQ(tune.rate, 22050);
  EXPECT_GE(tune.samplesPerChannel, 30 * 22050);
  double energy = 0;
  // The PCM is bytes, low byte first. The cast brings back the sign: FF FF makes 65535, which
  // becomes -1. Dividing the energy by samplesPerChannel below is right because the tune was found
  // to be mono.
  for (size_t i = 0; i + 1 < tune.pcm.size(); i += 2) {
    const double v = static_cast<int16_t>(tune.pcm[i] | tune.pcm[i + 1] << 8) / 32768.0;
    energy += v * v;
  }
  EXPECT_GT(std::sqrt(energy / tune.samplesPerChannel), 0.05) << "the tune should be audible";

  const ToolRun check = runTool("--check new/media");
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST(SampleMedia, TheDefaultShowHasNoBlackBands) {
  // With pictures shorter than the screen, the strips below them are black:
  // at 640 x 480, frame 2690 showed 276 black picture rows.
  support::ScratchDir dir;
  ASSERT_EQ(runTool(".").status, 0);
  const ShownFrames shown = showFrames(2690, {2690});
  const support::Frame& frame = shown.frames.at(2690);
  // A row passes at its first pixel that is not black. Columns left of 300 and the last row, 599,
  // are not looked at.
  for (int y = 0; y < 599; ++y) {
    bool allBlack = true;
    for (int x = 300; x < 800 && allBlack; ++x) allBlack = frame.rgb(x, y) == 0;
    EXPECT_FALSE(allBlack) << "screen row " << y << " is black";
  }
}

TEST(SampleTune, LoopsSeamlessly) {
  // If the loop is seamless, playing it twice sounds like a tune of twice as
  // many bars: the notes sounding over the end carry on over the start.
  const int rate = 8000;
  const std::vector<int16_t> once = media::composeTune(rate, 1, media::kTuneLoopBars);
  const std::vector<int16_t> twice = media::composeTune(rate, 1, 2 * media::kTuneLoopBars);
  ASSERT_EQ(once.size(), size_t(media::kTuneLoopBars) * media::kTuneSecondsPerBar * rate);
  ASSERT_EQ(twice.size(), 2 * once.size());
  // The second half of `twice` is compared with the start of `once` again, so notes ringing over
  // the loop's end must already be mixed into its first samples. The tolerance of 1 allows for
  // rounding.
  for (size_t i = 0; i < twice.size(); ++i) {
    ASSERT_NEAR(twice[i], once[i % once.size()], 1) << "sample " << i;
  }
}

// --- the command line ---

TEST(CommandLine, BadArgumentsGetTheUsage) {
  support::ScratchDir dir;
  // The words pass through a shell, so '' arrives as one empty argument while "" gives none at
  // all. Status 2 is for a bad command line; a run that fails later ends with 1.
  for (const char* arguments :
       {"", "a b", "''", "--ka", "out --ka", "out --ka a --ka b", "out --fit", "out --fit fill",
        "out --bogus", "out --check=yes", "out --focus", "out --focus 101", "out --focus up",
        "--check", "--check a --tune b", "out --ka ''"}) {
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_NE(run.errors.find("usage: drifnox-media DIR"), std::string::npos) << arguments;
    EXPECT_EQ(run.out, "") << arguments;
  }
  // The scratch folder outlives the loop, so this one check covers all the runs above.
  EXPECT_TRUE(fs::is_empty(".")) << "nothing is written on a bad command line";
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  const ToolRun help = runTool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: drifnox-media DIR"), std::string::npos);
  EXPECT_NE(help.out.find("--fit contain"), std::string::npos);
  EXPECT_EQ(help.errors, "");
  const ToolRun version = runTool("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("drifnox-media ") + DRIFNOX_VERSION + "\n");
}

TEST(CommandLine, OptionsTakeTheirValueEitherWay) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::ScratchDir dir;
  writeBytes("in.jpg", media::encodeJpeg(sampled(smoothColours, 300, 200), 90));
  ASSERT_EQ(runTool("a --ka=in.jpg --fit=contain").status, 0);
  ASSERT_EQ(runTool("b --fit contain --ka in.jpg").status, 0);
  // Here "c", "--ka", "in.jpg", "--fit" and "contain" count as five DIRs, and more than one is a
  // usage error.
  ASSERT_EQ(runTool("-- c --ka in.jpg --fit contain").status, 2) << "after --, all are DIRs";
  // Equal bytes show that both spellings led to the same conversion; this relies on converting the
  // same input twice giving the same file.
  EXPECT_EQ(readBytes("a/ka.jp"), readBytes("b/ka.jp"));
}

// --- nothing changes when something fails ---

using Listing = std::map<std::string, std::vector<uint8_t>>;

// Looks one level deep. Anything but a regular file is listed with empty contents, so a folder and
// an empty file of the same name compare equal.
Listing listing(const fs::path& dir) {
  Listing files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? readBytes(entry.path()) : std::vector<uint8_t>{};
  }
  return files;
}

// One bad input among possibly good ones. The same `arguments` are used twice, after a DIR that
// exists and after one that does not.
struct FailureCase {
  const char* name;
  std::string arguments;  // after DIR
  std::string named;      // the file the message names
  std::string said;       // what the message says of it
};

// GoogleTest finds this by its name and signature and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class OneInputBad : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OneInputBad, NamesItAndLeavesDirAsItWas) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const FailureCase& c = GetParam();
  support::ScratchDir scratch;
  writeBytes("good.jpg", media::encodeJpeg(sampled(smoothColours, 320, 200), 90));
  writeBytes("song.ogg", media::encodeVorbis(markedTone(2, 44100, 1, 441), 2, 44100, 0.4f));
  writeBytes("notes.txt", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'});
  writeBytes("picture.png", pngOf(sampledRgba(smoothColours, 64, 48), 64, 48));
  fs::create_directory("folder");
  ASSERT_EQ(runTool("show").status, 0);
  // These hundred bytes are no JPEG and differ from the sample, so any rewriting of ka.jp, even
  // with the sample picture, shows up in the comparison.
  std::vector<uint8_t> oldPicture(100, 1);
  writeBytes("show/ka.jp", oldPicture);  // a file of the user's, to be kept
  const Listing before = listing("show");

  const ToolRun run = runTool("show " + c.arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("drifnox-media: " + c.named + ": "), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
  // In TextAsTune and PictureAsTune the picture is good and only the tune is bad, so this fails if
  // ka.jp is replaced before the tune has been converted.
  EXPECT_EQ(listing("show"), before) << "nothing in DIR changes, no file is left behind";

  const ToolRun fresh = runTool("new " + c.arguments);
  EXPECT_EQ(fresh.status, 1);
  EXPECT_FALSE(fs::exists("new")) << "a DIR that was not there is not made";
}

// The generator at the end turns `name` into part of the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OneInputBad,
    ::testing::Values(FailureCase{"TextAsTune", "--ka good.jpg --tune notes.txt", "notes.txt",
                                  "Invalid data found when processing input"},
                      FailureCase{"MissingPicture", "--tune song.ogg --lo gone.png", "gone.png",
                                  "No such file or directory"},
                      FailureCase{"PictureAsTune", "--ka good.jpg --tune picture.png",
                                  "picture.png", "ffmpeg finds no sound in it"},
                      FailureCase{"TuneAsPicture", "--lo song.ogg", "song.ogg",
                                  "ffmpeg finds no picture in it"},
                      FailureCase{"FolderAsPicture", "--ka folder", "folder", "is a folder"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Writing, AFolderInAFilesPlaceStopsAllThree) {
  support::ScratchDir scratch;
  fs::create_directories("show/lo.jp");
  const ToolRun run = runTool("show");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("show/lo.jp"), std::string::npos) << run.errors;
  // The one entry left is the folder lo.jp itself. Writing ka.jp before noticing it would make
  // two.
  EXPECT_EQ(listing("show").size(), 1u) << "neither ka.jp nor music.ogg is written";
}

TEST(Writing, AnUnwritableDirIsReported) {
  support::ScratchDir scratch;
  // A regular file as the parent makes creating the folder fail even for root, whom permission
  // bits would not stop.
  writeBytes("file", std::vector<uint8_t>{'x'});
  const ToolRun run = runTool("file/media");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("file/media"), std::string::npos) << run.errors;
}

TEST(Converting, WithoutFfmpegSaysSoButSamplesStillWork) {
  support::ScratchDir scratch;
  writeBytes("in.jpg", media::encodeJpeg(sampled(smoothColours, 320, 200), 90));
  // The second argument sets the tool's environment; with this PATH no ffmpeg can be found, even
  // where it is installed.
  const ToolRun run = runTool("show --ka in.jpg", "PATH=/nonexistent");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("in.jpg: converting it needs ffmpeg"), std::string::npos) << run.errors;
  EXPECT_FALSE(fs::exists("show"));
  EXPECT_EQ(runTool("show", "PATH=/nonexistent").status, 0);
}

TEST(Converting, NamesFfmpegWouldMisreadAreTakenAsPlainFiles) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::ScratchDir scratch;
  // "%d" means a numbered sequence to ffmpeg, "name:" a protocol.
  const std::string awkward = "http:frame%03d.png";
  writeBytes(awkward, pngOf(sampledRgba(smoothColours, 64, 48), 64, 48));
  const ToolRun run = runTool("show --ka " + quoted(awkward));
  EXPECT_EQ(run.status, 0) << run.errors;
  const decode::RgbImage ka = loadPicture("show/ka.jp");
  // The source is 64 pixels wide, so a width of 800 shows that the picture was found and
  // converted.
  EXPECT_EQ(ka.width, 800);
}

// --- progress ---

struct TerminalRun {
  // Stays -1 when the fork fails, and is set to -1 when the child is ended by a signal, so it
  // never looks like an exit status.
  int status = -1;
  std::string shown;
};

// Runs drifnox-media with a pseudo-terminal for its output.
TerminalRun runOnTerminal(std::vector<std::string> arguments) {
  TerminalRun run;
  int terminal = -1;
  // The child gets the terminal as its standard input, output and error, so `shown` mixes both
  // output streams.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    arguments.insert(arguments.begin(), DRIFNOX_MEDIA_EXE);
    std::vector<char*> argv;
    // The pointers are taken after the program's name is inserted, since inserting can move the
    // strings. execv needs the null pointer at the end.
    for (auto& word : arguments) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(DRIFNOX_MEDIA_EXE, argv.data());
    // Reached only if execv fails. _exit keeps the forked copy of the test program from running
    // exit handlers or flushing buffers it shares with the parent.
    _exit(127);
  }
  if (child < 0) return run;
  // The output is drained before waitpid: a child that filled the terminal's buffer would block,
  // and waiting for it first would never end.
  char buffer[4096];
  ssize_t got = 0;
  // Reading ends with EIO once the child has closed the terminal.
  while ((got = read(terminal, buffer, sizeof buffer)) > 0) run.shown.append(buffer, size_t(got));
  close(terminal);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(Progress, ALongSongShowsItsProgressOnATerminalOnly) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  support::ScratchDir scratch;
  // 40 s of sound gives the "0:40" looked for below; the 5 s file is the one expected to finish
  // without a progress line.
  ASSERT_TRUE(encodeWithFfmpeg(markedTone(1, 8000, 40, 441), 1, 8000, "long.wav"));
  ASSERT_TRUE(encodeWithFfmpeg(markedTone(1, 8000, 5, 441), 1, 8000, "short.wav"));

  const TerminalRun long_ = runOnTerminal({"a", "--tune", "long.wav"});
  EXPECT_EQ(long_.status, 0) << long_.shown;
  // The leading carriage return takes the cursor back to the start of the line, so each update
  // overwrites the one before.
  EXPECT_NE(long_.shown.find("\rdrifnox-media: converting long.wav: "), std::string::npos)
      << long_.shown;
  EXPECT_NE(long_.shown.find("of 0:40 (100 %)"), std::string::npos) << long_.shown;

  const TerminalRun short_ = runOnTerminal({"b", "--tune", "short.wav"});
  EXPECT_EQ(short_.status, 0);
  EXPECT_EQ(short_.shown.find("converting"), std::string::npos)
      << "a short song converts without a progress line: " << short_.shown;
  EXPECT_NE(short_.shown.find("wrote b/music.ogg: short.wav, converted to 22050 Hz mono"),
            std::string::npos)
      << short_.shown;

  // The same long tune as in the first run, so the silence comes from the missing terminal and not
  // from a short conversion.
  const ToolRun piped = runTool("c --tune long.wav");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.errors, "") << "no progress when standard error is not a terminal";
}

}  // namespace
}  // namespace media_test
