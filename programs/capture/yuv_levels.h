// The conversion's integer arithmetic (see yuv_frame.h), shared by its plain
// form (yuv_frame.cpp) and its AVX2 form (yuv_rows_avx2.cpp).
#pragma once

#include <cstdint>

namespace capture::yuv {

// nearbyint(16 + kNumerator * s / kDenominator) for every whole s from 0 to
// kLargest, in 32-bit integers: with n = 2 kNumerator s + kDenominator (below
// 2^31), the level is 16 + n / (2 kDenominator), lowered to the even
// neighbour when the division is exact (s lay halfway). Constants, so the
// compiler divides by multiplying, in vector lanes.
template <uint32_t kNumerator, uint32_t kDenominator, uint32_t kLargest>
struct Level {
  static_assert(uint64_t{2} * kNumerator * kLargest + kDenominator < (uint64_t{1} << 31));
  static constexpr int32_t kLargestSum = kLargest;
  static constexpr uint32_t kScale = 2 * kNumerator;  // n = kScale s + kOffset
  static constexpr uint32_t kOffset = kDenominator;
  static constexpr uint32_t kDivisor = 2 * kDenominator;
  [[gnu::always_inline]] static uint32_t of(uint32_t s) {
    const uint32_t n = kScale * s + kOffset;
    const uint32_t level = n / kDivisor;
    const uint32_t halfway = n - level * kDivisor == 0;
    return 16 + level - (halfway & level & 1);
  }
};

// A matrix by its luma weights of red, green and blue in 1/kUnit, as the
// standards give them. With luma' = (wr R + wg G + wb B) / unit, the
// per-pixel sums its levels take are:
//   Y:  s = wr R + wg G + wb B, so Y = 16 + 219 s / (255 unit);
//   Cb: s = the 2 x 2 pixels' sum of unit B - (wr R + wg G + wb B), plus
//       4 * 255 (unit - wb) to make it positive, so that
//       Cb = 128 + 224 (B - luma') / (255 * 2 (1 - Kb)) averaged
//          = 16 + 28 s / (255 (unit - wb));
//   Cr: the same with red.
template <int32_t kRed, int32_t kGreen, int32_t kBlue, int32_t kUnit>
struct Matrix {
  static constexpr int32_t kRedWeight = kRed, kGreenWeight = kGreen, kBlueWeight = kBlue;
  static constexpr int32_t kWhole = kUnit;
  static constexpr int32_t kBlueBias = 4 * 255 * (kUnit - kBlue);
  static constexpr int32_t kRedBias = 4 * 255 * (kUnit - kRed);
  using Luma = Level<219, 255 * kUnit, 255 * kUnit>;
  using Blue = Level<28, 255 * (kUnit - kBlue), 2 * kBlueBias>;
  using Red = Level<28, 255 * (kUnit - kRed), 2 * kRedBias>;
};
using Bt601 = Matrix<299, 587, 114, 1000>;
using Bt709 = Matrix<2126, 7152, 722, 10000>;

// Converts two rows of `count` 32-bit pixels (red high or low) with AVX2, 16
// at a time; returns how many it converted, the rest left to the caller.
int convertPairAvx2Bt601(bool redHigh, const uint32_t* top, const uint32_t* bottom, int count,
                         uint8_t* lumaTop, uint8_t* lumaBottom, uint8_t* cb, uint8_t* cr);
int convertPairAvx2Bt709(bool redHigh, const uint32_t* top, const uint32_t* bottom, int count,
                         uint8_t* lumaTop, uint8_t* lumaBottom, uint8_t* cb, uint8_t* cr);

}  // namespace capture::yuv
