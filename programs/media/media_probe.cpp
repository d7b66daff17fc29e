/*
 * Finds out what the intro would do with a picture or tune by loading it through the runtime and
 * reading the outcome from a device that takes notes. Both inspections take the same path:
 * readable() screens the file and reads its bytes, kindOf names its kind, and a ProbeDevice then
 * serves the file to the runtime's loader. What was made is copied into the facts, and a refusal
 * is put into words from the bytes already read. The methods of the facts are plain arithmetic on
 * those fields, so they mean something only once the fields are filled.
 */
#include "programs/media/media_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "effect/strips.h"
#include "music/music.h"
#include "platform/decode/jpeg.h"
#include "platform/decode/ogg.h"
#include "platform/device.h"
#include "platform/headless/headless_device.h"
#include "platform/runtime.h"
#include "programs/media/file_kind.h"
#include "programs/media/jpeg_header.h"
#include "samples/show_format.h"

namespace media {
namespace {

// A headless device on which the runtime finds the one file under the name
// the intro opens it by, and which notes what the runtime makes.
class ProbeDevice : public headless::HeadlessDevice {
 public:
  // The name is what the runtime asks for and the path is what gets read, so a file can be tested
  // wherever it lies and whatever it is called.
  ProbeDevice(std::string name, std::filesystem::path file)
      : name_(std::move(name)), file_(std::move(file)) {}

  // Any other name counts as missing, so the runtime can't pick up a different file during the
  // probe.
  bool readFile(const char* name, std::vector<uint8_t>& bytes) override {
    if (name_ != name) return false;
    return HeadlessDevice::readFile(file_.c_str(), bytes);
  }

  platform::Surface* createSurface(int width, int height) override {
    platform::Surface* surface = HeadlessDevice::createSurface(width, height);
    // Noted only on success, and a later surface overwrites an earlier one.
    if (surface) lastSurface = {width, height};
    return surface;
  }

  platform::SoundBuffer* createSoundBufferFrom(const platform::SoundFormat& format,
                                               std::vector<uint8_t>&& pcm) override {
    // The size is taken before the move, after which pcm may be empty.
    const auto bytes = static_cast<uint32_t>(pcm.size());
    platform::SoundBuffer* sound = HeadlessDevice::createSoundBufferFrom(format, std::move(pcm));
    if (sound) {
      soundFormat = format;
      soundBytes = bytes;
    }
    return sound;
  }

  // Keeps the last rate that was accepted; 0 means none was set.
  bool setSoundFrequency(platform::SoundBuffer* sound, uint32_t framesPerSecond) override {
    const bool set = HeadlessDevice::setSoundFrequency(sound, framesPerSecond);
    if (set) playbackRate = framesPerSecond;
    return set;
  }

  struct Size {
    int width = 0;
    int height = 0;
  };
  Size lastSurface;
  std::optional<platform::SoundFormat> soundFormat;
  uint32_t soundBytes = 0;
  uint32_t playbackRate = 0;

