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

// A full page as wide as the widest layout: a dark gradient with a round
// emblem of the colour in its middle.
constexpr int kPageW = 1366, kPageH = 768;

Picture splash_page(Colour accent, int points) {
  Picture pic(kPageW, kPageH);
  const float mx = kPageW * 0.5f, my = kPageH * 0.5f;
  const std::vector<float> star = star_points(mx, my, 100, 42, points, 0);
  // The background row by row, straight into the bytes: quick to write.
  for (int y = 0; y < pic.height; ++y) {
    const float t = static_cast<float>(y) / static_cast<float>(pic.height);
    const Colour back = mix(Colour{0.05f, 0.07f, 0.1f, 1}, Colour{0.16f, 0.12f, 0.08f, 1}, t);
    const uint8_t row[4] = {static_cast<uint8_t>(back.r * 255), static_cast<uint8_t>(back.g * 255),
                            static_cast<uint8_t>(back.b * 255), 255};
    uint8_t* p = &pic.rgba[static_cast<size_t>(y) * pic.width * 4];
    for (int x = 0; x < pic.width; ++x) std::copy(row, row + 4, p + 4 * x);
  }
  const int x0 = static_cast<int>(mx) - 130, y0 = static_cast<int>(my) - 130;
  paint(pic, x0, y0, 260, 260, [&](float x, float y) {
    const float px = x + x0, py = y + y0;
    const float centre = sd_circle(px, py, mx, my, 0);
    if (centre > 125) return Colour{0, 0, 0, 0};
    const float ring = std::fabs(centre - 118) - 6;
    if (ring < 1) return with_alpha(kGold, cover(ring));
    return with_alpha(mix(Colour{1, 1, 1, 1}, accent, 0.4f), cover(sd_polygon(px, py, star)));
  });
  return pic;
}

// Strokes of a letter on a 36 x 52 box, two points each (the O is drawn apart).
std::vector<float> letter_strokes(char c) {
  switch (c) {
    case 'T': return {0, 0, 36, 0, 18, 0, 18, 52};
    case 'L': return {0, 0, 0, 52, 0, 52, 34, 52};
    case 'V': return {0, 0, 18, 52, 18, 52, 36, 0};
    case 'A': return {0, 52, 18, 0, 18, 0, 36, 52, 7, 34, 29, 34};
    case 'R': return {0, 0, 0, 52, 0, 0, 24, 0, 24, 0, 34, 8, 34, 8, 34, 18, 34, 18, 24, 26,
                      24, 26, 0, 26, 16, 26, 36, 52};
    default: return {};
  }
}

// The title's letters stand on carved stone tiles, one letter a tile, a
// tile pitch apart; the five falling parts of the logo carry them (two of
// the parts two tiles each), so the parts' fixed places spell the whole
// name evenly.
constexpr int kTileW = 58, kTileH = 80, kTilePitch = 66;
constexpr char kTitle[] = "TOLVARO";
struct LogoPart {
  int x;             // the part's place in the logo
  int first, count;  // its letters in the title
};
constexpr LogoPart kFallingParts[5] = {{-196, 0, 1}, {-90, 1, 2}, {12, 3, 1}, {104, 4, 2}, {190, 6, 1}};

int letter_x(int i) { return (i - 3) * kTilePitch; }  // the title's middle letter at the logo's centre

Picture letter_part(const LogoPart& part) {
  int reach = 0;  // from the part's place to its farthest tile edge
  for (int i = part.first; i < part.first + part.count; ++i)
    reach = std::max(reach, std::abs(letter_x(i) - part.x) + kTileW / 2);
  Picture pic(2 * reach + 4, kTileH + 4);
  const float mid_y = pic.height * 0.5f;
  for (int i = part.first; i < part.first + part.count; ++i) {
    const char c = kTitle[i];
    const float tx = pic.width * 0.5f + static_cast<float>(letter_x(i) - part.x);
    const std::vector<float> strokes = letter_strokes(c);
    const int x0 = static_cast<int>(tx) - kTileW / 2 - 1;
    paint(pic, x0, 0, kTileW + 2, pic.height, [&](float lx, float y) {
      const float x = lx + static_cast<float>(x0);
      const float block = sd_box(x, y, tx, mid_y, kTileW * 0.5f, kTileH * 0.5f, 8);
      float ink = 1e9f;
      const float ox = tx - 18, oy = mid_y - 26;
      if (c == 'O') {
        ink = std::fabs(sd_box(x, y, tx, mid_y, 14, 22, 13)) - 4;
      } else {
        for (size_t s = 0; s + 3 < strokes.size(); s += 4)
          ink = std::min(ink, sd_segment(x, y, strokes[s] + ox, strokes[s + 1] + oy, strokes[s + 2] + ox,
                                         strokes[s + 3] + oy, 4));
      }
      Colour col = block > -3 ? kBrown : mix(kStone, Colour{0.45f, 0.42f, 0.36f, 1}, (y - mid_y) / kTileH + 0.5f);
      if (ink < 0.5f && block < -3) col = mix(col, kGold, cover(ink));
      return with_alpha(col, cover(block));
    });
  }
  return pic;
}

