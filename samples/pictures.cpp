/*
 * Draws each picture as a function from a position to a colour. render calls that function four
 * times per pixel and averages the results, while shadeHorizon and shadeRings build the colour
 * from back to front, each layer mixing over the one behind. Positions are in picture widths on
 * both axes, so circles stay round. Nothing depends on a clock or a random source, so the same
 * size gives the same picture.
 */
#include "samples/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace media {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Channels run from 0 to 1 for display, but glows and highlights may add up to more; render clamps
// them at the end.
struct Colour {
  double r, g, b;
};

Colour operator+(Colour a, Colour b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Colour operator*(Colour a, double k) {
  return {a.r * k, a.g * k, a.b * k};
}

Colour mix(Colour a, Colour b, double t) {
  return a * (1 - t) + b * t;
}

double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

// Rises from 0 at edge0 to 1 at edge1 with a level start and finish, and is 0.5 halfway. The edges
// must differ, since their distance is a divisor.
double smoothstep(double edge0, double edge1, double v) {
  const double t = clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// Rounding down keeps negative input in step: -0.25 gives 0.75.
double fract(double v) {
  return v - std::floor(v);
}

// A hue on the colour wheel (0..1) at full saturation and value.
Colour hue(double h) {
  // Each channel is the same trapezoid shifted by a third of the wheel. For h = 0 red gets |0 - 3|
  // - 1 = 2, clamped to 1, while green and blue get 0.
  auto channel = [h](double offset) { return clamp01(std::fabs(fract(h + offset) * 6 - 3) - 1); };
  return {channel(0), channel(2.0 / 3), channel(1.0 / 3)};
}

// A stable pseudo-random value in 0..1 for integer coordinates.
double hash(int x, int y) {
  // The arithmetic is unsigned because it is meant to wrap, which signed integers must not do.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>(h ^ (h >> 16)) / 4294967295.0;
}

using Shader = std::function<Colour(double u, double v)>;

// Renders `shade` (u across 0..1, v down 0..1 scaled to the same units as u)
// with 2 x 2 samples per pixel for smooth edges.
decode::RgbImage render(int width, int height, const Shader& shade) {
  decode::RgbImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 3)};
  // Both axes use this scale, so v ends at height / width: 1.2 for a picture of 500 x 600.
  const double scale = 1.0 / width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Colour sum{0, 0, 0};
      for (int s = 0; s < 4; ++s) {
        // The two bits of s choose the column and the row of the sample, at 0.25 or 0.75 of the
        // pixel.
        sum = sum + shade((x + 0.25 + 0.5 * (s & 1)) * scale, (y + 0.25 + 0.5 * (s >> 1)) * scale);
      }
      uint8_t* out = &image.rgb[(size_t(y) * width + x) * 3];
      // Clamped before the cast, because a sum above 1 would not fit the byte.
      out[0] = static_cast<uint8_t>(std::lround(clamp01(sum.r / 4) * 255));
      out[1] = static_cast<uint8_t>(std::lround(clamp01(sum.g / 4) * 255));
      out[2] = static_cast<uint8_t>(std::lround(clamp01(sum.b / 4) * 255));
    }
  }
  return image;
}

// --- The horizon picture -------------------------------------------------

struct Horizon {
  double horizon;  // v of the horizon line
  double sunX, sunY, sunRadius;
};

Colour sky(const Horizon& h, double u, double v) {
  const double t = clamp01(v / h.horizon);
  // Squaring t holds the dark colour longer at the top and brings the glow in near the horizon.
  Colour base = mix(Colour{0.08, 0.02, 0.22}, Colour{0.95, 0.35, 0.35}, t * t);
  const double plasma = std::sin(u * 19 + std::sin(v * 23) * 2) + std::sin(v * 31 - u * 7) +
                        std::sin((u + v) * 13 + std::sin(u * 11));
  base = base + Colour{0.10, 0.02, 0.12} * (plasma / 3);
  // Stars fill whole cells 1/160 of the width across. About 1.5 % of the cells pass the test, and
  // none in the lowest 30 % of the sky.
  const int cellX = static_cast<int>(u * 160), cellY = static_cast<int>(v * 160);
  if (hash(cellX, cellY) > 0.985 && v < h.horizon * 0.7) base = base + Colour{0.7, 0.7, 0.8};
  return base;
}

