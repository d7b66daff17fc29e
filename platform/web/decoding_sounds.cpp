/*
 * Keeps the PCM of playing sounds decoded ahead of the mixer: beforeTurn decodes what the coming
 * turn can reach, decodeAhead uses spare time for more, and both work through decodeTo and then
 * drop finished entries.
 */
#include "platform/web/decoding_sounds.h"

#include <algorithm>
#include <utility>

namespace web {

namespace {
// A stereo 16-bit frame.
constexpr size_t kFrameBytes = 4;
// About a millisecond of decoding in the page.
constexpr size_t kPieceBytes = 16384;
}  // namespace

void DecodingSounds::add(platform::SoundBuffer* sound, uint8_t* block, size_t bytes,
                         std::unique_ptr<platform::PcmDecode> decode) {
  sounds_.push_back({sound, block, bytes, std::move(decode)});
}

void DecodingSounds::remove(platform::SoundBuffer* sound) {
  std::erase_if(sounds_, [sound](const Sound& s) { return s.sound == sound; });
}

void DecodingSounds::decodeTo(Sound& sound, size_t bytes) {
  bytes = std::min(bytes, sound.bytes);
  // A request at or below `asked` does nothing: with 16384 bytes asked, a turn reaching 4096
  // returns here.
  if (sound.done || bytes <= sound.asked) return;
  sound.asked = bytes;
  sound.done = sound.decode->decodeUpTo(sound.block, bytes);
}

void DecodingSounds::dropDecoded() {
  std::erase_if(sounds_, [](const Sound& s) { return s.done; });
}

void DecodingSounds::beforeTurn(size_t frames) {
  for (Sound& sound : sounds_) {
    // A looping sound counts on past its block; decodeTo caps the request.
    sound.played += frames * kFrameBytes;
    decodeTo(sound, sound.played);
  }
  dropDecoded();
}

void DecodingSounds::decodeAhead(const std::function<bool()>& moreTime) {
  for (Sound& sound : sounds_) {
    while (!sound.done && moreTime()) decodeTo(sound, sound.asked + kPieceBytes);
  }
  // Dropped after the loop, since erasing inside it would invalidate the iteration.
  dropDecoded();
}

}  // namespace web
