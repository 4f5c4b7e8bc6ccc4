// The artifact tent's pictures: the view out of the entrance, the tent
// itself (1366 x 1024, clear where the entrance lets the view through), the
// hat on its peg and the 21 artifacts as they stand in the tent, each on a
// stand of its own; and the same artifacts, larger and alone, as the
// minigames reveal them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/sampledata/artifacts.h"
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

constexpr int kSceneW = 1366, kSceneH = 1024;
// The entrance, in scene units: an arch over the view, which is drawn
// centred near (350, 530), in the one stretch of the wall where no artifact
// stands, and over the butterflies' way out (from about 450 across).
constexpr float kDoorX0 = 265, kDoorX1 = 475, kDoorTop = 330, kDoorBottom = 900;

uint8_t byte_of(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void set(Picture& pic, int x, int y, const Colour& c) {
  uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4];
  p[0] = byte_of(c.r), p[1] = byte_of(c.g), p[2] = byte_of(c.b), p[3] = byte_of(c.a);
}

// Out of the entrance: a morning sky, the jungle's edge and a meadow, where
// the butterflies pass.
Picture view() {
  Picture pic(700, 820);
  const Colour sky_top{0.45f, 0.65f, 0.9f, 1}, sky_low{0.9f, 0.92f, 0.8f, 1};
  const Colour far{0.3f, 0.5f, 0.35f, 1}, near{0.12f, 0.35f, 0.15f, 1};
  const Colour grass{0.45f, 0.65f, 0.25f, 1}, grass_low{0.3f, 0.5f, 0.18f, 1};
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float hills = 430 + 40 * std::sin(fx * 0.012f) + 15 * std::sin(fx * 0.05f);
      const float trees = 520 + 30 * std::sin(fx * 0.03f + 1) + 18 * std::fabs(std::sin(fx * 0.11f));
      const float meadow = 600 + 10 * std::sin(fx * 0.02f);
      Colour c = mix(sky_top, sky_low, std::clamp(fy / 480.0f, 0.0f, 1.0f));
      if (fy > hills) c = far;
      if (fy > trees) c = near;
      if (fy > meadow) c = mix(grass, grass_low, (fy - meadow) / 220.0f);
      set(pic, x, y, c);
    }
  return pic;
}

// Distance to the entrance's arch, negative inside.
float door_distance(float x, float y) {
  const float mid = (kDoorX0 + kDoorX1) * 0.5f, half = (kDoorX1 - kDoorX0) * 0.5f;
  if (y < kDoorTop + half) return std::hypot(x - mid, y - (kDoorTop + half)) - half;
  return std::max({kDoorX0 - x, x - kDoorX1, y - kDoorBottom});
}

// The tent: canvas walls with seams and poles, a rug on the floor, and the
// entrance left clear. The artifacts bring their stands with them: the
// story's chapter 5 draws them lower on the 1366 layout than the tent does.
Picture tent() {
  Picture pic(kSceneW, kSceneH);
  const Colour canvas{0.82f, 0.7f, 0.5f, 1}, canvas_dark{0.55f, 0.42f, 0.28f, 1};
  const Colour pole{0.42f, 0.28f, 0.15f, 1}, rug{0.6f, 0.2f, 0.15f, 1}, rug_edge{0.85f, 0.65f, 0.2f, 1};
  const Colour rim{0.3f, 0.2f, 0.1f, 1};
  for (int y = 0; y < kSceneH; ++y)
    for (int x = 0; x < kSceneW; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float d = door_distance(fx, fy);
      if (d < -6) continue;  // the view shows through
      // Canvas darkens toward the roof and the sides; seams fan out from the top.
      const float shade = 0.75f + 0.25f * std::sin(fx * 0.0023f + 0.4f) - 0.2f * (1 - fy / kSceneH);
      Colour c = mix(canvas_dark, canvas, std::clamp(shade, 0.0f, 1.0f));
      const float seam = std::fmod(std::fabs(fx - 683 + (fy - 1024) * 0.35f), 160.0f);
      if (seam < 3) c = mix(c, canvas_dark, 0.6f);
      if (std::fabs(fx - 683) < 12 || std::fabs(fx - 1340) < 10) c = pole;
      if (fy > 900) {
        const bool edge = fy < 912 || std::fmod(fx, 90.0f) < 4;
        c = edge ? rug_edge : mix(rug, canvas_dark, (fy - 900) / 400.0f);
      }
      if (d < 0) c = rim;  // the entrance's hem
      set(pic, x, y, c);
    }
  return pic;
}

