// The minigame pictures: the temple door and its frame, the HUD bar, the
// seven tile-puzzle pictures with their tile shadows, and the 21 artifacts
// as they are revealed.
// The big pictures are painted row by row with plain arithmetic, so the
// generator stays quick.
#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "tools/sampledata/artifacts.h"
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

// A colour as the four bytes of a pixel, converted once and copied often.
struct Pixel {
  uint8_t v[4];
};

uint8_t byte_of(float v) { return static_cast<uint8_t>((v < 0 ? 0 : v > 1 ? 1 : v) * 255.0f + 0.5f); }

Pixel pixel_of(const Colour& c) { return {{byte_of(c.r), byte_of(c.g), byte_of(c.b), byte_of(c.a)}}; }

void put(Picture& pic, int x, int y, const Pixel& p) {
  std::memcpy(&pic.rgba[(static_cast<size_t>(y) * pic.width + x) * 4], p.v, 4);
}

// The rectangle clipped to the picture.
void fill(Picture& pic, int x0, int y0, int w, int h, const Pixel& p) {
  for (int y = std::max(0, y0); y < std::min(pic.height, y0 + h); ++y)
    for (int x = std::max(0, x0); x < std::min(pic.width, x0 + w); ++x) put(pic, x, y, p);
}

Colour scaled(const Colour& c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A small hash for the tone of each block, the same on every run.
float grain(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFF) / 255.0f;
}

// Masonry over a rectangle: courses of blocks with darker joints, every
// block one tone (light is a per-block factor, e.g. a vignette).
template <typename Light>
void masonry(Picture& pic, int x0, int y0, int w, int h, const Colour& stone, int block_w, int block_h, Light light) {
  const Pixel joint = pixel_of(scaled(stone, 0.55f * light(x0 + w / 2, y0 + h / 2)));
  for (int row = y0 / block_h; row * block_h < y0 + h; ++row) {
    const int top = row * block_h, shift = (row % 2) * (block_w / 2);
    for (int col = (x0 + shift) / block_w; col * block_w - shift < x0 + w; ++col) {
      const int left = col * block_w - shift;
      const float tone = (0.85f + 0.15f * grain(col, row)) * light(left + block_w / 2, top + block_h / 2);
      const Pixel face = pixel_of(scaled(stone, tone));
      const int bx0 = std::max(left, x0), bx1 = std::min(left + block_w, x0 + w);
      const int by0 = std::max(top, y0), by1 = std::min(top + block_h, y0 + h);
      fill(pic, bx0, by0, bx1 - bx0, by1 - by0, face);
      fill(pic, bx0, by0, bx1 - bx0, std::min(3, by1 - by0), joint);
      if (left >= x0) fill(pic, left, by0, 3, by1 - by0, joint);
    }
  }
}

void masonry(Picture& pic, int x0, int y0, int w, int h, const Colour& stone, int block_w, int block_h) {
  masonry(pic, x0, y0, w, h, stone, block_w, block_h, [](int, int) { return 1.0f; });
}


// The wall behind the boards, wide enough for the 1366 layout and darker
// towards its edges. Never pure black: a picture without alpha would lose
// those pixels.
Picture door_background() {
  Picture pic(1366, 768);
  masonry(pic, 0, 0, pic.width, pic.height, Colour{0.42f, 0.36f, 0.27f, 1}, 96, 48, [](int x, int y) {
    const float dx = (x - 683) / 683.0f, dy = (y - 384) / 384.0f;
    return 1.0f - 0.35f * std::min(1.0f, dx * dx + dy * dy);
  });
  return pic;
}

// The stone door of the match-3 and ball levels, carved with a sun.
Picture temple_door() {
  Picture pic(640, 640);
  const Colour stone{0.55f, 0.47f, 0.36f, 1};
  masonry(pic, 0, 0, 640, 640, stone, 160, 80);
  const Pixel carving = pixel_of(Colour{0.36f, 0.29f, 0.21f, 1});
  for (int y = 200; y < 400; ++y)
    for (int x = 220; x < 420; ++x) {
      const int dx = x - 320, dy = y - 300, r2 = dx * dx + dy * dy;
      if ((r2 > 90 * 90 && r2 < 100 * 100) || r2 < 40 * 40) put(pic, x, y, carving);
    }
  fill(pic, 319, 0, 2, 640, pixel_of(scaled(stone, 0.4f)));  // the two door halves
  return pic;
}

