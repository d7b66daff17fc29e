// The frame loop's order: what is shown when, which snapshots see Escape,
// how it is paced, also while the window is inactive, and what ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "intro/run_intro.h"
#include "platform/runtime.h"
#include "platform/soft/font.h"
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

TEST(FrameLoop, WhileInactiveEachIterationWaitsOneBlankAndMissesEscapeThenRecovers) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  std::vector<int64_t> blankAtPump;
  size_t soundFrames = 0;
  device.onPump = [&blankAtPump](headless::HeadlessDevice& d, int pump) {
    blankAtPump.push_back(d.blank());
    if (pump == 5) d.postActivation(false);
    // Escape held while the window is inactive is never seen.
    d.setKey(KeyEscape, pump >= 6 && pump <= 9);
    if (pump == 10) d.postActivation(true);
  };
  device.onSound = [&soundFrames](const int16_t*, size_t frames) { soundFrames += frames; };
  support::endAtIteration(device, 15);
  EXPECT_EQ(runIntro(device), 0);

  EXPECT_EQ(intro.frameCount, 15);
  // Iterations 5 to 9 showed nothing and the flip of iteration 10 found its
  // surfaces lost; each of them waited one blank instead, so every iteration
  // took exactly one blank of the 60 Hz display, away or not.
  EXPECT_EQ(device.flips(), 9);
  EXPECT_EQ(support::callsStartingWith(device, {"waitForVerticalBlank"}).size(), 6u);
  std::vector<int64_t> oneBlankEach(15);
  for (size_t i = 0; i < oneBlankEach.size(); ++i) oneBlankEach[i] = static_cast<int64_t>(i);
  EXPECT_EQ(blankAtPump, oneBlankEach);
  EXPECT_EQ(device.blank(), 15);
  // The sound kept time with the blanks: 800 frames of 48000 per blank.
  EXPECT_EQ(soundFrames, 15u * 800u);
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

// The show runs at 60 frames per second whatever the display refreshes at:
// each frame is shown at the first blank after its tick that no earlier
// image took, and a frame a whole period late is not shown at all.
TEST(FrameLoop, TheShowKeepsSixtyFramesPerSecondOnAnyDisplay) {
  constexpr int kIterations = 300;  // 5 s of show
  constexpr int64_t kShowRate = 60;
  for (const int refresh : {144, 60, 50}) {
    SCOPED_TRACE(refresh);
    support::ScratchDir dir;
    headless::HeadlessDevice device({.refreshRate = refresh});
    std::vector<int64_t> shownAt;  // the blank of each image, by flip
    device.onImage = [&](const headless::Image&, int, bool shown) {
      if (shown) shownAt.push_back(device.blank());
    };
    support::endAtIteration(device, kIterations);
    runIntro(device);

    // Iteration n's flip comes at tick n: after 300 iterations, 5 s have passed,
    // give or take the wait for a blank.
    const double seconds = static_cast<double>(device.blank()) / refresh;
    EXPECT_GE(seconds, kIterations / double{kShowRate});
    EXPECT_LE(seconds, kIterations / double{kShowRate} + 2.0 / refresh);
    EXPECT_TRUE(std::is_sorted(shownAt.begin(), shownAt.end()));
    EXPECT_EQ(std::adjacent_find(shownAt.begin(), shownAt.end()), shownAt.end());
    if (refresh >= kShowRate) {
      // Every frame is shown, at the first blank at or after its tick.
      ASSERT_EQ(shownAt.size(), size_t{kIterations});
      for (int64_t tick = 1; tick <= kIterations; ++tick) {
        EXPECT_EQ(shownAt[tick - 1], (tick * refresh + kShowRate - 1) / kShowRate);
      }
    } else {
      // One image per blank at most: of 300 frames, the 50 Hz display's 250
      // or 251 blanks show all but about one in six.
      EXPECT_LE(static_cast<int64_t>(shownAt.size()), device.blank());
      EXPECT_GE(static_cast<int64_t>(shownAt.size()), kIterations * refresh / kShowRate - 2);
    }
  }
}

