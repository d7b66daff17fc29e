// Two rows' conversion with AVX2, 16 pixels a step: the same integers as the
// plain form (yuv_levels.h), eight lanes at a time. Built for AVX2 alone;
// yuv_frame.cpp calls it only where the processor has it.
#if defined(__x86_64__)
#include <immintrin.h>

#include <bit>

#include "programs/capture/yuv_levels.h"

namespace capture::yuv {
namespace {

#define DRIFNOX_AVX2 [[gnu::target("avx2"), gnu::always_inline]] inline

// n / d for every lane, n below 2^31, by one multiply of 32 x 32 bits
// (Granlund and Montgomery): with k = 31 + the bits of d - 1 and
// m = ceil(2^k / d), m d - 2^k <= 2^(k - 31), so (n m) >> k is exact.
template <uint32_t kDivisor>
struct Divide {
  static constexpr int kShift = 31 + std::bit_width(kDivisor - 1);
  static constexpr uint64_t kMagic = ((uint64_t{1} << kShift) + kDivisor - 1) / kDivisor;
  static_assert(kMagic < (uint64_t{1} << 32));
  static_assert(kMagic * kDivisor - (uint64_t{1} << kShift) <= (uint64_t{1} << (kShift - 31)));
  DRIFNOX_AVX2 static __m256i of(__m256i n) {
    const __m256i magic = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(kMagic)));
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(n, magic), kShift);
    // The odd lanes' quotients land in the high halves of their products.
    const __m256i odd =
        _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(n, 32), magic), kShift - 32);
    return _mm256_blend_epi32(even, odd, 0xAA);
  }
};

// Level L::of of every lane.
template <typename L>
DRIFNOX_AVX2 __m256i levels(__m256i s) {
  const __m256i n = _mm256_add_epi32(_mm256_mullo_epi32(s, _mm256_set1_epi32(L::kScale)),
                                     _mm256_set1_epi32(L::kOffset));
  const __m256i level = Divide<L::kDivisor>::of(n);
  const __m256i rest =
      _mm256_sub_epi32(n, _mm256_mullo_epi32(level, _mm256_set1_epi32(L::kDivisor)));
  const __m256i halfway = _mm256_cmpeq_epi32(rest, _mm256_setzero_si256());
  const __m256i odd = _mm256_and_si256(level, _mm256_set1_epi32(1));
  return _mm256_add_epi32(_mm256_sub_epi32(level, _mm256_and_si256(halfway, odd)),
                          _mm256_set1_epi32(16));
}

// Eight pixels' channels and luma sums.
struct Pixels {
  __m256i red, blue, sum;
};

template <typename M, bool kRedHigh>
DRIFNOX_AVX2 Pixels load(const uint32_t* at) {
  const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  // The low and high bytes as the two 16-bit halves of each lane, green
  // alone in the low half: two multiply-adds make the sum.
  const __m256i bytes = _mm256_set1_epi32(0x00FF00FF);
  const __m256i outer = _mm256_and_si256(pixels, bytes);
  const __m256i green = _mm256_and_si256(_mm256_srli_epi32(pixels, 8), _mm256_set1_epi32(0xFF));
  constexpr int32_t kLow = kRedHigh ? M::kBlueWeight : M::kRedWeight;
  constexpr int32_t kHigh = kRedHigh ? M::kRedWeight : M::kBlueWeight;
  const __m256i sum =
      _mm256_add_epi32(_mm256_madd_epi16(outer, _mm256_set1_epi32(kHigh << 16 | kLow)),
                       _mm256_madd_epi16(green, _mm256_set1_epi32(M::kGreenWeight)));
  const __m256i low = _mm256_and_si256(outer, _mm256_set1_epi32(0xFF));
  const __m256i high = _mm256_srli_epi32(outer, 16);
  return {kRedHigh ? high : low, kRedHigh ? low : high, sum};
}

