// Key states as every back end delivers them and the runtime keeps them: 256
// bytes indexed by DirectInput scan code, bit 7 set while the key is down.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kScanCodeEscape = 0x01;
constexpr uint8_t kKeyDown = 0x80;

}  // namespace platform
