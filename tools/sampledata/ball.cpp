// The ball game's pictures: the sliding slate stones with their light, the rail
// they slide on, the ball and the three parts of the bowl. All small, so
// they paint quickly.
#include <algorithm>
#include <cmath>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

// Blue-grey slate, so the rows stand apart from the brown wall behind them.
const Colour kStone{0.5f, 0.58f, 0.7f, 1}, kStoneDark{0.24f, 0.28f, 0.36f, 1};
const Colour kBronze{0.72f, 0.5f, 0.2f, 1}, kBronzeDark{0.36f, 0.22f, 0.08f, 1};

// A 70 x 70 block with a dark rim and a lighter top edge; opaque over its
// whole square, so a row of them reads as one bar with joints.
Picture shift_stone() {
  Picture pic(70, 70);
  paint(pic, [](float x, float y) {
    const float d = sd_box(x, y, 35, 35, 35, 35, 6);
    Colour c = mix(kStone, kStoneDark, y / 70.0f);
    if (d > -3.0f) c = kStoneDark;
    else if (y < 10) c = mix(Colour{0.8f, 0.86f, 0.95f, 1}, c, y / 10.0f);
    return with_alpha(c, cover(d));
  });
  return pic;
}

// The light laid over a hovered row's stones (drawn additively).
Picture shift_stone_light() {
  Picture pic(70, 70);
  paint(pic, [](float x, float y) {
    const float d = sd_box(x, y, 35, 35, 33, 33, 8);
    const float t = std::clamp(-d / 20.0f, 0.0f, 1.0f);
    return with_alpha(Colour{1, 0.95f, 0.75f, 1}, cover(d) * (0.35f + 0.65f * t));
  });
  return pic;
}

// One piece of the groove a row slides in; three side by side span a row.
Picture shift_line() {
  Picture pic(630, 14);
  paint(pic, [](float, float y) {
    const float d = std::fabs(y - 7) - 5;
    const Colour c = mix(Colour{0.18f, 0.14f, 0.1f, 1}, Colour{0.3f, 0.24f, 0.17f, 1}, std::fabs(y - 7) / 5.0f);
    return with_alpha(c, cover(d));
  });
  return pic;
}

// A metal ball of radius 20 with a highlight.
Picture ball() {
  Picture pic(40, 40);
  paint(pic, [](float x, float y) {
    const float d = sd_circle(x, y, 20, 20, 19.5f);
    const float shine = std::clamp(1.0f - std::hypot(x - 13, y - 13) / 16.0f, 0.0f, 1.0f);
    const Colour c = mix(Colour{0.45f, 0.5f, 0.6f, 1}, Colour{0.95f, 0.97f, 1, 1}, shine);
    return with_alpha(d > -2.0f ? Colour{0.2f, 0.22f, 0.28f, 1} : c, cover(d));
  });
  return pic;
}

// The bowl's far rim and dark inside, seen from a little above.
Picture bowl_head() {
  Picture pic(130, 44);
  paint(pic, [](float x, float y) {
    const float outer = std::hypot((x - 65) / 64.0f, (y - 22) / 21.0f) - 1.0f;
    const float inner = std::hypot((x - 65) / 56.0f, (y - 24) / 16.0f) - 1.0f;
    const Colour c = inner < 0 ? Colour{0.16f, 0.1f, 0.05f, 1} : kBronze;
    return with_alpha(c, cover(outer * 20.0f));
  });
  return pic;
}

// The bowl's front, drawn over a ball that drops in.
Picture bowl_mouth() {
  Picture pic(140, 64);
  paint(pic, [](float x, float y) {
    // The lower half of a wide ellipse under a rim band.
    const float body = std::hypot((x - 70) / 69.0f, (y - 4) / 59.0f) - 1.0f;
    const float d = y < 4 ? 1.0f : body * 30.0f;
    const Colour c = y < 12 ? mix(Colour{0.9f, 0.7f, 0.35f, 1}, kBronze, y / 12.0f)
                            : mix(kBronze, kBronzeDark, (y - 12) / 52.0f);
    return with_alpha(c, cover(d));
  });
  return pic;
}

Picture bowl_shadow() {
  Picture pic(160, 32);
  paint(pic, [](float x, float y) {
    const float t = std::hypot((x - 80) / 79.0f, (y - 16) / 15.0f);
    return with_alpha(Colour{0.05f, 0.03f, 0.02f, 1}, 0.6f * std::clamp(1.0f - t, 0.0f, 1.0f));
  });
  return pic;
}

}  // namespace

bool write_ball(const fs::path& data) {
  const fs::path dir = data / "minigames" / "ball";
  return write_png(dir / "shiftstone.png", shift_stone()) &&
         write_png(dir / "shiftstonelight.png", shift_stone_light()) &&
         write_png(dir / "shiftline.png", shift_line()) && write_png(dir / "ball.png", ball()) &&
         write_png(dir / "bowlhead.png", bowl_head()) && write_png(dir / "bowlmouth.png", bowl_mouth()) &&
         write_png(dir / "bowlshadow.png", bowl_shadow());
}

}  // namespace sampledata
