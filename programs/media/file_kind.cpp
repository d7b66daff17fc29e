/*
 * Tells a file's kind from its leading bytes. kindOf tries its tests in a fixed order: no bytes at
 * all, the signature table, an MPEG audio frame header, then a scan for text, and it falls back to
 * Unknown. The order matters because the later tests accept more loosely. The functions only read
 * the caller's buffer and share nothing but the constant table.
 */
#include "programs/media/file_kind.h"

#include <cstring>
#include <string_view>

namespace media {
namespace {

struct Signature {
  size_t offset;
  // The sv literals keep their full length, so zero bytes count: "II*\0" is compared as four
  // bytes, where a C string would end after three.
  std::string_view bytes;
  Content content;
  const char* description;
};

using namespace std::string_view_literals;

// Checked in order: the first that matches names the file.
const Signature kSignatures[] = {
    {0, "\xFF\xD8\xFF"sv, Content::Picture, "a JPEG picture"},
    {0, "\x89PNG\r\n\x1A\n"sv, Content::Picture, "a PNG picture"},
    {0, "GIF87a"sv, Content::Picture, "a GIF picture"},
    {0, "GIF89a"sv, Content::Picture, "a GIF picture"},
    {8, "WEBP"sv, Content::Picture, "a WebP picture"},
    {0, "II*\0"sv, Content::Picture, "a TIFF picture"},
    {0, "MM\0*"sv, Content::Picture, "a TIFF picture"},
    {0, "BM"sv, Content::Picture, "a BMP picture"},
    {4, "ftypavif"sv, Content::Picture, "an AVIF picture"},
    {4, "ftypheic"sv, Content::Picture, "a HEIC picture"},
    {0, "\0\0\0\x0CjP  "sv, Content::Picture, "a JPEG 2000 picture"},
    {0, "\xFF\x0A"sv, Content::Picture, "a JPEG XL picture"},
    {28, "\x01vorbis"sv, Content::Sound, "Ogg Vorbis"},
    {28, "OpusHead"sv, Content::Sound, "Ogg Opus"},
    {28,
     "\x7F"
     "FLAC"sv,
     Content::Sound, "Ogg FLAC"},
    {0, "OggS"sv, Content::Sound, "an Ogg file"},
    {0, "fLaC"sv, Content::Sound, "a FLAC file"},
    {8, "WAVE"sv, Content::Sound, "a WAV file"},
    {8, "AIFF"sv, Content::Sound, "an AIFF file"},
    {0, "ID3"sv, Content::Sound, "an MP3 file"},
    {4, "ftyp"sv, Content::Sound, "an MP4 or M4A file"},
    {0, "\x1A\x45\xDF\xA3"sv, Content::Sound, "a Matroska or WebM file"},
    {0, "MThd"sv, Content::Unknown, "a MIDI file (notes, not sound)"},
};

// The size test comes first so that memcmp stays inside the buffer: "WEBP" at offset 8 needs at
// least 12 bytes.
bool matches(const uint8_t* data, size_t size, const Signature& s) {
  return size >= s.offset + s.bytes.size() &&
         std::memcmp(data + s.offset, s.bytes.data(), s.bytes.size()) == 0;
}

// MPEG audio frames start with eleven set bits; layer bits 01 (layer III)
// with any version, or ADTS's layer 00 for AAC.
const char* mpegAudio(const uint8_t* data, size_t size) {
  if (size < 2 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return nullptr;
  // Bits 1 and 2 hold the layer: 0xFB gives 1 (MP3) and 0xF1 gives 0, whose set bit 0x10 completes
  // the twelve-bit sync of ADTS.
  const int layer = (data[1] >> 1) & 3;
  if (layer == 1) return "an MP3 file";
  if (layer == 0 && (data[1] & 0x10)) return "an AAC file";
  return nullptr;
}

// Bytes from 0x80 up pass, so UTF-8 counts as text. Only the first 512 bytes are judged.
bool looksLikeText(const uint8_t* data, size_t size) {
  const size_t n = size < 512 ? size : 512;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = data[i];
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') return false;
    if (c == 0x7F) return false;
  }
  return true;
}

}  // namespace

FileKind kindOf(const uint8_t* data, size_t size) {
  // Has to come first: looksLikeText finds nothing to object to in zero bytes and would call them
  // text.
  if (size == 0) return {Content::Empty, "an empty file"};
  for (const Signature& s : kSignatures) {
    if (matches(data, size, s)) return {s.content, s.description};
  }
  if (const char* audio = mpegAudio(data, size)) return {Content::Sound, audio};
  if (looksLikeText(data, size)) return {Content::Text, "text"};
  return {Content::Unknown, "data of no kind we know"};
}

}  // namespace media
