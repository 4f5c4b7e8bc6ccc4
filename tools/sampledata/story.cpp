// The story screens' pictures: the two scenes of their own (the coast of
// the first chapter, the sanctum of the last), the dialog panel and the
// speaker marker.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

constexpr int kSceneW = 1366, kSceneH = 768;  // covers every layout when centred

// An opaque scene, row by row, 3 bytes a pixel.
struct Scene {
  std::vector<uint8_t> rgb = std::vector<uint8_t>(static_cast<size_t>(kSceneW) * kSceneH * 3);
  void set(int x, int y, const Colour& c) {
    uint8_t* p = &rgb[(static_cast<size_t>(y) * kSceneW + x) * 3];
    p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
    p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
    p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
  }
};

bool write_scene(const fs::path& file, const Scene& scene) {
  return write_jpeg(file, kSceneW, kSceneH, scene.rgb, {85});
}

// The coast: evening sky, the sea, a beach and the jungle's edge.
Scene coast() {
  Scene s;
  const Colour sky_top{0.25f, 0.35f, 0.6f, 1}, sky_low{0.95f, 0.7f, 0.45f, 1};
  const Colour sea{0.1f, 0.35f, 0.5f, 1}, sand{0.85f, 0.75f, 0.5f, 1}, jungle{0.1f, 0.3f, 0.12f, 1};
  for (int y = 0; y < kSceneH; ++y) {
    for (int x = 0; x < kSceneW; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float horizon = 380.0f;
      const float shore = 560.0f - 90.0f * std::sin(fx * 0.004f);
      const float hills = 300.0f + 60.0f * std::sin(fx * 0.011f) + 25.0f * std::sin(fx * 0.031f);
      Colour c;
      if (fy < horizon) {
        c = mix(sky_top, sky_low, fy / horizon);
        const float sun = std::hypot(fx - 980.0f, fy - 330.0f);
        if (sun < 55.0f) c = mix(c, Colour{1, 0.95f, 0.7f, 1}, std::clamp((55.0f - sun) / 6.0f, 0.0f, 1.0f));
        if (fy > hills + std::max(0.0f, fx - 420.0f) * 0.8f) c = jungle;
      } else if (fy < shore) {
        const float wave = 0.5f + 0.5f * std::sin(fx * 0.05f + fy * 0.4f);
        c = mix(sea, Colour{0.3f, 0.55f, 0.65f, 1}, wave * (fy - horizon) / 300.0f);
      } else {
        c = mix(sand, Colour{0.7f, 0.6f, 0.38f, 1}, (fy - shore) / 300.0f);
      }
      s.set(x, y, c);
    }
  }
  return s;
}

// The sanctum: dark stone walls round a glowing heart.
Scene sanctum() {
  Scene s;
  const Colour wall{0.2f, 0.17f, 0.14f, 1}, joint{0.1f, 0.08f, 0.07f, 1}, glow{0.95f, 0.3f, 0.2f, 1};
  for (int y = 0; y < kSceneH; ++y) {
    const int row = y / 48;
    for (int x = 0; x < kSceneW; ++x) {
      const int shifted = x + (row % 2) * 40;
      Colour c = (y % 48 < 3 || shifted % 80 < 3) ? joint : wall;
      const float r = std::hypot(static_cast<float>(x) - 683.0f, static_cast<float>(y) - 330.0f);
      c = mix(c, glow, std::clamp(1.0f - r / 420.0f, 0.0f, 1.0f) * 0.8f);
      if (r < 40.0f) c = mix(glow, Colour{1, 0.85f, 0.7f, 1}, 1.0f - r / 40.0f);
      s.set(x, y, c);
    }
  }
  return s;
}

// The panel the lines are written on, resting 90 above the bottom edge:
// the lines are written from 255 left of its centre, 520 wide, their rows
// 30 apart from 70 above the centre. The board holds two rows (the story
// lines are written to fit them), with the speaker's marker on its top
// edge; the picture is clear below it.
constexpr int kPanelW = 640, kPanelH = 192;
constexpr float kBoardTop = kPanelH / 2 - 94, kBoardBottom = kPanelH / 2 - 16;

Picture dialog_panel() {
  Picture pic(kPanelW, kPanelH);
  const Colour paper{0.96f, 0.9f, 0.74f, 1}, rim{0.35f, 0.2f, 0.08f, 1};
  const float mid = (kBoardTop + kBoardBottom) * 0.5f;
  paint(pic, [=](float x, float y) {
    const float d = sd_box(x, y, kPanelW * 0.5f, mid, kPanelW * 0.5f - 2, (kBoardBottom - kBoardTop) * 0.5f - 1, 24);
    Colour c = mix(paper, Colour{0.86f, 0.76f, 0.55f, 1}, std::hypot(x - kPanelW * 0.5f, (y - mid) * 2) / 420.0f);
    if (d > -6.0f) c = rim;
    return with_alpha(c, cover(d));
  });
  return pic;
}

// The tail of the speech panel, pointing up and to the left (mirrored for
// the right-hand speaker). Drawn 125 above the panel's centre, its foot
// reaches over the panel's top rim, so the tail grows out of the board.
Picture speaker_marker() {
  Picture pic(64, 72);
  const std::vector<float> tail = {2, 2, 62, 72, 26, 72};
  // The board's paper as it is near its top edge.
  const Colour paper = mix(Colour{0.96f, 0.9f, 0.74f, 1}, Colour{0.86f, 0.76f, 0.55f, 1}, 0.25f);
  const Colour rim{0.35f, 0.2f, 0.08f, 1};
  paint(pic, [&](float x, float y) {
    const float d = sd_polygon(x, y, tail);
    const float foot = 72 - y;  // the open side
    const Colour c = d > -4.0f && foot > 9.0f ? rim : paper;
    return with_alpha(c, cover(d));
  });
  return pic;
}

}  // namespace

bool write_story(const fs::path& data) {
  return write_scene(data / "bg" / "story" / "bg1.jpg", coast()) &&
         write_scene(data / "bg" / "story" / "bg2.jpg", sanctum()) &&
         write_png(data / "ui" / "dialog.png", dialog_panel()) &&
         write_png(data / "ui" / "speaker.png", speaker_marker());
}

}  // namespace sampledata
