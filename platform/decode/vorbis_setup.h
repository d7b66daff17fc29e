// What a Vorbis setup header asks the decoder to build, read from its
// codebook declarations alone, without building any of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace decode {

struct CodebookDemand {
  int64_t books = 0;
  int64_t largestBook = 0;   // entries of the largest codebook
  int64_t entries = 0;       // over all codebooks
  int64_t values = 0;        // entries x dimensions of the books with a lookup table
  int64_t storedValues = 0;  // lookup values the header itself holds
};

// Reads the codebook declarations of a setup header packet (type 5,
// "vorbis", then the codebooks). Stops early, with what it has counted,
// once a codebook passes `entryLimit` entries: the rest is not needed to
// refuse it. Returns false when the packet is not a setup header or its
// codebooks are malformed or cut short.
bool readCodebookDemand(const uint8_t* packet, size_t size, CodebookDemand& demand,
                        int64_t entryLimit);

}  // namespace decode
