// The one filter of the scaling rules, along one axis: which source pixels
// each output pixel takes, and with what weights. The player's scaler and
// the capture tool's --size frames both build their taps here.
#pragma once

#include <vector>

#include "platform/scale/scale_layout.h"

namespace scale {

// Weights are in 256ths: the scaler's kernels weigh 8-bit channels in 16 bits.
constexpr int kWeightOne = 256;

struct Taps {
  int first = 0;             // the first source pixel taken
  std::vector<int> weights;  // of pixels first, first + 1, ...: at least one, summing to kWeightOne
};

// Nearest-neighbour: each output pixel takes the source pixel under its centre.
std::vector<Taps> nearestTaps(int source, int target);

// A triangle filter over the source enlarged `factor` times (each source
// pixel a run of `factor` pixels): output pixel x weighs the enlarged pixels
// whose centres lie within `radius` enlarged pixels of its own centre,
// (x + 1/2) * enlarged / target, by 1 - distance / radius; the weights are
// summed per source pixel and normalised, so the picture's edges keep their
// brightness. A radius of 1 is linear interpolation of the enlargement.
std::vector<Taps> triangleTaps(int source, int target, int factor, double radius);

// The taps of one axis of `layout` (source pixels to layout's target ones).
// Nearest-neighbour where the layout is not linear; otherwise the sharp rule:
// the triangle over the layout's enlargement, one enlarged pixel wide either
// side, and one output pixel wide where the output is smaller than the source
// itself (so that every source pixel counts). Where the enlargement covers the
// output, each output pixel so takes at most two neighbouring source pixels.
std::vector<Taps> layoutTaps(int source, int target, const PictureLayout& layout);

}  // namespace scale
