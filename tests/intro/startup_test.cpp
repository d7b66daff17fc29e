// Start-up checks, their messages and the release order, over every point
// where a set-up step can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "intro/run_intro.h"
#include "platform/runtime.h"
#include "samples/tune.h"
#include "samples/vorbis_encode.h"
#include "state/intro_state.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"

namespace {

using headless::Step;

// These prefixes and those below split the device's call log into two lists that are checked
// apart, so the order within set-up and within release is pinned, but not how the two interleave.
// "create" alone covers the window, the display, the input devices and the flipping chain, and
// only setDisplayMode belongs here, as setNormalMode is a release.
const std::vector<std::string> kSetUpPrefixes = {"create",        "query",       "openSound",
                                                 "readFile",      "placeWindow", "setExclusiveMode",
                                                 "setDisplayMode"};
const std::vector<std::string> kReleasePrefixes = {"release", "close", "setNormalMode",
                                                   "showCursor", "hideWindow"};

// Every set-up call of a run that passes all checks, in order.
const std::vector<std::string> kFullSetUp = {"createWindow",
                                             "createDisplay",
                                             "createInput",
                                             "createKeyboard",
                                             "createMouse",
                                             "queryDirect3D",
                                             "openSound",
                                             "readFile music.ogg",
                                             "placeWindow drifnox 800x600",
                                             "setExclusiveMode",
                                             "setDisplayMode 800x600x32",
                                             "createFlippingChain",
                                             "readFile ka.jp",
                                             "readFile lo.jp"};

// One failing step and all it should lead to. failedCall has to match an entry of kFullSetUp
// letter for letter: with no match the test would expect the whole set-up to run.
struct FailureCase {
  const char* name;
  Step step;
  const char* failedCall;  // the call in kFullSetUp that fails
  const char* message;
  // Expected calls that begin with one of kReleasePrefixes, in order; empty when nothing had been
  // made yet.
  std::vector<std::string> releases;
};

// Five steps, from the window to the mouse, share this text, and three screen steps share kScreen,
// so the message alone does not tell which step failed; the set-up list in the test does.
const char* const kDirectX = "Can't open DirectX 7 Or later";
const char* const kDirect3D = "Direct3D system can't be initialized correctly";
const char* const kSound = "Can't open DirectX or Sound Card is not present";
const char* const kScreen = "Can't open a 800*600 - 32 bit screen !";

// For failures after all input devices exist but before the sound is open, hence no closeSound.
// The input object goes last here, while a failed keyboard or mouse has it released before the
// window is hidden.
const std::vector<std::string> kDevicesReleased = {"releaseKeyboard", "hideWindow",
                                                   "releaseDisplay",  "releaseCursorClip",
                                                   "releaseMouse",    "releaseInput"};
// A failed screen closes itself again at once, then the shutdown runs.
const std::vector<std::string> kScreenFailed = {
    "showCursor",     "hideWindow",        "closeSound",   "releaseKeyboard", "hideWindow",
    "releaseDisplay", "releaseCursorClip", "releaseMouse", "releaseInput"};
// Once exclusive mode was entered, the normal mode has to come back first. A failed mode and a
// failed flipping chain release the same things, since in neither case is there a chain to
// release.
const std::vector<std::string> kScreenFailedInMode = {
    "setNormalMode", "showCursor",     "hideWindow",        "closeSound",   "releaseKeyboard",
    "hideWindow",    "releaseDisplay", "releaseCursorClip", "releaseMouse", "releaseInput"};

// The cases follow the order of kFullSetUp. The release lists are copied in during static
// initialisation, which runs from top to bottom in this file, so those vectors must stay defined
// above this table.
const FailureCase kCases[] = {
    {"Window", Step::Window, "createWindow", kDirectX, {}},
    {"Display", Step::Display, "createDisplay", kDirectX, {"hideWindow"}},
    {"Input", Step::Input, "createInput", kDirectX, {"hideWindow", "releaseDisplay"}},
    // The input object made for a keyboard that then failed is released too.
    {"Keyboard",
     Step::Keyboard,
     "createKeyboard",
     kDirectX,
     {"releaseInput", "hideWindow", "releaseDisplay"}},
    {"Mouse",
     Step::Mouse,
     "createMouse",
     kDirectX,
     {"releaseKeyboard", "releaseInput", "hideWindow", "releaseDisplay"}},
    {"Direct3D", Step::Direct3D, "queryDirect3D", kDirect3D, kDevicesReleased},
    {"Sound", Step::Sound, "openSound", kSound, kDevicesReleased},
    {"Exclusive", Step::Exclusive, "setExclusiveMode", kScreen, kScreenFailed},
    {"DisplayMode", Step::DisplayMode, "setDisplayMode 800x600x32", kScreen, kScreenFailedInMode},
    {"FlippingChain", Step::FlippingChain, "createFlippingChain", kScreen, kScreenFailedInMode},
};

class FailedCheck : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedCheck, ShowsItsMessageRunsNothingAfterAndReleasesInOrder) {
  const FailureCase& c = GetParam();
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  device.fail(c.step);

