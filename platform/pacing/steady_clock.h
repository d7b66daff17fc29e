// The pacer's clock on POSIX systems: the C++ steady clock, waited on by
// sleeping, with a short spin at the end where the sleep would wake late.
#pragma once

#include "platform/pacing/show_pacer.h"

namespace pacing {

class SteadyClock : public Clock {
 public:
  Nanoseconds now() override;
  void waitUntil(Nanoseconds instant) override;
};

}  // namespace pacing