// An explorer's hat hanging from its peg at (20, 20).
Picture hat() {
  Picture pic(130, 86);
  const Colour felt{0.45f, 0.32f, 0.2f, 1}, band{0.2f, 0.12f, 0.08f, 1}, peg{0.3f, 0.2f, 0.1f, 1};
  paint(pic, [=](float x, float y) {
    const float brim = std::hypot((x - 68) / 60.0f, (y - 64) / 12.0f) - 1.0f;
    const float crown = sd_box(x, y, 68, 42, 34, 22, 14);
    const float string = sd_segment(x, y, 20, 20, 50, 30, 1.5f);
    const float knob = sd_circle(x, y, 20, 20, 6);
    Colour c = felt;
    float d = std::min(brim * 12.0f, crown);
    if (crown < 0 && y > 52 && y < 60) c = band;
    if (string < d) d = string, c = band;
    if (knob < d) d = knob, c = peg;
    return with_alpha(c, cover(d));
  });
  return pic;
}

// The artifacts: each a small figure of its own shape and colour.
struct Artifact {
  int shape;  // 0 disc, 1 mask, 2 blade, 3 figure, 4 gem, 5 tablet, 6 vessel
  Colour colour;
  int size;
};

const Colour kGold{0.95f, 0.75f, 0.2f, 1}, kJade{0.3f, 0.7f, 0.45f, 1}, kObsidian{0.15f, 0.13f, 0.18f, 1};
const Colour kStone{0.6f, 0.55f, 0.48f, 1}, kCrystal{0.8f, 0.9f, 0.95f, 1}, kBark{0.55f, 0.38f, 0.22f, 1};
const Colour kTurquoise{0.25f, 0.75f, 0.8f, 1}, kCopper{0.8f, 0.45f, 0.25f, 1}, kBronze{0.7f, 0.5f, 0.25f, 1};
const Colour kEmerald{0.15f, 0.7f, 0.3f, 1}, kBone{0.92f, 0.88f, 0.78f, 1}, kClay{0.75f, 0.4f, 0.25f, 1};
const Colour kSilver{0.8f, 0.82f, 0.85f, 1}, kRuby{0.85f, 0.15f, 0.2f, 1};

const Artifact kArtifacts[22] = {
    {},
    {3, kGold, 70},       {1, kJade, 84},        {2, kObsidian, 80},   {0, kGold, 90},      {3, kJade, 80},
    {1, kCrystal, 76},    {5, kBark, 86},        {0, kStone, 84},      {3, kObsidian, 80},  {6, kBark, 80},
    {4, kTurquoise, 70},  {5, kStone, 86},       {6, kCopper, 64},     {0, kBronze, 74},    {2, kStone, 84},
    {4, kEmerald, 60},    {2, kBone, 76},        {4, kGold, 60},       {6, kClay, 84},      {4, kSilver, 66},
    {4, kRuby, 90},
};

Colour shade_of(const Colour& c, float f) {
  return {std::min(c.r * f, 1.0f), std::min(c.g * f, 1.0f), std::min(c.b * f, 1.0f), c.a};
}

float artifact_distance(int shape, float x, float y, float r) {
  switch (shape) {
    case 0: return sd_circle(x, y, 0, 0, r);
    case 1: return std::min(sd_box(x, y, 0, -r * 0.2f, r * 0.75f, r * 0.7f, r * 0.5f), sd_circle(x, y, 0, r * 0.35f, r * 0.5f));
    case 2: return sd_polygon(x, y, {-r * 0.15f, r, r * 0.15f, r, r * 0.12f, -r * 0.2f, 0, -r, -r * 0.12f, -r * 0.2f});
    case 3: return std::min(sd_circle(x, y, 0, -r * 0.55f, r * 0.35f), sd_box(x, y, 0, r * 0.3f, r * 0.45f, r * 0.65f, r * 0.2f));
    case 4: return sd_polygon(x, y, {0, -r, r * 0.75f, -r * 0.2f, 0, r, -r * 0.75f, -r * 0.2f});
    case 5: return sd_box(x, y, 0, 0, r * 0.7f, r * 0.9f, r * 0.1f);
    default: return std::min(sd_circle(x, y, 0, r * 0.25f, r * 0.7f), sd_box(x, y, 0, -r * 0.6f, r * 0.3f, r * 0.35f, r * 0.1f));
  }
}

