/*
 * Paints the stone table: first the shadows, then entry by entry the stone with its flash, extras
 * and chains on top. Table positions become screen ones by adding board_x and taking y from the
 * screen height, since board y grows upward. Drawing also counts down the shake and flash of the
 * stones, so a second pass in the same frame would run both at double speed.
 */
#include "gameplay/stones/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/pictures.h"
#include "gameplay/stones/table.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"

namespace {

// Eye offsets of the bombs of colours 1..9 (the right eye mirrors the left).
constexpr int kEyeX[10] = {0, 22, 19, 0, 0, 23, 0, 18, 14, 18};
constexpr int kEyeY[10] = {0, -11, -2, 0, 0, -3, 0, -6, -10, 10};

float degrees(int64_t a) { return float(a % 360); }

// A glow now and then, for stones drawn well above the bottom edge.
void sparkle(float px, float py, int image) {
  // The height test comes first, so a stone in the bottom 72 pixels uses up no random draw.
  if (py >= float(Display.screen_height - 72) || Rand(1, 5) != 1) return;
  const int gx = int(std::trunc(px + float(Rand(-34, 34))));
  const int gy = int(std::trunc(py + float(Rand(-34, 34))));
  spawn_glow(gx, gy, 70, image);
}

void pulse(const TImage& picture, float x, float y, float alpha, float layer, bool culled) {
  SetBlend(LIGHTBLEND);
  // Alpha is left at layer afterwards, not at what the caller had set, so a faded stone has to be
  // drawn before its pulse.
  SetAlpha(alpha * layer);
  if (culled) draw_im_culled(picture, x, y);
  else draw_im(picture, x, y);
  SetAlpha(layer);
  SetBlend(ALPHABLEND);
}

}  // namespace

void draw_karo_stones_shadows(int) {
  StoneTable t = stone_table();
  const float layer = EffectPool.layer_alpha;
  const int n = std::min(StoneBoard.highest_slot, STONE_ENTRIES);
  for (int s = 1; s <= n; ++s) {
    if (!t.is_stone(s) || s == StoneBoard.cannon_stone) continue;
    SetAlpha(0.5f * layer);
    if (GameSession.lost_counter != 0) continue;
    const int type = t.type[s];
    // Colourers, supergems, granite and the floor keep colour 0 and cast no shadow.
    int colour = 0;
    if (type >= 1 && type <= 9) colour = type;
    else if (type >= 11 && type <= 19) colour = type - 10;
    if (colour > 0)
      draw_im_culled(StoneImages.shadows[colour], float(t.x[s] + StoneBoard.board_x),
                     float(Display.screen_height - t.y[s]));
  }
}

void drawkarostonesflat() {
  draw_karo_stones_shadows(0);
  const float layer = EffectPool.layer_alpha;
  SetAlpha(layer);
  StoneTable t = stone_table();
  const int n = std::min(StoneBoard.highest_slot, STONE_ENTRIES);
  const int held = StoneBoard.cannon_stone, cooldown = StoneBoard.cooldown, row = StoneBoard.image_row;
  const int frame = FrameClock.frame_count;
  const float sh = float(Display.screen_height);

  for (int s = 1; s <= n; ++s) {
    if (!t.is_stone(s)) continue;
    const bool is_held = s == held;
    const int type = t.type[s];

    // The held stone is hidden while cooldown is 5 or more, then fades and grows in together:
    // cooldown 4 gives 0.2 for both alpha and scale, cooldown 0 gives 1.
    SetAlpha(is_held ? std::max(0.0f, 1 - 0.2f * float(cooldown)) * layer : layer);
    float ox = 0, oy = 0;
    if (t.shake[s] > 0) {
      t.shake[s] -= 1;
      // Read after the countdown: a shake of 10 gives offsets up to 0.9 pixels, and the last frame
      // gives none.
      const int a = t.shake[s];
      ox = float(Rand(-a, a)) * 0.1f;
      oy = float(Rand(-a, a)) * 0.1f;
    }
    float scale = 1;
    if (is_held) scale = cooldown >= 5 ? 0 : 0.2f * float(5 - cooldown);
    SetScale(scale, scale);
    const float px = float(t.x[s] + StoneBoard.board_x) + ox;
    const float py = sh - (float(t.y[s]) + (is_held ? StoneBoard.bob : 0) + oy);

    if (type == STONE_FLOOR) draw_im_culled(StoneImages.stones[1][10], px, py);
    const int k = (type >= 11 && type <= 19) ? type - 10 : type;
    const TImage& picture = stone_picture(row, k);
    draw_im_culled(picture, px, py);

    // A flash of 10 is counted down before it is used, so the pulse starts at alpha 0.9, then 0.8,
    // and ends at 0.
    if (StoneBoard.glint_x == t.x[s] && !is_held && k != 10) t.flash[s] = 10;
    if (t.flash[s] > 0) {
      t.flash[s] -= 1;
      pulse(picture, px, py, float(t.flash[s]) * 0.1f, layer, true);
    }

    if (type >= 11 && type <= 19) {
      const int m = type - 10;
      const int ex = int(std::trunc(px)), ey = int(std::trunc(py));
      const int e1x = ex - kEyeX[m], e2x = ex + kEyeX[m], eyy = ey + kEyeY[m];
      draw_im(EffectImages.glb[m], float(e1x), float(eyy));
      draw_im(EffectImages.glb[m], float(e2x), float(eyy));
      if (py < sh - 72) {
        if (Rand(1, 5) == 1) spawn_glow(e1x, eyy, 100, m);
        if (Rand(1, 5) == 1) spawn_glow(e2x, eyy, 100, m);
      }
      pulse(picture, px, py, 0.2f + 0.2f * SinDeg(degrees(int64_t(frame) * 7)), layer, true);
    } else if (type >= 21 && type <= 29) {
      // Pictures 0..6 last two frames each: frame count 13 shows 6, and 14 starts over at 0.
      draw_im_frame(StoneImages.supergem[1], px, py, (frame / 2) % 7, 8);
      sparkle(px, py, 7);
    } else if (type >= 61 && type <= 69) {
      const int m = type - 60;
      draw_im(StoneImages.colourers[m], px, py);
      sparkle(px, py, m);
      // 5 * s shifts the phase by 5 degrees an entry, so neighbouring entries do not pulse quite
      // in step. Alpha runs between 0 and 0.6 over 90 frames.
      pulse(StoneImages.colourers[m], px, py, 0.3f + 0.3f * SinDeg(degrees(int64_t(frame) * 4 + 5 * s)), layer,
            false);
    } else if (type >= 71 && type <= 73) {
      draw_im(StoneImages.granite[type - 70], px, py);
    }

    // Chains go last so that they lie over the stone, its eyes and its pulse.
    for (int c = 1; c <= 3; ++c)
      if (t.chains[s][c]) draw_im(StoneImages.chains[c], px, py);
    reset_draw_state();
  }
  reset_draw_state();
  SetAlpha(layer);
}
