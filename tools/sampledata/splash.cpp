// The splash list with its two pages, the eight parts of the title logo and
// the load bar of the loading screen.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

const Colour kGold{0.85f, 0.62f, 0.22f, 1}, kBrown{0.35f, 0.2f, 0.08f, 1}, kStone{0.62f, 0.58f, 0.5f, 1};

// Two pages a player may skip, 100 frames each.
const char* const kSplashList =
    "page 1\r\n"
    "file splash1.png\r\n"
    "time 100\r\n"
    "skip true\r\n"
    ";---\r\n"
    "page 2\r\n"
    "file splash2.png\r\n"
    "time 100\r\n"
    "skip true\r\n";

// A full page: a dark gradient with a round emblem of the colour in its middle.
Picture splash_page(Colour accent, int points) {
  Picture pic(1024, 768);
  const std::vector<float> star = star_points(512, 384, 100, 42, points, 0);
  // The background row by row, straight into the bytes: quick to write.
  for (int y = 0; y < pic.height; ++y) {
    const float t = static_cast<float>(y) / static_cast<float>(pic.height);
    const Colour back = mix(Colour{0.05f, 0.07f, 0.1f, 1}, Colour{0.16f, 0.12f, 0.08f, 1}, t);
    const uint8_t row[4] = {static_cast<uint8_t>(back.r * 255), static_cast<uint8_t>(back.g * 255),
                            static_cast<uint8_t>(back.b * 255), 255};
    uint8_t* p = &pic.rgba[static_cast<size_t>(y) * pic.width * 4];
    for (int x = 0; x < pic.width; ++x) std::copy(row, row + 4, p + 4 * x);
  }
  paint(pic, 382, 254, 260, 260, [&](float x, float y) {
    const float px = x + 382, py = y + 254;
    const float centre = sd_circle(px, py, 512, 384, 0);
    if (centre > 125) return Colour{0, 0, 0, 0};
    const float ring = std::fabs(centre - 118) - 6;
    if (ring < 1) return with_alpha(kGold, cover(ring));
    return with_alpha(mix(Colour{1, 1, 1, 1}, accent, 0.4f), cover(sd_polygon(px, py, star)));
  });
  return pic;
}

// Strokes of a letter on a 60 x 80 box, two points each (the O is drawn apart).
std::vector<float> letter_strokes(char c) {
  switch (c) {
    case 'T': return {0, 0, 60, 0, 30, 0, 30, 80};
    case 'O': return {};
    case 'L': return {0, 0, 0, 80, 0, 80, 60, 80};
    case 'V': return {0, 0, 30, 80, 30, 80, 60, 0};
    case 'A': return {0, 80, 30, 0, 30, 0, 60, 80, 12, 50, 48, 50};
    default: return {};
  }
}

// A carved stone block with one letter: the falling parts of the logo.
Picture letter_block(char c) {
  Picture pic(84, 112);
  const std::vector<float> strokes = letter_strokes(c);
  paint(pic, [&](float x, float y) {
    const float block = sd_box(x, y, 42, 56, 38, 52, 10);
    float ink = 1e9f;
    if (c == 'O') {
      ink = std::fabs(sd_box(x, y, 42, 56, 22, 34, 18)) - 5;
    } else {
      for (size_t s = 0; s + 3 < strokes.size(); s += 4)
        ink = std::min(ink, sd_segment(x, y, strokes[s] + 12, strokes[s + 1] + 16, strokes[s + 2] + 12,
                                       strokes[s + 3] + 16, 5));
    }
    Colour col = block > -4 ? kBrown : mix(kStone, Colour{0.45f, 0.42f, 0.36f, 1}, y / 112.0f);
    if (ink < 0.5f && block < -4) col = mix(col, kGold, cover(ink));
    return with_alpha(col, cover(block));
  });
  return pic;
}

