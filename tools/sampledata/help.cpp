// The pictures the help pages' demonstrations are drawn with: the main
// mode's stones and overlays, the time bar, and the ball and match-3
// pieces. They belong to those areas, whose own writers come first; this
// writer fills in only the files still missing, so the help pages can be
// shown whatever the other areas have written so far.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <system_error>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

// Scales red, green and blue and caps them at 1, so a factor above 1 brightens without overflow:
// 0.9 at 1.2 gives 1.08, stored as 1. Alpha passes through unchanged.
Colour shade_of(const Colour& c, float f) {
  return {std::min(c.r * f, 1.0f), std::min(c.g * f, 1.0f), std::min(c.b * f, 1.0f), c.a};
}

// An existing file counts as success whatever it holds, and make is then not called, so no drawing
// time is spent on it. With the error code, a failed existence check does not throw but reads as
// missing, and the picture is drawn and written.
bool write_missing(const fs::path& file, const std::function<Picture()>& make) {
  std::error_code ec;
  if (fs::exists(file, ec)) return true;
  return write_png(file, make());
}

// A rounded gem of w x h lit from the top left.
Picture gem(int w, int h, const Colour& base) {
  Picture pic(w, h);
  const float cx = static_cast<float>(w) * 0.5f, cy = static_cast<float>(h) * 0.5f;
  paint(pic, [=](float x, float y) {
    // The half sizes stop 2 pixels short of the picture's edge to leave room for the soft rim. The
    // corner radius follows the shorter side: 14.4 for a 72 x 72 stone, 3.2 for the 1330 x 16
    // line.
    const float d = sd_box(x, y, cx, cy, cx - 2, cy - 2, std::min(cx, cy) * 0.4f);
    // The factor falls along the diagonal from 1.2 at the top left through 0.8 at the centre; the
    // bottom right would reach 0.4 and is held at 0.6.
    Colour c = shade_of(base, std::clamp(1.2f - (x + y) / (2.5f * (cx + cy)), 0.6f, 1.25f));
    if (d > -3) c = shade_of(base, 0.45f);
    // The base's own alpha scales the coverage, which keeps the match-3 tile (alpha 0.5) half
    // transparent.
    return with_alpha(c, base.a * cover(d));
  });
  return pic;
}

// The shade depends on y alone, from 1.2 at the top to 0.7 at the bottom, so pieces of different
// widths join without a visible seam.
Picture bar(int w, int h, const Colour& c) {
  Picture pic(w, h);
  paint(pic, [=](float, float y) { return shade_of(c, 1.2f - 0.5f * y / static_cast<float>(h)); });
  return pic;
}

Picture ring(int size, const Colour& c, float thickness) {
  Picture pic(size, size);
  const float m = static_cast<float>(size) * 0.5f;
  // The absolute distance turns the circle into a band centred on radius m - thickness. Size 72
  // with thickness 8 covers radii 24 to 32; size 60 with 14 covers 9 to 23.
  paint(pic, [=](float x, float y) { return with_alpha(c, cover(std::fabs(sd_circle(x, y, m, m, m - thickness)) - thickness * 0.5f)); });
  return pic;
}

bool write_stones(const fs::path& dir) {
  for (int n = 1; n <= 10; ++n)
    if (!write_missing(dir / ("stone" + std::to_string(n) + ".png"), [n] { return gem(72, 72, palette(n)); }))
      return false;
  if (!write_missing(dir / "light.png", [] {
        Picture pic(96, 620);
        paint(pic, [](float x, float y) {
          // Clamped before it is squared below: beyond 46 pixels from the middle the value is
          // negative, and its square would light the margins again.
          const float across = std::max(0.0f, 1 - std::fabs(x - 48) / 46);
          return with_alpha(Colour{1, 0.97f, 0.8f, 1}, 0.45f * across * across * std::max(0.0f, 1 - y / 620));
        });
        return pic;
      }))
    return false;
  for (int n = 1; n <= 3; ++n)
    if (!write_missing(dir / ("chain" + std::to_string(n) + ".png"), [n] {
          Picture pic(72, 72);
          // The variants differ in where the chain hangs: x = 18, 36 or 54.
          const float at = 18.0f * static_cast<float>(n);
          paint(pic, [=](float x, float y) {
            float d = 1e9f;
            // The minimum joins three hollow links centred at y = 12, 36 and 60. Their outlines
            // reach 2.2 beyond the boxes, so the first ends at 25.2 and the second begins at 22.8,
            // which makes the chain continuous.
            for (int i = 0; i < 3; ++i) d = std::min(d, std::fabs(sd_box(x, y, at, 12 + 24.0f * i, 6, 11, 6)) - 2.2f);
            return with_alpha(Colour{0.7f, 0.7f, 0.75f, 1}, cover(d));
          });
          return pic;
        }))
      return false;
  for (int n = 1; n <= 9; ++n)
    if (!write_missing(dir / ("col" + std::to_string(n) + ".png"), [n] { return ring(72, palette(n), 8); }))
      return false;
  if (!write_missing(dir / "supergem2.png", [] {
        // Eight cells of 72 x 68, the sparkle turning round.
        Picture pic(576, 68);
        for (int cell = 0; cell < 8; ++cell) {
          const float turn = 45.0f * static_cast<float>(cell);
          const std::vector<float> pts = star_points(36, 34, 32, 14, 6, turn);
          // The shader gets coordinates relative to the cell, so the star's centre stays (36, 34)
          // while the cell moves along the strip.
          paint(pic, 72 * cell, 0, 72, 68, [&](float x, float y) {
            const float d = sd_polygon(x, y, pts);
            return with_alpha(d > -3 ? Colour{0.5f, 0.2f, 0.6f, 1} : Colour{0.95f, 0.8f, 1.0f, 1}, cover(d));
          });
        }
        return pic;
      }))
    return false;
  for (int n = 1; n <= 3; ++n)
    if (!write_missing(dir / ("granite" + std::to_string(n) + ".png"), [n] {
          Picture pic = gem(72, 72, Colour{0.5f, 0.5f, 0.52f, 1});
          // One crack for each hit taken.
          for (int crack = 1; crack < n; ++crack) {
            // The cracks run parallel, from (20, 8) to (44, 64) and from (40, 8) to (64, 64),
            // painted over the finished gem. Granite 1 skips the loop, granite 3 gets both.
            const float x0 = 20.0f * static_cast<float>(crack);
            paint(pic, [=](float x, float y) {
              return with_alpha(Colour{0.15f, 0.15f, 0.17f, 1}, cover(sd_segment(x, y, x0, 8, x0 + 24, 64, 1.5f)));
            });
          }
          return pic;
        }))
      return false;
  return true;
}