// The sun: yellow to magenta, cut by horizontal gaps that widen downwards.
Colour sun(const Horizon& h, double u, double v, Colour behind) {
  const double d = std::hypot(u - h.sunX, v - h.sunY);
  const double inside = 1 - smoothstep(h.sunRadius - 0.002, h.sunRadius + 0.002, d);
  // Here d is at least 0.002 beyond the radius, so the divisor stays above 0.02. The glow is at
  // half strength 0.02 outside the rim.
  if (inside <= 0) return behind + Colour{0.5, 0.15, 0.2} * (0.02 / (d - h.sunRadius + 0.02));
  const double t = clamp01((v - (h.sunY - h.sunRadius)) / (2 * h.sunRadius));
  const Colour disc = mix(Colour{1.0, 0.9, 0.3}, Colour{1.0, 0.2, 0.6}, t);
  const double band = fract((v - h.sunY) * 70);
  // The gap is the share of each band cut away: 0 at the sun's centre, a quarter halfway down and
  // a half at its lower rim. Above the centre it is 0, so no band is cut.
  const double gap = v > h.sunY ? (v - h.sunY) / h.sunRadius * 0.5 : 0;
  return mix(behind, disc, band < gap ? 0 : inside);
}

// Added to a v that runs downwards, so a negative value lifts the ridge.
double ridge(double u) {
  return 0.035 * std::sin(u * 9 + 1) + 0.02 * std::sin(u * 23 + 2) + 0.01 * std::sin(u * 61);
}

Colour floor(const Horizon& h, double u, double v) {
  // Perspective makes distance the inverse of the drop below the horizon: 0.05 below gives depth
  // 1, 0.1 below gives 0.5. The caller must pass v beyond h.horizon, or the divisor is zero or
  // negative.
  const double depth = 0.05 / (v - h.horizon);
  const double across = (u - 0.5) * depth * 8;
  const double along = depth * 6;
  // `across` is negative left of the middle, and a plain cast would join the two columns around 0
  // into one; `along` is always positive here.
  const bool dark = (static_cast<int>(std::floor(across)) + static_cast<int>(along)) % 2 == 0;
  Colour base = dark ? Colour{0.06, 0.01, 0.12} : Colour{0.28, 0.07, 0.40};
  // Cyan lines run across, pink ones into the distance; they whiten where
  // they cross.
  const double lineX = std::min(fract(across), 1 - fract(across)) / (depth * 0.08);
  // Dividing by depth makes up for the shrinking of the squares, so the pink lines keep one width
  // on the screen, while the cyan ones get thicker towards the viewer.
  const double lineZ = std::min(fract(along), 1 - fract(along)) / (depth * 0.08);
  base = base + Colour{1.0, 0.3, 0.8} * std::exp(-lineX * lineX) +
         Colour{0.1, 0.9, 1.0} * std::exp(-lineZ * lineZ);
  // 1 at the horizon and about a half 0.05 below it, which veils the rows where the squares become
  // too small to draw.
  const double fog = std::exp(-(v - h.horizon) * 14);
  base = mix(base, Colour{0.9, 0.35, 0.45}, fog * 0.8);
  // The sun's reflection: a streak down the floor, brightest at the horizon.
  const double streak = (u - h.sunX) / (h.sunRadius * 0.6);
  return base + Colour{0.9, 0.45, 0.25} * (std::exp(-streak * streak) * fog * 0.7);
}

Colour shadeHorizon(const Horizon& h, double u, double v) {
  if (v > h.horizon) return floor(h, u, v);
  Colour c = sun(h, u, v, sky(h, u, v));
  const double top = h.horizon - 0.06 + ridge(u);
  const double hill = smoothstep(top - 0.002, top + 0.002, v);
  const Colour rock =
      mix(Colour{0.12, 0.03, 0.2}, Colour{0.3, 0.05, 0.3}, 0.5 + 0.5 * std::sin(u * 140 + v * 90));
  return mix(c, rock, hill);
}

