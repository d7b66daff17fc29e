// The input object and the keyboard device of the device contract as back
// ends without DirectInput keep them: made, cooperative on the screen window,
// acquired while the window is in front. The keys themselves come from the
// back end's own state poll.
#pragma once

namespace soft {

class PolledKeyboard {
 public:
  // The input object, when the back end can read keys at all.
  bool makeInput(bool possible) { return inputMade_ = possible; }
  void releaseInput() { inputMade_ = false; }
  bool inputMade() const { return inputMade_; }

  bool makeKeyboard() { return keyboardMade_ = inputMade_; }
  void releaseKeyboard() { keyboardMade_ = cooperative_ = acquired_ = false; }
  // Exclusive, foreground cooperation needs the screen window.
  bool cooperate(bool windowMade) { return cooperative_ = keyboardMade_ && windowMade; }
  // A foreground keyboard: acquired only while the window is in front.
  bool acquire(bool inFront) { return acquired_ = cooperative_ && inFront; }
  void unacquire() { acquired_ = false; }
  bool acquired() const { return acquired_; }

 private:
  bool inputMade_ = false;
  bool keyboardMade_ = false;
  bool cooperative_ = false;
  bool acquired_ = false;
};

}  // namespace soft
