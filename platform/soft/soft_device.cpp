#include "platform/soft/soft_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/pixel.h"
#include "platform/soft/font.h"

namespace soft {

using platform::SurfaceResult;

namespace {

// Surfaces larger than this many pixels are refused rather than attempted.
constexpr int64_t kMaxSurfacePixels = int64_t{1} << 28;

SoftSurface* asSoft(platform::Surface* surface) {
  return static_cast<SoftSurface*>(surface);
}

struct SoftTextContext : platform::TextContext {
  explicit SoftTextContext(SoftSurface* s) : surface(s) {}
  SoftSurface* surface;
};

struct SoftSoundBuffer : platform::SoundBuffer {
  explicit SoftSoundBuffer(Voice* v) : voice(v) {}
  Voice* voice;
};

Voice* voiceOf(platform::SoundBuffer* sound) {
  return static_cast<SoftSoundBuffer*>(sound)->voice;
}

bool insideSurface(const SoftSurface& surface, int x, int y, int w, int h) {
  return x >= 0 && y >= 0 && w >= 0 && h >= 0 && int64_t{x} + w <= surface.width &&
         int64_t{y} + h <= surface.height;
}

// Sets `count` pixels to `pixel`. A screen-sized fill is bound by memory:
// memset and large memcpy write whole cache lines without reading them
// first, which a word-by-word fill cannot, and take well under half its time.
// So black (one repeated byte) goes through memset, and any other colour is
// filled into one block that is then copied on.
void fillPixels(uint32_t* pixels, size_t count, uint32_t pixel) {
  const auto low = static_cast<uint8_t>(pixel);
  if (pixel == low * 0x01010101u) {
    std::memset(pixels, low, count * sizeof(uint32_t));
    return;
  }
  constexpr size_t kBlockPixels = 4096;
  const size_t block = std::min(kBlockPixels, count);
  std::fill(pixels, pixels + block, pixel);
  for (size_t done = block; done < count; done += block) {
    std::memcpy(pixels + done, pixels, std::min(block, count - done) * sizeof(uint32_t));
  }
}

}  // namespace

SoftDevice::SoftDevice() = default;
SoftDevice::~SoftDevice() = default;

bool SoftDevice::readFile(const char* name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Opening without blocking: a FIFO or a device under the file's name would
  // otherwise wait in open() for a writer. Anything but a regular file is
  // refused, like a file that can't be opened.
  const int file = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return false;
  struct stat info {};
  bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
            static_cast<uint64_t>(info.st_size) <= platform::kMaxMediaFileBytes;
  try {
    if (ok) bytes.resize(static_cast<size_t>(info.st_size));
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t got = read(file, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    ok = got > 0;  // a file that shrank since fstat reads short: refused
    if (ok) done += static_cast<size_t>(got);
  }
  close(file);
  if (!ok) bytes = {};
  return ok;
}

void SoftDevice::makeFlippingChain(int width, int height, bool redHigh) {
  SoftDevice::releaseFlippingChain();
  front_ = std::make_unique<SoftSurface>(width, height);
  back_ = std::make_unique<SoftSurface>(width, height);
  surfaces_.insert(front_.get());
  surfaces_.insert(back_.get());
  redHigh_ = redHigh;
}

void SoftDevice::releaseFlippingChain() {
  fillPending_ = false;
  surfaces_.erase(front_.get());
  surfaces_.erase(back_.get());
  front_.reset();
  back_.reset();
}

void SoftDevice::loseSurfaces() {
  for (SoftSurface* surface : surfaces_) surface->lost = true;
}

void SoftDevice::restoreAllSurfaces() {
  // The memory comes back with its pixels intact.
  for (SoftSurface* surface : surfaces_) surface->lost = false;
}

SurfaceResult SoftDevice::flip() {
  if (!front_) return SurfaceResult::Failed;
  if (front_->lost || back_->lost) return SurfaceResult::Lost;
  settleFill();
  std::swap(front_->pixels, back_->pixels);
  present();
  return SurfaceResult::Ok;
}

platform::Surface* SoftDevice::createSurface(int width, int height) {
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxSurfacePixels) return nullptr;
  try {
    auto surface = std::make_unique<SoftSurface>(width, height);
    surfaces_.insert(surface.get());
    return surface.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void SoftDevice::releaseSurface(platform::Surface* surface) {
  surfaces_.erase(asSoft(surface));
  delete surface;
}

SurfaceResult SoftDevice::blitFast(platform::Surface* target, int x, int y,
                                   platform::Surface* sourceSurface, const platform::Rect& source) {
  if (!target || !sourceSurface) return SurfaceResult::Failed;
  SoftSurface& to = *asSoft(target);
  const SoftSurface& from = *asSoft(sourceSurface);
  if (to.lost || from.lost) return SurfaceResult::Lost;
  // Like a hardware fast blit this never clips: the caller clips first.
  if (!insideSurface(from, source.x, source.y, source.width, source.height) ||
      !insideSurface(to, x, y, source.width, source.height)) {
    return SurfaceResult::Failed;
  }
  if (&from == back_.get()) settleFill();
  if (&to == back_.get() && fillPending_) coverRows(x, y, source.width, source.height);
  const uint32_t* in = from.pixels.data() + static_cast<size_t>(source.y) * from.width + source.x;
  uint32_t* out = to.pixels.data() + static_cast<size_t>(y) * to.width + x;
  const size_t rowBytes = static_cast<size_t>(source.width) * sizeof(uint32_t);
  // Rows of two surfaces never overlap; within one surface they may.
  const bool apart = &to != &from;
  for (int row = 0; row < source.height; ++row, in += from.width, out += to.width) {
    if (apart) {
      std::memcpy(out, in, rowBytes);
    } else {
      std::memmove(out, in, rowBytes);
    }
  }
  return SurfaceResult::Ok;
}

SurfaceResult SoftDevice::colourFill(platform::Surface* target, uint32_t pixel) {
  if (!target) return SurfaceResult::Failed;
  if (asSoft(target)->lost) return SurfaceResult::Lost;
  if (target == back_.get()) {
    fillPending_ = true;
    fillPixel_ = pixel;
    rows_.assign(static_cast<size_t>(back_->height), RowCover{});
    return SurfaceResult::Ok;
  }
  auto& pixels = asSoft(target)->pixels;
  fillPixels(pixels.data(), pixels.size(), pixel);
  return SurfaceResult::Ok;
}

void SoftDevice::coverRows(int x, int y, int width, int height) {
  if (width == 0) return;
  for (int row = y; row < y + height; ++row) coverSpan(row, {x, x + width});
}

// Notes `span` as written in `row`, joined with any span it overlaps or
// touches; a third span apart from both fills the row outside those two now.
void SoftDevice::coverSpan(int row, Span span) {
  RowCover& cover = rows_[static_cast<size_t>(row)];
  if (cover.filled) return;
  int kept = 0;
  Span spans[3];
  for (int i = 0; i < cover.count; ++i) {
    const Span& old = cover.spans[i];
    if (old.begin <= span.end && span.begin <= old.end) {
      span = {std::min(span.begin, old.begin), std::max(span.end, old.end)};
    } else {
      spans[kept++] = old;
    }
  }
  if (kept == 2) {
    fillRowOutsideCover(row);
    return;
  }
  // In column order: the new span goes before a kept one that lies after it.
  if (kept == 1 && spans[0].begin > span.begin) {
    spans[1] = spans[0];
    spans[0] = span;
  } else {
    spans[kept] = span;
  }
  cover.count = static_cast<uint8_t>(kept + 1);
  cover.spans[0] = spans[0];
  cover.spans[1] = spans[1];
}

void SoftDevice::fillRowOutsideCover(int row) {
  RowCover& cover = rows_[static_cast<size_t>(row)];
  const int width = back_->width;
  uint32_t* line = back_->pixels.data() + static_cast<size_t>(row) * width;
  int from = 0;
  for (int i = 0; i < cover.count; ++i) {
    fillPixels(line + from, static_cast<size_t>(cover.spans[i].begin - from), fillPixel_);
    from = cover.spans[i].end;
  }
  fillPixels(line + from, static_cast<size_t>(width - from), fillPixel_);
  cover.filled = true;
}

void SoftDevice::settleFill() {
  if (!fillPending_) return;
  fillPending_ = false;
  SoftSurface& back = *back_;
  const auto width = static_cast<size_t>(back.width);
  // Runs of rows no blit wrote into, one fill each (all of them in one when
  // no blit came); the others outside what their blits covered.
  for (size_t row = 0; row < rows_.size();) {
    const RowCover& cover = rows_[row];
    if (cover.filled || cover.count > 0) {
      if (!cover.filled) fillRowOutsideCover(static_cast<int>(row));
      ++row;
      continue;
    }
    size_t end = row;
    while (end < rows_.size() && !rows_[end].filled && rows_[end].count == 0) ++end;
    fillPixels(back.pixels.data() + row * width, (end - row) * width, fillPixel_);
    row = end;
  }
}

SurfaceResult SoftDevice::lock(platform::Surface* surface, platform::PixelLock& pixels) {
  if (!surface) return SurfaceResult::Failed;
  if (asSoft(surface)->lost) return SurfaceResult::Lost;
  if (surface == back_.get()) settleFill();
  SoftSurface& s = *asSoft(surface);
  pixels = {s.pixels.data(), s.width, s.width, s.height};
  return SurfaceResult::Ok;
}

void SoftDevice::unlock(platform::Surface*) {
  // CPU memory needs no unlocking.
}

platform::TextContext* SoftDevice::getTextContext(platform::Surface* surface) {
  if (!surface || asSoft(surface)->lost) return nullptr;
  return new SoftTextContext(asSoft(surface));
}

void SoftDevice::releaseTextContext(platform::Surface*, platform::TextContext* context) {
  delete context;
}

int SoftDevice::measureText(platform::TextContext* context, const char* text) {
  if (!context || !text) return 0;
  return Font::builtIn().measure(text);
}

int SoftDevice::drawText(platform::TextContext* context, int x, int y, const char* text,
                         uint8_t red, uint8_t green, uint8_t blue, bool transparent) {
  if (!context || !text) return 0;
  SoftSurface& surface = *static_cast<SoftTextContext*>(context)->surface;
  if (&surface == back_.get()) settleFill();
  Font& font = Font::builtIn();
  const auto pack = [this](uint8_t r, uint8_t g, uint8_t b) {
    return platform::packPixel({r, g, b}, redHigh_);
  };
  if (!transparent) {
    // An opaque background is the context's default background colour, white.
    const int width = font.measure(text);
    for (int row = std::max(0, y); row < std::min(surface.height, y + font.lineHeight()); ++row) {
      for (int col = std::max(0, x); col < std::min(surface.width, x + width); ++col) {
        surface.pixels[static_cast<size_t>(row) * surface.width + col] = pack(255, 255, 255);
      }
    }
  }
  return font.draw(surface.pixels.data(), surface.width, surface.width, surface.height, x, y, text,
                   pack(red, green, blue));
}

platform::SoundBuffer* SoftDevice::createSoundBuffer(const platform::SoundFormat& format,
                                                     const uint8_t* data, uint32_t bytes) {
  if (!data) return nullptr;
  try {
    return createSoundBufferFrom(format, std::vector<uint8_t>(data, data + bytes));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

platform::SoundBuffer* SoftDevice::createSoundBufferFrom(const platform::SoundFormat& format,
                                                         std::vector<uint8_t>&& pcm) {
  std::vector<uint8_t> block = std::move(pcm);
  if (!mixer_) return nullptr;
  Voice* voice = mixer_->add(format, std::move(block));
  if (!voice) return nullptr;
  auto* sound = new (std::nothrow) SoftSoundBuffer(voice);
  if (!sound) mixer_->remove(voice);
  return sound;
}

void SoftDevice::releaseSoundBuffer(platform::SoundBuffer* sound) {
  if (!sound) return;
  if (mixer_) mixer_->remove(voiceOf(sound));
  delete sound;
}

void SoftDevice::stopSound(platform::SoundBuffer* sound) {
  if (sound && mixer_) mixer_->stop(voiceOf(sound));
}

void SoftDevice::rewindSound(platform::SoundBuffer* sound) {
  if (sound && mixer_) mixer_->rewind(voiceOf(sound));
}

bool SoftDevice::playSound(platform::SoundBuffer* sound, bool loop) {
  if (!sound || !mixer_) return false;
  mixer_->play(voiceOf(sound), loop);
  return true;
}

uint32_t SoftDevice::soundFrequency(platform::SoundBuffer* sound) {
  return sound && mixer_ ? mixer_->frequency(voiceOf(sound)) : 0;
}

bool SoftDevice::setSoundFrequency(platform::SoundBuffer* sound, uint32_t framesPerSecond) {
  if (!sound || !mixer_) return false;
  mixer_->setFrequency(voiceOf(sound), framesPerSecond);
  return true;
}

}  // namespace soft