// Pillars, lintel and sill around the 640 x 640 opening (the layout's rows
// 50..690 and the centre's columns -320..320), as wide as the widest layout:
// the ball game's rows reach 630 and more to either side of the centre,
// and only the opening may show them.
Picture door_front() {
  constexpr int w = 1366, h = 768, mid = w / 2;
  Picture pic(w, h);
  const Colour stone{0.62f, 0.52f, 0.38f, 1};
  const int left = mid - 320, right = mid + 320, top = 50, bottom = 690;
  masonry(pic, 0, 0, w, top, stone, 60, 40);
  masonry(pic, 0, bottom, w, h - bottom, stone, 60, 40);
  masonry(pic, 0, top, left, bottom - top, stone, 60, 40);
  masonry(pic, right, top, w - right, bottom - top, stone, 60, 40);
  // A dark rim around the opening.
  const Pixel rim = pixel_of(scaled(stone, 0.5f));
  fill(pic, left - 6, top - 6, 652, 6, rim);
  fill(pic, left - 6, bottom, 652, 6, rim);
  fill(pic, left - 6, top, 6, bottom - top, rim);
  fill(pic, right, top, 6, bottom - top, rim);
  return pic;
}

// The HUD bar, drawn centred 91 above the bottom edge after the counters:
// a plate under each counter, whose top keeps below the clock's digits
// (down to 177 above the bottom edge) and the minigame label, which falls
// a little to its right end, and a strip along the bottom across the
// widest layout.
Picture bottom_bar() {
  constexpr int w = 1366, mid = w / 2;
  Picture pic(w, 182);
  const Pixel wood = pixel_of(Colour{0.45f, 0.3f, 0.16f, 1}), rim = pixel_of(Colour{0.3f, 0.18f, 0.08f, 1});
  for (const auto& [plate_x, plate_top] : {std::pair{mid - 438, 12}, std::pair{mid + 438, 18}}) {
    fill(pic, plate_x - 72, plate_top, 144, 182 - plate_top, rim);
    fill(pic, plate_x - 67, plate_top + 4, 134, 178 - plate_top - 4, wood);
  }
  fill(pic, 0, 120, w, 62, rim);
  fill(pic, 0, 124, w, 54, wood);
  return pic;
}

// Darkened tile edges over a clear middle.
Picture tile_shadow(int size) {
  Picture pic(size, size);
  for (int edge = 0; edge < 6; ++edge) {
    const Pixel p = pixel_of(Colour{0.12f, 0.08f, 0.05f, 0.6f * (1.0f - edge / 6.0f)});
    const int inner = size - 2 * edge;
    fill(pic, edge, edge, inner, 1, p);
    fill(pic, edge, size - 1 - edge, inner, 1, p);
    fill(pic, edge, edge, 1, inner, p);
    fill(pic, size - 1 - edge, edge, 1, inner, p);
  }
  return pic;
}

// Eye sockets of each puzzle's face, where the glowing eyes light up
// (picture x = 320 + offset, picture y = 316 + dy).
struct Face {
  int left, right, dy;
  Colour sky, ground;
};
const Face kFaces[8] = {
    {},
    {-157, 150, -54, {0.95f, 0.75f, 0.35f, 1}, {0.35f, 0.55f, 0.25f, 1}},
    {-124, 120, -84, {0.45f, 0.7f, 0.95f, 1}, {0.6f, 0.45f, 0.25f, 1}},
    {-167, 163, -24, {0.9f, 0.5f, 0.45f, 1}, {0.3f, 0.4f, 0.55f, 1}},
    {-196, 194, -94, {0.55f, 0.85f, 0.6f, 1}, {0.5f, 0.3f, 0.35f, 1}},
    {-162, 162, 82, {0.8f, 0.6f, 0.9f, 1}, {0.35f, 0.5f, 0.3f, 1}},
    {-204, 204, -22, {0.95f, 0.9f, 0.5f, 1}, {0.45f, 0.25f, 0.2f, 1}},
    {-179, 136, -155, {0.5f, 0.8f, 0.85f, 1}, {0.4f, 0.35f, 0.5f, 1}},
};

