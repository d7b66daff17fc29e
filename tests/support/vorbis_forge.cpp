#include "tests/support/vorbis_forge.h"

#include <ogg/ogg.h>

#include <cstring>

namespace support {
namespace {

using Bytes = std::vector<uint8_t>;

int bitsOf(int64_t value) {
  int bits = 0;
  for (; value > 0; value >>= 1) ++bits;
  return bits;
}

// A packet written bit by bit, least significant bit first.
class Packet {
 public:
  Packet() { oggpack_writeinit(&bits_); }
  ~Packet() { oggpack_writeclear(&bits_); }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;

  Packet& put(uint32_t value, int bits) {
    oggpack_write(&bits_, value, bits);
    return *this;
  }
  Packet& header(int type) {
    put(static_cast<uint32_t>(type), 8);
    for (const char c : {'v', 'o', 'r', 'b', 'i', 's'}) put(static_cast<uint8_t>(c), 8);
    return *this;
  }
  ogg_packet packet(int64_t number, int64_t granule) {
    ogg_packet p{};
    p.packet = oggpack_get_buffer(&bits_);
    p.bytes = oggpack_bytes(&bits_);
    p.b_o_s = number == 0;
    p.granulepos = granule;
    p.packetno = number;
    return p;
  }

 private:
  oggpack_buffer bits_;
};

void identification(Packet& p, const ForgedLink& link) {
  p.header(1).put(0, 32).put(static_cast<uint32_t>(link.channels), 8);
  p.put(static_cast<uint32_t>(link.rate), 32).put(0, 32).put(0, 32).put(0, 32);
  p.put(static_cast<uint32_t>(link.blockExponent), 4)
      .put(static_cast<uint32_t>(link.blockExponent), 4);
  p.put(1, 1);
}

void comment(Packet& p) {
  const char vendor[] = "forged";
  p.header(3).put(sizeof vendor - 1, 32);
  for (const char c : vendor) {
    if (c) p.put(static_cast<uint8_t>(c), 8);
  }
  p.put(0, 32).put(1, 1);
}

// A codebook of `entries` entries, all of the shortest length that holds
// them, declared as one run of an ordered list; no lookup table.
void codebook(Packet& p, int dimensions, int64_t entries) {
  p.put(0x564342, 24).put(static_cast<uint32_t>(dimensions), 16);
  p.put(static_cast<uint32_t>(entries), 24);
  const int length = bitsOf(entries - 1);
  p.put(1, 1).put(static_cast<uint32_t>(length - 1), 5);
  p.put(static_cast<uint32_t>(entries), bitsOf(entries));
  p.put(0, 4);
}

// The smallest whole setup: a two-entry book that the residue groups by,
// the huge books, and one each of time, floor (no partitions), residue (no
// stages), mapping and mode (short blocks).
void setup(Packet& p, const ForgedLink& link) {
  p.header(5).put(static_cast<uint32_t>(link.hugeBooks), 8);
  codebook(p, 1, 2);
  for (int i = 0; i < link.hugeBooks; ++i) codebook(p, 0, link.hugeBookEntries);
  p.put(0, 6).put(0, 16);                                   // time
  p.put(0, 6).put(1, 16).put(0, 5).put(0, 2).put(8, 4);     // floor 1
  p.put(0, 6).put(0, 16).put(0, 24).put(0, 24).put(0, 24);  // residue 0
  p.put(0, 6).put(0, 8).put(0, 3).put(0, 1);
  p.put(0, 6).put(0, 16).put(0, 1).put(0, 1).put(0, 2);  // mapping 0
  p.put(0, 8).put(0, 8).put(0, 8);
  p.put(0, 6).put(0, 1).put(0, 16).put(0, 16).put(0, 8);  // mode
  p.put(1, 1);
}

void append(Bytes& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

Bytes forgeVorbis(const ForgedLink& link) {
  ogg_stream_state stream;
  ogg_stream_init(&stream, static_cast<int>(link.serial));
  Bytes out;
  ogg_page page;
  int64_t number = 0;
  auto add = [&](Packet& p, int64_t granule, bool last) {
    ogg_packet packet = p.packet(number++, granule);
    packet.e_o_s = last;
    ogg_stream_packetin(&stream, &packet);
  };
  auto flush = [&] {
    while (ogg_stream_flush(&stream, &page)) append(out, page);
  };
  Packet ident, notes, books;
  identification(ident, link);
  comment(notes);
  setup(books, link);
  add(ident, 0, false);
  flush();
  add(notes, 0, false);
  add(books, 0, link.silentPackets == 0);
  flush();
  // The first packet only primes the decoder; each one after completes
  // half a block.
  const int64_t half = int64_t{1} << (link.blockExponent - 1);
  for (int i = 0; i < link.silentPackets; ++i) {
    Packet silence;
    silence.put(0, 8);  // audio, mode 0, every channel's floor unused
    add(silence, i * half, i + 1 == link.silentPackets);
    while (ogg_stream_pageout(&stream, &page)) append(out, page);
  }
  flush();
  ogg_stream_clear(&stream);
  return out;
}

Bytes forgeChain(ForgedLink link, int links) {
  Bytes out;
  for (int i = 0; i < links; ++i) {
    link.serial = static_cast<uint32_t>(i + 1);
    const Bytes one = forgeVorbis(link);
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

Bytes checksumFlood(size_t bytes) {
  // "OggS", version and flags, then 0xFF up to the segment count, 255: the
  // segment table is the next 255 bytes, mostly 0xFF.
  Bytes unit{'O', 'g', 'g', 'S', 0, 0};
  unit.resize(26, 0xFF);
  unit.push_back(255);
  Bytes out;
  while (out.size() < bytes) out.insert(out.end(), unit.begin(), unit.end());
  out.resize(bytes);
  return out;
}

std::vector<ForgedCase> hugeCodebookCases() {
  const ForgedLink one{.hugeBooks = 1, .hugeBookEntries = 1 << 20};
  const ForgedLink sixteen{.hugeBooks = 16, .hugeBookEntries = 1 << 23};
  const ForgedLink most{.hugeBooks = 255, .hugeBookEntries = 1 << 23};
  return {
      {"one book of 2^20 entries", forgeVorbis(one)},
      {"16 books of 2^23 entries", forgeVorbis(sixteen)},
      {"255 books of 2^23 entries", forgeVorbis(most)},
      {"255 links, each a book of 2^20 entries", forgeChain(one, 255)},
  };
}

}  // namespace support
