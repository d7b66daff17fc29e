// The page's sounds whose PCM still decodes as they play (see web_device.h):
// before every audio turn each is decoded as far as that turn can play, and
// after each frame shown they decode on for a while, so the turns rarely
// find anything left to do. Plain C++, tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/device.h"

namespace web {

class DecodingSounds {
 public:
  // `block` is where the sound's voice keeps its `bytes` of PCM.
  void add(platform::SoundBuffer* sound, uint8_t* block, size_t bytes,
           std::unique_ptr<platform::PcmDecode> decode);
  // Room for one more, made before the sound so adding never fails.
  void reserve() { sounds_.reserve(sounds_.size() + 1); }
  void remove(platform::SoundBuffer* sound);
  void clear() { sounds_.clear(); }
  bool empty() const { return sounds_.empty(); }

  // Before an audio turn of `frames` stereo frames. Without a resampler a
  // voice plays one of its frames per output frame or none, so none is
  // further into its block than the frames mixed since it was made; a loop
  // comes round to its start only once all of it has played.
  void beforeTurn(size_t frames);
  // Decodes on, a piece at a time, while `moreTime()` says so.
  void decodeAhead(const std::function<bool()>& moreTime);

 private:
  struct Sound {
    platform::SoundBuffer* sound;
    uint8_t* block;
    size_t bytes;
    std::unique_ptr<platform::PcmDecode> decode;
    size_t asked = 0;   // bytes from the start that are final
    size_t played = 0;  // at most this many have been mixed
    bool done = false;
  };
  static void decodeTo(Sound& sound, size_t bytes);
  // Those done free their decoder and the file it read.
  void dropDecoded();

  std::vector<Sound> sounds_;
};

}  // namespace web