bool write_logo(const fs::path& data) {
  const fs::path dir = data / "logo";
  // 1: the ribbon under the letters.
  Picture ribbon(470, 70);
  paint(ribbon, [](float x, float y) {
    const float wave = 6.0f * std::sin(x * 0.03f);
    const float d = sd_box(x, y - wave * 0.5f, 235, 35, 229, 20, 8);
    // A golden stitch along both edges.
    const float stitch = std::fabs(std::fabs(y - wave * 0.5f - 35) - 14);
    Colour c = mix(Colour{0.78f, 0.24f, 0.17f, 1}, Colour{0.55f, 0.14f, 0.1f, 1}, (y - wave * 0.5f - 15) / 40);
    if (stitch < 1.2f && std::fmod(x, 9.0f) < 5.0f && d < -6) c = kGold;
    return with_alpha(d > -3 ? kBrown : c, cover(d));
  });
  // 2: a sprig of two leaves over the top left, drawn low in its picture,
  // so that on the menu, where the logo rises to the top, it stays in view.
  Picture leaf(140, 110);
  paint(leaf, [](float x, float y) {
    auto lens = [](float x, float y, float ax, float ay, float bx, float by, float width) {
      const float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
      const float u = ((x - ax) * dx + (y - ay) * dy) / len, v = ((x - ax) * -dy + (y - ay) * dx) / len;
      const float half = width * std::sin(std::clamp(u / len, 0.0f, 1.0f) * 3.14159f);
      return std::max(std::fabs(v) - half, std::max(-u, u - len));
    };
    const float a = lens(x, y, 70, 100, 18, 30, 16), b = lens(x, y, 70, 100, 126, 44, 13);
    const float stem = sd_segment(x, y, 70, 100, 70, 108, 2);
    const float vein = std::min(sd_segment(x, y, 70, 100, 24, 38, 1.2f), sd_segment(x, y, 70, 100, 120, 48, 1.2f));
    const float d = std::min({a, b, stem});
    const Colour green = a < b ? Colour{0.3f, 0.6f, 0.2f, 1} : Colour{0.38f, 0.66f, 0.24f, 1};
    return with_alpha(vein < 0 || stem < 0 ? Colour{0.2f, 0.35f, 0.12f, 1} : green, cover(d));
  });
  // 3: the emblem, a dark stone medallion in a golden ring with a gem on
  // top. The title's letters, and the banners' slammed words, are drawn
  // across its middle; the gem stands above them.
  Picture emblem(220, 220);
  const std::vector<float> gem = {110, 2, 138, 32, 110, 68, 82, 32};
  paint(emblem, [&](float x, float y) {
    const float disc = sd_circle(x, y, 110, 114, 96);
    const float ring = std::fabs(disc + 8) - 8;
    const float d = sd_polygon(x, y, gem);
    if (d < 1) {
      const Colour glass = mix(Colour{0.55f, 0.9f, 1, 1}, Colour{0.1f, 0.35f, 0.75f, 1}, y / 68.0f);
      return with_alpha(d > -3 ? Colour{0.05f, 0.15f, 0.35f, 1} : glass, cover(d));
    }
    if (ring < 1) return with_alpha(mix(kGold, kBrown, ring > -2 ? 0.6f : 0.0f), cover(disc));
    const Colour stone = mix(Colour{0.3f, 0.26f, 0.22f, 1}, Colour{0.18f, 0.15f, 0.12f, 1}, y / 220.0f);
    return with_alpha(stone, cover(disc));
  });
  if (!write_png(dir / "l1s.png", ribbon) || !write_png(dir / "l2s.png", leaf) ||
      !write_png(dir / "l3s.png", emblem))
    return false;
  for (int i = 0; i < 5; ++i) {
    // Built piecewise: GCC 12 warns falsely (-Wrestrict) on "l" + ... + "s.png".
    std::string name = "l";
    name += std::to_string(i + 4);
    name += "s.png";
    if (!write_png(dir / name, letter_part(kFallingParts[i]))) return false;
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
