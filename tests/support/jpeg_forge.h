// JPEG fixtures beyond what the sample encoder writes: progressive files, and
// files edited to state another size or to carry empty scans, as a hostile
// file would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/decode/jpeg.h"

namespace support {

// `image` as a progressive JPEG with the library's standard scan script (ten
// scans for colour), chroma subsampled 2 x 2.
std::vector<uint8_t> progressiveJpegOf(const decode::RgbImage& image, int quality);

// `image` as a baseline colour JPEG whose luma is sampled `lumaH` x `lumaV`
// times as densely as its chroma: 2 x 1 is 4:2:2, 1 x 2 is 4:4:0.
std::vector<uint8_t> subsampledJpegOf(const decode::RgbImage& image, int lumaH, int lumaV,
                                      int quality);

// Offset of the first marker FF `code` among the segments before the first
// scan's data, or SIZE_MAX.
size_t findJpegMarker(const std::vector<uint8_t>& jpeg, uint8_t code);

// The file with its frame header (baseline or progressive) stating
// width x height. Its data then covers only the first rows.
std::vector<uint8_t> withJpegSize(std::vector<uint8_t> jpeg, int width, int height);

// The file with `count` more scans before its end, each a copy of its first
// (or last) scan's header with no data: every one costs the decoder a pass
// over the whole picture.
std::vector<uint8_t> withEmptyScans(std::vector<uint8_t> jpeg, int count, bool copyLast = false);

}  // namespace support
