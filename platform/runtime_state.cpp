/*
 * Keeps the one State the runtime's operations share, made on first use. OpenRuntime must bind a
 * device before device() is called. Sprites whose number passes isFlat sit in an array beside a
 * matching array of shapes, the rest in a map.
 */
#include "platform/runtime_state.h"

#include <algorithm>
#include <utility>

#include "platform/pixel.h"
#include "platform/runtime.h"

int screenActive = 0;

namespace runtime {

namespace {
State& globalState() {
  static State instance;
  return instance;
}
}  // namespace

State& state() {
  return globalState();
}

platform::Device& device() {
  return *state().device;
}

void SpriteTable::put(int number, Sprite sprite) {
  if (isFlat(number)) {
    // Read before the move below, which may empty the sprite.
    shapes_[static_cast<size_t>(number)] = {sprite.surface, sprite.width, sprite.height};
    flat_[static_cast<size_t>(number)] = std::move(sprite);
  } else {
    others_.insert_or_assign(number, std::move(sprite));
  }
}

void SpriteTable::erase(int number) {
  if (isFlat(number)) {
    shapes_[static_cast<size_t>(number)] = {};
    flat_[static_cast<size_t>(number)].reset();
  } else {
    others_.erase(number);
  }
}

void SpriteTable::clear() {
  for (auto& slot : flat_) slot.reset();
  std::fill(shapes_.begin(), shapes_.end(), SpriteShape{});
  others_.clear();
}

SpriteTable* sprites() {
  // Null while the state has no store, so callers must check.
  return state().store ? &state().store->sprites : nullptr;
}

std::map<int, Sound>* sounds() {
  return state().store ? &state().store->sounds : nullptr;
}

uint32_t packColour(int red, int green, int blue) {
  // The casts keep the low 8 bits: 256 becomes 0, -1 becomes 255.
  const platform::Rgb colour{static_cast<uint8_t>(red), static_cast<uint8_t>(green),
                             static_cast<uint8_t>(blue)};
  return platform::packPixel(colour, state().redHigh);
}

}  // namespace runtime
