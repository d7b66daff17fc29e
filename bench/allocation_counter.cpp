/*
 * Replaces the global new and delete so that both keep one atomic total of live bytes, from which
 * allocation also raises the peak.
 */
#include "bench/allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};

void* allocate(std::size_t size) {
  // malloc(0) may return null, which the next line would take for exhaustion.
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const int64_t now = liveBytes += static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = peakBytes.load();
  // A failed exchange reloads peak: with now at 150, another thread's 200 ends the loop.
  while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void release(void* p) {
  if (!p) return;
  // Subtracts the same usable size that allocate added, read before free invalidates the block.
  liveBytes -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

namespace allocation {
int64_t live() {
  return liveBytes;
}
int64_t peak() {
  return peakBytes;
}
void resetPeak() {
  peakBytes = liveBytes.load();
}
}  // namespace allocation

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}
