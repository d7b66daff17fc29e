#include "platform/runtime_state.h"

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

std::map<int, Sprite>* sprites() {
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
