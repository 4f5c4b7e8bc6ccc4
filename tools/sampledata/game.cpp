// The game screen's HUD pictures in "game/": the main mode's back and frame,
// the score and clock signs, and the time bar's casing, fill pieces (hung
// from their handles (20, 34) and (0, 34)) and warning glow.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

const Colour kStone{0.42f, 0.36f, 0.28f, 1}, kDark{0.2f, 0.15f, 0.1f, 1}, kGold{0.85f, 0.62f, 0.22f, 1};

uint8_t byte_of(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Pixels from..to-1 of a row in one colour: one pixel, then doubled.
void fill_span(uint8_t* row, int from, int to, const uint8_t colour[4]) {
  if (to <= from) return;
  uint8_t* start = row + 4 * from;
  std::memcpy(start, colour, 4);
  for (int done = 1; done < to - from;) {
    const int n = std::min(done, to - from - done);
    std::memcpy(start + 4 * done, start, static_cast<size_t>(4 * n));
    done += n;
  }
}

// A rounded box written row by row straight into the picture (the large
// plates would be slow through the per-pixel shader): a vertical gradient
// from top to bottom inside a rim border pixels wide.
void round_box(Picture& pic, int x0, int y0, int w, int h, int radius, Colour top, Colour bottom, Colour rim,
               int border) {
  for (int y = y0; y < y0 + h; ++y) {
    const int from_end = std::min(y - y0, y0 + h - 1 - y);
    int inset = 0;
    if (from_end < radius) {
      const float dy = static_cast<float>(radius - from_end) - 0.5f;
      inset = static_cast<int>(std::lround(radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy))));
    }
    const Colour body = mix(top, bottom, static_cast<float>(y - y0) / static_cast<float>(h));
    const uint8_t inside[4] = {byte_of(body.r), byte_of(body.g), byte_of(body.b), byte_of(body.a)};
    const uint8_t edge[4] = {byte_of(rim.r), byte_of(rim.g), byte_of(rim.b), byte_of(rim.a)};
    const int left = x0 + inset, right = x0 + w - inset;
    if (right <= left) continue;
    uint8_t* row = &pic.rgba[static_cast<size_t>(y) * pic.width * 4];
    fill_span(row, left, right, from_end < border ? edge : inside);
    fill_span(row, left, std::min(left + border, right), edge);
    fill_span(row, std::max(right - border, left), right, edge);
  }
}

// The fill's band: 26 rows around row 34, light at the top.
constexpr float kBandTop = 21, kBandBottom = 47;
Colour fill_colour(float y) {
  return mix(Colour{0.75f, 0.95f, 0.4f, 1}, Colour{0.2f, 0.55f, 0.15f, 1},
             std::clamp((y - kBandTop) / (kBandBottom - kBandTop), 0.0f, 1.0f));
}

Picture fill_piece(int width) {
  Picture pic(width, 68);
  paint(pic, [](float, float y) {
    return y > kBandTop && y < kBandBottom ? fill_colour(y) : Colour{0, 0, 0, 0};
  });
  return pic;
}

// The sign over each counter: a plaque with a dark window the digits are
// drawn in. Drawn 438 to either side of the centre, it stays on the 1024
// layout (148 wide); the window lies where the counters write, in the
// plaque's upper half (the clock's digits run from 40 left to 36 right of
// its middle, the score's and the minigame labels' stand round it); the
// stand drawn after the signs covers their lower part. The clock's plaque
// carries a dial left of its window.
constexpr int kSignW = 148;
Picture sign(bool clock) {
  Picture pic(kSignW, 80);
  round_box(pic, 1, 2, kSignW - 2, 76, 14, mix(kGold, kStone, 0.3f), kStone, kDark, 4);
  const int window_x = clock ? 32 : 10;
  round_box(pic, window_x, 28, kSignW - 6 - window_x, 36, 8, mix(kDark, kStone, 0.2f), kDark, kDark, 2);
  if (clock)
    paint(pic, 4, 33, 26, 26, [](float x, float y) {
      const float d = sd_circle(x, y, 13, 13, 12);
      const float hands = std::min(sd_segment(x, y, 13, 13, 13, 5, 1.3f), sd_segment(x, y, 13, 13, 19, 13, 1.3f));
      Colour c = d > -2.5f || hands < 0 ? kDark : Colour{0.96f, 0.9f, 0.74f, 1};
      return with_alpha(c, cover(d));
    });
  return pic;
}

}  // namespace

