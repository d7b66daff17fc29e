// The headless device for fuzzing: the same in every way but that file reads
// are not logged, so nothing piles up from one input to the next and every
// input can be checked for leaks on its own.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/headless/headless_device.h"

class FuzzDevice final : public headless::HeadlessDevice {
 public:
  bool readFile(const char* name, std::vector<uint8_t>& bytes) override {
    return SoftDevice::readFile(name, bytes);
  }
};