  // A failed check still returns 0, as a full run does; only the message box tells the two apart.
  EXPECT_EQ(support::runIntroFor(device, 1), 0);

  // Asserted, not just expected, because the lines below index the first box.
  ASSERT_EQ(device.messageBoxes().size(), 1u);
  EXPECT_EQ(device.messageBoxes()[0].title, "Error");
  EXPECT_EQ(device.messageBoxes()[0].text, c.message);
  EXPECT_EQ(device.messageBoxes()[0].flags, 0);

  // The expected set-up is kFullSetUp up to the failing call, which is logged with " failed"
  // added. For Keyboard that gives createWindow, createDisplay, createInput and "createKeyboard
  // failed", so any call made after the failure breaks the comparison.
  std::vector<std::string> expectedSetUp;
  for (const auto& call : kFullSetUp) {
    if (call == c.failedCall) {
      expectedSetUp.push_back(call + " failed");
      break;
    }
    expectedSetUp.push_back(call);
  }
  EXPECT_EQ(support::callsStartingWith(device, kSetUpPrefixes), expectedSetUp);
  EXPECT_EQ(support::callsStartingWith(device, kReleasePrefixes), c.releases);

  EXPECT_EQ(device.pumps(), 0) << "the frame loop must not run";
  // Whatever the step, the desktop must be left as it was found: no window, a visible cursor and
  // no exclusive mode.
  EXPECT_FALSE(device.windowVisible());
  EXPECT_TRUE(device.cursorVisible());
  EXPECT_FALSE(device.exclusiveMode());
}

INSTANTIATE_TEST_SUITE_P(EveryStep, FailedCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, FullRunSetsUpInOrderAndReleasesEverythingInOrder) {
  // The directory stays empty, yet the three readFile calls still match kFullSetUp: a missing file
  // is logged without " failed" and does not stop the run.
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  EXPECT_EQ(support::runIntroFor(device, 3), 0);

  EXPECT_TRUE(device.messageBoxes().empty());
  EXPECT_EQ(support::callsStartingWith(device, kSetUpPrefixes), kFullSetUp);
  // Unlike after a failed screen, the sound and keyboard go before the screen is closed, and the
  // window is hidden once.
  const std::vector<std::string> releases = {
      "closeSound", "releaseKeyboard", "setNormalMode",     "releaseFlippingChain", "showCursor",
      "hideWindow", "releaseDisplay",  "releaseCursorClip", "releaseMouse",         "releaseInput"};
  EXPECT_EQ(support::callsStartingWith(device, kReleasePrefixes), releases);
  EXPECT_FALSE(device.windowVisible());
  EXPECT_TRUE(device.cursorVisible());
  EXPECT_FALSE(device.exclusiveMode());
}

// What a run shows and hears follows from the values start-up gives the
// record (the golden frames, the timeline and the caption tests check those
// frames); here: every run starts from them, whatever an earlier run in the
// same process left, as the capture tool's two runs of one show rely on.
struct RunSeen {
  IntroState atFirstPump;
  std::map<int, support::Frame> frames;
};

// Each call makes a new device but works on the same global record, so values left by one run are
// there when the next begins.
RunSeen runAndWatch() {
  headless::HeadlessDevice device;
  RunSeen seen;
  device.onPump = [&seen](headless::HeadlessDevice&, int pump) {
    // Copied at the first pump, before the first iteration has changed anything; later frames move
    // the phases and the counter on.
    if (pump == 1) seen.atFirstPump = intro;
  };
  support::runIntroFor(device, 720, {1, 2, 714, 715, 720}, &seen.frames);
  return seen;
}

