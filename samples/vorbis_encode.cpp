/*
 * Turns 16-bit PCM into an Ogg Vorbis byte stream held in memory. Samples go from write() in
 * chunks to the libvorbis analysis buffer, then drain() moves the finished blocks through packets
 * into Ogg pages, whose bytes are appended to the writer's out_. The session holds a reference to
 * that vector, so the headers come first, audio next and finish() last. encodeVorbis runs the
 * whole sequence for samples already in memory.
 */
#include "samples/vorbis_encode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace media {
namespace {

constexpr long kChunkFrames = 1024;

// One libvorbisenc session writing Ogg pages into `out`.
class Encoder {
 public:
  Encoder(int channels, int rate, float quality, uint32_t serial, std::vector<uint8_t>& out)
      : out_(out) {
    vorbis_info_init(&info_);
    if (vorbis_encode_init_vbr(&info_, channels, rate, quality) != 0) {
      // The destructor doesn't run when a constructor throws, so info_ is released here.
      vorbis_info_clear(&info_);
      throw std::invalid_argument("the Vorbis encoder refuses these channels, rate or quality");
    }
    vorbis_comment_init(&comment_);
    vorbis_analysis_init(&dsp_, &info_);
    vorbis_block_init(&dsp_, &block_);
    ogg_stream_init(&stream_, static_cast<int>(serial));
  }

  ~Encoder() {
    ogg_stream_clear(&stream_);
    vorbis_block_clear(&block_);
    vorbis_dsp_clear(&dsp_);
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
  }

  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // The three header packets go on pages of their own, as players expect.
  void writeHeaders() {
    ogg_packet id, comments, books;
    vorbis_analysis_headerout(&dsp_, &comment_, &id, &comments, &books);
    ogg_stream_packetin(&stream_, &id);
    ogg_stream_packetin(&stream_, &comments);
    ogg_stream_packetin(&stream_, &books);
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) appendPage(page);
  }

  void writeFrames(const int16_t* samples, long frames, int channels) {
    float** buffer = vorbis_analysis_buffer(&dsp_, static_cast<int>(frames));
    for (long f = 0; f < frames; ++f) {
      // Scales to [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
      for (int c = 0; c < channels; ++c) buffer[c][f] = samples[f * channels + c] / 32768.0f;
    }
    vorbis_analysis_wrote(&dsp_, static_cast<int>(frames));
    drain();
  }

  void finish() {
    // A count of zero tells libvorbis the input has ended, so writeFrames must not be given zero
    // frames.
    vorbis_analysis_wrote(&dsp_, 0);
    drain();
    ogg_page page;
    while (ogg_stream_flush(&stream_, &page) != 0) appendPage(page);
  }

 private:
  void drain() {
    // One write may complete no block or several, so both loops run until libvorbis has nothing
    // more to give.
    while (vorbis_analysis_blockout(&dsp_, &block_) == 1) {
      vorbis_analysis(&block_, nullptr);
      vorbis_bitrate_addblock(&block_);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp_, &packet) == 1) {
        ogg_stream_packetin(&stream_, &packet);
        ogg_page page;
        while (ogg_stream_pageout(&stream_, &page) != 0) appendPage(page);
      }
    }
  }

  void appendPage(const ogg_page& page) {
    // The page points into memory owned by stream_, so its bytes are copied before the next libogg
    // call.
    out_.insert(out_.end(), page.header, page.header + page.header_len);
    out_.insert(out_.end(), page.body, page.body + page.body_len);
  }

  std::vector<uint8_t>& out_;
  vorbis_info info_;
  vorbis_comment comment_;
  vorbis_dsp_state dsp_;
  vorbis_block block_;
  ogg_stream_state stream_;
};

}  // namespace

class VorbisWriter::Session : public Encoder {
 public:
  using Encoder::Encoder;
};

VorbisWriter::VorbisWriter(int channels, int rate, float quality, uint32_t serial)
    : channels_(channels) {
  if (channels < 1 || rate < 1) throw std::invalid_argument("channels and rate must be positive");
  session_ = std::make_unique<Session>(channels, rate, quality, serial, out_);
  session_->writeHeaders();
}

VorbisWriter::~VorbisWriter() = default;

void VorbisWriter::write(const int16_t* interleaved, long frames) {
  // 2500 frames go in as 1024, 1024 and 452; zero frames skip the loop.
  for (long done = 0; done < frames; done += kChunkFrames) {
    const long count = std::min(kChunkFrames, frames - done);
    session_->writeFrames(interleaved + done * channels_, count, channels_);
  }
}

std::vector<uint8_t> VorbisWriter::finish() {
  session_->finish();
  // The session refers to out_, so it is destroyed before the bytes are moved away.
  session_.reset();
  return std::move(out_);
}

std::vector<uint8_t> encodeVorbis(const std::vector<int16_t>& interleaved, int channels, int rate,
                                  float quality, uint32_t serial) {
  VorbisWriter writer(channels, rate, quality, serial);
  // The constructor has already rejected channels below 1, so the division is defined. It drops an
  // incomplete last frame: 7 stereo samples give 3 frames.
  writer.write(interleaved.data(), static_cast<long>(interleaved.size()) / channels);
  return writer.finish();
}

}  // namespace media
