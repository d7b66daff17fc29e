#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "platform/dx7/windows_clock.h"

namespace dx7 {

namespace {

// Timers wake up late by a fraction of a millisecond (Wine: 0.1-0.3 ms, a
// high-resolution timer on Windows: under 0.5 ms); waking this much early and
// spinning the rest meets the instant without spinning for long.
constexpr pacing::Nanoseconds kSpinStretch = std::chrono::microseconds(400);

// Windows 10 1803 and later; older systems refuse the flag.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

using TimePeriodFn = UINT(WINAPI*)(UINT);

TimePeriodFn timePeriod(void* library, const char* name) {
  auto* module = static_cast<HMODULE>(library);
  // Through the generic function pointer type, which converts to any other
  // without a cast-function-type warning.
  return module ? reinterpret_cast<TimePeriodFn>(
                      reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

}  // namespace

WindowsClock::WindowsClock() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ticksPerSecond_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer_) return;
  // Loaded by name, as the DirectX libraries are: the program imports only
  // kernel32, user32 and gdi32.
  multimedia_ = LoadLibraryA("WINMM.DLL");
  if (TimePeriodFn begin = timePeriod(multimedia_, "timeBeginPeriod")) {
    periodRaised_ = begin(1) == 0;  // TIMERR_NOERROR
  }
}

WindowsClock::~WindowsClock() {
  if (timer_) CloseHandle(timer_);
  if (periodRaised_) {
    if (TimePeriodFn end = timePeriod(multimedia_, "timeEndPeriod")) end(1);
  }
  if (multimedia_) FreeLibrary(static_cast<HMODULE>(multimedia_));
}

pacing::Nanoseconds WindowsClock::now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // In two parts, so the product never overflows.
  const int64_t seconds = counter.QuadPart / ticksPerSecond_;
  const int64_t rest = counter.QuadPart % ticksPerSecond_;
  return pacing::Nanoseconds(seconds * 1'000'000'000 + rest * 1'000'000'000 / ticksPerSecond_);
}

void WindowsClock::sleepFor(pacing::Nanoseconds time) {
  if (timer_) {
    LARGE_INTEGER due;
    due.QuadPart = -(time.count() / 100);  // relative, in 100 ns units
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE) &&
        WaitForSingleObject(timer_, INFINITE) == WAIT_OBJECT_0) {
      return;
    }
  }
  Sleep(static_cast<DWORD>(time.count() / 1'000'000));
}

void WindowsClock::waitUntil(pacing::Nanoseconds instant) {
  const pacing::Nanoseconds early = instant - now() - kSpinStretch;
  if (early >= std::chrono::milliseconds(1) || (timer_ && early.count() > 0)) sleepFor(early);
  while (now() < instant) YieldProcessor();
}

}  // namespace dx7