 private:
  std::string name_;
  std::filesystem::path file_;
};

// How much of a file too large for the intro is read, to tell its kind.
constexpr size_t kHeadBytes = 4096;

// The file as a user would find it: false with `why` when the intro could
// not read it at all. A FIFO or device is never opened (it could block). Of
// a file larger than the intro reads, only the head is read and `tooLarge`
// set.
bool readable(const std::filesystem::path& file, std::vector<uint8_t>& bytes, std::string& why,
              bool& inTheWay, bool& tooLarge) {
  // stat follows symbolic links, so a link is judged by what it points to.
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) {
    why = errno == ENOENT ? "there is no such file"
                          : std::string("it can't be read (") + std::strerror(errno) + ")";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    inTheWay = true;
    why = S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
    return false;
  }
  // O_NONBLOCK covers the moment between stat and open: if a FIFO has taken the name by then, the
  // open still returns at once.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::string("it can't be read (") + std::strerror(errno) + ")";
    return false;
  }
  tooLarge = static_cast<uint64_t>(info.st_size) > platform::kMaxMediaFileBytes;
  bytes.clear();
  uint8_t buffer[1 << 16];
  // A file within the limit is read to its end. For a larger one the request shrinks to what the
  // head still lacks: after a read of 1000 bytes the next asks for 3096.
  while (!tooLarge || bytes.size() < kHeadBytes) {
    const ssize_t got = read(fd, buffer, tooLarge ? kHeadBytes - bytes.size() : sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  close(fd);
  return true;
}

// Why a file larger than the intro reads is left out, naming its kind.
std::string tooLargeBecause(const FileKind& kind, const std::filesystem::path& file) {
  std::error_code ignored;
  const double mib = double(std::filesystem::file_size(file, ignored)) / (1 << 20);
  char size[64];
  std::snprintf(size, sizeof size, "%.0f MiB", mib);
  return kind.description + ", " + size + ": larger than any file the intro reads (" +
         std::to_string(platform::kMaxMediaFileBytes >> 20) + " MiB)";
}

std::string dimensions(int width, int height) {
  return std::to_string(width) + " × " + std::to_string(height);
}

// Why the picture decoder refused data that starts like a JPEG.
std::string refusedJpeg(const std::vector<uint8_t>& bytes) {
  const JpegHeader header = readJpegHeader(bytes.data(), bytes.size());
  // Checked first, because the size and colour space used below come from a header that was read.
  if (!header.read) return "a damaged JPEG (libjpeg: " + header.problem + ")";
  const std::string size = dimensions(header.width, header.height);
  if (header.colourSpace == "CMYK" || header.colourSpace == "YCCK") {
    return "a " + header.colourSpace + " JPEG of " + size +
           ", which the intro's decoder can't deliver as RGB";
  }
  return "a JPEG of " + size + " that the intro's decoder refuses";
}

}  // namespace

int PictureFacts::seenColumns() const {
  return std::min(width, kSeenColumns);
}

int PictureFacts::seenRows() const {
  return std::min(height, StripsPerPicture);
}

// Without a note from drifnox-media the seen part is the file's own top-left corner, cut to the
// picture's size when that is smaller.
SeenPart PictureFacts::seenPart() const {
  if (fitted) return *fitted;
  return {width, height, 0, 0, seenColumns(), seenRows()};
}

// Exif orientations 5 to 8 swap rows and columns; 2 to 4 only mirror the picture or turn it by
// half.
bool PictureFacts::sideways() const {
  return orientation >= 5;
}

bool PictureFacts::asMeant() const {
  return shown && fitsTheShow(width, height, orientation, fitted.has_value());
}

double TuneFacts::fileSeconds() const {
  return rate > 0 ? double(samplesPerChannel) / rate : 0;
}

// For example, 441000 bytes at 4 bytes a frame are 110250 frames, which at 11025 frames a second
// last 10 s.
double TuneFacts::passSeconds() const {
  if (bytesPerFrame <= 0 || playbackRate <= 0) return 0;
  return double(soundBytes) / bytesPerFrame / playbackRate;
}

// Divides by the file's channels, not the sound's, since the two can differ. 441000 bytes of
// 2-byte samples from a mono file are 220500 samples, the whole of a file that long, even if the
// sound counts them as half as many stereo frames.
double TuneFacts::heardShare() const {
  if (bytesPerSample <= 0 || channels <= 0 || samplesPerChannel <= 0) return 0;
  const double framesHeld = double(soundBytes) / bytesPerSample / channels;
  return std::min(1.0, framesHeld / double(samplesPerChannel));
}

// Seconds of the file heard per second of playing. A 10 s stereo file at 44100 Hz, held whole but
// played at 11025 frames a second, lasts 40 s, so its speed is 0.25.
double TuneFacts::speed() const {
  const double pass = passSeconds();
  return pass > 0 ? heardShare() * fileSeconds() / pass : 0;
}

// The small tolerances absorb rounding in the divisions. The channel test is needed because a file
// with more channels than the sound could still pass on speed and share.
bool TuneFacts::asMeant() const {
  return heard && std::abs(speed() - 1) < 1e-9 && heardShare() >= 1 - 1e-12 &&
         channels <= soundChannels;
}

PictureFacts inspectPicture(const std::string& role, const std::filesystem::path& file) {
  PictureFacts facts;
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
  // Comes before the runtime is opened, so the loader isn't started on a missing file, a folder or
  // a FIFO.
  if (!readable(file, bytes, facts.notShownBecause, facts.inTheWay, tooLarge)) return facts;
  const FileKind kind = kindOf(bytes.data(), bytes.size());
  if (tooLarge) {
    facts.convertible = kind.content == Content::Picture;
    facts.notShownBecause = tooLargeBecause(kind, file);
    return facts;
  }

  // Declared before the runtime is opened on it, so the device outlives the runtime on this path.
  ProbeDevice device(role, file);
  OpenRuntime(device);
  InitSprites();
  facts.shown = LoadSpriteFile(PictureSprite, role.c_str(), 0) != 0;
  if (facts.shown) {
    facts.width = GetSpriteWidth(PictureSprite);
    // Width comes from the sprite, but height from the last surface the device made, so both are
    // read before the runtime shuts down.
    facts.height = device.lastSurface.height;
  }
  ShutdownRuntime();
  if (facts.shown) {
    const JpegHeader header = readJpegHeader(bytes.data(), bytes.size());
    facts.orientation = header.orientation;
    // A note counts only at the size drifnox-media writes. A picture resized later with its
    // comment kept would otherwise claim a seen part that no longer fits.
    if (facts.width == kShowPictureWidth && facts.height == kShowPictureHeight) {
      facts.fitted = parseSeenPartNote(header.comment);
    }
    return facts;
  }

  facts.convertible = kind.content == Content::Picture;
  // Judged by the data's first bytes, so a damaged or CMYK JPEG gets its own reason instead of
  // being called something other than JPEG.
  if (decode::looksLikeJpeg(bytes.data(), bytes.size())) {
    facts.notShownBecause = refusedJpeg(bytes);
  } else {
    facts.notShownBecause = kind.description + ", not JPEG data";
  }
  return facts;
}

TuneFacts inspectTune(const std::filesystem::path& file) {
  TuneFacts facts;
  std::vector<uint8_t> bytes;
  bool tooLarge = false;
  if (!readable(file, bytes, facts.silentBecause, facts.inTheWay, tooLarge)) return facts;
  const FileKind kind = kindOf(bytes.data(), bytes.size());
  if (tooLarge) {
    facts.convertible = kind.content == Content::Sound;
    facts.silentBecause = tooLargeBecause(kind, file);
    return facts;
  }

  ProbeDevice device("music.ogg", file);
  OpenRuntime(device);
  InitSprites();
  InitAudio();
  facts.heard = LoadSoundFile(TuneSound, "music.ogg") != 0;
  if (facts.heard) {
    // The tune is started before the notes are read, so that a rate set on starting is among them.
    startTune();
    facts.soundChannels = device.soundFormat->channels;
    facts.soundBytes = device.soundBytes;
    facts.bytesPerFrame = device.soundFormat->blockAlign;
    facts.bytesPerSample = device.soundFormat->bitsPerSample / 8;
    facts.playbackRate = static_cast<int>(device.playbackRate);
  }
  ShutdownRuntime();

  if (facts.heard) {
    decode::DecodedTune tune;
    // Decoded a second time for the file's own figures, which the sound doesn't keep. If this
    // fails they stay 0, so heardShare() and speed() give 0 and asMeant() is false.
    if (decode::decodeOggVorbis(bytes.data(), bytes.size(), tune)) {
      facts.channels = tune.channels;
      facts.rate = tune.rate;
      facts.samplesPerChannel = tune.samplesPerChannel;
    }
    facts.convertible = true;
    return facts;
  }
  facts.convertible = kind.content == Content::Sound;
  // The exact text kindOf gives is compared here, so rewording that description would change which
  // reason is chosen.
  if (kind.description == "Ogg Vorbis") {
    facts.silentBecause = decode::looksLikeOggVorbis(bytes.data(), bytes.size())
                              ? "Ogg Vorbis holding no sound the intro can load"
                              : "damaged Ogg Vorbis";
  } else {
    facts.silentBecause = kind.description + ", not Ogg Vorbis";
  }
  return facts;
}

}  // namespace media
