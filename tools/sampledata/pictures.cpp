// The pictures: cursor, popup background, the sixteen button styles and the
// effect pictures with their cell grids.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;
const float kPi = 3.14159265f;

constexpr int kRowLineWidth = 526;
// Map level buttons: the disc's radius (every fifth level's is larger) and
// how far its middle stands above the button's centre.
constexpr int kLevelDisc = 36, kLevelRise = 8;
// The options slider knob's travel, and the fill's handle.
constexpr int kKnobTravel = 350, kTrackMargin = 20, kFillHandleX = 25;

// A factor above 1 can lift a channel past 1 (0.9 * 1.25 = 1.125), so the button painters cut the
// result back. Alpha is left alone, so shading does not change how solid a shape is.
Colour shade_of(const Colour& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A filled shape with an antialiased edge and an optional border.
Shader solid(std::function<float(float, float)> sd, Colour fill, Colour edge = {}, float border = 0.0f) {
  // The shader keeps copies of sd and the colours, so it stays valid after solid returns. A sd
  // that captures its points by reference still needs them alive until paint is done.
  return [=](float x, float y) {
    float d = sd(x, y);
    // The border is taken from the inside of the shape and does not enlarge it: with border 3, d =
    // -2 shows the edge colour and d = -4 the fill.
    Colour c = (border > 0.0f && d > -border) ? edge : fill;
    return with_alpha(c, c.a * cover(d));
  };
}

// A glow: opaque white core fading through the colour to nothing at r.
Shader glow(float cx, float cy, float r, Colour c, float core) {
  return [=](float x, float y) {
    float t = std::hypot(x - cx, y - cy) / r;
    // Past the radius 1 - t would be negative, and pow with a fractional exponent would then
    // return NaN as the alpha.
    if (t >= 1.0f) return Colour{0, 0, 0, 0};
    // core is the share of the radius over which white turns into the colour. With r = 15.5 and
    // core = 0.35 the full colour is reached about 5.4 pixels from the centre, and beyond that
    // just the alpha falls.
    Colour col = mix(Colour{1, 1, 1, 1}, c, std::clamp(t / core, 0.0f, 1.0f));
    return with_alpha(col, std::pow(1.0f - t, 1.6f));
  };
}

// A raised button face: rounded box, vertical gradient, dark rim, light top.
Picture button_face(int w, int h, Colour base, float radius) {
  Picture pic(w, h);
  const float hw = w * 0.5f - 1.0f, hh = h * 0.5f - 1.0f;
  const float rim = h < 24 ? 2.0f : 3.0f;  // a thin button keeps room for its label
  paint(pic, [=](float x, float y) {
    float d = sd_box(x, y, w * 0.5f, h * 0.5f, hw, hh, radius);
    float t = y / static_cast<float>(h);
    Colour c = mix(shade_of(base, 1.25f), shade_of(base, 0.7f), t);
    if (d > -rim) c = shade_of(base, 0.35f);
    else if (y < h * 0.22f && d < -rim - 2.0f) c = mix(c, Colour{1, 1, 1, 1}, 0.25f);
    c.r = std::min(c.r, 1.0f), c.g = std::min(c.g, 1.0f), c.b = std::min(c.b, 1.0f);
    return with_alpha(c, cover(d));
  });
  return pic;
}

Picture round_button(int size, Colour base) {
  Picture pic(size, size);
  const float c = size * 0.5f, r = size * 0.5f - 1.5f;
  paint(pic, [=](float x, float y) {
    float d = sd_circle(x, y, c, c, r);
    Colour col = mix(shade_of(base, 1.3f), shade_of(base, 0.6f), y / static_cast<float>(size));
    if (d > -3.5f) col = shade_of(base, 0.35f);
    col.r = std::min(col.r, 1.0f), col.g = std::min(col.g, 1.0f), col.b = std::min(col.b, 1.0f);
    return with_alpha(col, cover(d));
  });
  return pic;
}

// A map level button: a light disc the level number is written on, in the
// upper part of the picture. The number stands on a line 1 below the
// button's centre, so the disc's middle is kLevelRise above it; the stars
// hang below the disc. Every fifth level's disc wears a ring of studs.
Picture level_button(int radius, Colour base, bool studs) {
  const int w = 2 * radius + 8, h = 2 * (radius + kLevelRise) + 4;
  Picture pic(w, h);
  const float c = w * 0.5f, cy = h * 0.5f - kLevelRise, r = static_cast<float>(radius);
  paint(pic, [=](float x, float y) {
    const float d = sd_circle(x, y, c, cy, r);
    Colour col = mix(shade_of(base, 1.15f), shade_of(base, 0.8f), (y - cy + r) / (2 * r));
    col.r = std::min(col.r, 1.0f), col.g = std::min(col.g, 1.0f), col.b = std::min(col.b, 1.0f);
    if (d > -3.5f) col = shade_of(base, 0.35f);
    if (studs && d < -5.0f && d > -9.0f) {
      const float a = std::atan2(y - cy, x - c);
      const float step = 2 * kPi / 16;
      const float near = std::round(a / step) * step;
      const float sx = c + (r - 7) * std::cos(near), sy = cy + (r - 7) * std::sin(near);
      if (std::hypot(x - sx, y - sy) < 2.2f) col = shade_of(base, 0.55f);
    }
    return with_alpha(col, cover(d));
  });
  return pic;
}

// The small pictures of the dialogs: mouse probes, rows, slider, check box,
// portraits and the selection bar.
bool write_ui_parts(const fs::path& data, Colour gold, Colour brown) {
  // Probes: a solid dot whose top-left corner marks the pointer.
  Picture probe(4, 4);
  paint(probe, [](float, float) { return Colour{1, 1, 1, 1}; });
  if (!write_png(data / "ui" / "coll.png", probe)) return false;
  if (!write_png(data / "ui" / "coll2.png", probe)) return false;

  // The row lines run under the widest rows: the player list's names from
  // 250 left of the centre to its scores ending 245 right of it.
  Picture line(kRowLineWidth, 6);
  paint(line, solid([](float x, float y) {
          return sd_box(x, y, kRowLineWidth * 0.5f, 3, kRowLineWidth * 0.5f - 4, 1.5f, 1.5f);
        }, brown));
  if (!write_png(data / "ui" / "line.png", line)) return false;

  // The slider: drawn centred 55 right of the dialog's centre, its groove
  // runs the knob's travel, from 120 left to 230 right of the centre, with
  // room for the knob's half width past either end.
  const float groove_left = kTrackMargin, groove_right = kTrackMargin + kKnobTravel;
  Picture track(kKnobTravel + 2 * kTrackMargin, 30);
  paint(track, solid([=](float x, float y) {
          return sd_box(x, y, (groove_left + groove_right) * 0.5f, 15, kKnobTravel * 0.5f + 12, 8, 8);
        }, Colour{0.45f, 0.32f, 0.18f, 1}, brown, 2.0f));
  if (!write_png(data / "ui" / "optionstrack.png", track)) return false;
  // The fill hangs from its handle (25, 43) one pixel left of the groove's
  // start and is stretched by volume / 350: its band is 350 long, so it
  // ends under the knob's centre at every volume.
  Picture fill(kFillHandleX + kKnobTravel + 1, 86);
  paint(fill, [](float x, float y) {
    if (x < kFillHandleX || std::fabs(y - 43) > 5.5f) return Colour{0, 0, 0, 0};
    return with_alpha(mix(Colour{1, 0.85f, 0.45f, 1}, Colour{0.8f, 0.55f, 0.15f, 1}, (y - 37.5f) / 11.0f),
                      cover(std::fabs(y - 43) - 5));
  });
  if (!write_png(data / "ui" / "optionstrackfill.png", fill)) return false;

  Picture box(44, 44);
  paint(box, solid([](float x, float y) { return sd_box(x, y, 22, 22, 18, 18, 5); },
                   Colour{0.96f, 0.9f, 0.74f, 1}, brown, 3.0f));
  if (!write_png(data / "ui" / "cb.png", box)) return false;
  Picture tick(44, 44);
  const std::vector<float> mark = {8, 22, 14, 16, 20, 24, 34, 8, 40, 14, 20, 36};
  paint(tick, solid([&](float x, float y) { return sd_polygon(x, y, mark); }, Colour{0.2f, 0.5f, 0.15f, 1}));
  if (!write_png(data / "ui" / "h.png", tick)) return false;

  // The two speakers as framed portraits: a narrow arched frame round a
  // head and shoulders, whole wherever the picture stands. The help page
  // centres it 400 right of its dialog, whose rim ends 340 from the centre,
  // so the frame stays within 52 of the picture's middle; beside the
  // artifact dialog on the 1024 layout (scale 0.8, 100 below the centre) it
  // must end above the clock's sign, so the frame ends 52 below the middle
  // and the lower part of the picture is clear.
  for (int i = 1; i <= 2; ++i) {
    constexpr float kMid = 58, kHalf = 52, kTop = 2, kBottom = 202;  // the frame, in a 116 x 300 picture
    Picture face(116, 300);
    const Colour skin{0.93f, 0.78f, 0.62f, 1};
    const Colour coat = i == 1 ? Colour{0.3f, 0.45f, 0.25f, 1} : Colour{0.55f, 0.25f, 0.3f, 1};
    const Colour hair = i == 1 ? Colour{0.25f, 0.2f, 0.15f, 1} : Colour{0.55f, 0.35f, 0.15f, 1};
    const Colour back = i == 1 ? Colour{0.75f, 0.85f, 0.9f, 1} : Colour{0.9f, 0.82f, 0.68f, 1};
    paint(face, [=](float x, float y) {
      // An arch: a half circle over a box with slightly rounded feet.
      const float arch_y = kTop + kHalf;
      const float shaft_top = arch_y - 6;  // the box's round corners stay inside the circle
      const float d = std::min(sd_circle(x, y, kMid, arch_y, kHalf),
                               sd_box(x, y, kMid, (shaft_top + kBottom) * 0.5f, kHalf, (kBottom - shaft_top) * 0.5f, 6));
      if (d > -7.0f) return with_alpha(d > -2.5f ? brown : gold, cover(d));
      Colour c = mix(back, shade_of(back, 0.8f), y / kBottom);
      const float body = sd_box(x, y, kMid, 186, 42, 46, 22);
      const float head = sd_circle(x, y, kMid, 102, 30);
      const float hat = std::min(sd_box(x, y, kMid, 74, 28, 10, 8), sd_circle(x, y, kMid, 84, 27) + (y > 84 ? 100.0f : 0.0f));
      if (body < 0) c = body > -2.5f ? brown : coat;
      if (head < 0) c = head > -2.5f ? brown : skin;
      if (hat < 0 && head > -27 + (y - 72) * 0.9f) c = hat > -2.5f ? brown : hair;
      if (std::min(sd_circle(x, y, kMid - 12, 100, 4), sd_circle(x, y, kMid + 12, 100, 4)) < 0) c = brown;
      if (sd_segment(x, y, kMid - 8, 116, kMid + 8, 116, 1.5f) < 0) c = brown;
      return with_alpha(c, 1.0f);
    });
    if (!write_png(data / "ui" / ("char" + std::to_string(i) + ".png"), face)) return false;
  }

  Picture tile(100, 100);
  paint(tile, solid([](float x, float y) { return sd_box(x, y, 50, 50, 46, 46, 6); },
                    Colour{0.62f, 0.7f, 0.5f, 1}, brown, 2.0f));
  if (!write_png(data / "ui" / "puzzlehelptile.png", tile)) return false;

  // The selection bar fills a row between its lines, 40 apart, as wide
  // as the row lines.
  Picture bar(kRowLineWidth, 36);
  paint(bar, solid([](float x, float y) {
          return sd_box(x, y, kRowLineWidth * 0.5f, 18, kRowLineWidth * 0.5f - 2, 16, 12);
        }, with_alpha(gold, 0.6f)));
  return write_png(data / "ui" / "bar.png", bar);
}

bool write_ui(const fs::path& data) {
  const Colour gold{0.85f, 0.62f, 0.22f, 1}, brown{0.35f, 0.2f, 0.08f, 1};

  Picture cursor(32, 32);
  const std::vector<float> arrow = {1, 1, 1, 25, 7, 19, 12, 29, 16, 27, 11, 18, 19, 18};
  paint(cursor, solid([&](float x, float y) { return sd_polygon(x, y, arrow); }, Colour{1, 0.93f, 0.7f, 1},
                      Colour{0.25f, 0.12f, 0.03f, 1}, 1.6f));
  if (!write_png(data / "ui" / "cursor.png", cursor)) return false;

  // The popup frame: the pause overlay, every dialog and the tent tooltip
  // draw on it; 680 x 630 keeps the tooltip's placement inside the layout.
  Picture popup(680, 630);
  paint(popup, [&](float x, float y) {
    float d = sd_box(x, y, 340, 315, 338, 313, 42);
    Colour paper = mix(Colour{0.96f, 0.9f, 0.74f, 1}, Colour{0.86f, 0.76f, 0.55f, 1},
                       std::hypot(x - 340, y - 315) / 470.0f);
    Colour c = paper;
    if (d > -10.0f) c = mix(brown, gold, std::clamp((-d - 2.0f) / 8.0f, 0.0f, 1.0f));
    else if (d > -18.0f && d < -15.0f) c = mix(paper, brown, 0.5f);
    return with_alpha(c, cover(d));
  });
  if (!write_png(data / "ui" / "popup.png", popup)) return false;

  // Buttons, sized for the layouts that place them (popup rows 180 to 220
  // apart, main menu buttons 80 apart, map buttons 60 apart and clear of
  // the page arrows on the 1024 layout). The change-player button hangs
  // 20 below the greeting's middle and keeps clear of its line, 8 below,
  // with the line's commas and tails.
  struct Face {
    fs::path file;
    int w, h;
    Colour base;
  };
  const Face faces[] = {
      {data / "ui" / "button3.png", 170, 52, Colour{0.55f, 0.36f, 0.16f, 1}},
      {data / "ui" / "button5.png", 36, 48, Colour{0.75f, 0.7f, 0.6f, 1}},
      {data / "ui" / "blackbutton1.png", 300, 64, Colour{0.2f, 0.32f, 0.2f, 1}},
      {data / "ui" / "blackbutton2.png", 300, 64, Colour{0.2f, 0.25f, 0.38f, 1}},
      {data / "ui" / "blackbutton3.png", 300, 64, Colour{0.35f, 0.28f, 0.2f, 1}},
      {data / "ui" / "blackbutton4.png", 300, 64, Colour{0.38f, 0.18f, 0.16f, 1}},
      {data / "ui" / "button10.png", 200, 54, Colour{0.3f, 0.48f, 0.22f, 1}},
      {data / "ui" / "button11.png", 150, 16, Colour{0.3f, 0.4f, 0.58f, 1}},
      {data / "ui" / "button6.png", 150, 50, Colour{0.72f, 0.5f, 0.16f, 1}},
  };
  for (const Face& f : faces)
    if (!write_png(f.file, button_face(f.w, f.h, f.base, std::min(f.w, f.h) * 0.3f))) return false;

  Picture pause = round_button(64, Colour{0.55f, 0.36f, 0.16f, 1});
  paint(pause, solid([](float x, float y) {
          return std::min(sd_box(x, y, 24, 32, 5, 13, 2), sd_box(x, y, 40, 32, 5, 13, 2));
        }, Colour{1, 0.95f, 0.8f, 1}));
  if (!write_png(data / "ui" / "pause.png", pause)) return false;

  // Map arrows, page dots and level buttons.
  for (int side = 0; side < 2; ++side) {
    Picture pic(60, 72);
    std::vector<float> tri = side == 0 ? std::vector<float>{10, 6, 54, 36, 10, 66} : std::vector<float>{50, 6, 6, 36, 50, 66};
    paint(pic, solid([=](float x, float y) { return sd_polygon(x, y, tri) - 2.0f; }, gold, brown, 3.0f));
    if (!write_png(data / "map" / (side == 0 ? "arrowright.png" : "arrowleft.png"), pic)) return false;
  }
  if (!write_png(data / "map" / "nav.png", round_button(48, Colour{0.62f, 0.5f, 0.3f, 1}))) return false;
  if (!write_png(data / "map" / "level1.png", level_button(kLevelDisc, Colour{0.72f, 0.8f, 0.88f, 1}, false)) ||
      !write_png(data / "map" / "level2.png", level_button(kLevelDisc + 4, gold, true)))
    return false;
  return write_ui_parts(data, gold, brown);
}

// One picture per colour 1..9, named prefix + i + suffix.
template <typename Make>
bool per_colour(const fs::path& dir, const std::string& prefix, const std::string& suffix, Make make) {
  for (int i = 1; i <= 9; ++i)
    if (!write_png(dir / (prefix + std::to_string(i) + suffix), make(i))) return false;
  return true;
}

// Cells of w x h laid out per_row to a row, painted by cell(pic, x0, y0, n).
template <typename Cell>
Picture strip(int w, int h, int cells, int per_row, Cell cell) {
  // The row count is rounded up so a last, partly filled row still fits: 20 cells at 10 to a row
  // give 29 / 10 = 2 rows. per_row must not be zero.
  Picture pic(w * per_row, h * ((cells + per_row - 1) / per_row));
  // Cells run left to right, then down: with 128 x 128 cells at 4 to a row, n = 13 starts at (128,
  // 384). A cell that hands this corner and its own size to paint cannot spill into its neighbour.
  for (int n = 0; n < cells; ++n) cell(pic, (n % per_row) * w, (n / per_row) * h, n);
  return pic;
}

bool write_effects(const fs::path& data) {
  const fs::path dir = data / "effects";

  bool ok = per_colour(dir, "glb", ".png", [](int i) {
    Picture p(32, 32);
    paint(p, glow(16, 16, 15.5f, palette(i), 0.35f));
    return p;
  });
  // Once a set has failed, the && skips the later sets without painting them, and the check after
  // the last set returns the failure.
  ok = ok && per_colour(dir, "glo", ".png", [](int i) {
    Picture p(96, 96);
    paint(p, glow(48, 48, 47, palette(i), 0.15f));
    return p;
  });
  ok = ok && per_colour(dir, "dirt", ".png", [](int i) {
    Picture p(16, 16);
    const std::vector<float> crumb = {3, 5, 9, 2, 14, 6, 13, 12, 6, 14, 2, 10};
    paint(p, solid([&](float x, float y) { return sd_polygon(x, y, crumb); }, shade_of(palette(i), 0.75f),
                   shade_of(palette(i), 0.4f), 1.2f));
    return p;
  });
  ok = ok && per_colour(dir, "dirt", "-2.png", [](int i) {
    Picture p(12, 14);
    const std::vector<float> crumb = {2, 3, 8, 1, 11, 7, 7, 13, 1, 9};
    paint(p, solid([&](float x, float y) { return sd_polygon(x, y, crumb); }, shade_of(palette(i), 0.9f),
                   shade_of(palette(i), 0.45f), 1.2f));
    return p;
  });
  ok = ok && per_colour(dir, "circle", ".png", [](int i) {
    Picture p(128, 128);
    paint(p, [=](float x, float y) {
      // Taking the absolute value of a circle's distance turns the disc into a ring, here from
      // radius 47 to 57. The soft edge of 3 adds 1.5 pixels outside, which still fits the half
      // width of 64.
      float d = std::fabs(std::hypot(x - 64, y - 64) - 52) - 5;
      return with_alpha(mix(Colour{1, 1, 1, 1}, palette(i), 0.5f), cover(d, 3.0f));
    });
    return p;
  });
  ok = ok && per_colour(dir, "star", ".png", [](int i) {
    Picture p(32, 32);
    const std::vector<float> pts = star_points(16, 17, 15, 6, 5, 0);
    paint(p, solid([&](float x, float y) { return sd_polygon(x, y, pts); }, mix(Colour{1, 1, 1, 1}, palette(i), 0.6f)));
    return p;
  });
  if (!ok) return false;

  for (int i = 1; i <= 3; ++i) {
    const int w = i == 3 ? 32 : 24, h = i == 3 ? 20 : 16;
    Picture p(w, h);
    paint(p, [=](float x, float y) {
      // The corner radius equals the half height, which makes the box a capsule, and fabs leaves a
      // band of 2.5 pixels on both sides of its outline. For a height of 16 the hole in the link
      // is 7 pixels high.
      float d = std::fabs(sd_box(x, y, w * 0.5f, h * 0.5f, w * 0.5f - 2, h * 0.5f - 2, h * 0.5f - 2)) - 2.5f;
      return with_alpha(mix(Colour{0.85f, 0.85f, 0.9f, 1}, Colour{0.4f, 0.4f, 0.45f, 1}, y / h), cover(d));
    });
    if (!write_png(dir / ("chainpart" + std::to_string(i) + ".png"), p)) return false;
  }
  const Colour leaves[4] = {{0.3f, 0.65f, 0.2f, 1}, {0.55f, 0.7f, 0.2f, 1}, {0.7f, 0.5f, 0.15f, 1}, {0.2f, 0.5f, 0.25f, 1}};
  for (int i = 1; i <= 4; ++i) {
    Picture p(24, 14);
    paint(p, solid([](float x, float y) {
            // The larger of two distances is the intersection. The circles, centred above and
            // below the leaf, overlap from y = 4 to y = 10, which leaves the pointed lens.
            return std::max(sd_circle(x, y, 12, 15, 11), sd_circle(x, y, 12, -1, 11));  // a lens
          }, leaves[i - 1], shade_of(leaves[i - 1], 0.6f), 1.0f));
    if (!write_png(dir / ("leaf" + std::to_string(i) + ".png"), p)) return false;
  }

  // Butterflies: 9 cells of 78 x 54, the wings opening and closing.
  const Colour wings[4] = {{0.95f, 0.6f, 0.1f, 1}, {0.3f, 0.55f, 0.95f, 1}, {0.95f, 0.9f, 0.3f, 1}, {0.85f, 0.3f, 0.6f, 1}};
  for (int i = 1; i <= 4; ++i) {
    Picture p = strip(78, 54, 9, 9, [&](Picture& pic, int x0, int y0, int n) {
      // The wings are fully open at n = 0 and n = 8 and narrowest, at 0.25, at n = 4. The lower
      // limit matters because dx is divided by open.
      const float open = 0.25f + 0.75f * std::fabs(std::cos(static_cast<float>(n) * kPi / 8.0f));
      paint(pic, x0, y0, 78, 54, [=](float x, float y) {
        float dx = (x - 39) / open;
        float wing = std::min(sd_circle(std::fabs(dx), y, 18, 18, 15), sd_circle(std::fabs(dx), y, 14, 38, 11));
        float body = sd_box(x, y, 39, 27, 2.5f, 17, 2.5f);
        // The body is tested before the wings so that it lies on top of them; 0.5 is the distance
        // at which cover reaches zero.
        if (body < 0.5f) return with_alpha(Colour{0.2f, 0.12f, 0.08f, 1}, cover(body));
        // Dividing dx by open also stretches the distances, up to four times at 0.25, which would
        // make the side edges hard. Multiplying by open brings them back to about one pixel of
        // softness.
        return with_alpha(wings[i - 1], cover(wing * open));
      });
    });
    if (!write_png(dir / ("butterfly" + std::to_string(i) + ".png"), p)) return false;
  }

  Picture flare(128, 128);
  paint(flare, [](float x, float y) {
    float r = std::hypot(x - 64, y - 64) / 63.0f;
    // The smaller of the two offsets is near zero along both axes, so this draws a cross whose
    // arms fade out 4 pixels to each side and towards the rim.
    float rays = std::max(0.0f, 1.0f - std::min(std::fabs(x - 64), std::fabs(y - 64)) / 4.0f) * std::max(0.0f, 1.0f - r);
    float fall = std::max(0.0f, 1.0f - r);
    // Near the centre both parts approach 1, so the sum is capped.
    float a = std::min(1.0f, fall * fall + rays);
    return with_alpha(Colour{1, 0.9f, 0.6f, 1}, a);
  });
  Picture spikes(128, 128);
  const std::vector<float> burst = star_points(64, 64, 62, 14, 12, 0);
  paint(spikes, [&](float x, float y) {
    float d = sd_polygon(x, y, burst);
    return with_alpha(mix(Colour{1, 1, 0.9f, 1}, Colour{1, 0.8f, 0.3f, 1}, std::hypot(x - 64, y - 64) / 62.0f), cover(d));
  });
  if (!write_png(dir / "bombflare.png", flare) || !write_png(dir / "spikes.png", spikes)) return false;

  // Explosion: 16 cells of 128 x 128, a fireball that swells and dies.
  Picture explosion = strip(128, 128, 16, 4, [](Picture& pic, int x0, int y0, int n) {
    // The square root makes the ball swell fast and then slow down: the radius starts at 18, has
    // half of its growth behind it at t = 0.25 with 40, and ends at 62.
    const float t = static_cast<float>(n) / 15.0f, r = 18.0f + 44.0f * std::sqrt(t);
    const Colour hot = mix(Colour{1, 1, 0.85f, 1}, Colour{0.9f, 0.3f, 0.05f, 1}, t);
    paint(pic, x0, y0, 128, 128, [=](float x, float y) {
      // atan2 jumps by a full turn on the left side. A whole number of waves, 7 here, hides that
      // seam; a fractional one would leave a step in the outline. Adding n shifts the bumps from
      // cell to cell.
      float wobble = 4.0f * std::sin(std::atan2(y - 64, x - 64) * 7.0f + static_cast<float>(n));
      float d = sd_circle(x, y, 64, 64, r + wobble);
      return with_alpha(hot, (1.0f - 0.85f * t) * cover(d, 6.0f));
    });
  });
  // Smoke: 8 cells of 100 x 100, a puff that grows and thins.
  Picture smoke = strip(100, 100, 8, 8, [](Picture& pic, int x0, int y0, int n) {
    const float t = static_cast<float>(n) / 7.0f;
    paint(pic, x0, y0, 100, 100, [=](float x, float y) {
      // The three puffs grow at different rates, the middle one from 18 to 40, so the outline
      // changes as well as the size. Meanwhile the alpha falls from 0.75 to 0.15.
      float d = std::min({sd_circle(x, y, 50, 52, 18 + 22 * t), sd_circle(x, y, 36, 46, 12 + 14 * t),
                          sd_circle(x, y, 62, 44, 10 + 16 * t)});
      return with_alpha(Colour{0.72f, 0.7f, 0.68f, 1}, (0.75f - 0.6f * t) * cover(d, 8.0f));
    });
  });
  // Round fire: 20 cells of 100 x 100, flickering tongues around a core.
  Picture fire_anim = strip(100, 100, 20, 10, [](Picture& pic, int x0, int y0, int n) {
    paint(pic, x0, y0, 100, 100, [=](float x, float y) {
      float a = std::atan2(y - 50, x - 50);
      // Both wave counts are whole so the ring closes without a seam. The two waves travel in
      // opposite directions as n grows, which reads as flicker instead of a turning wheel. The
      // radius stays within 17..43 and so inside the cell.
      float tongues = 8.0f * std::sin(a * 6.0f + static_cast<float>(n) * 0.9f) + 5.0f * std::sin(a * 11.0f - static_cast<float>(n) * 1.7f);
      float d = sd_circle(x, y, 50, 50, 30 + tongues);
      float heat = std::clamp(1.0f - std::hypot(x - 50, y - 50) / 44.0f, 0.0f, 1.0f);
      return with_alpha(mix(Colour{0.95f, 0.3f, 0.05f, 1}, Colour{1, 0.95f, 0.5f, 1}, heat), cover(d, 4.0f));
    });
  });
  if (!write_png(dir / "explosion.png", explosion) || !write_png(dir / "smoke1.png", smoke) ||
      !write_png(dir / "roundfire1.png", fire_anim))
    return false;

  // A flame column for the fire bows, stretched upward when drawn.
  Picture bow(72, 96);
  paint(bow, [](float x, float y) {
    // The column widens from its tip at the top to about 30 pixels each side at the foot, with a
    // ripple of up to 3. Their sum, 33, is the divisor that spreads the colours from the middle to
    // the edge.
    float half = 30.0f * std::sqrt(std::max(0.0f, y / 96.0f)) + 3.0f * std::sin(y * 0.3f);
    float d = std::fabs(x - 36) - half;
    return with_alpha(mix(Colour{1, 0.95f, 0.5f, 1}, Colour{0.95f, 0.35f, 0.05f, 1}, std::fabs(x - 36) / 33.0f),
                      cover(d, 2.0f) * std::min(1.0f, y / 20.0f));
  });
  // Ball-game flame: 36 x 90 with its foot at the handle (18, 72).
  Picture fire(36, 90);
  const std::vector<float> tongue = {18, 2, 31, 60, 18, 86, 5, 60};
  paint(fire, [&](float x, float y) {
    float d = std::min(sd_polygon(x, y, tongue), sd_circle(x, y, 18, 68, 13));
    // The colour runs from pale at y = 72 to red at the tip, y = 2. Rows below 72 give a negative
    // value, and the clamp keeps them pale.
    return with_alpha(mix(Colour{1, 0.95f, 0.55f, 1}, Colour{0.95f, 0.3f, 0.05f, 1}, std::clamp((72 - y) / 70.0f, 0.0f, 1.0f)),
                      cover(d, 2.0f));
  });
  // Lightning: a jagged bolt hanging from its handle (84, 0).
  Picture lightning(168, 640);
  std::vector<float> bolt = {84, 0};
  // The fixed start value gives the same bolt on every run; unsigned arithmetic wraps on overflow,
  // which the step relies on.
  uint32_t seed = 4711;
  for (int k = 1; k <= 16; ++k) {
    seed = seed * 1664525u + 1013904223u;
    // The conversion to int comes before the subtraction so that the offset can go below zero: a
    // top byte of 200 gives 200 % 61 = 17, then -13. The range is -30..30.
    float dx = static_cast<float>(static_cast<int>(seed >> 24) % 61 - 30);
    bolt.push_back(std::clamp(84 + dx * (k % 2 ? 1.0f : -0.6f), 20.0f, 148.0f));
    bolt.push_back(static_cast<float>(k) * 39.0f);
  }
  paint(lightning, [&](float x, float y) {
    // Only the segments beside this row can come within the halo.
    const size_t row = static_cast<size_t>(y / 39.0f);
    float d = 1e9f;
    // Each segment is 39 pixels high and the halo reaches 14, so the row's own segment and its two
    // neighbours are enough: y = 100.5 is row 2 and checks segments 1 to 3. The tests on row and
    // size keep the index from wrapping below zero or running past the last point.
    for (size_t s = row > 0 ? row - 1 : 0; s <= row + 1 && 2 * s + 3 < bolt.size(); ++s)
      d = std::min(d, sd_segment(x, y, bolt[2 * s], bolt[2 * s + 1], bolt[2 * s + 2], bolt[2 * s + 3], 0));
    // The core is solid up to 2 pixels from the line and gone at 3, while the halo starts at half
    // strength and ends at 14. The larger of the two is used as the alpha, so the halo does not
    // dim the core.
    float core = cover(d - 2.5f), halo = std::max(0.0f, 1.0f - d / 14.0f) * 0.5f;
    return with_alpha(mix(Colour{0.6f, 0.75f, 1, 1}, Colour{1, 1, 1, 1}, core), std::max(core, halo));
  });
  if (!write_png(dir / "firebow.png", bow) || !write_png(dir / "fire.png", fire) ||
      !write_png(dir / "lightning.png", lightning))
    return false;

  Picture glowworm(16, 16), insect(10, 10), rain(12, 32), glower(64, 64), tile(20, 20);
  paint(glowworm, glow(8, 8, 7.5f, Colour{0.7f, 1, 0.3f, 1}, 0.4f));
  paint(insect, solid([](float x, float y) { return sd_circle(x, y, 5, 5, 3.5f); }, Colour{0.3f, 0.22f, 0.12f, 1}));
  paint(rain, [](float x, float y) {
    float d = sd_segment(x, y, 2, 2, 10, 30, 0.9f);
    return with_alpha(Colour{0.75f, 0.85f, 1, 1}, 0.7f * cover(d));
  });
  // With a core of 0.05 the white is gone after about 1.6 pixels, so this is nearly all warm
  // colour, unlike the glowworm with its wide white middle.
  paint(glower, glow(32, 32, 31.5f, Colour{1, 0.9f, 0.6f, 1}, 0.05f));
  paint(tile, solid([](float x, float y) { return sd_box(x, y, 10, 10, 9, 9, 2); }, Colour{0.85f, 0.72f, 0.5f, 1},
                    Colour{0.5f, 0.38f, 0.22f, 1}, 1.5f));
  return write_png(dir / "glowworm.png", glowworm) && write_png(dir / "insect.png", insect) &&
         write_png(dir / "rain2.png", rain) && write_png(dir / "glower.png", glower) &&
         write_png(dir / "tilepart.png", tile);
}

}  // namespace

