// Start-up checks, their messages and the release order, over every point
// where a set-up step can fail.
#include <gtest/gtest.h>

#include "intro/run_intro.h"
#include "platform/runtime.h"
#include "state/intro_state.h"
#include "tests/support/harness.h"

namespace {

using headless::Step;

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

struct FailureCase {
  const char* name;
  Step step;
  const char* failedCall;  // the call in kFullSetUp that fails
  const char* message;
  std::vector<std::string> releases;
};

const char* const kDirectX = "Can't open DirectX 7 Or later";
const char* const kDirect3D = "Direct3D system can't be initialized correctly";
const char* const kSound = "Can't open DirectX or Sound Card is not present";
const char* const kScreen = "Can't open a 800*600 - 32 bit screen !";

const std::vector<std::string> kDevicesReleased = {"releaseKeyboard", "hideWindow",
                                                   "releaseDisplay",  "releaseCursorClip",
                                                   "releaseMouse",    "releaseInput"};
// A failed screen closes itself again at once, then the shutdown runs.
const std::vector<std::string> kScreenFailed = {
    "showCursor",     "hideWindow",        "closeSound",   "releaseKeyboard", "hideWindow",
    "releaseDisplay", "releaseCursorClip", "releaseMouse", "releaseInput"};
const std::vector<std::string> kScreenFailedInMode = {
    "setNormalMode", "showCursor",     "hideWindow",        "closeSound",   "releaseKeyboard",
    "hideWindow",    "releaseDisplay", "releaseCursorClip", "releaseMouse", "releaseInput"};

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

  EXPECT_EQ(support::runIntroFor(device, 1), 0);

  ASSERT_EQ(device.messageBoxes().size(), 1u);
  EXPECT_EQ(device.messageBoxes()[0].title, "Error");
  EXPECT_EQ(device.messageBoxes()[0].text, c.message);
  EXPECT_EQ(device.messageBoxes()[0].flags, 0);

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
  EXPECT_FALSE(device.windowVisible());
  EXPECT_TRUE(device.cursorVisible());
  EXPECT_FALSE(device.exclusiveMode());
}

INSTANTIATE_TEST_SUITE_P(EveryStep, FailedCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, FullRunSetsUpInOrderAndReleasesEverythingInOrder) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  EXPECT_EQ(support::runIntroFor(device, 3), 0);

  EXPECT_TRUE(device.messageBoxes().empty());
  EXPECT_EQ(support::callsStartingWith(device, kSetUpPrefixes), kFullSetUp);
  const std::vector<std::string> releases = {
      "closeSound", "releaseKeyboard", "setNormalMode",     "releaseFlippingChain", "showCursor",
      "hideWindow", "releaseDisplay",  "releaseCursorClip", "releaseMouse",         "releaseInput"};
  EXPECT_EQ(support::callsStartingWith(device, kReleasePrefixes), releases);
  EXPECT_FALSE(device.windowVisible());
  EXPECT_TRUE(device.cursorVisible());
  EXPECT_FALSE(device.exclusiveMode());
}

TEST(Startup, StartValuesBeforeTheFirstFrame) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  // Stop at the first pump, before any iteration changes the state.
  IntroState seen{};
  device.onPump = [&seen](headless::HeadlessDevice& d, int pump) {
    if (pump == 1) seen = intro;
    d.setKey(KeyEscape, true);
  };
  EXPECT_EQ(runIntro(device), 0);
  EXPECT_EQ(seen.phaseA1, 512);
  EXPECT_EQ(seen.phaseA2, 512);
  EXPECT_EQ(seen.phaseB1, 0);
  EXPECT_EQ(seen.phaseB2, 0);
  EXPECT_EQ(seen.rowStepA, 600.0f);
  EXPECT_EQ(seen.rowStepB, 600.0f);
  EXPECT_EQ(seen.frameCount, 0);
  EXPECT_EQ(seen.scriptState, 0);
  EXPECT_EQ(seen.captionPhase, 0.0f);
  EXPECT_EQ(seen.currentCaption, "SINus RULEZ forever!!!");
  const std::vector<std::string> stored(seen.storedCaptions, seen.storedCaptions + 5);
  EXPECT_EQ(stored,
            (std::vector<std::string>{"Mirelle Dantro sweet, soft and sexy :)",
                                      "Verisse Kallun sweet, soft and sexy :)",
                                      "Tessarin too?.. ;)", "bye!!!", "drifnox crew, 2026"}));
}

}  // namespace