bool write_logo(const fs::path& data) {
  const fs::path dir = data / "logo";
  // 1: the ribbon under the letters.
  Picture ribbon(440, 70);
  paint(ribbon, [](float x, float y) {
    const float wave = 6.0f * std::sin(x * 0.03f);
    const float d = sd_box(x, y - wave * 0.5f, 220, 35, 214, 20, 8);
    return with_alpha(d > -3 ? kBrown : Colour{0.7f, 0.2f, 0.15f, 1}, cover(d));
  });
  // 2: a leaf ornament over the top left.
  Picture leaf(120, 120);
  paint(leaf, [](float x, float y) {
    const float d = std::max(sd_circle(x, y, 40, 80, 58), sd_circle(x, y, 80, 40, 58));
    const float vein = sd_segment(x, y, 22, 98, 98, 22, 1.5f);
    const Colour green{0.3f, 0.6f, 0.2f, 1};
    return with_alpha(vein < 0 ? Colour{0.2f, 0.35f, 0.12f, 1} : green, cover(d));
  });
  // 3: the emblem, a gem in a golden ring.
  Picture emblem(220, 220);
  const std::vector<float> gem = {110, 40, 170, 95, 110, 180, 50, 95};
  paint(emblem, [&](float x, float y) {
    const float ring = std::fabs(sd_circle(x, y, 110, 110, 96)) - 9;
    const float d = sd_polygon(x, y, gem);
    if (ring < 1) return with_alpha(kGold, cover(ring));
    const Colour glass = mix(Colour{0.55f, 0.9f, 1, 1}, Colour{0.1f, 0.35f, 0.75f, 1}, y / 220.0f);
    return with_alpha(d > -3 ? Colour{0.05f, 0.15f, 0.35f, 1} : glass, cover(d));
  });
  if (!write_png(dir / "l1s.png", ribbon) || !write_png(dir / "l2s.png", leaf) ||
      !write_png(dir / "l3s.png", emblem))
    return false;
  const char letters[] = "TOLVA";
  for (int i = 0; i < 5; ++i) {
    // Built piecewise: GCC 12 warns falsely (-Wrestrict) on "l" + ... + "s.png".
    std::string name = "l";
    name += std::to_string(i + 4);
    name += "s.png";
    if (!write_png(dir / name, letter_block(letters[i]))) return false;
  }
  return true;
}

// The bar's trough, and the fill: a left cap hanging from (20, 34), columns
// of 10 and of 1 pixel hanging from (0, 34).
bool write_load_bar(const fs::path& data) {
  Picture bar(440, 80);
  paint(bar, [](float x, float y) {
    const float outer = sd_box(x, y, 220, 40, 216, 30, 24);
    const float trough = sd_box(x, y, 220, 40, 198, 12, 10);
    if (trough < 0) return with_alpha(Colour{0.12f, 0.08f, 0.05f, 1}, 1);
    return with_alpha(outer > -3 ? kBrown : kGold, cover(outer));
  });
  const Colour fill{0.95f, 0.75f, 0.25f, 1};
  Picture cap(24, 68);
  paint(cap, [&](float x, float y) { return with_alpha(fill, cover(sd_box(x, y, 20, 34, 16, 9, 8))); });
  auto column = [&](int w) {
    Picture pic(w, 68);
    paint(pic, [&](float, float y) { return with_alpha(fill, cover(std::fabs(y - 34) - 9)); });
    return pic;
  };
  return write_png(data / "ui" / "loadbar.png", bar) && write_png(data / "ui" / "loadfillleft.png", cap) &&
         write_png(data / "ui" / "loadfillp10.png", column(10)) &&
         write_png(data / "ui" / "loadfillp1.png", column(1));
}

}  // namespace

bool write_splash(const fs::path& data) {
  const fs::path branding = data / "branding";
  return write_bytes(branding / "splashconfig.txt", std::string(kSplashList)) &&
         write_png(branding / "splash1.png", splash_page(Colour{0.95f, 0.8f, 0.3f, 1}, 5)) &&
         write_png(branding / "splash2.png", splash_page(Colour{0.3f, 0.75f, 0.95f, 1}, 8)) && write_logo(data) &&
         write_load_bar(data);
}

}  // namespace sampledata