// The effects are not started unless the interface pictures were all written. Files written before
// a failure are not removed here.
bool write_pictures(const fs::path& data) { return write_ui(data) && write_effects(data); }

bool write_icon(const fs::path& program_folder) {
  Picture pic(32, 32);
  const std::vector<float> gem = {16, 2, 29, 12, 16, 30, 3, 12};
  paint(pic, [&](float x, float y) {
    float d = sd_polygon(x, y, gem);
    Colour c = mix(Colour{0.55f, 0.9f, 1, 1}, Colour{0.1f, 0.35f, 0.75f, 1}, y / 32.0f);
    // This replaces the gradient in the outer 1.5 pixels, so it has to come after the mix and
    // before the alpha is set.
    if (d > -1.5f) c = Colour{0.05f, 0.15f, 0.35f, 1};
    return with_alpha(c, cover(d));
  });
  std::vector<uint8_t> png = encode_png(pic);
  // ICO: header, one directory entry, the PNG as the entry's image.
  std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0, 32, 0};
  // The image starts right after the 6 header bytes and the 16 of the entry, at 22. The 14 bytes
  // above plus the two 4-byte values appended next must add up to exactly that.
  const uint32_t size = static_cast<uint32_t>(png.size()), offset = 6 + 16;
  // Both values go out lowest byte first whatever the machine's own order, as the format demands:
  // 22 becomes 22, 0, 0, 0.
  for (uint32_t v : {size, offset})
    for (int i = 0; i < 4; ++i) ico.push_back(static_cast<uint8_t>(v >> (8 * i)));
  ico.insert(ico.end(), png.begin(), png.end());
  // An empty PNG means the encoding failed; without this test an icon with a directory but no
  // image would be written.
  return !png.empty() && write_bytes(program_folder / "icon32.ico", ico);
}

}  // namespace sampledata
