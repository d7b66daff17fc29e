#include "platform/decode/ogg_scan.h"

#include <tremor/ivorbiscodec.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/decode/vorbis_setup.h"
#include "platform/decode/work_turns.h"

namespace decode {
namespace {

// Codebook bounds. libvorbisenc, at every quality from -0.1 to 1.0, with 1
// to 8 channels at 8 to 192 kHz, writes at most 49 codebooks per setup
// header, the largest of 6,561 entries (3^8, at 8 kHz stereo), 19,413 entries
// in all and 85,928 lookup values once expanded (6 channels at 44.1 kHz,
// quality 0.9), of which it stores 213. The decoder reserves 12 bytes of
// stack per entry while it builds a book (2^20 entries overflow an 8 MB
// stack), keeps 8 bytes per entry and stored value of every link's header
// while the stream is open, and 8 bytes per expanded value of the link it
// decodes. Each bound is about ten times what was measured: a book's build
// stays under 800 KB of stack, the tables of all links under 64 MB.
constexpr int64_t kMaxBookEntries = 1 << 16;
constexpr int64_t kMaxLinkEntries = 1 << 18;
constexpr int64_t kMaxLinkValues = 1 << 20;
constexpr int64_t kMaxStreamTables = 1 << 23;  // entries and stored values, all links

bool withinBounds(const CodebookDemand& link, int64_t& streamTables) {
  streamTables += link.entries + link.storedValues;
  return link.largestBook <= kMaxBookEntries && link.entries <= kMaxLinkEntries &&
         link.values <= kMaxLinkValues && streamTables <= kMaxStreamTables;
}

// One logical stream: its packets, and once its three headers are read, what
// its audio packets complete.
struct Link {
  explicit Link(int serial) {
    ogg_stream_init(&stream, serial);
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
  }
  ~Link() {
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ogg_stream_clear(&stream);
  }
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  ogg_stream_state stream;
  vorbis_info info;
  vorbis_comment comment;
  int headers = 0;     // header packets read; audio follows the third
  bool other = false;  // not Vorbis, or headers the decoder will refuse itself
  long lastBlock = -1;
};

Link* linkOf(std::vector<std::unique_ptr<Link>>& links, int serial) {
  for (auto& link : links) {
    if (link->stream.serialno == serial) return link.get();
  }
  return nullptr;
}

class Scanner {
 public:
  OggScan finish(int64_t lostBytes) {
    scan_.usable = !refused_;
    scan_.lostBytes = lostBytes;
    return scan_;
  }
  void refuse() { refused_ = true; }

  // A page found; false once the stream is refused.
  bool page(ogg_page& page) {
    const int serial = ogg_page_serialno(&page);
    if (ogg_page_bos(&page)) {
      // A first page after other pages starts the next link of a chain: the
      // links before it are over.
      if (chainGoesOn_) links_.clear();
      chainGoesOn_ = false;
      if (!linkOf(links_, serial)) links_.push_back(std::make_unique<Link>(serial));
    } else {
      chainGoesOn_ = true;
    }
    Link* link = linkOf(links_, serial);
    if (!link || link->other || ogg_stream_pagein(&link->stream, &page) != 0) return true;
    ogg_packet packet;
    for (int got; (got = ogg_stream_packetout(&link->stream, &packet)) != 0;) {
      if (got < 0) continue;  // a gap in the packets
      if (link->headers < 3) {
        if (!header(*link, packet)) return false;
      } else {
        audio(*link, packet);
      }
      if (link->other) break;
    }
    return true;
  }

 private:
  // False when the setup header asks for more than the bounds allow.
  bool header(Link& link, ogg_packet& packet) {
    if (link.headers == 2) {
      CodebookDemand demand;
      if (!readCodebookDemand(packet.packet, static_cast<size_t>(packet.bytes), demand,
                              kMaxBookEntries)) {
        link.other = true;  // malformed: the decoder refuses it on its own
        return true;
      }
      if (!withinBounds(demand, streamTables_)) {
        refused_ = true;
        return false;
      }
    }
    if (vorbis_synthesis_headerin(&link.info, &link.comment, &packet) != 0) {
      link.other = true;
      return true;
    }
    ++link.headers;
    return true;
  }

  void audio(Link& link, ogg_packet& packet) {
    const long block = vorbis_packet_blocksize(&link.info, &packet);
    if (block <= 0) return;  // a damaged packet
    if (link.lastBlock > 0) {
      scan_.decodableBytes += (link.lastBlock + block) / 4 * int64_t{link.info.channels} * 2;
    }
    link.lastBlock = block;
  }

  OggScan scan_;
  std::vector<std::unique_ptr<Link>> links_;
  bool chainGoesOn_ = false;
  bool refused_ = false;
  int64_t streamTables_ = 0;
};

// Page checksums computed in vain. The page reader checks the whole page
// that each capture pattern announces, so bytes holding a capture pattern
// every few bytes, each announcing a 64 KB page, cost it thousands of bytes
// of checksum per byte of file; and the decoder's open searches back from
// the end one 64 KB step at a time, reading to the end again at every step.
// A 0.94 MB file of them took it 8 s, 1.9 MB 33 s. A real damaged page
// costs its own length once, so 4 MiB pass every file whose damage is less
// than that; a flood is refused after 80 announced pages.
constexpr int64_t kMaxFailedChecksumBytes = 4 << 20;

// The length of the page that `at` announces, when it starts with a capture
// pattern and the file holds the whole page (only then is it checked), else 0.
int64_t announcedPage(const uint8_t* at, size_t left) {
  if (left < 27 || std::memcmp(at, "OggS", 4) != 0) return 0;
  const size_t segments = at[26];
  if (left < 27 + segments) return 0;
  int64_t length = 27 + int64_t(segments);
  for (size_t i = 0; i < segments; ++i) length += at[27 + i];
  return length <= int64_t(left) ? length : 0;
}

// The page reader's state, cleared however the scan ends.
struct PageReader {
  PageReader() { ogg_sync_init(&sync); }
  ~PageReader() { ogg_sync_clear(&sync); }
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;
  ogg_sync_state sync;
};

// The file is handed to the page reader in pieces of this size.
constexpr size_t kPiece = 1 << 16;

}  // namespace

OggScan scanOgg(const uint8_t* data, size_t size) {
  PageReader reader;
  ogg_sync_state& sync = reader.sync;
  Scanner scanner;
  size_t fed = 0, consumed = 0;
  int64_t failedChecksums = 0, lost = 0;
  for (;;) {
    takeWorkTurn();
    ogg_page page;
    const long found = ogg_sync_pageseek(&sync, &page);
    if (found > 0) {
      consumed += static_cast<size_t>(found);
      if (!scanner.page(page)) break;
      continue;
    }
    if (found < 0) {  // bytes that are no page, or a page failing its checksum
      failedChecksums += announcedPage(data + consumed, size - consumed);
      consumed += static_cast<size_t>(-found);
      lost -= found;
      if (failedChecksums > kMaxFailedChecksumBytes) {
        scanner.refuse();
        break;
      }
      continue;
    }
    if (fed == size) break;
    const size_t piece = std::min(size - fed, kPiece);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(piece));
    if (!buffer) {
      scanner.refuse();
      break;
    }
    std::memcpy(buffer, data + fed, piece);
    ogg_sync_wrote(&sync, static_cast<long>(piece));
    fed += piece;
  }
  return scanner.finish(lost);
}

}  // namespace decode