// Artifacts 1, 8 and 10 stand on the rug (their places lie low in the
// scene); the others against the canvas.
bool stands_on_floor(int i) { return i == 1 || i == 8 || i == 10; }

// Artifact i's figure, its middle at (cx, cy) in a picture, size across.
void paint_artifact(Picture& pic, int i, float cx, float cy, float size) {
  const Artifact& a = kArtifacts[i];
  const float r = size * 0.46f;
  paint(pic, [&](float x, float y) {
    const float lx = x - cx, ly = y - cy;
    const float d = artifact_distance(a.shape, lx, ly, r);
    // Lit from the top left, with a dark rim and a few carved lines.
    Colour col = shade_of(a.colour, std::clamp(1.2f - (lx + ly) / (3 * r), 0.6f, 1.3f));
    if (d > -2.5f * size / 80) col = shade_of(a.colour, 0.4f);
    else if (std::fmod(std::fabs(ly + static_cast<float>(i) * 3 * size / 80), r * 0.45f) < 1.5f * size / 80)
      col = shade_of(a.colour, 0.7f);
    return with_alpha(col, cover(d));
  });
}

// The artifact as it stands in the tent: on a small plinth when it stands
// on the floor, else on a plank with a bracket under it, against the wall.
Picture artifact(int i) {
  const Artifact& a = kArtifacts[i];
  const int w = a.size + 24, h = a.size + 24;
  Picture pic(w, h);
  const float object_bottom = 2 + a.size * 0.96f;
  const Colour wood{0.5f, 0.33f, 0.18f, 1}, dark{0.3f, 0.2f, 0.1f, 1};
  if (stands_on_floor(i)) {
    paint(pic, [&](float x, float y) {
      const float d = sd_box(x, y, w * 0.5f, object_bottom + 9, a.size * 0.4f, 8, 2);
      return with_alpha(d > -2 ? dark : mix(Colour{0.62f, 0.58f, 0.5f, 1}, Colour{0.45f, 0.42f, 0.36f, 1}, (y - object_bottom) / 18), cover(d));
    });
  } else {
    paint(pic, [&](float x, float y) {
      const float plank = sd_box(x, y, w * 0.5f, object_bottom + 3, w * 0.5f - 1, 4, 1.5f);
      const float bracket = sd_polygon(x, y, {w * 0.5f - 9, object_bottom + 6, w * 0.5f + 9, object_bottom + 6,
                                             w * 0.5f, static_cast<float>(h - 1)});
      const float d = std::min(plank, bracket);
      return with_alpha(d > -1.5f ? dark : wood, cover(d));
    });
  }
  paint_artifact(pic, i, w * 0.5f, 2 + a.size * 0.5f, static_cast<float>(a.size));
  return pic;
}

}  // namespace

Picture revealed_artifact(int i) {
  // Drawn large on a canvas with room to spare, then cut to the figure with
  // a clear margin, so the picture is the figure's own shape.
  const int size = i == 21 ? 170 : 120, canvas = size + 20;
  Picture big(canvas, canvas);
  paint_artifact(big, i, canvas * 0.5f, canvas * 0.5f, static_cast<float>(size));
  int x0 = canvas, y0 = canvas, x1 = -1, y1 = -1;
  for (int y = 0; y < canvas; ++y)
    for (int x = 0; x < canvas; ++x)
      if (big.alpha_at(x, y) > 0) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  constexpr int kMargin = 4;
  Picture pic(x1 - x0 + 1 + 2 * kMargin, y1 - y0 + 1 + 2 * kMargin);
  for (int y = y0; y <= y1; ++y)
    std::copy_n(&big.rgba[(static_cast<size_t>(y) * canvas + x0) * 4], static_cast<size_t>(x1 - x0 + 1) * 4,
                &pic.rgba[(static_cast<size_t>(y - y0 + kMargin) * pic.width + kMargin) * 4]);
  return pic;
}

namespace {

}  // namespace

bool write_tent(const fs::path& data) {
  const fs::path dir = data / "artifacts";
  if (!write_jpeg(dir / "tent1366.jpg", view(), {85}) || !write_png(dir / "tent1366.png", tent()) ||
      !write_png(dir / "hat.png", hat()))
    return false;
  for (int i = 1; i <= 21; ++i)
    if (!write_png(dir / ("sh" + std::to_string(i) + ".png"), artifact(i))) return false;
  return true;
}

}  // namespace sampledata
