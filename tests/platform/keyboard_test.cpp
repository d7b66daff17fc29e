// Keyboard snapshots: states, not events; a failed read keeps the last one.
#include "tests/platform/runtime_fixture.h"

namespace {

// Sets keys on the headless device, polls, and reads the result back through IsKeyDown, which
// gives 128 for a key that is down and 0 otherwise. Only a poll that returns 1 changes what
// IsKeyDown reports.
class Keyboard : public RuntimeWithScreen {};

TEST_F(Keyboard, ASnapshotHoldsTheStatesAtTheMomentOfThePoll) {
  device->setKey(KeyEscape, true);
  device->setKey(57, true);
  EXPECT_EQ(PollKeyboard(), 1);
  EXPECT_EQ(IsKeyDown(KeyEscape), 128);
  EXPECT_EQ(IsKeyDown(57), 128);
  EXPECT_EQ(IsKeyDown(2), 0);
  // Changing the keys does not touch the snapshot until the next poll.
  device->setKey(KeyEscape, false);
  EXPECT_EQ(IsKeyDown(KeyEscape), 128);
  EXPECT_EQ(PollKeyboard(), 1);
  EXPECT_EQ(IsKeyDown(KeyEscape), 0);
  // Numbers just outside 0 to 255 read as up.
  EXPECT_EQ(IsKeyDown(-1), 0);
  EXPECT_EQ(IsKeyDown(256), 0);
}

TEST_F(Keyboard, AfterLosingTheForegroundTheSnapshotStaysUntilTheKeyboardIsReacquired) {
  device->setKey(KeyEscape, true);
  ASSERT_EQ(PollKeyboard(), 1);
  device->postActivation(false);
  FlipBuffers();
  // Released while in the background: had the failed poll below replaced the snapshot, Escape
  // would read 0 instead of 128.
  device->setKey(KeyEscape, false);
  EXPECT_EQ(PollKeyboard(), 0);
  EXPECT_EQ(IsKeyDown(KeyEscape), 128) << "the previous snapshot stays in force";
  device->postActivation(true);
  FlipBuffers();
  EXPECT_EQ(PollKeyboard(), 0) << "the first poll back in front acquires";
  EXPECT_EQ(PollKeyboard(), 1) << "the one after it reads";
  EXPECT_EQ(IsKeyDown(KeyEscape), 0);
}

// Opens the runtime on a bare device, without the fixture's screen.
TEST(KeyboardClosed, PollingWithoutAKeyboardFails) {
  headless::HeadlessDevice device;
  OpenRuntime(device);
  EXPECT_EQ(PollKeyboard(), 0);
  EXPECT_EQ(IsKeyDown(KeyEscape), 0);
}

}  // namespace
