#include "platform/decode/ogg.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/decode/ogg_scan.h"
#include "platform/decode/work_turns.h"

namespace decode {
namespace {

// The bytes handed to the decoder, read like a file.
struct MemoryFile {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

size_t readFile(void* out, size_t itemSize, size_t count, void* source) {
  auto* file = static_cast<MemoryFile*>(source);
  if (itemSize == 0) return 0;
  const size_t items = std::min(count, (file->size - file->pos) / itemSize);
  if (items == 0) return 0;
  std::memcpy(out, file->data + file->pos, items * itemSize);
  file->pos += items * itemSize;
  return items;
}

// Positions outside the data are refused, so a read never starts past its end.
int seekFile(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = static_cast<ogg_int64_t>(file->pos);
  } else if (whence == SEEK_END) {
    base = static_cast<ogg_int64_t>(file->size);
  } else if (whence != SEEK_SET) {
    return -1;
  }
  const auto size = static_cast<ogg_int64_t>(file->size);
  if (offset < -base || offset > size - base) return -1;
  file->pos = static_cast<size_t>(base + offset);
  return 0;
}

int closeFile(void*) {
  return 0;
}

long tellFile(void* source) {
  return static_cast<long>(static_cast<MemoryFile*>(source)->pos);
}

constexpr ov_callbacks kCallbacks = {readFile, seekFile, closeFile, tellFile};

// Closes an opened stream when the decode ends, however it ends.
struct OpenStream {
  OggVorbis_File vf;
  bool open = false;
  ~OpenStream() {
    if (open) ov_clear(&vf);
  }
};

// Tremor reports a hole or a bad packet once and then moves on, so failures
// normally alternate with decoded audio. A long run of failures with no audio
// at all means the decoder keeps failing at the same place; stop rather than
// spin forever.
constexpr int kMaxFailuresInARow = 1 << 16;

// Every request asks for this many bytes, whole frames for any channel count.
constexpr size_t kRequestBytes = 4096;

// Silence past what decoded is zeroed this many bytes at a time.
constexpr size_t kZeroedPiece = size_t{1} << 20;

// Makes the block `size` bytes long; what it gains is zeros, a piece at a
// time with turns between.
void resizeInPieces(std::vector<uint8_t>& pcm, size_t size) {
  while (pcm.size() < size) {
    takeWorkTurn();
    pcm.resize(std::min(size, pcm.size() + kZeroedPiece));
  }
  pcm.resize(size);
}

// At most what one byte lost to damage could have decoded to, per channel:
// half the largest block, the most one packet completes, for a packet of a
// single byte.
constexpr int64_t kMaxSamplesPerLostByte = 4096;

// True when the file's own packets, with what its damaged bytes could have
// held, can hold `wanted` bytes of PCM: then the tune keeps the length the
// stream states. A claim beyond that is forged, and memory never follows it.
bool packetsCouldHold(const OggScan& scan, int channels, int64_t wanted) {
  const int64_t lost = std::min(scan.lostBytes, kMaxPcmBytes);
  return wanted <= scan.decodableBytes + lost * kMaxSamplesPerLostByte * channels * 2;
}

}  // namespace

struct OggDecode::State {
  MemoryFile file{nullptr, 0, 0};
  OpenStream stream;
  size_t wanted = 0;         // bytes of PCM asked for
  bool keepsStated = false;  // the block is `wanted` long, whatever decodes
  std::vector<uint8_t> pcm;  // while the decode keeps its own block
  size_t pos = 0;            // bytes decoded from the start
  int failuresInARow = 0;
  bool ended = false;            // the stream ended, or the decoder is stuck
  std::vector<uint8_t> scratch;  // a request that would pass the block's end

  // Decodes the next request to `to`, which has room for a whole request.
  void readRequest(uint8_t* to) {
    int bitstream = 0;
    const long got = ov_read(&stream.vf, reinterpret_cast<char*>(to),
                             static_cast<int>(kRequestBytes), &bitstream);
    if (got == 0) {
      ended = true;
    } else if (got < 0) {
      ended = ++failuresInARow >= kMaxFailuresInARow;
    } else {
      pos += static_cast<size_t>(got);
      failuresInARow = 0;
    }
  }

  // Decodes into `pcm` until `limit` bytes are decoded or the decode ends.
  // Each request gets its room first, zeroed as it comes (the block's memory
  // is reserved beforehand, so zeroing tens of megabytes never comes in one
  // stretch): a request may decode up to one request past the limit (a
  // shorter one could be smaller than a frame), and the block moves only
  // where the scan's bound fell short. Bytes not decoded keep their zeros.
  void decodeOwnBlock(size_t limit) {
    while (pos < limit && !ended) {
      takeWorkTurn();
      if (pcm.size() < pos + kRequestBytes) pcm.resize(pos + kRequestBytes);
      readRequest(pcm.data() + pos);
    }
  }