// A signal is a request to end the run: it ends the loop at the next
// snapshot, as Escape does, and the normal shutdown runs.
TEST(FrameLoop, AnEndRequestEndsTheLoopAtTheNextSnapshotAndShutsDownInOrder) {
  constexpr int kSigterm = 15;
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  device.onPump = [](headless::HeadlessDevice& d, int pump) {
    if (pump == 4) d.postActivation(false);
    if (pump == 6) d.requestEnd(kSigterm);
  };
  EXPECT_EQ(runIntro(device), 0);
  EXPECT_EQ(intro.frameCount, 6);
  EXPECT_EQ(device.endRequest(), kSigterm);
  const std::vector<std::string> releases = {
      "closeSound", "releaseKeyboard", "setNormalMode",     "releaseFlippingChain", "showCursor",
      "hideWindow", "releaseDisplay",  "releaseCursorClip", "releaseMouse",         "releaseInput"};
  EXPECT_EQ(support::callsStartingWith(
                device, {"release", "close", "setNormalMode", "showCursor", "hideWindow"}),
            releases);
  EXPECT_FALSE(device.windowVisible());
  EXPECT_TRUE(device.cursorVisible());
}

TEST(FrameLoop, TheFirstIterationSeesFrameCountOneAndTheFrameDrawnInIterationNShowsAtFlipNPlus1) {
  support::ScratchDir dir;  // no pictures: each frame shows only its caption
  headless::HeadlessDevice device;
  std::vector<int> frameCountAtPump;
  device.onPump = [&](headless::HeadlessDevice&, int) {
    frameCountAtPump.push_back(intro.frameCount);
  };
  std::vector<std::vector<uint32_t>> images;  // by flip, the unshown last one at the end
  device.onImage = [&](const headless::Image& image, int, bool) {
    images.push_back(support::Frame::of(image).rgbPixels());
  };
  support::endAtIteration(device, 3);
  runIntro(device);
  // Flip n opens iteration n, after n - 1 iterations have run.
  EXPECT_EQ(frameCountAtPump, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(intro.frameCount, 3);
  // Three single-precision additions of the constant nearest 0.02.
  EXPECT_EQ(intro.captionPhase, 0x1.eb851ep-5f);
  // Flip 1 shows start-up's black; flip n + 1 the frame of iteration n, whose
  // caption phase is n steps on: top edge on rows 291, 292, then 293 in the
  // frame of the last iteration, which is never shown.
  const std::string caption = "SINus RULEZ forever!!!";
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0], std::vector<uint32_t>(800 * 600, 0));
  const int x = 150 - soft::Font::builtIn().measure(caption.c_str()) / 2;
  EXPECT_EQ(images[1], support::captionImage(caption, x, 291));
  EXPECT_EQ(images[2], support::captionImage(caption, x, 292));
  EXPECT_EQ(images[3], support::captionImage(caption, x, 293));
}

// The frame counter wraps as a 32-bit counter does, after 2^31 - 1 frames, to
// -2^31, and the timeline then sees frame numbers below its turns: picture
// B's spacing stops falling.
TEST(FrameLoop, TheFrameCounterWrapsAfter2To31MinusOneFrames) {
  support::ScratchDir dir;
  headless::HeadlessDevice device;
  std::vector<int32_t> frameCounts;
  std::vector<float> rowStepsB;
  device.onPump = [&](headless::HeadlessDevice&, int pump) {
    if (pump == 2) {
      // As if the show had run on in state 1 for 2^31 - 2 frames.
      intro.frameCount = INT32_MAX - 1;
      intro.scriptState = 1;
      intro.rowStepB = 600.0f;
    }
    if (pump >= 2) {
      frameCounts.push_back(intro.frameCount);
      rowStepsB.push_back(intro.rowStepB);
    }
  };
  support::endAtIteration(device, 5);
  runIntro(device);
  frameCounts.push_back(intro.frameCount);
  rowStepsB.push_back(intro.rowStepB);
  EXPECT_EQ(frameCounts, (std::vector<int32_t>{INT32_MAX - 1, INT32_MAX, INT32_MIN, INT32_MIN + 1,
                                               INT32_MIN + 2}));
  EXPECT_EQ(rowStepsB, (std::vector<float>{600.0f, 598.0f, 598.0f, 598.0f, 598.0f}));
}

}  // namespace
