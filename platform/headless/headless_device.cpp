/*
 * Acts out a display, window, keyboard and sound card in memory, handing finished pictures and
 * mixed sound to the onImage and onSound hooks. SoftDevice does the surfaces and the mixing; the
 * methods here add the rules a real system enforces, report through call(), and fail chosen steps
 * on request. Time is virtual: a flip or a wait asks the pacer for a tick, moves the clock to a
 * vertical blank, then delivers the sound due by that blank. Order matters in set-up: the flipping
 * chain needs a display mode, which needs exclusive mode, and keyboard reads need window,
 * cooperation, foreground and acquisition.
 */
#include "platform/headless/headless_device.h"

#include <algorithm>
#include <cstring>

namespace headless {

// Rows are packed without padding, and the caller keeps x and y inside the image. The cast comes
// before the product so that it is computed in size_t, not int.
platform::Rgb Image::rgb(int x, int y) const {
  return platform::unpackPixel(pixels[static_cast<size_t>(y) * width + x], redHigh);
}

namespace {
constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
}  // namespace

HeadlessDevice::HeadlessDevice(Options options)
    : options_(options), pacer_(clock_, options.showRate) {}

// Without a rate of its own the display refreshes at the show's rate, one blank per tick. The
// blank and sound sums divide by this value.
int HeadlessDevice::refreshRate() const {
  return options_.refreshRate > 0 ? options_.refreshRate : pacer_.rate();
}

// A step fails for as long as it is in failing_, and the report then reads, for example,
// "createInput failed".
bool HeadlessDevice::step(const char* name, Step which) {
  const bool ok = failing_.count(which) == 0;
  call(std::string(name) + (ok ? "" : " failed"));
  return ok;
}

bool HeadlessDevice::readFile(const char* name, std::vector<uint8_t>& bytes) {
  call(std::string("readFile ") + name);
  return SoftDevice::readFile(name, bytes);
}

bool HeadlessDevice::createWindow(platform::ActivationHandler onActivate) {
  if (!step("createWindow", Step::Window)) return false;
  windowMade_ = true;
  onActivate_ = onActivate;
  return true;
}

bool HeadlessDevice::placeWindow(const char* title, int width, int height) {
  call(std::string("placeWindow ") + title + " " + std::to_string(width) + "x" +
       std::to_string(height));
  return windowMade_;
}

void HeadlessDevice::showWindowMaximised() {
  call("showWindowMaximised");
  windowVisible_ = true;
  setForeground(true);
}

void HeadlessDevice::hideWindow() {
  call("hideWindow");
  windowVisible_ = false;
  foreground_ = false;
}

void HeadlessDevice::showCursor(bool visible) {
  call(visible ? "showCursor" : "hideCursor");
  cursorCount_ += visible ? 1 : -1;
}

void HeadlessDevice::setForeground(bool foreground) {
  // A repeated activation or deactivation stops here, so surfaces are lost only on a real change.
  if (foreground == foreground_) return;
  foreground_ = foreground;
  if (!foreground) {
    // Leaving the foreground costs an exclusive display its surfaces and a
    // foreground keyboard its acquisition.
    if (exclusive_) loseSurfaces();
    keyboardAcquired_ = false;
  }
}

void HeadlessDevice::pumpMessages() {
  ++pumps_;
  // The hook runs before the queue is drained, so a message it queues is handled in this same
  // pump.
  if (onPump) onPump(*this, pumps_);
  while (!messages_.empty()) {
    const Message message = messages_.front();
    messages_.pop_front();
    if (message == kQuit) continue;  // a quit message is dropped like any other
    const bool active = message == kActivate;
    // Activation messages that arrive while the window is hidden are consumed without effect.
    if (!windowVisible_) continue;
    // The state changes before the handler runs, so a handler told of activation can acquire the
    // keyboard at once, and one told of deactivation finds an exclusive display's surfaces already
    // lost.
    setForeground(active);
    if (onActivate_) onActivate_(active);
  }
}

int HeadlessDevice::messageBox(const char* title, const char* text, int flags) {
  call(std::string("messageBox ") + text);
  boxes_.push_back({title, text, flags});
  return 1;  // IDOK: the only button
}

bool HeadlessDevice::createDisplay() {
  if (!step("createDisplay", Step::Display)) return false;
  displayMade_ = true;
  return true;
}

void HeadlessDevice::releaseDisplay() {
  call("releaseDisplay");
  displayMade_ = false;
  modeWidth_ = modeHeight_ = 0;
}

bool HeadlessDevice::queryDirect3D() {
  return displayMade_ && step("queryDirect3D", Step::Direct3D);
}

bool HeadlessDevice::setExclusiveMode() {
  if (!step("setExclusiveMode", Step::Exclusive)) return false;
  exclusive_ = true;
  return true;
}

void HeadlessDevice::setNormalMode() {
  call("setNormalMode");
  exclusive_ = false;
  modeWidth_ = modeHeight_ = 0;  // the desktop's own mode comes back
}

bool HeadlessDevice::setDisplayMode(int width, int height, int bitsPerPixel) {
  if (!step(("setDisplayMode " + std::to_string(width) + "x" + std::to_string(height) + "x" +
             std::to_string(bitsPerPixel))
                .c_str(),
            Step::DisplayMode)) {
    return false;
  }
  // A step that was allowed to succeed is still refused outside exclusive mode or at another depth
  // than 32 bits, and the previous mode then stays.
  if (!exclusive_ || bitsPerPixel != 32) return false;
  modeWidth_ = width;
  modeHeight_ = height;
  return true;
}

bool HeadlessDevice::createFlippingChain() {
  if (!step("createFlippingChain", Step::FlippingChain)) return false;
  // The width is zero after releaseDisplay or setNormalMode, so a chain needs a fresh
  // setDisplayMode first.
  if (modeWidth_ <= 0) return false;
  makeFlippingChain(modeWidth_, modeHeight_, options_.redHigh);
  return true;
}

void HeadlessDevice::releaseFlippingChain() {
  call("releaseFlippingChain");
  // The picture still being drawn is handed out before the base class releases it, numbered as the
  // next flip and marked false because it was never shown.
  if (back() && onImage) onImage(imageOf(*back()), flips_ + 1, false);
  SoftDevice::releaseFlippingChain();
}

void HeadlessDevice::restoreAllSurfaces() {
  call("restoreAllSurfaces");
  // Surface memory comes back with its pixels intact.
  SoftDevice::restoreAllSurfaces();
}

// The image borrows the surface's pixels instead of copying them, so it is good only while the
// surface keeps them.
Image HeadlessDevice::imageOf(const soft::SoftSurface& surface) const {
  return {surface.width, surface.height, surface.pixels.data(), options_.redHigh};
}

void HeadlessDevice::present() {
  // A frame is never late here (drawing takes no virtual time), so it is
  // shown at the first blank after its tick that no other image took: a
  // display shows one image per refresh.
  if (pacer_.waitForTick()) {
    // With the last image at blank 5 of a 60 Hz display, a tick at 83 ms rounds up to blank 5
    // again, so the image goes to blank 6.
    moveToBlank(shownBlank_ + 1);
    shownBlank_ = blank_;
    ++flips_;
    if (onImage) onImage(imageOf(*front()), flips_, true);
  }
  playSoundUntilNow();
}

void HeadlessDevice::waitForVerticalBlank() {
  call("waitForVerticalBlank");
  pacer_.waitForTick();
  // shownBlank_ is left alone, so waiting for a blank does not use it up for a later flip.
  moveToBlank(blank_);
  playSoundUntilNow();
}

// To the first vertical blank at or after now and not before `earliest`.
void HeadlessDevice::moveToBlank(int64_t earliest) {
  const int64_t refresh = refreshRate();
  const int64_t now = clock_.now_.count();
  // Rounds up: at 60 Hz, 20 ms is 1.2 blanks and gives blank 2.
  const int64_t atOrAfterNow = (now * refresh + kNanosecondsPerSecond - 1) / kNanosecondsPerSecond;
  blank_ = std::max({blank_, earliest, atOrAfterNow});
  // The division rounds down, putting blank 2 at 33,333,333 ns; rounding up above maps that
  // instant back to blank 2, so a repeated call does not skip ahead.
  clock_.now_ = pacing::Nanoseconds(blank_ * kNanosecondsPerSecond / refresh);
}

void HeadlessDevice::playSoundUntilNow() {
  // Counted from the blank number, which is exact: soundRate / refresh frames
  // per blank, the remainder carried over, so sound never drifts from the
  // pictures.
  const int64_t due = blank_ * options_.soundRate / refreshRate();
  if (due <= framesPlayed_) return;
  const auto frames = static_cast<size_t>(due - framesPlayed_);
  framesPlayed_ = due;
  // Two samples per frame, zeroed first so that onSound gets silence when there is no mixer.
  soundBlock_.assign(frames * 2, 0);
  if (mixer()) mixer()->mix(soundBlock_.data(), frames);
  if (onSound) onSound(soundBlock_.data(), frames);
}

platform::Surface* HeadlessDevice::createSurface(int width, int height) {
  // Refused requests are counted too, so a number in refusedSurfaces_ picks out one request and a
  // retry gets the next number.
  if (refusedSurfaces_.count(++surfacesAskedFor_)) return nullptr;
  return SoftDevice::createSurface(width, height);
}

platform::TextContext* HeadlessDevice::getTextContext(platform::Surface* surface) {
  if (refuseTextContexts_) return nullptr;
  return SoftDevice::getTextContext(surface);
}

bool HeadlessDevice::createInput() {
  return step("createInput", Step::Input);
}

void HeadlessDevice::releaseInput() {
  call("releaseInput");
}

bool HeadlessDevice::createKeyboard() {
  if (!step("createKeyboard", Step::Keyboard)) return false;
  keyboardMade_ = true;
  return true;
}

void HeadlessDevice::releaseKeyboard() {
  call("releaseKeyboard");
  keyboardMade_ = keyboardAcquired_ = keyboardCooperative_ = false;
}

bool HeadlessDevice::setKeyboardCooperation() {
  // Cooperation needs both the keyboard and the window, so it fails if asked for before either is
  // made.
  keyboardCooperative_ = keyboardMade_ && windowMade_;
  return keyboardCooperative_;
}

bool HeadlessDevice::acquireKeyboard() {
  // A foreground keyboard can be acquired only while the window is in front.
  keyboardAcquired_ = keyboardCooperative_ && foreground_;
  return keyboardAcquired_;
}

void HeadlessDevice::unacquireKeyboard() {
  keyboardAcquired_ = false;
}

bool HeadlessDevice::readKeyboard(uint8_t state[256]) {
  // On failure the caller's array is left untouched.
  if (!keyboardAcquired_) return false;
  std::copy(keys_.begin(), keys_.end(), state);
  return true;
}

bool HeadlessDevice::createMouse() {
  return step("createMouse", Step::Mouse);
}

void HeadlessDevice::unacquireMouse() {
  call("unacquireMouse");
}

void HeadlessDevice::releaseMouse() {
  call("releaseMouse");
}

void HeadlessDevice::releaseCursorClip() {
  call("releaseCursorClip");
}

bool HeadlessDevice::openSound() {
  // Without a window the step is not even reported, since the check comes first.
  if (!windowMade_ || !step("openSound", Step::Sound)) return false;
  startMixer(options_.soundRate);
  return true;
}

void HeadlessDevice::closeSound() {
  call("closeSound");
  SoftDevice::closeSound();
}

platform::SoundBuffer* HeadlessDevice::createSoundBufferFrom(const platform::SoundFormat& format,
                                                             std::vector<uint8_t>&& pcm) {
  // The size is noted before the move below gives the bytes away.
  soundsMade_.push_back({format, pcm.size()});
  return SoftDevice::createSoundBufferFrom(format, std::move(pcm));
}

void HeadlessDevice::stopSound(platform::SoundBuffer* sound) {
  call("stopSound");
  SoftDevice::stopSound(sound);
}

void HeadlessDevice::rewindSound(platform::SoundBuffer* sound) {
  call("rewindSound");
  SoftDevice::rewindSound(sound);
}

bool HeadlessDevice::playSound(platform::SoundBuffer* sound, bool loop) {
  call(loop ? "playSound loop" : "playSound once");
  return SoftDevice::playSound(sound, loop);
}

bool HeadlessDevice::setSoundFrequency(platform::SoundBuffer* sound, uint32_t framesPerSecond) {
  call("setSoundFrequency " + std::to_string(framesPerSecond));
  return SoftDevice::setSoundFrequency(sound, framesPerSecond);
}

}  // namespace headless
