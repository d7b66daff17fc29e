// The frame loop's order: what is shown when, which snapshots see Escape,
// and how it runs while the window is inactive.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "intro/run_intro.h"
#include "platform/runtime.h"
#include "state/intro_state.h"
#include "tests/support/harness.h"

namespace {

TEST(FrameLoop, EscapeAtTheFirstSnapshotRunsOneIterationAndShowsOnlyBlack) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  int shown = 0;
  bool allBlack = true;
  device.onImage = [&](const headless::Image& image, int, bool wasShown) {
    if (!wasShown) return;
    ++shown;
    allBlack = allBlack && support::Frame::of(image).allOf(0x000000);
  };
  support::endAtIteration(device, 1);
  EXPECT_EQ(runIntro(device), 0);
  EXPECT_EQ(intro.frameCount, 1);
  EXPECT_EQ(device.flips(), 1);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(allBlack);
}

struct EventCase {
  const char* name;
  std::function<void(headless::HeadlessDevice&)> happen;  // at the third pump
};

// Only a snapshot showing Escape down ends the loop.
const EventCase kEventsThatDoNotEndTheLoop[] = {
    {"EscapeTappedBetweenTwoSnapshots",
     [](headless::HeadlessDevice& d) {
       d.setKey(KeyEscape, true);
       d.setKey(KeyEscape, false);
     }},
    {"AQuitMessage", [](headless::HeadlessDevice& d) { d.postQuit(); }},
    {"EveryOtherKeyHeldDown",
     [](headless::HeadlessDevice& d) {
       for (int key = 0; key < 256; ++key) d.setKey(key, key != KeyEscape);
     }},
    {"AnActivationWhileActive", [](headless::HeadlessDevice& d) { d.postActivation(true); }},
    {"LostSurfaces", [](headless::HeadlessDevice& d) { d.loseAllSurfaces(); }},
};

class EventThatDoesNotEndTheLoop : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventThatDoesNotEndTheLoop, TheLoopRunsOnUntilEscapeIsSeen) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  const auto happen = GetParam().happen;
  device.onPump = [happen](headless::HeadlessDevice& d, int pump) {
    if (pump == 3) happen(d);
  };
  support::endAtIteration(device, 8);
  EXPECT_EQ(runIntro(device), 0);
  EXPECT_EQ(intro.frameCount, 8);
  EXPECT_EQ(device.pumps(), 8);
}

INSTANTIATE_TEST_SUITE_P(Events, EventThatDoesNotEndTheLoop,
                         ::testing::ValuesIn(kEventsThatDoNotEndTheLoop),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameLoop, WhileInactiveItRunsUnpacedAndMissesEscapeThenRecovers) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  device.onPump = [](headless::HeadlessDevice& d, int pump) {
    if (pump == 5) d.postActivation(false);
    // Escape held while the window is inactive is never seen.
    d.setKey(KeyEscape, pump >= 6 && pump <= 9);
    if (pump == 10) d.postActivation(true);
  };
  support::endAtIteration(device, 15);
  EXPECT_EQ(runIntro(device), 0);

  EXPECT_EQ(intro.frameCount, 15);
  // Iterations 5 to 9 ran without a flip, and the flip of iteration 10 found
  // its surfaces lost: the counter ran ahead of the display.
  EXPECT_EQ(device.flips(), 9);
  // After the cut, the only recovery is the mode and the surfaces: no sprite
  // is reloaded from a file.
  const auto calls = support::callsStartingWith(
      device, {"setDisplayMode", "restoreAllSurfaces", "readFile", "showWindowMaximised"});
  const auto afterCut = std::find(calls.begin(), calls.end(), "readFile lo.jp");
  ASSERT_NE(afterCut, calls.end());
  EXPECT_EQ(std::vector<std::string>(afterCut + 1, calls.end()),
            (std::vector<std::string>{"setDisplayMode 800x600x32", "restoreAllSurfaces",
                                      "showWindowMaximised"}));
}

TEST(FrameLoop, TheFirstIterationSeesFrameCountOneAndTheFrameDrawnInIterationNShowsAtFlipNPlus1) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  std::vector<int> frameCountAtPump;
  device.onPump = [&](headless::HeadlessDevice&, int) {
    frameCountAtPump.push_back(intro.frameCount);
  };
  support::endAtIteration(device, 3);
  runIntro(device);
  // Flip n opens iteration n, after n - 1 iterations have run.
  EXPECT_EQ(frameCountAtPump, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(intro.frameCount, 3);
  EXPECT_FLOAT_EQ(intro.captionPhase, 0.06f);
}

}  // namespace
