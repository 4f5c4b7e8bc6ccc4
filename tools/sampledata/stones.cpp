// The main mode's pictures in "kalder": colour and floor stones, chains, the
// aim beam and arrows, shadows, colourer overlays, the supergem strip and
// granite with its cracks.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

Colour shade_of(const Colour& c, float f) {
  return {std::min(c.r * f, 1.0f), std::min(c.g * f, 1.0f), std::min(c.b * f, 1.0f), c.a};
}

// A rounded stone of 72 x 72 filling its cell, lit from the top left.
Picture stone(const Colour& base, float rim) {
  Picture pic(72, 72);
  paint(pic, [=](float x, float y) {
    float d = sd_box(x, y, 36, 36, 34, 34, 14);
    float light = std::clamp(1.15f - (x + y) / 120.0f, 0.55f, 1.25f);
    Colour c = shade_of(base, light);
    if (d > -rim) c = shade_of(base, 0.45f);
    float shine = std::max(0.0f, 1.0f - std::hypot(x - 24, y - 22) / 12.0f);
    c = mix(c, Colour{1, 1, 1, 1}, 0.6f * shine);
    return with_alpha(c, cover(d));
  });
  return pic;
}

// A vertical chain of three links at x, over a clear cell.
Picture chain(float cx) {
  Picture pic(72, 72);
  paint(pic, [=](float x, float y) {
    float d = 1e9f;
    for (int i = 0; i < 3; ++i) {
      float cy = 12.0f + 24.0f * static_cast<float>(i);
      float ring = std::fabs(sd_box(x, y, cx, cy, 6, 11, 6)) - 2.2f;
      d = std::min(d, ring);
    }
    Colour c = mix(Colour{0.85f, 0.85f, 0.9f, 1}, Colour{0.35f, 0.35f, 0.4f, 1}, std::clamp((x - cx + 8) / 16, 0.0f, 1.0f));
    return with_alpha(c, cover(d));
  });
  return pic;
}

// A soft beam hanging from its handle (48, 0), fading downward.
Picture beam() {
  Picture pic(96, 620);
  paint(pic, [](float x, float y) {
    float across = std::max(0.0f, 1.0f - std::fabs(x - 48) / 46.0f);
    float down = std::max(0.0f, 1.0f - y / 620.0f);
    return with_alpha(Colour{1, 0.97f, 0.8f, 1}, 0.45f * across * across * down);
  });
  return pic;
}

Picture arrow(const Colour& c) {
  Picture pic(40, 32);
  const std::vector<float> tri = {3, 3, 37, 3, 20, 29};
  paint(pic, [&](float x, float y) {
    float d = sd_polygon(x, y, tri);
    Colour col = d > -2.5f ? shade_of(c, 0.5f) : c;
    return with_alpha(col, cover(d));
  });
  return pic;
}

// A dark blob a little below and right of the stone it sits under.
Picture shadow(const Colour& c) {
  Picture pic(96, 96);
  const Colour dark = shade_of(c, 0.15f);
  paint(pic, [=](float x, float y) {
    float d = sd_box(x, y, 54, 54, 34, 34, 16);
    return with_alpha(dark, 0.6f * std::clamp(-d / 8.0f + 0.5f, 0.0f, 1.0f));
  });
  return pic;
}

// A star in the colour with a white core, over a clear cell.
Picture colourer(const Colour& c) {
  Picture pic(72, 72);
  const std::vector<float> pts = star_points(36, 37, 32, 14, 8, 0);
  paint(pic, [&](float x, float y) {
    float d = sd_polygon(x, y, pts);
    float core = std::max(0.0f, 1.0f - std::hypot(x - 36, y - 37) / 16.0f);
    Colour col = mix(d > -2.0f ? shade_of(c, 0.45f) : c, Colour{1, 1, 1, 1}, core);
    return with_alpha(col, cover(d));
  });
  return pic;
}

// Eight cells of 72 x 68: a diamond whose facets turn.
Picture supergem() {
  Picture pic(72 * 8, 68);
  for (int n = 0; n < 8; ++n) {
    const float turn = static_cast<float>(n) * 0.785398f;
    paint(pic, 72 * n, 0, 72, 68, [=](float x, float y) {
      const std::vector<float> gem = {36, 3, 68, 26, 36, 65, 4, 26};
      float d = sd_polygon(x, y, gem);
      float facet = 0.5f + 0.5f * std::sin((x - 36) * 0.18f + turn) * std::cos((y - 30) * 0.12f);
      Colour c = mix(Colour{0.6f, 0.95f, 1, 1}, Colour{0.95f, 0.5f, 1, 1}, facet);
      if (d > -2.5f) c = Colour{0.2f, 0.25f, 0.55f, 1};
      return with_alpha(c, cover(d));
    });
  }
  return pic;
}

// Grey stone with 0, 1 or 2 dark cracks.
Picture granite(int cracks) {
  Picture pic(72, 72);
  const std::vector<std::vector<float>> lines = {{20, 4, 30, 22, 24, 38, 34, 54}, {62, 30, 46, 40, 52, 58, 42, 70}};
  paint(pic, [&](float x, float y) {
    float d = sd_box(x, y, 36, 36, 34, 34, 10);
    float grain = 0.08f * std::sin(x * 1.7f + y * 0.9f) * std::cos(y * 1.3f - x * 0.4f);
    Colour c = shade_of(Colour{0.55f, 0.55f, 0.58f, 1}, std::clamp(1.1f - y / 160.0f + grain, 0.5f, 1.2f));
    if (d > -3.0f) c = Colour{0.25f, 0.25f, 0.28f, 1};
    for (int i = 0; i < cracks; ++i) {
      const std::vector<float>& l = lines[static_cast<size_t>(i)];
      for (size_t s = 0; s + 3 < l.size(); s += 2)
        if (sd_segment(x, y, l[s], l[s + 1], l[s + 2], l[s + 3], 1.4f) < 0) c = Colour{0.12f, 0.1f, 0.1f, 1};
    }
    return with_alpha(c, cover(d));
  });
  return pic;
}

}  // namespace

bool write_stones(const fs::path& data) {
  const fs::path dir = data / "kalder";
  auto put = [&](const std::string& name, const Picture& pic) { return write_png(dir / name, pic); };
  for (int i = 1; i <= 9; ++i)
    if (!put("stone" + std::to_string(i) + ".png", stone(palette(i), 3.0f))) return false;
  if (!put("stone10.png", stone(Colour{0.45f, 0.36f, 0.26f, 1}, 4.0f))) return false;
  const float chain_x[4] = {0, 11, 36, 61};
  for (int i = 1; i <= 3; ++i)
    if (!put("chain" + std::to_string(i) + ".png", chain(chain_x[i]))) return false;
  if (!put("light.png", beam())) return false;
  for (int k = 1; k <= 9; ++k) {
    const std::string n = std::to_string(k);
    if (!put("arrow2" + n + ".png", arrow(palette(k))) || !put("sh" + n + ".png", shadow(palette(k))) ||
        !put("col" + n + ".png", colourer(palette(k))))
      return false;
  }
  if (!put("supergem2.png", supergem())) return false;
  for (int n = 1; n <= 3; ++n)
    if (!put("granite" + std::to_string(n) + ".png", granite(n - 1))) return false;
  return true;
}

}  // namespace sampledata