// --- The rings picture ---------------------------------------------------

struct Disc {
  double x, y, radius, hue;
};

Colour stripes(double u, double v) {
  const double s = fract((u + v) * 14);
  // One edge rises just before the middle of the period and the other falls at its end, so light
  // and dark stripes are equally wide.
  const double edge = smoothstep(0.45, 0.5, s) - smoothstep(0.95, 1.0, s);
  return mix(Colour{0.02, 0.12, 0.22}, Colour{0.05, 0.3, 0.4}, edge);
}

Colour rings(double u, double v, Colour behind) {
  const double d = std::hypot(u - 0.42, v - 0.36);
  const double wave = 0.5 + 0.5 * std::cos(d * 2 * kPi * 18);
  // This makes 18 rings per picture width, which fade out between 0.25 and 0.45 from their centre.
  const double fade = 1 - smoothstep(0.25, 0.45, d);
  return mix(behind, hue(d * 2.2 + 0.55) * (0.35 + 0.65 * wave), fade * 0.85);
}

// A filled shape with a light outline; `distance` is negative inside.
Colour outlined(Colour behind, double distance, Colour fill) {
  const double body = 1 - smoothstep(-0.002, 0.002, distance);
  // The rim straddles the edge: full within 0.002 on either side and gone at 0.005.
  const double rim = 1 - smoothstep(0.002, 0.005, std::fabs(distance));
  return mix(mix(behind, fill, body * 0.9), Colour{1, 1, 0.95}, rim);
}

// An upright triangle whose apex is `size` / 2 above (cx, cy).
double triangleDistance(double u, double v, double cx, double cy, double size) {
  // The absolute value folds the two slanted sides into one. The larger of the distances to base
  // and side is negative only when the point is inside both.
  const double x = std::fabs(u - cx), y = v - cy;
  return std::max(y - size * 0.35, (x * 0.866 - y * 0.5) - size * 0.25);
}

double boxDistance(double u, double v, double cx, double cy, double hw, double hh) {
  return std::max(std::fabs(u - cx) - hw, std::fabs(v - cy) - hh);
}

Colour shadeRings(double u, double v) {
  // The order of the calls is the order of drawing, as each takes the colour so far as its
  // background.
  Colour c = rings(u, v, stripes(u, v));
  static const Disc discs[] = {{0.78, 0.18, 0.07, 0.12},
                               {0.86, 0.52, 0.045, 0.33},
                               {0.15, 0.62, 0.06, 0.8},
                               {0.62, 0.66, 0.035, 0.05}};
  for (const Disc& d : discs) {
    c = outlined(c, std::hypot(u - d.x, v - d.y) - d.radius, hue(d.hue) * 0.9);
  }
  c = outlined(c, triangleDistance(u, v, 0.2, 0.16, 0.16), Colour{0.95, 0.75, 0.2});
  c = outlined(c, boxDistance(u, v, 0.4, 0.64, 0.07, 0.035), Colour{0.6, 0.2, 0.8});
  c = outlined(c, boxDistance(u, v, 0.9, 0.28, 0.025, 0.08), Colour{0.2, 0.8, 0.5});
  return c;
}

}  // namespace

decode::RgbImage drawHorizon(int width, int height) {
  const double bottom = static_cast<double>(height) / width;
  // Everything scales with the height, so the layout holds for other shapes. At 500 x 600 the
  // horizon lies at 0.696 and the sun, centred at 0.432 with radius 0.24, ends just above it.
  const Horizon h{bottom * 0.58, 0.5, bottom * 0.36, bottom * 0.2};
  return render(width, height, [&h](double u, double v) { return shadeHorizon(h, u, v); });
}

decode::RgbImage drawRings(int width, int height) {
  return render(width, height, shadeRings);
}

}  // namespace media