// Compares field by field, so a field added to IntroState is not checked until it is added here as
// well.
void expectSameState(const IntroState& a, const IntroState& b) {
  EXPECT_TRUE(std::equal(a.WaveTable, a.WaveTable + WaveTableSize, b.WaveTable));
  EXPECT_EQ(a.waveAngle, b.waveAngle);
  EXPECT_EQ(std::tie(a.phaseA1, a.phaseA2, a.phaseB1, a.phaseB2),
            std::tie(b.phaseA1, b.phaseA2, b.phaseB1, b.phaseB2));
  EXPECT_EQ(std::tie(a.rowStepA, a.rowStepB, a.captionPhase),
            std::tie(b.rowStepA, b.rowStepB, b.captionPhase));
  EXPECT_EQ(std::tie(a.frameCount, a.scriptState, a.captionWidth),
            std::tie(b.frameCount, b.scriptState, b.captionWidth));
  EXPECT_EQ(a.currentCaption, b.currentCaption);
  EXPECT_TRUE(
      std::equal(a.storedCaptions, a.storedCaptions + StoredCaptionCount, b.storedCaptions));
}

TEST(Startup, EveryRunStartsFromTheSameValues) {
  support::ScratchDir dir;
  dir.write("ka.jp", support::jpegOf(support::rowPicture(640, 480, 1)));
  dir.write("lo.jp", support::jpegOf(support::rowPicture(640, 480, 2)));
  const RunSeen first = runAndWatch();
  // What the first run left, and more that no step of start-up assigns.
  intro.phaseB1 = 77;
  intro.captionPhase = 5.0f;
  intro.captionWidth = 123;
  // The table's last entry; the comparison covers the full WaveTableSize, so a 9 still there at
  // the second run's first pump would show.
  intro.WaveTable[WaveTableSize - 1] = 9.0f;
  intro.storedCaptions[4] = "left over";
  const RunSeen second = runAndWatch();

  expectSameState(first.atFirstPump, second.atFirstPump);
  // Makes sure all five requested frames were captured, as the loop would pass without comparing
  // anything on an empty map.
  ASSERT_EQ(first.frames.size(), 5u);
  for (const auto& [frame, image] : first.frames) {
    ASSERT_TRUE(second.frames.count(frame));
    EXPECT_EQ(second.frames.at(frame).pixels, image.pixels) << "frame " << frame;
  }
  // The first frames are not all alike: the frames compared show the show.
  EXPECT_NE(first.frames.at(714).pixels, first.frames.at(715).pixels);
}

// The tune starts once both pictures are cut, and its rate is set right
// after, with nothing between: the last device calls before the first frame.
TEST(Startup, TheTuneStartsAfterTheCutAndItsRateIsSetRightAfter) {
  support::ScratchDir dir;
  dir.write("ka.jp", support::jpegOf(support::rowPicture(64, 32, 1)));
  dir.write("lo.jp", support::jpegOf(support::rowPicture(64, 32, 2)));
  // Encoded at 22050, so the 11025 expected below can't be mistaken for the file's own rate.
  dir.write("music.ogg",
            media::encodeVorbis(media::sineTones({440}, 0.4, 22050, 4410), 1, 22050, 0.5f));
  headless::HeadlessDevice device;
  std::vector<std::string> beforeTheLoop;
  device.onPump = [&beforeTheLoop](headless::HeadlessDevice& d, int pump) {
    // Taken at the first pump and without a prefix filter, so an unexpected call of any kind after
    // the cut shows up, while those of the loop and the shutdown stay out.
    if (pump == 1) beforeTheLoop = d.calls();
  };
  support::runIntroFor(device, 1);
  const auto cut = std::find(beforeTheLoop.begin(), beforeTheLoop.end(), "readFile lo.jp");
  // Has to stop the test here, because cut + 1 is not valid when the call was not found.
  ASSERT_NE(cut, beforeTheLoop.end());
  EXPECT_EQ(std::vector<std::string>(cut + 1, beforeTheLoop.end()),
            (std::vector<std::string>{"stopSound", "rewindSound", "playSound loop",
                                      "setSoundFrequency 11025"}));
}

}  // namespace
