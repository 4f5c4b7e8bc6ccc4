/*
 * Draws the match-3 board in layers: drawcells for the grid and its marks, drawitems for the
 * resting items and hint arrows, and draw_selected_items for the two being swapped, which
 * drawitems leaves out. The drawing also advances the animation counters in Match3Board and
 * recounts marks_left, so a second call in one frame would speed the animations up.
 * draw_preview_match3 stands apart: it paints a small sample board and leaves the live tables
 * alone.
 */
#include "gameplay/match3/drawing.h"

#include "frame/records.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/pictures.h"
#include "gameplay/match3/play.h"
#include "gameplay/match3/rules.h"
#include "gameplay/minigame.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/images.h"

namespace {

constexpr int ITEM_SET = 1;
constexpr int HINT_PULSE_END = 72;
constexpr int FADE_FRAMES = 20;
constexpr int GROW_MAX = 10;
constexpr int ARROW_REACH = 35;  // from the cell's centre to its edge

// Degrees of a frame-driven angle, kept small so the float stays exact.
float angle_of(long long degrees) { return static_cast<float>(degrees % 360); }

const TImage& item_picture(int type) {
  // Static, so the reference returned for an unknown type stays valid.
  static const TImage none;
  if (type < 0 || type > 10) return none;
  return Match3Images.items[ITEM_SET][type];
}

// grow belongs to the same record that b views as const. It climbs to 10, a scale of 1.2, while
// swap_dir is below 2, and falls back while it is 2. Item 0 means none and draws nothing.
void draw_chosen(int item, int& grow, int dx, int dy) {
  const Match3BoardRecord& b = Match3Board;
  if (item < 1 || item > MATCH3_ITEMS || b.item_type[item] >= 100) return;
  if (b.swap_dir < 2 && grow < GROW_MAX) grow += 1;
  else if (b.swap_dir == 2 && grow > 0) grow -= 1;
  const float scale = 1 + 0.02f * grow;
  SetScale(scale, scale);
  const float a = GetAlpha();
  const float x = static_cast<float>(b.item_x[item] + dx + b.board_x_offset);
  const float y = static_cast<float>(b.item_y[item] + dy);
  const TImage& picture = item_picture(b.item_type[item]);
  draw_im(picture, x, y);
  SetBlend(LIGHTBLEND);
  // The second, additive pass makes the item glow, at 0.2 to 0.6 of the current alpha over a cycle
  // of 36 frames.
  SetAlpha(a * (0.4f + 0.2f * SinDeg(angle_of(10LL * FrameClock.frame_count))));
  draw_im(picture, x, y);
  SetBlend(ALPHABLEND);
  SetAlpha(a);
}

}  // namespace

void drawcells() {
  Match3BoardRecord& b = Match3Board;
  const float a = GetAlpha();
  // Counted anew on each call, so the number is only as recent as the last drawing of the board.
  b.marks_left = 0;
  SetBlend(ALPHABLEND);
  for (int c = 1; c <= MATCH3_CELLS; c++) {
    if (b.cell_used[c] == 0) continue;
    const float x = static_cast<float>(b.cell_x[c] + b.board_x_offset), y = static_cast<float>(b.cell_y[c]);
    draw_im(Match3Images.cell, x, y);
    if (b.cell_mark[c] != 0) {
      draw_im(Match3Images.tile_mark, x, y);
      b.marks_left += 1;
    }
  }
  // A second pass, so that no flash is covered by a neighbouring cell.
  for (int c = 1; c <= MATCH3_CELLS; c++) {
    if (b.cell_used[c] == 0 || b.cell_flash[c] <= 0) continue;
    // Lowered before use: a counter of 10 becomes 9, and the sine of 90 degrees gives full
    // strength. The last step draws at 0.
    b.cell_flash[c] -= 1;
    SetBlend(LIGHTBLEND);
    SetAlpha(a * SinDeg(10.0f * b.cell_flash[c]));
    draw_im(Match3Images.cell_mark_flash, static_cast<float>(b.cell_x[c] + b.board_x_offset),
            static_cast<float>(b.cell_y[c]));
    SetAlpha(a);
    SetBlend(ALPHABLEND);
  }
}