// A temple mask over a sky and hills, lit from the top left. Everything in
// it has a direction, so no tile looks the same turned by a quarter, a half
// or three quarters and a player sees which way up each belongs: the sky
// darkens upward and carries drawn-out clouds, the ground is strewn with
// upright blades of grass, the mask's blocks are laid in courses with their
// joints above and to the left of each block. No pixel is pure black.
Picture puzzle_picture(int ordinal) {
  const Face& f = kFaces[ordinal];
  Picture pic(640, 640);
  int hill[640];
  for (int x = 0; x < 640; ++x) hill[x] = 420 + static_cast<int>(60.0f * std::sin(x * 0.012f + ordinal));
  // The light falls in steps, which keep the picture small to store.
  auto light = [](int x, int y) { return 1.12f - 0.3f * static_cast<float>((x + y) / 32 * 32) / 1280.0f; };
  for (int y = 0; y < 640; ++y) {
    const float t = static_cast<float>(y / 8 * 8) / 639.0f;
    for (int x = 0; x < 640; ++x) {
      const float l = light(x, y);
      if (y < hill[x]) {
        // Clouds: bands drawn out across, thicker to their left.
        const float band = std::sin(y * 0.11f + std::sin(x * 0.013f + ordinal) * 2.0f);
        const float cloud = std::max(0.0f, band - 0.75f) * 3.0f * (0.5f + 0.5f * std::sin(x * 0.009f + y * 0.02f));
        const Colour sky = mix(scaled(f.sky, 0.62f + 0.5f * t), Colour{1, 1, 1, 1}, cloud > 0.15f ? 0.55f : 0.0f);
        put(pic, x, y, pixel_of(scaled(sky, l)));
      } else {
        put(pic, x, y, pixel_of(scaled(f.ground, (1.05f - 0.35f * t) * l)));
      }
    }
  }
  // Grass: short blades rising from the ground, lighter at their tips.
  uint32_t seed = 977u * static_cast<uint32_t>(ordinal);
  for (int i = 0; i < 700; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const int x = static_cast<int>(seed >> 8) % 640;
    seed = seed * 1664525u + 1013904223u;
    const int y = hill[x] + 8 + static_cast<int>(seed >> 8) % std::max(1, 632 - hill[x]);
    for (int k = 0; k < 9 && y - k >= hill[x]; ++k)
      put(pic, std::min(639, x + k / 4), y - k, pixel_of(scaled(f.ground, (0.6f + 0.08f * k) * light(x, y))));
  }
  // The sun sits off to one side, brighter toward the light.
  for (int y = 50; y < 170; ++y)
    for (int x = 440; x < 560; ++x) {
      const int dx = x - 500, dy = y - 110;
      if (dx * dx + dy * dy < 60 * 60)
        put(pic, x, y, pixel_of(mix(Colour{1.0f, 0.97f, 0.65f, 1}, Colour{1.0f, 0.8f, 0.3f, 1}, (dx + dy + 85) / 170.0f)));
    }
  // The mask spans the eyes with room to spare; its chin narrows.
  const int lx = 320 + f.left, rx = 320 + f.right, ey = 316 + f.dy, mid = (lx + rx) / 2;
  const int half_w = (rx - lx) / 2 + 60;
  Picture mask(640, 640);
  masonry(mask, std::max(0, mid - half_w), std::max(0, ey - 110), 2 * half_w, 310, Colour{0.72f, 0.6f, 0.42f, 1}, 64, 32,
          light);
  for (int y = std::max(0, ey - 110); y < std::min(640, ey + 200); ++y)
    for (int x = std::max(0, mid - half_w); x < std::min(640, mid + half_w); ++x)
      if (y - ey < 200 - std::abs(x - mid) / 3)
        std::memcpy(&pic.rgba[(static_cast<size_t>(y) * 640 + x) * 4], &mask.rgba[(static_cast<size_t>(y) * 640 + x) * 4], 4);
  const Pixel socket = pixel_of(Colour{0.18f, 0.12f, 0.1f, 1});
  for (int eye_x : {lx, rx})
    for (int y = ey - 16; y <= ey + 16; ++y)
      for (int x = eye_x - 32; x <= eye_x + 32; ++x)
        if (x >= 0 && x < 640 && y >= 0 && y < 640 && (x - eye_x) * (x - eye_x) + 4 * (y - ey) * (y - ey) < 32 * 32)
          put(pic, x, y, socket);
  return pic;
}

}  // namespace

bool write_minigames(const fs::path& data) {
  const fs::path dir = data / "minigames";
  if (!write_jpeg(dir / "templedoorbg.jpg", door_background())) return false;
  if (!write_png(dir / "templedoor.png", temple_door())) return false;
  if (!write_png(dir / "templedoorfront.png", door_front())) return false;
  if (!write_png(dir / "downpuzzle.png", bottom_bar())) return false;
  // Names built piecewise: a short literal plus a number trips a false
  // overlap warning of the optimiser.
  auto numbered = [](const char* stem, int n) {
    std::string name = stem;
    name += std::to_string(n);
    name += ".png";
    return name;
  };
  for (int size : {64, 80, 128})
    if (!write_png(dir / "puzzle" / numbered("tileshadow", size), tile_shadow(size))) return false;
  for (int ordinal = 1; ordinal <= 7; ++ordinal)
    if (!write_png(dir / "puzzle" / std::to_string(ordinal) / "puzzle.png", puzzle_picture(ordinal))) return false;
  for (int n = 1; n <= 21; ++n)
    if (!write_png(data / "artifacts" / numbered("a", n), revealed_artifact(n))) return false;
  return true;
}

}  // namespace sampledata
