/*
 * Turns shape formulas into RGBA bytes. A shader gets the centre of a pixel from paint, usually
 * sends it through a signed-distance function and cover, and returns a colour whose alpha holds
 * the coverage, which blend lays over the pixel. Later paints therefore lie on top of earlier
 * ones, and callers must work from back to front.
 */
#include "tools/sampledata/picture.h"

#include <algorithm>
#include <cmath>

namespace sampledata {

Colour mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Colour with_alpha(const Colour& c, float a) { return {c.r, c.g, c.b, a}; }

Colour palette(int i) {
  static const Colour colours[10] = {
      {1.0f, 1.0f, 1.0f, 1}, {0.90f, 0.15f, 0.12f, 1}, {0.15f, 0.40f, 0.95f, 1},
      {0.20f, 0.80f, 0.25f, 1}, {0.98f, 0.85f, 0.15f, 1}, {0.65f, 0.25f, 0.85f, 1},
      {0.98f, 0.55f, 0.10f, 1}, {0.15f, 0.85f, 0.90f, 1}, {0.98f, 0.45f, 0.75f, 1},
      {0.92f, 0.92f, 0.88f, 1},
  };
  // An index outside 1..9 falls back to white instead of reading past the table, so a caller may
  // pass 10.
  return colours[(i >= 1 && i <= 9) ? i : 0];
}

Picture::Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}

void Picture::blend(int x, int y, const Colour& c, float coverage) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (sa <= 0.0f) return;
  uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  // The bytes under zero alpha carry no colour worth mixing in, so they are replaced.
  if (p[3] == 0) {  // onto a clear pixel: the source as it is
    p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
    p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
    p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
    p[3] = static_cast<uint8_t>(std::lround(sa * 255.0f));
    return;
  }
  float da = p[3] / 255.0f;
  float oa = sa + da * (1.0f - sa);
  auto channel = [&](float s, uint8_t d) {
    // Straight alpha needs the division by oa: half-opaque over half-opaque gives oa = 0.75, and
    // sa above zero keeps oa from being zero.
    float v = (s * sa + d / 255.0f * da * (1.0f - sa)) / oa;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  p[0] = channel(c.r, p[0]);
  p[1] = channel(c.g, p[1]);
  p[2] = channel(c.b, p[2]);
  p[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
}

void paint(Picture& pic, int x0, int y0, int w, int h, const Shader& shade) {
  for (int y = std::max(0, y0); y < std::min(pic.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(pic.width, x0 + w); ++x) {
      Colour c = shade(static_cast<float>(x - x0) + 0.5f, static_cast<float>(y - y0) + 0.5f);
      if (c.a > 0.0f) pic.blend(x, y, c);
    }
}

float sd_circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float sd_box(float x, float y, float cx, float cy, float hw, float hh, float radius) {
  float qx = std::fabs(x - cx) - hw + radius;
  // Shrinking the box by radius and subtracting it again at the end rounds the corners without
  // moving the sides: at x = cx + hw on the middle row qx equals radius, and the result is 0.
  float qy = std::fabs(y - cy) - hh + radius;
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float sd_segment(float x, float y, float ax, float ay, float bx, float by, float half_thickness) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  // Two equal end points would divide by zero; t = 0 makes it the distance to a point.
  float t = len2 > 0.0f ? std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f) : 0.0f;
  return std::hypot(px - dx * t, py - dy * t) - half_thickness;
}

float sd_polygon(float x, float y, const std::vector<float>& xy) {
  size_t n = xy.size() / 2;
  if (n < 3) return 1e9f;
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    d = std::min(d, sd_segment(x, y, xi, yi, xj, yj, 0.0f));
    // Ends on different sides of the row also guarantee yj - yi is not zero.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside ? -d : d;
}

std::vector<float> star_points(float cx, float cy, float outer, float inner, int n, float turn_deg) {
  std::vector<float> pts;
  const float pi = 3.14159265f;
  for (int i = 0; i < 2 * n; ++i) {
    float r = (i % 2 == 0) ? outer : inner;
    // Since y grows downwards, -90 degrees puts the first tip at the top.
    float a = (turn_deg - 90.0f) * pi / 180.0f + static_cast<float>(i) * pi / static_cast<float>(n);
    pts.push_back(cx + r * std::cos(a));
    pts.push_back(cy + r * std::sin(a));
  }
  return pts;
}

// With soft = 6 the edge fades from d = -3 to d = 3.
float cover(float d, float soft) { return std::clamp(0.5f - d / soft, 0.0f, 1.0f); }

}  // namespace sampledata
