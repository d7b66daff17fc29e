// The show's script over a whole headless run without pictures: the frames
// where it turns, the spacings and captions it leaves, and what each frame
// shows (its caption on black, or white at the three flashes).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "intro/run_intro.h"
#include "state/intro_state.h"
#include "tests/support/harness.h"

namespace {

// Runs the intro once, headless, and lets every test read the records of that run. Two callbacks
// fill them: the pump hook copies the script's state after each frame, and the image hook notes
// all-white frames and keeps the pixels of a chosen few. Both shift their counter by one, so state
// and picture are filed under the same frame number. The tests then compare these records with
// tables or with values worked out step by step.
struct AfterFrame {
  int32_t scriptState;
  float rowStepA;
  float rowStepB;
  std::string caption;
};

// The mask leaves out the top byte, so only the three colour channels decide. An image without
// pixels counts as white.
bool allWhite(const headless::Image& image) {
  const size_t count = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < count; ++i) {
    if ((image.pixels[i] & 0xffffff) != 0xffffff) return false;
  }
  return true;
}

class Timeline : public ::testing::Test {
 protected:
  // Runs once for the whole suite, since thousands of frames would be costly to repeat per test.
  // The hooks must be set before runIntro starts.
  static void SetUpTestSuite() {
    support::ScratchDir dir;
    headless::HeadlessDevice device;
    device.onPump = [](headless::HeadlessDevice&, int pump) {
      // At pump n the record holds what iteration n - 1 left.
      const int frame = pump - 1;
      if (frame >= 1) {
        after_[frame] = {intro.scriptState, intro.rowStepA, intro.rowStepB, intro.currentCaption};
      }
    };
    device.onImage = [](const headless::Image& image, int flip, bool) {
      // Each image is tested for white, but only listed frames keep their pixels: at 800 x 600 and
      // four bytes a pixel, one takes 1.92 MB.
      if (allWhite(image)) whiteFrames_.insert(flip - 1);
      if (kShownFrames.count(flip - 1)) shown_[flip - 1] = support::Frame::of(image).rgbPixels();
    };
    support::endAtIteration(device, kFrames);
    runIntro(device);
  }

  static constexpr int kFrames = 6300;
  static inline const std::set<int> kShownFrames = {1,    713,  714,  715,  2400, 2698, 2699, 2700,
                                                    4200, 4201, 4202, 5400, 5401, 6200, 6201, 6299};
  // Static because GoogleTest builds a new fixture object for each test, while the run happens
  // only once.
  static inline std::map<int, AfterFrame> after_;
  static inline std::set<int> whiteFrames_;
  static inline std::map<int, std::vector<uint32_t>> shown_;  // 0xRRGGBB, by frame
};

const char* const kInitial = "SINus RULEZ forever!!!";
const char* const kCaption1 = "Mirelle Dantro sweet, soft and sexy :)";
const char* const kCaption2 = "Verisse Kallun sweet, soft and sexy :)";
const char* const kCaption3 = "Tessarin too?.. ;)";
const char* const kFarewell = "bye!!!";
const char* const kSignature = "drifnox crew, 2026";

