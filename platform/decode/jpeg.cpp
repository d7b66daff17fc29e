#include "platform/decode/jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/decode/work_turns.h"

namespace decode {
namespace {

// RGB blocks above this many bytes are refused before anything is
// allocated; the sizes come from the file and could be anything. The same
// again is the decoder's own memory cap for such a picture.
constexpr uint64_t kMaxImageBytes = uint64_t{1} << 28;

// Fatal library errors jump back to the phase of the load that was running.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

[[noreturn]] void jumpBack(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void printNothing(j_common_ptr) {}
void emitNothing(j_common_ptr, int) {}

// The whole file is one buffer handed over at the start. Past its end the
// decoder is fed an end-of-image marker, so it never reads beyond the data.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = sizeof kEndOfImage;
  return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  if (static_cast<unsigned long>(count) >= src->bytes_in_buffer) {
    fillInputBuffer(cinfo);
    return;
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

// Counts the scans of a multi-scan file and the blocks they cover. The
// decoder calls the monitor while it takes the file in, at least once in
// every scan, whose components are set by then.
struct ScanWork {
  jpeg_progress_mgr pub{};
  int countedScan = 0;
  uint64_t blocks = 0;
};

uint64_t blocksOfScan(const jpeg_decompress_struct& cinfo) {
  uint64_t blocks = 0;
  for (int i = 0; i < cinfo.comps_in_scan; ++i) {
    const jpeg_component_info* component = cinfo.cur_comp_info[i];
    blocks += uint64_t(component->width_in_blocks) * component->height_in_blocks;
  }
  return blocks;
}

// Stops the decode, through the error exit, once the file passes the scan
// limit or the block limit. The library calls it for every band of a scan
// it takes in and every row it hands out: the host gets its turns here.
void stopAfterTooManyScans(j_common_ptr common) {
  takeWorkTurn();
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  auto* work = reinterpret_cast<ScanWork*>(cinfo->progress);
  if (cinfo->input_scan_number == work->countedScan) return;
  work->countedScan = cinfo->input_scan_number;
  work->blocks += blocksOfScan(*cinfo);
  if (cinfo->input_scan_number > kMaxJpegScans || work->blocks > kMaxJpegScanBlocks) {
    jumpBack(common);
  }
}

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  jpeg_source_mgr source{};
  ScanWork progress{};

  Decoder(const uint8_t* data, size_t size) {
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jumpBack;
    errors.pub.output_message = printNothing;
    errors.pub.emit_message = emitNothing;
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    source.init_source = initSource;
    source.fill_input_buffer = fillInputBuffer;
    source.skip_input_data = skipInputData;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = termSource;
    progress.pub.progress_monitor = stopAfterTooManyScans;
  }
  // Safe on a struct that was never created: it is zeroed and has no memory
  // manager then.
  ~Decoder() { jpeg_destroy_decompress(&cinfo); }

  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
};

// Creates the decoder and reads the header; asks for full-size RGB with the
// accurate integer DCT.
bool readHeader(Decoder& d) {
  if (setjmp(d.errors.jump) != 0) return false;
  jpeg_create_decompress(&d.cinfo);
  d.cinfo.src = &d.source;
  d.cinfo.progress = &d.progress.pub;
  if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // The library converts neither CMYK nor YCCK to RGB.
  if (d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK) return false;
  d.cinfo.dct_method = JDCT_ISLOW;
  d.cinfo.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&d.cinfo);
  return true;
}

// Starts decoding with the library's memory capped; a multi-scan file is
// taken in whole here. Returns one row of room for the rows, or null.
JSAMPROW startDecoding(Decoder& d, uint64_t libraryBudget) {
  if (setjmp(d.errors.jump) != 0) return nullptr;
  // The cap applies to the whole-picture buffers of multi-scan files, which
  // the library counts together with everything else it has allocated.
  d.cinfo.mem->max_memory_to_use =
      static_cast<long>(std::min<uint64_t>(libraryBudget, std::numeric_limits<long>::max()));
  if (!jpeg_start_decompress(&d.cinfo) || d.cinfo.output_components != 3) return nullptr;
  JSAMPARRAY rows = (*d.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.cinfo),
                                                 JPOOL_IMAGE, d.cinfo.output_width * 3, 1);
  return rows[0];
}

// Hands the rows top first to the sink. A fatal error stops it there.
void readRows(Decoder& d, JSAMPROW row, PictureSink& sink) {
  if (setjmp(d.errors.jump) != 0) return;
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    const auto y = static_cast<int>(d.cinfo.output_scanline);
    if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1) return;
    sink.putRow(y, row);
  }
  jpeg_finish_decompress(&d.cinfo);
}

// The whole picture in one RGB block, black until its rows arrive.
class RgbSink final : public PictureSink {
 public:
  explicit RgbSink(RgbImage& image) : image_(image) {}

  uint64_t libraryBudget(int width, int height) override {
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 3;
    if (bytes == 0 || bytes > kMaxImageBytes) return 0;
    image_.width = width;
    image_.height = height;
    return kMaxImageBytes;
  }

  bool begin() override {
    try {
      image_.rgb.assign(size_t(image_.width) * size_t(image_.height) * 3, 0);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  void putRow(int y, const uint8_t* rgb) override {
    const size_t stride = size_t(image_.width) * 3;
    std::memcpy(image_.rgb.data() + size_t(y) * stride, rgb, stride);
  }

 private:
  RgbImage& image_;
};

}  // namespace

bool looksLikeJpeg(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

bool decodeJpegRows(const uint8_t* data, size_t size, PictureSink& sink) {
  Decoder d(data, size);
  if (!readHeader(d)) return false;
  const uint64_t budget = sink.libraryBudget(static_cast<int>(d.cinfo.output_width),
                                             static_cast<int>(d.cinfo.output_height));
  if (budget == 0) return false;
  JSAMPROW row = startDecoding(d, budget);
  if (!row || !sink.begin()) return false;
  readRows(d, row, sink);
  return true;
}

bool decodeJpeg(const uint8_t* data, size_t size, RgbImage& image) {
  image = RgbImage{};
  RgbSink sink(image);
  if (decodeJpegRows(data, size, sink)) return true;
  image = RgbImage{};
  return false;
}

}  // namespace decode