void drawitems() {
  Match3BoardRecord& b = Match3Board;
  const float board_alpha = MinigameState.board_alpha;
  for (int i = 1; i <= MATCH3_ITEMS; i++) {
    const int type = b.item_type[i];
    if (!match3::is_board_item(type) || i == b.selected || i == b.partner) continue;
    int dx = b.board_x_offset, dy = 0;
    if (b.item_shake[i] > 0) {
      b.item_shake[i] -= 1;
      const int s = b.item_shake[i];
      // Truncation narrows the shake as it runs out: 14 gives offsets of -2..2, and below 5 the
      // item stands still.
      const int lo = static_cast<int>(-0.2f * s), hi = static_cast<int>(0.2f * s);
      dx = Rand(lo, hi) + b.board_x_offset;
      dy = Rand(lo, hi);
    }
    if (b.item_bounce[i] > 0) b.item_bounce[i] -= 1;
    if (type == Match3ItemType.bomb) {
      // The item's number shifts the phase, so bombs next to each other in the table wobble out of
      // step.
      const long long phase = 10LL * FrameClock.frame_count + 80LL * i;
      SetScale(1 + 0.02f * SinDeg(angle_of(phase)), 1 + 0.02f * CosDeg(angle_of(phase)));
    }
    if (b.item_hint[i] > 0) {
      b.item_hint[i] += 1;
      // 72 steps of 10 degrees make two full swings, so the item ends upright.
      if (b.item_hint[i] >= HINT_PULSE_END) b.item_hint[i] = 0;
    }
    if (b.item_fade[i] < FADE_FRAMES) b.item_fade[i] += 1;
    SetAlpha(b.item_fade[i] * 0.05f * board_alpha);
    SetRotation(10.0f * SinDeg(10.0f * b.item_hint[i]));
    // Items of other variants are not drawn here, though their counters have advanced.
    if (b.item_variant[i] == -1 || b.item_variant[i] == 0)
      draw_im(item_picture(type), static_cast<float>(b.item_x[i] + dx),
              static_cast<float>(b.item_y[i] + b.item_bounce[i] + dy));
    SetAlpha(board_alpha);
    SetRotation(0);
    SetScale(1, 1);
  }

  SetAlpha(0.75f * board_alpha);
  for (int c = 1; c <= MATCH3_CELLS; c++) {
    const int n = b.cell_hint_dir[c];
    if (b.cell_used[c] == 0 || n < 1 || n > 4) continue;
    int x = b.cell_x[c] + b.board_x_offset, y = b.cell_y[c];
    // Directions 1 to 4 move the arrow to the right, left, lower and upper edge of its cell.
    if (n == 1) x += ARROW_REACH;
    else if (n == 2) x -= ARROW_REACH;
    else if (n == 3) y += ARROW_REACH;
    else y -= ARROW_REACH;
    draw_im(Match3Images.hint_arrows[n], static_cast<float>(x), static_cast<float>(y));
  }
  SetAlpha(board_alpha);
}

void draw_selected_items() {
  Match3BoardRecord& b = Match3Board;
  draw_chosen(b.selected, b.selected_grow, b.selected_dx, b.selected_dy);
  draw_chosen(b.partner, b.partner_grow, b.partner_dx, b.partner_dy);
  // draw_chosen leaves its enlarged scale set.
  SetScale(1, 1);
}

void draw_preview_match3(int x, int y, int ordinal) {
  SetScale(0.4f, 0.4f);
  int n = 0;
  for (int r = 1; r <= MATCH3_SIZE; r++) {
    for (int k = 1; k <= MATCH3_SIZE; k++) {
      n += 1;
      // The 28 px pitch is 70 px at scale 0.4. Column 5 falls on x and row 4 on y.
      const float px = static_cast<float>(x - 140 + 28 * k), py = static_cast<float>(y - 112 + 28 * r);
      draw_im(Match3Images.cell, px, py);
      if (match3_cell_marked(ordinal, k, r)) draw_im(Match3Images.tile_mark, px, py);
      // n runs on across the rows, so types 1..5 follow one another and neighbours in a row always
      // differ.
      draw_im(item_picture(n % 5 + 1), px, py);
    }
  }
  SetScale(1, 1);
}