TEST_F(Timeline, TurnsInItsOwnFramesWithTheSpacingsAndCaptionsOfEachState) {
  struct Row {
    int frame;
    int32_t state;
    const char* rowStepA;
    const char* rowStepB;
    const char* caption;
  };
  // The rows pair the last frame before a change with the first one after it. State 0's rowStepA
  // fits a fall of 0.83 a frame from 600: 713 x 0.83 = 591.79 leaves 8.21, and the further digits
  // of 8.211832 pin the float rounding too.
  const Row rows[] = {
      {1, 0, "599.17", "600", kInitial}, {713, 0, "8.211832", "600", kInitial},
      {714, 1, "1", "600", kCaption1},   {715, 1, "1", "600", kCaption1},
      {2400, 1, "1", "600", kCaption1},  {2401, 1, "1", "598", kCaption1},
      {2698, 1, "1", "4", kCaption1},    {2699, 2, "600", "1", kCaption2},
      {4200, 2, "600", "1", kCaption2},  {4201, 3, "2", "2", kCaption3},
      {5400, 3, "2", "2", kCaption3},    {5401, 4, "2", "2", kFarewell},
      {6200, 4, "2", "2", kFarewell},    {6201, 5, "2", "2", kSignature},
      {6299, 5, "2", "2", kSignature},
  };
  for (const Row& row : rows) {
    // Checked first because operator[] would insert a zeroed record for a missing frame.
    ASSERT_TRUE(after_.count(row.frame)) << row.frame;
    const AfterFrame& seen = after_[row.frame];
    EXPECT_EQ(seen.scriptState, row.state) << "frame " << row.frame;
    EXPECT_EQ(support::printed(seen.rowStepA, 7), row.rowStepA) << "frame " << row.frame;
    EXPECT_EQ(support::printed(seen.rowStepB, 7), row.rowStepB) << "frame " << row.frame;
    EXPECT_EQ(seen.caption, row.caption) << "frame " << row.frame;
  }
}

TEST_F(Timeline, Frames715To2400ChangeNothingButThePhases) {
  for (int frame = 715; frame <= 2400; ++frame) {
    const AfterFrame& seen = after_[frame];
    ASSERT_EQ(seen.scriptState, 1) << "frame " << frame;
    ASSERT_EQ(seen.rowStepA, 1.0f) << "frame " << frame;
    ASSERT_EQ(seen.rowStepB, 600.0f) << "frame " << frame;
    ASSERT_EQ(seen.caption, kCaption1) << "frame " << frame;
  }
}

// With both pictures missing a frame holds only its caption on black. A
// caption set by a turn shows in that turn's own frame, or, after a flash,
// first in the frame after it.
TEST_F(Timeline, EachFrameShowsItsOwnCaptionOnBlackOrIsWhite) {
  // A null caption stands for a white frame. Each key must also be in kShownFrames, or the lookup
  // below fails.
  const std::map<int, const char*> captionShown = {
      {1, kInitial},     {713, kInitial},   {714, nullptr},     {715, kCaption1},
      {2400, kCaption1}, {2698, kCaption1}, {2699, nullptr},    {2700, kCaption2},
      {4200, kCaption2}, {4201, nullptr},   {4202, kCaption3},  {5400, kCaption3},
      {5401, kFarewell}, {6200, kFarewell}, {6201, kSignature}, {6299, kSignature}};
  // The caption phase of frame n: n single-precision steps of 0.02.
  std::map<int, float> phaseOf;
  float phase = 0.0f;
  for (int frame = 1; frame < kFrames; ++frame) {
    // Rounded back to float at every step, so the error builds up; a single multiplication by the
    // frame number could give another phase and other pixels.
    phase = static_cast<float>(double{phase} + double{0.02f});
    phaseOf[frame] = phase;
  }
  for (const auto& [frame, caption] : captionShown) {
    ASSERT_TRUE(shown_.count(frame)) << frame;
    const auto expected = caption ? support::captionOnBlack(caption, phaseOf[frame])
                                  : std::vector<uint32_t>(800 * 600, 0xffffff);
    EXPECT_TRUE(shown_[frame] == expected)
        << "frame " << frame << " should show " << (caption ? caption : "white");
  }
}

TEST_F(Timeline, RowStepBFallsByExactlyTwoFromFrame2401) {
  for (int frame = 2401; frame <= 2698; ++frame) {
    // Exact equality holds because whole numbers this small have no rounding in a float: frame
    // 2401 gives 598, frame 2698 gives 600 - 2 x 298 = 4.
    EXPECT_EQ(after_[frame].rowStepB, 600.0f - 2.0f * static_cast<float>(frame - 2400))
        << "frame " << frame;
  }
}

TEST_F(Timeline, OnlyTheFirstThreeTurnsFlashWhite) {
  // Comparing the whole set also catches a white frame anywhere else in the run.
  EXPECT_EQ(whiteFrames_, (std::set<int>{714, 2699, 4201}));
}

}  // namespace