// 16 lanes of levels (0-255) as 16 bytes in order.
DRIFNOX_AVX2 __m128i bytesOf(__m256i first, __m256i second) {
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(first, second), 0xD8);
  return _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// The 2 x 2 blocks' sums of unit C - luma sum (C red or blue) for 16
// columns of two rows, as eight lanes in order.
template <typename M>
DRIFNOX_AVX2 __m256i blockSums(__m256i topLeft, __m256i bottomLeft, __m256i sumsLeft,
                               __m256i topRight, __m256i bottomRight, __m256i sumsRight) {
  const __m256i unit = _mm256_set1_epi32(M::kWhole);
  const __m256i left =
      _mm256_sub_epi32(_mm256_mullo_epi32(_mm256_add_epi32(topLeft, bottomLeft), unit), sumsLeft);
  const __m256i right = _mm256_sub_epi32(
      _mm256_mullo_epi32(_mm256_add_epi32(topRight, bottomRight), unit), sumsRight);
  return _mm256_permute4x64_epi64(_mm256_hadd_epi32(left, right), 0xD8);
}

template <typename M, bool kRedHigh>
[[gnu::target("avx2")]] int convertPair(const uint32_t* top, const uint32_t* bottom, int count,
                                        uint8_t* lumaTop, uint8_t* lumaBottom, uint8_t* cb,
                                        uint8_t* cr) {
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const Pixels a = load<M, kRedHigh>(top + x), b = load<M, kRedHigh>(top + x + 8);
    const Pixels c = load<M, kRedHigh>(bottom + x), d = load<M, kRedHigh>(bottom + x + 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lumaTop + x),
                     bytesOf(levels<typename M::Luma>(a.sum), levels<typename M::Luma>(b.sum)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lumaBottom + x),
                     bytesOf(levels<typename M::Luma>(c.sum), levels<typename M::Luma>(d.sum)));
    const __m256i sumsLeft = _mm256_add_epi32(a.sum, c.sum);
    const __m256i sumsRight = _mm256_add_epi32(b.sum, d.sum);
    const __m256i blues = blockSums<M>(a.blue, c.blue, sumsLeft, b.blue, d.blue, sumsRight);
    const __m256i reds = blockSums<M>(a.red, c.red, sumsLeft, b.red, d.red, sumsRight);
    const __m128i chroma =
        bytesOf(levels<typename M::Blue>(_mm256_add_epi32(blues, _mm256_set1_epi32(M::kBlueBias))),
                levels<typename M::Red>(_mm256_add_epi32(reds, _mm256_set1_epi32(M::kRedBias))));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cb + x / 2), chroma);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cr + x / 2), _mm_unpackhi_epi64(chroma, chroma));
  }
  return x;
}

template <typename M>
int convertPairIn(bool redHigh, const uint32_t* top, const uint32_t* bottom, int count,
                  uint8_t* lumaTop, uint8_t* lumaBottom, uint8_t* cb, uint8_t* cr) {
  return redHigh ? convertPair<M, true>(top, bottom, count, lumaTop, lumaBottom, cb, cr)
                 : convertPair<M, false>(top, bottom, count, lumaTop, lumaBottom, cb, cr);
}

}  // namespace

int convertPairAvx2Bt601(bool redHigh, const uint32_t* top, const uint32_t* bottom, int count,
                         uint8_t* lumaTop, uint8_t* lumaBottom, uint8_t* cb, uint8_t* cr) {
  return convertPairIn<Bt601>(redHigh, top, bottom, count, lumaTop, lumaBottom, cb, cr);
}

int convertPairAvx2Bt709(bool redHigh, const uint32_t* top, const uint32_t* bottom, int count,
                         uint8_t* lumaTop, uint8_t* lumaBottom, uint8_t* cb, uint8_t* cr) {
  return convertPairIn<Bt709>(redHigh, top, bottom, count, lumaTop, lumaBottom, cb, cr);
}

}  // namespace capture::yuv
#endif
