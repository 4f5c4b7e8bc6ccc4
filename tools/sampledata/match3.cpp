// The match-3 pictures: cell, mark overlay, hit mask, hover flash, the item
// set (kinds 1..5, picture 7 and the bomb), the four hint arrows and the
// help tile explanation that is loaded with them.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

constexpr int CELL = 70;
constexpr int ITEM = 48;  // well inside the cell, so its border shows the mark

Shader flat(std::function<float(float, float)> sd, Colour fill, Colour edge = {}, float border = 0.0f) {
  return [=](float x, float y) {
    float d = sd(x, y);
    Colour c = (border > 0.0f && d > -border) ? edge : fill;
    return with_alpha(c, c.a * cover(d));
  };
}

Picture cell_picture() {
  Picture pic(CELL, CELL);
  paint(pic, flat([](float x, float y) { return sd_box(x, y, 35, 35, 34, 34, 6); }, Colour{0.30f, 0.26f, 0.21f, 1},
                  Colour{0.16f, 0.13f, 0.10f, 1}, 2.0f));
  return pic;
}

Picture mark_picture() {
  Picture pic(CELL, CELL);
  paint(pic, flat([](float x, float y) { return sd_box(x, y, 35, 35, 33, 33, 8); }, Colour{0.30f, 0.62f, 0.22f, 1}));
  return pic;
}

// Solid where the item may be picked, clear elsewhere: no edge pixels in
// between, and a gap to the next cell's mask wider than the mouse probe.
Picture mask_picture() {
  Picture pic(CELL, CELL);
  paint(pic, [](float x, float y) {
    return sd_box(x, y, 35, 35, 31, 31, 4) < 0.0f ? Colour{1, 1, 1, 1} : Colour{0, 0, 0, 0};
  });
  return pic;
}

Picture flash_picture() {
  Picture pic(CELL, CELL);
  paint(pic, [](float x, float y) {
    float t = std::hypot(x - 35, y - 35) / 35.0f;
    if (t >= 1.0f) return Colour{0, 0, 0, 0};
    return Colour{1, 0.95f, 0.7f, std::pow(1.0f - t, 1.5f)};
  });
  return pic;
}

// Each kind has a shape of its own as well as a colour.
Picture item_picture(int type) {
  Picture pic(ITEM, ITEM);
  const float c = ITEM * 0.5f;
  const Colour dark{0.1f, 0.08f, 0.06f, 1};
  std::function<float(float, float)> sd;
  Colour fill = palette(type);
  switch (type) {
    case 1: sd = [=](float x, float y) { return sd_circle(x, y, c, c, 22); }; break;
    case 2: sd = [=](float x, float y) { return sd_box(x, y, c, c, 20, 20, 4); }; break;
    case 3: {
      const std::vector<float> tri = {c, 2, 46, 44, 2, 44};
      sd = [=](float x, float y) { return sd_polygon(x, y, tri); };
      break;
    }
    case 4: {
      const std::vector<float> diamond = {c, 1, 47, c, c, 47, 1, c};
      sd = [=](float x, float y) { return sd_polygon(x, y, diamond); };
      break;
    }
    case 5: {
      const std::vector<float> star = star_points(c, c + 1, 23, 10, 5, 0);
      sd = [=](float x, float y) { return sd_polygon(x, y, star); };
      break;
    }
    case 7: {
      const std::vector<float> hex = star_points(c, c, 22, 22 * 0.866f, 6, 0);
      sd = [=](float x, float y) { return sd_polygon(x, y, hex); };
      fill = Colour{0.6f, 0.6f, 0.62f, 1};
      break;
    }
    default:  // the bomb: a dark ball with a fuse
      sd = [=](float x, float y) {
        return std::min(sd_circle(x, y, c, c + 4, 19), sd_segment(x, y, c + 8, 12, c + 14, 4, 2.5f));
      };
      fill = Colour{0.18f, 0.16f, 0.2f, 1};
      break;
  }
  paint(pic, flat(sd, fill, dark, 2.0f));
  if (type == 10)
    paint(pic, flat([=](float x, float y) { return sd_circle(x, y, c + 15, 4, 3); }, Colour{1, 0.7f, 0.1f, 1}));
  return pic;
}

// Arrow n: 1 right, 2 left, 3 down, 4 up.
Picture arrow_picture(int n) {
  Picture pic(28, 28);
  std::vector<float> tri;
  switch (n) {
    case 1: tri = {4, 3, 25, 14, 4, 25}; break;
    case 2: tri = {24, 3, 3, 14, 24, 25}; break;
    case 3: tri = {3, 4, 25, 4, 14, 25}; break;
    default: tri = {3, 24, 25, 24, 14, 3}; break;
  }
  paint(pic, flat([=](float x, float y) { return sd_polygon(x, y, tri); }, Colour{1, 0.85f, 0.3f, 1},
                  Colour{0.4f, 0.25f, 0.05f, 1}, 1.5f));
  return pic;
}

Picture help_tile_picture() {
  Picture pic(160, 90);
  paint(pic, flat([](float x, float y) { return sd_box(x, y, 80, 45, 78, 43, 10); }, Colour{0.96f, 0.9f, 0.74f, 1},
                  Colour{0.35f, 0.2f, 0.08f, 1}, 3.0f));
  paint(pic, flat([](float x, float y) { return sd_box(x, y, 50, 45, 24, 24, 5); }, Colour{0.30f, 0.62f, 0.22f, 1}));
  paint(pic, flat([](float x, float y) { return sd_box(x, y, 110, 45, 24, 24, 5); }, Colour{0.30f, 0.26f, 0.21f, 1}));
  return pic;
}

}  // namespace

bool write_match3(const fs::path& data) {
  const fs::path dir = data / "minigames" / "match3";
  if (!write_png(dir / "cell2.png", cell_picture())) return false;
  if (!write_png(dir / "tile.png", mark_picture())) return false;
  if (!write_png(dir / "cellmask.png", mask_picture())) return false;
  if (!write_png(dir / "cellmark.png", flash_picture())) return false;
  for (int type : {1, 2, 3, 4, 5, 7, 10})
    if (!write_png(dir / ("item1-" + std::to_string(type) + ".png"), item_picture(type))) return false;
  for (int n = 1; n <= 4; ++n)
    if (!write_png(dir / ("arrow" + std::to_string(n) + ".png"), arrow_picture(n))) return false;
  return write_png(data / "ui" / "helptileexpl.png", help_tile_picture());
}

}  // namespace sampledata
