#include "platform/runtime_state.h"

#include <utility>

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
    flat_[static_cast<size_t>(number)] = std::move(sprite);
  } else {
    others_.insert_or_assign(number, std::move(sprite));
  }
}

void SpriteTable::erase(int number) {
  if (isFlat(number)) {
    flat_[static_cast<size_t>(number)].reset();
  } else {
    others_.erase(number);
  }
}

void SpriteTable::clear() {
  for (auto& slot : flat_) slot.reset();
  others_.clear();
}

SpriteTable* sprites() {
  return state().store ? &state().store->sprites : nullptr;
}

std::map<int, Sound>* sounds() {
  return state().store ? &state().store->sounds : nullptr;
}

uint32_t packColour(int red, int green, int blue) {
  const uint32_t r = static_cast<uint32_t>(red) & 0xff;
  const uint32_t g = static_cast<uint32_t>(green) & 0xff;
  const uint32_t b = static_cast<uint32_t>(blue) & 0xff;
  return state().redHigh ? (r << 16) | (g << 8) | b : (b << 16) | (g << 8) | r;
}

}  // namespace runtime

void UseDevice(platform::Device& device) {
  runtime::state() = runtime::State{};
  runtime::state().device = &device;
  screenActive = 0;
}
