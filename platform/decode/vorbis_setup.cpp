#include "platform/decode/vorbis_setup.h"

#include <ogg/ogg.h>

#include <cstring>

namespace decode {
namespace {

constexpr long kCodebookSync = 0x564342;
constexpr int kSetupPacketType = 5;

// Bits needed to write `value`: 0 for 0, 1 for 1, 2 for 2 and 3, ...
int bitsOf(int64_t value) {
  int bits = 0;
  for (; value > 0; value >>= 1) ++bits;
  return bits;
}

// The largest r with r^dimensions <= entries: the values of a lookup table of
// type 1, one per dimension, shared by every entry.
int64_t latticeValues(int64_t entries, int64_t dimensions) {
  if (dimensions == 0) return 0;
  auto fits = [&](int64_t r) {
    int64_t power = 1;
    for (int64_t i = 0; i < dimensions; ++i) {
      if (power > entries / r) return false;
      power *= r;
    }
    return true;
  };
  int64_t r = 1;
  while (fits(r + 1)) ++r;  // entries is bounded, so this ends quickly
  return r;
}

// Skips `bits` bits, false when the packet holds fewer.
bool skipBits(oggpack_buffer& bits, int64_t count) {
  const int64_t left = int64_t{bits.storage} * 8 - oggpack_bits(&bits);
  if (count > left) return false;
  for (; count > 0; count -= 1 << 30) {
    oggpack_adv(&bits, static_cast<int>(count < (1 << 30) ? count : 1 << 30));
  }
  return true;
}

// The codeword lengths, which say nothing about memory: only their layout
// is followed, to reach the next field.
bool skipLengths(oggpack_buffer& bits, int64_t entries) {
  if (oggpack_read(&bits, 1) == 0) {  // unordered
    const long sparse = oggpack_read(&bits, 1);
    if (sparse < 0) return false;
    for (int64_t i = 0; i < entries; ++i) {
      const long used = sparse ? oggpack_read(&bits, 1) : 1;
      if (used < 0 || (used && oggpack_read(&bits, 5) < 0)) return false;
    }
    return true;
  }
  // Ordered: runs of entries of one length, the length growing by one a run.
  long length = oggpack_read(&bits, 5) + 1;
  if (length == 0) return false;
  for (int64_t entry = 0; entry < entries; ++length) {
    if (length > 32) return false;
    const long run = oggpack_read(&bits, bitsOf(entries - entry));
    if (run < 0 || run > entries - entry) return false;
    entry += run;
  }
  return true;
}

// The lookup table's type and values; `values` gets what the decoder
// unpacks for it, a value per dimension of each entry.
bool skipLookup(oggpack_buffer& bits, int64_t entries, int64_t dimensions, int64_t& values,
                int64_t& stored) {
  const long type = oggpack_read(&bits, 4);
  if (type == 0) return true;
  if (type != 1 && type != 2) return false;
  oggpack_adv(&bits, 32 + 32);  // minimum and step, as floats
  const long valueBits = oggpack_read(&bits, 4) + 1;
  if (valueBits == 0 || oggpack_read(&bits, 1) < 0) return false;
  stored = type == 1 ? latticeValues(entries, dimensions) : entries * dimensions;
  values = entries * dimensions;
  return skipBits(bits, stored * valueBits);
}

}  // namespace

bool readCodebookDemand(const uint8_t* packet, size_t size, CodebookDemand& demand,
                        int64_t entryLimit) {
  demand = CodebookDemand{};
  if (size < 8 || size > INT32_MAX || packet[0] != kSetupPacketType ||
      std::memcmp(packet + 1, "vorbis", 6) != 0) {
    return false;
  }
  oggpack_buffer bits;
  oggpack_readinit(&bits, const_cast<unsigned char*>(packet + 7), static_cast<int>(size - 7));
  const long books = oggpack_read(&bits, 8) + 1;
  if (books == 0) return false;
  for (long book = 0; book < books; ++book) {
    if (oggpack_read(&bits, 24) != kCodebookSync) return false;
    const long dimensions = oggpack_read(&bits, 16);
    const long entries = oggpack_read(&bits, 24);
    if (dimensions < 0 || entries < 0) return false;
    ++demand.books;
    demand.entries += entries;
    if (entries > demand.largestBook) demand.largestBook = entries;
    if (entries > entryLimit) return true;
    int64_t values = 0, stored = 0;
    if (!skipLengths(bits, entries) || !skipLookup(bits, entries, dimensions, values, stored)) {
      return false;
    }
    demand.values += values;
    demand.storedValues += stored;
  }
  return true;
}

}  // namespace decode