// The time bar: its casing, and fill pieces hanging from (0, 34) and (20, 34).
bool write_timer(const fs::path& dir) {
  const Colour fill{0.95f, 0.6f, 0.15f, 1};
  // The writes are chained with &&, so the first one that fails ends the function and the later
  // pieces are not tried.
  return write_missing(dir / "timer.png",
                       [] {
                         Picture pic(420, 90);
                         paint(pic, [](float x, float y) {
                           // An 8 pixel wall whose outer side meets the picture's edge (210 + 206
                           // + 4 = 420, 45 + 41 + 4 = 90). The inside stays transparent.
                           const float d = std::fabs(sd_box(x, y, 210, 45, 206, 41, 20)) - 4;
                           return with_alpha(Colour{0.35f, 0.22f, 0.1f, 1}, cover(d));
                         });
                         return pic;
                       }) &&
         write_missing(dir / "timerfillp1.png", [=] { return bar(1, 68, fill); }) &&
         write_missing(dir / "timerfillp10.png", [=] { return bar(10, 68, fill); }) &&
         write_missing(dir / "timerfillleft.png", [=] {
           Picture pic(20, 68);
           // The circle's centre lies on the right edge, so just its left half shows, from y = 14
           // to 54.
           paint(pic, [=](float x, float y) { return with_alpha(fill, cover(sd_circle(x, y, 20, 34, 20))); });
           return pic;
         });
}

bool write_ball(const fs::path& dir) {
  return write_missing(dir / "shiftstone.png", [] { return gem(70, 70, Colour{0.6f, 0.55f, 0.45f, 1}); }) &&
         write_missing(dir / "shiftline.png", [] { return gem(1330, 16, Colour{0.35f, 0.28f, 0.2f, 1}); }) &&
         write_missing(dir / "ball.png",
                       [] {
                         Picture pic(40, 40);
                         paint(pic, [](float x, float y) {
                           return with_alpha(Colour{0.9f, 0.85f, 0.3f, 1}, cover(sd_circle(x, y, 20, 20, 19)));
                         });
                         return pic;
                       }) &&
         write_missing(dir / "bowlhead.png", [] { return gem(120, 60, Colour{0.55f, 0.35f, 0.2f, 1}); }) &&
         write_missing(dir / "bowlmouth.png", [] { return gem(120, 30, Colour{0.3f, 0.18f, 0.1f, 1}); });
}

bool write_match3(const fs::path& dir) {
  return write_missing(dir / "cell2.png", [] { return gem(70, 70, Colour{0.4f, 0.33f, 0.25f, 1}); }) &&
         write_missing(dir / "tile.png", [] { return gem(70, 70, Colour{0.85f, 0.75f, 0.3f, 0.5f}); }) &&
         write_missing(dir / "item1-1.png", [] { return ring(60, palette(1), 14); }) &&
         write_missing(dir / "item1-2.png", [] { return ring(60, palette(2), 14); });
}

}  // namespace

// Each helper gets the folder its pictures are loaded from, and a failure in one group skips the
// groups after it.
bool write_help(const fs::path& data) {
  return write_stones(data / "kalder") && write_timer(data / "game") && write_ball(data / "minigames" / "ball") &&
         write_match3(data / "minigames" / "match3");
}

}  // namespace sampledata
