// Memory on the load paths of pictures and tunes. This program replaces
// operator new to count what is allocated and to make a chosen allocation
// fail: every allocation a load makes is failed in turn, and the load must
// then fail quietly (no exception, nothing half made), or succeed whole.
// The peaks pin that a picture is decoded straight into its sprite and that
// a tune's memory follows what decodes, never what its header states.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "samples/tune.h"
#include "samples/vorbis_encode.h"
#include "tests/platform/runtime_fixture.h"
#include "tests/support/ogg_pages.h"
#include "tests/support/pictures.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<long> failAt{0};  // the allocation to fail, counted from 1; 0: none
std::atomic<int64_t> liveBytes{0};
std::atomic<int64_t> peakBytes{0};
std::atomic<int64_t> limitBytes{0};  // live bytes allowed while counting; 0: any

void* allocate(std::size_t size) {
  if (counting) {
    const long number = ++allocations;
    if (number == failAt) return nullptr;
    if (limitBytes > 0 && liveBytes + int64_t(size) > limitBytes) return nullptr;
  }
  void* p = std::malloc(size ? size : 1);
  if (!p) return nullptr;
  const int64_t now = liveBytes += int64_t(malloc_usable_size(p));
  for (int64_t peak = peakBytes; now > peak && !peakBytes.compare_exchange_weak(peak, now);) {
  }
  return p;
}

void release(void* p) {
  if (!p) return;
  liveBytes -= int64_t(malloc_usable_size(p));
  std::free(p);
}

// Counts the allocations of `load`, failing the n-th (0: none) and refusing
// any that would take live memory past `limit` bytes (0: no limit).
long counted(const std::function<void()>& load, long n = 0, int64_t limit = 0) {
  allocations = 0;
  failAt = n;
  limitBytes = limit;
  peakBytes = liveBytes.load();
  struct Counting {
    Counting() { counting = true; }
    ~Counting() { counting = false; }  // also when the load throws
  } scope;
  load();
  return allocations;
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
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

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kNumber = 3;

class LoadMemory : public RuntimeWithScreen {
 protected:
  // Fails every allocation `load` makes, one after the other: each time the
  // load reports 0 and `empty` holds, or it reports 1 and `whole` holds. The
  // load is then still possible.
  void failEachAllocation(const std::function<int()>& load, const std::function<bool()>& empty,
                          const std::function<bool()>& whole) {
    int result = 0;
    const long total = counted([&] { result = load(); });
    ASSERT_EQ(result, 1);
    ASSERT_TRUE(whole());
    ASSERT_GT(total, 0);
    for (long n = 1; n <= total; ++n) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total) + " fails");
      clear();
      EXPECT_NO_THROW(counted([&] { result = load(); }, n));
      EXPECT_TRUE(result == 0 ? empty() : result == 1 && whole()) << "result " << result;
    }
    clear();
    EXPECT_EQ(load(), 1);
    EXPECT_TRUE(whole());
  }
  void clear() {
    ReleaseSprite(kNumber);
    ReleaseAllSounds();
    InitAudio();
  }
  bool soundPlays() {
    if (StartSound(0, 1) != 1) return false;
    SetSoundFrequency(0, 11025);
    return true;
  }
};

Bytes tune(int channels, int frames) {
  std::vector<double> frequencies(static_cast<size_t>(channels), 440.0);
  return media::encodeVorbis(media::sineTones(frequencies, 0.5, 22050, frames), channels, 22050,
                             0.4f);
}

TEST_F(LoadMemory, EveryAllocationOfAPictureLoadFailsQuietly) {
  dir.write("pic.jp", support::jpegOf(support::rowPicture(64, 48)));
  failEachAllocation([] { return LoadSpriteFile(kNumber, "pic.jp", 0); },
                     [] { return GetSpriteWidth(kNumber) == 0; },
                     [] { return GetSpriteWidth(kNumber) == 64; });
}

TEST_F(LoadMemory, EveryAllocationOfATuneLoadFailsQuietly) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    dir.write("music.ogg", tune(channels, 22050));
    failEachAllocation([] { return LoadSoundFile(0, "music.ogg"); },
                       [] { return StartSound(0, 1) == 0; }, [this] { return soundPlays(); });
  }
}

TEST_F(LoadMemory, ASoundBufferThatCantBeHadIsRefused) {
  platform::SoundFormat format;
  format.samplesPerSecond = 22050;
  format.averageBytesPerSecond = 4 * 22050;
  const Bytes pcm(4096, 1);
  platform::SoundBuffer* sound = nullptr;
  const long total = counted([&] { sound = device->createSoundBuffer(format, pcm.data(), 4096); });
  ASSERT_NE(sound, nullptr);
  device->releaseSoundBuffer(sound);
  for (long n = 1; n <= total; ++n) {
    long made = 0;
    EXPECT_NO_THROW(
        made = counted([&] { sound = device->createSoundBuffer(format, pcm.data(), 4096); }, n));
    // Later buffers may need fewer allocations than the first (the mixer's
    // list has room by then); one that needed fewer than n succeeds.
    if (made >= n) {
      EXPECT_EQ(sound, nullptr) << "allocation " << n << " of " << total;
    }
    if (sound) device->releaseSoundBuffer(sound);
  }
}

TEST_F(LoadMemory, ATuneTooLargeForTheMemoryLeftFailsQuietly) {
  dir.write("music.ogg", tune(2, 22050 * 20));  // 0.9 MB of sound
  int result = -1;
  EXPECT_NO_THROW(
      counted([&] { result = LoadSoundFile(0, "music.ogg"); }, 0, liveBytes + (256 << 10)));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(StartSound(0, 1), 0);
}

TEST_F(LoadMemory, ATuneStatingMoreThanItHoldsTakesOnlyWhatDecodes) {
  // Four seconds of mono stating 1,073,741,000 samples: a sound of 2 GB if
  // the statement were believed.
  const Bytes file = support::withLastGranule(tune(1, 22050 * 4), 1073741000);
  dir.write("music.ogg", file);
  int result = 0;
  counted([&] { result = LoadSoundFile(0, "music.ogg"); }, 0, liveBytes + (64 << 20));
  ASSERT_EQ(result, 1);
  const int64_t kept = 22050 * 4 * 2;  // and up to one block of the decoder's padding
  EXPECT_LE(peakBytes - liveBytes, int64_t(file.size()) + kept + 4096 + (1 << 20));
}

TEST_F(LoadMemory, APictureIsDecodedStraightIntoItsSprite) {
  // No RGB copy of the picture on the way: the file and the sprite's pixels.
  const Bytes file = support::jpegOf(support::rowPicture(1000, 800));
  dir.write("pic.jp", file);
  const int64_t before = liveBytes;
  int result = 0;
  counted([&] { result = LoadSpriteFile(kNumber, "pic.jp", 0); });
  ASSERT_EQ(result, 1);
  const int64_t sprite = 1000 * 800 * 4;
  EXPECT_LE(peakBytes - before, int64_t(file.size()) + sprite + (64 << 10));
}

}  // namespace