bool write_game_hud(const fs::path& data) {
  const fs::path dir = data / "game";

  // The stand under the board, drawn centred 90 above the bottom edge
  // (picture rows 0..179 are the layout's last 180): a low wall behind the
  // floor row, the board's 720 across, and a pedestal under each sign,
  // whose tops keep below the counters' digits (down to 176 and 175 above
  // the bottom); the pause button sits on the left one. Between them the
  // sky shows.
  Picture back(1100, 180);
  round_box(back, 0, 120, 1100, 60, 12, mix(kStone, kDark, 0.3f), mix(kStone, kDark, 0.7f), kDark, 5);
  round_box(back, 550 - 392, 54, 784, 126, 16, kStone, mix(kStone, kDark, 0.6f), kDark, 5);
  round_box(back, 550 - 438 - kSignW / 2, 8, kSignW, 172, 14, kStone, mix(kStone, kDark, 0.6f), kDark, 5);
  round_box(back, 550 + 438 - kSignW / 2, 12, kSignW, 168, 14, kStone, mix(kStone, kDark, 0.6f), kDark, 5);
  // The frame over the board, drawn centred 40 above the bottom edge: a
  // gold-rimmed sill under the floor row between two posts that flank the
  // board (its stones reach from 362 left to 358 right of the centre). It
  // ends short of the pause button, 405 left of the centre.
  Picture front(2 * 386, 200);
  const int sill_top = 100 + 40 - 50;  // 50 above the bottom edge
  round_box(front, 12, sill_top, 2 * 386 - 24, 200 - sill_top, 8, mix(kStone, kDark, 0.3f),
            mix(kStone, kDark, 0.7f), kGold, 4);
  for (int post_x : {0, 2 * 386 - 24})
    round_box(front, post_x, 0, 24, 140, 6, mix(kStone, kGold, 0.25f), mix(kStone, kDark, 0.5f), kGold, 3);
  if (!write_png(dir / "downback2.png", back) || !write_png(dir / "downfront2.png", front)) return false;

  if (!write_png(dir / "pointssign.png", sign(false)) || !write_png(dir / "timesign.png", sign(true))) return false;

  // The casing: a dark trough the fill runs in, 380 units between its caps.
  Picture casing(430, 72);
  round_box(casing, 2, 14, 426, 44, 20, kDark, mix(kDark, kStone, 0.4f), kGold, 4);
  Picture cap(24, 68);
  paint(cap, [](float x, float y) {
    const float d = std::min(sd_circle(x, y, 20, 34, 13), sd_box(x, y, 22, 34, 2, 13, 0));
    return with_alpha(fill_colour(y), cover(d));
  });
  Picture warn(440, 80);
  paint(warn, [](float x, float y) {
    const float d = sd_box(x, y, 220, 40, 200, 20, 20);
    return with_alpha(Colour{1, 0.15f, 0.1f, 1}, std::clamp(1.0f - d / 18.0f, 0.0f, 1.0f) * (d < 0 ? 0.6f : 1.0f));
  });
  return write_png(dir / "timer.png", casing) && write_png(dir / "timerfillleft.png", cap) &&
         write_png(dir / "timerfillp1.png", fill_piece(1)) && write_png(dir / "timerfillp10.png", fill_piece(10)) &&
         write_png(dir / "timerwarn.png", warn);
}

}  // namespace sampledata
