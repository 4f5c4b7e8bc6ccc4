// The adventure map's pictures and the star pictures it loads at start-up
// (the map's stars and the larger ones of the game screen).
#include <algorithm>
#include <cmath>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

// A five-pointed star: filled (1), empty outline (0) or gold (2).
Picture star_picture(int size, int kind) {
  Picture pic(size, size);
  const float c = size * 0.5f;
  const std::vector<float> pts = star_points(c, c + size * 0.03f, size * 0.48f, size * 0.2f, 5, 0);
  const Colour rim{0.35f, 0.2f, 0.05f, 1};
  const Colour fill = kind == 0 ? Colour{0.3f, 0.25f, 0.2f, 0.45f}
                                : (kind == 2 ? Colour{1.0f, 0.8f, 0.15f, 1} : Colour{0.95f, 0.9f, 0.55f, 1});
  const float rim_width = std::max(1.5f, size * 0.045f);
  paint(pic, [&](float x, float y) {
    float d = sd_polygon(x, y, pts);
    Colour col = d > -rim_width ? rim : fill;
    return with_alpha(col, col.a * cover(d));
  });
  return pic;
}

const Colour kIron{0.45f, 0.45f, 0.5f, 1}, kIronDark{0.2f, 0.2f, 0.24f, 1};
const Colour kStone{0.55f, 0.5f, 0.42f, 1}, kStoneDark{0.3f, 0.26f, 0.2f, 1};

Colour shade(const Colour& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The marker over the current page's dot.
Picture page_marker() {
  Picture pic(36, 36);
  paint(pic, [](float x, float y) {
    const float d = sd_circle(x, y, 18, 18, 16);
    const Colour c = d > -3.0f ? Colour{0.45f, 0.28f, 0.05f, 1} : Colour{1.0f, 0.82f, 0.3f, 1};
    return with_alpha(c, cover(d));
  });
  return pic;
}

// Two chains crossing over a level button's disc, whose middle stands
// kDiscRise above the button's centre; every point of their diagonals is
// covered, so the chain hides what lies under it.
constexpr int kDiscRise = 8;
Picture chain() {
  const int size = 84;
  Picture pic(size, size + 2 * kDiscRise);
  const float c = size * 0.5f;
  paint(pic, [=](float x, float y) {
    float d = 1e9f;
    bool dark = false;
    for (int diagonal = 0; diagonal < 2; ++diagonal) {
      // Distance along and across the diagonal.
      const float dx = x - c, dy = y - c;
      const float along = diagonal == 0 ? (dx + dy) * 0.7071f : (dx - dy) * 0.7071f;
      const float across = diagonal == 0 ? (dy - dx) * 0.7071f : (dx + dy) * 0.7071f;
      // Links of 14 along, 12 across, each overlapping the next.
      const float link = std::round(along / 11.0f) * 11.0f;
      const float ld = std::hypot((along - link) / 7.0f, across / 6.0f) * 6.0f - 6.0f;
      const float extent = std::fabs(along) - 38.0f;
      const float dd = std::max(ld, extent);
      if (dd < d) {
        d = dd;
        dark = std::hypot((along - link) / 3.5f, across / 2.5f) < 1.0f;
      }
    }
    Colour col = d > -1.5f ? kIronDark : (dark ? mix(kIron, kIronDark, 0.5f) : kIron);
    return with_alpha(col, cover(d));
  });
  return pic;
}

// Behind a main-mode level's preview: a small window on a level, the sky
// over the hills with the floor row's strip along its foot, as tall as the
// minigames' door. Drawn centred 154 below the panel's middle, it reaches
// from 130 above that middle (under the stars) to 196 below it (inside the
// panel's rim); the board's stones stand on the strip, their floor row at
// 148 to 170 below the middle. The picture is clear under the window.
Picture preview_floor() {
  constexpr int w = 262, top = 154 - 130, bottom = 154 + 196, h = 2 * 154;
  constexpr float floor_top = 154 + 148 - 2, floor_bottom = 154 + 176;
  Picture pic(w, 2 * h);
  const Colour sky_top{0.45f, 0.65f, 0.85f, 1}, sky_low{0.8f, 0.88f, 0.85f, 1}, hill{0.45f, 0.6f, 0.35f, 1};
  paint(pic, 0, top, w, bottom - top, [=](float x, float ly) {
    const float y = ly + top;
    const float frame = sd_box(x, y, w * 0.5f, (top + bottom) * 0.5f, w * 0.5f - 2, (bottom - top) * 0.5f - 2, 10);
    if (frame > -6.0f) return with_alpha(frame > -2.5f ? kStoneDark : kStone, cover(frame));
    if (y > floor_top && y < floor_bottom) {
      Colour col = mix(kStone, kStoneDark, (y - floor_top) / (floor_bottom - floor_top));
      if (y < floor_top + 2.5f || std::fmod(x + 21.6f - 26.0f, 21.6f) < 1.5f) col = kStoneDark;
      return col;
    }
    const float ridge = 230 + 18 * std::sin(x * 0.035f) + 8 * std::sin(x * 0.09f + 1);
    if (y > ridge) return mix(hill, shade(hill, 0.7f), (y - ridge) / 120.0f);
    return mix(sky_top, sky_low, (y - top) / (ridge - top));
  });
  return pic;
}

// The temple door behind a minigame level's preview: a stone arch round a
// dark doorway.
Picture preview_door() {
  const int w = 340, h = 320;
  Picture pic(w, h);
  paint(pic, [=](float x, float y) {
    const float outer = std::min(sd_box(x, y, w * 0.5f, h * 0.6f, 165, h * 0.4f - 2, 4),
                                 sd_circle(x, y, w * 0.5f, 158.0f, 152.0f));
    const float inner = std::min(sd_box(x, y, w * 0.5f, h * 0.62f, 125, h * 0.38f - 10, 2),
                                 sd_circle(x, y, w * 0.5f, 168.0f, 118.0f));
    const float d = std::max(outer, y - (h - 2.0f));
    if (inner < 0 && y < h - 12.0f) return with_alpha(Colour{0.12f, 0.1f, 0.08f, 1}, cover(d));
    Colour col = mix(kStone, kStoneDark, std::clamp(-inner / 40.0f, 0.0f, 1.0f));
    if (inner < 3.0f || d > -3.0f) col = kStoneDark;
    return with_alpha(col, cover(d));
  });
  return pic;
}

}  // namespace

bool write_map(const fs::path& data) {
  // The map's stars stand 22 to 28 apart in their rows (26 in the preview,
  // under its title, and 28 in the difficulty dialog): one star fits.
  for (int kind = 0; kind <= 2; ++kind) {
    const std::string name = "star" + std::to_string(kind) + ".png";
    if (!write_png(data / "map" / name, star_picture(26, kind))) return false;
    if (!write_png(data / "game" / name, star_picture(64, kind))) return false;
  }
  const fs::path map = data / "map";
  return write_png(map / "navfull.png", page_marker()) && write_png(map / "chain.png", chain()) &&
         write_png(map / "downbackmap.png", preview_floor()) &&
         write_png(map / "previewtempledoor.png", preview_door());
}

}  // namespace sampledata