  // The same requests into a block of `wanted` bytes elsewhere: the last,
  // which may pass its end, goes through the scratch room.
  void decodeInto(uint8_t* block, size_t limit) {
    while (pos < limit && !ended) {
      if (pos + kRequestBytes <= wanted) {
        readRequest(block + pos);
        continue;
      }
      const size_t at = pos;
      readRequest(scratch.data());
      if (pos > at) std::memcpy(block + at, scratch.data(), std::min(pos, wanted) - at);
    }
  }

  size_t decoded() const { return std::min(pos, wanted); }
};

OggDecode::OggDecode() = default;
OggDecode::~OggDecode() = default;

// The decoder sees only a stream whose headers and pages passed the scan.
bool OggDecode::start(const uint8_t* data, size_t size, PcmLength length, size_t firstBytes,
                      DecodedTune& tune) {
  tune = DecodedTune{};
  state_ = std::make_unique<State>();
  State& d = *state_;
  const OggScan scan = scanOgg(data, size);
  if (!scan.usable) return false;
  d.file = MemoryFile{data, size, 0};
  // A failed open has already released everything it took.
  d.stream.open = ov_open_callbacks(&d.file, &d.stream.vf, nullptr, 0, kCallbacks) == 0;
  if (!d.stream.open) return false;
  // A plain open leaves the decoder past the first link when that link's
  // audio fits in one page; starting from the raw beginning decodes it.
  ov_raw_seek(&d.stream.vf, 0);
  const vorbis_info* info = ov_info(&d.stream.vf, -1);
  if (info == nullptr || info->channels <= 0 || info->rate <= 0 ||
      info->rate > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  const int channels = info->channels;
  const ogg_int64_t stated = ov_pcm_total(&d.stream.vf, -1);
  if (stated <= 0) return false;
  const int64_t wanted = std::min(length(stated, channels), pcmCap(size));
  if (wanted <= 0) return false;
  d.wanted = static_cast<size_t>(wanted);
  // A stated length the packets could hold is kept whole, what fails to
  // decode being silence at the end; a forged one gets what decodes.
  d.keepsStated = packetsCouldHold(scan, channels, wanted);
  const int64_t block = d.keepsStated ? wanted : std::min(wanted, scan.decodableBytes);
  d.pcm.reserve(static_cast<size_t>(block) + kRequestBytes);
  d.decodeOwnBlock(std::clamp<size_t>(firstBytes, 1, d.wanted));
  if (d.pos == 0) return false;
  tune.channels = channels;
  tune.rate = static_cast<int32_t>(info->rate);
  tune.samplesPerChannel =
      static_cast<int32_t>(std::min<ogg_int64_t>(stated, std::numeric_limits<int32_t>::max()));
  return true;
}

bool OggDecode::lengthKnown() const {
  return state_ && state_->keepsStated;
}

bool OggDecode::finish(DecodedTune& tune) {
  State& d = *state_;
  try {
    d.decodeOwnBlock(d.wanted);
    resizeInPieces(d.pcm, d.keepsStated ? d.wanted : d.decoded());
  } catch (const std::bad_alloc&) {
    return false;
  }
  tune.pcm = std::move(d.pcm);
  return true;
}

std::vector<uint8_t> OggDecode::takeBlock() {
  State& d = *state_;
  d.scratch.resize(kRequestBytes);
  resizeInPieces(d.pcm, d.wanted);
  return std::move(d.pcm);
}

bool OggDecode::decodeUpTo(uint8_t* block, size_t bytes) {
  State& d = *state_;
  d.decodeInto(block, std::min(bytes, d.wanted));
  return d.ended || d.pos >= d.wanted;
}

size_t OggDecode::ready() const {
  const State& d = *state_;
  return d.ended ? d.wanted : d.decoded();
}

bool looksLikeOggVorbis(const uint8_t* data, size_t size) {
  MemoryFile file{data, size, 0};
  OggVorbis_File vf;
  if (ov_test_callbacks(&file, &vf, nullptr, 0, kCallbacks) != 0) return false;
  ov_clear(&vf);
  return true;
}

int64_t wholeStream(int64_t statedSamplesPerChannel, int channels) {
  if (statedSamplesPerChannel <= 0 || channels <= 0) return 0;
  if (statedSamplesPerChannel > kMaxPcmBytes / 2 / channels) return kMaxPcmBytes;
  return statedSamplesPerChannel * channels * 2;
}

int64_t pcmCap(size_t fileBytes) {
  const int64_t byRatio =
      static_cast<int64_t>(std::min<size_t>(fileBytes, kMaxPcmBytes)) * kPcmBytesPerFileByte;
  return std::min(std::max(kMinPcmCapBytes, byRatio), kMaxPcmBytes);
}

bool decodeOggVorbis(const uint8_t* data, size_t size, DecodedTune& tune, PcmLength length) {
  try {
    OggDecode decode;
    if (decode.start(data, size, length, std::numeric_limits<size_t>::max(), tune) &&
        decode.finish(tune)) {
      return true;
    }
  } catch (const std::bad_alloc&) {
  }
  tune = DecodedTune{};
  return false;
}

}  // namespace decode
