/*
 * Runs one frame of the stone mode and its cannon. For the first 150 frames the cannon only
 * follows the mouse; after that a frame aims, repairs colours, reads clicks and lets the board
 * step move the stones before they are drawn. The held stone is an ordinary entry of the stone
 * table, known by StoneBoard.cannon_stone, and its type has to agree with current_colour. A shot
 * marks that entry as falling and empties the cannon, so a later frame refills it, with
 * next_colour first in line.
 */
#include "gameplay/stones/cannon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/drawing.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/pictures.h"
#include "gameplay/stones/step.h"
#include "gameplay/stones/table.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/sound.h"

namespace {

// Degrees of a large product, kept exact before the float conversion.
float degrees(int64_t a) { return float(a % 360); }

bool row_loaded(int row) {
  for (int k = 1; k <= 10; ++k)
    if (stone_picture(row, k)) return true;
  return false;
}

// The cannon eases, repairs colours and takes clicks only then.
bool cannon_active() {
  return PopupState.id == 0 && GameSession.won_counter == 0 && GameSession.lost_counter == 0;
}

void ease_cannon(int cx) {
  if (!cannon_active()) return;
  StoneBoard.target_x = cx + StoneBoard.board_x;
  // A fifth of the distance, cut to whole pixels, and then one pixel more: 100 away becomes 80 and
  // then 79. The single step closes the last 4 pixels, where the fifth truncates to 0, and stops
  // exactly on the target.
  StoneBoard.cannon_x -= int(std::trunc((StoneBoard.cannon_x - StoneBoard.target_x) * 0.2));
  if (StoneBoard.cannon_x < StoneBoard.target_x) StoneBoard.cannon_x += 1;
  if (StoneBoard.cannon_x > StoneBoard.target_x) StoneBoard.cannon_x -= 1;
}

// Up to 300 draws for a colour still on the board; the last draw stands.
int draw_present_colour() {
  int c = 0;
  for (int i = 0; i < 300; ++i) {
    c = Rand(1, 9);
    if (StoneBoard.colour_count[c] >= 1) break;
  }
  return c;
}

int counted(int colour) { return (colour >= 0 && colour <= 20) ? StoneBoard.colour_count[colour] : 0; }

void repair_colours() {
  count_stone_colours();
  StoneTable t = stone_table();
  const int held = StoneBoard.cannon_stone;
  if (held >= 1 && held <= STONE_ENTRIES) {
    // count_stone_colours leaves out the held stone, so a colour that survives only in the cannon
    // counts as gone and is redrawn. With no colour on the board there is nothing to draw from,
    // and 1 stands in.
    if (StoneBoard.no_colour_left == 1) {
      t.type[held] = StoneBoard.current_colour = 1;
    } else if (counted(t.type[held]) < 1) {
      t.type[held] = StoneBoard.current_colour = draw_present_colour();
    }
  }
  if (StoneBoard.next_colour > 0) {
    if (StoneBoard.no_colour_left == 1) StoneBoard.next_colour = 1;
    else if (counted(StoneBoard.next_colour) < 1) StoneBoard.next_colour = draw_present_colour();
  }
}

void draw_preview_stone() {
  const float a = GetAlpha();
  SetAlpha(0.7f * a);
  // Cooldown 10 gives scale 0 and cooldown 0 gives 0.5, so the preview grows back after a swap or
  // refill.
  const float s = 0.5f - 0.05f * float(StoneBoard.cooldown);
  SetScale(s, s);
  draw_im(stone_picture(1, StoneBoard.next_colour), float(StoneBoard.cannon_x), 22);
  SetScale(1, 1);
  SetAlpha(a);
}

void make_held_stone() {
  randomstone();
  const int s = add_stone(StoneBoard.cannon_x, StoneBoard.cannon_y, StoneBoard.current_colour, 0);
  // A full table leaves the cannon empty until an entry is free.
  if (s > STONE_ENTRIES) return;
  StoneBoard.cannon_stone = s;
  StoneBoard.cooldown = 10;
  const int type = stone_table().type[s];
  for (int i = 0; i < 12; ++i) {
    const float vx = Rand(-100, 100) * 0.03f;
    const float vy = Rand(-100, 100) * 0.03f - 1;
    addeff(float(StoneBoard.cannon_x), float(Display.screen_height - StoneBoard.cannon_y), type, vx, vy);
  }
}

void shoot(int s) {
  StoneTable t = stone_table();
  // The aimed column counts, not where the easing cannon happens to be, so the stone drops true to
  // its column. Table x is measured from the board's left edge, hence board_x comes off.
  t.x[s] = StoneBoard.target_x - StoneBoard.board_x;
  StoneBoard.shot_x = t.x[s];
  t.falling[s] = 1;
  StoneBoard.cannon_stone = 0;
  playsfx(8, float(StoneBoard.target_x));
  const int kind = EffectKind::glow_fall + std::clamp(t.type[s], 0, 9);
  for (int i = 0; i < 4; ++i) {
    const float vx = Rand(-10, 10) * 0.2f;
    const float vy = Rand(-10, 10) * 0.2f;
    addeff(float(t.x[s] + StoneBoard.board_x), float(Display.screen_height - t.y[s]), kind, vx, vy);
  }
}

}  // namespace

void playkalder() {
  const int set = PlayerProfile.stone_set[current_slot()];
  if (set == 1 || set == 3) StoneBoard.image_row = 1;
  else if (set == 2 || set == 4) StoneBoard.image_row = 2;
  // A stone set whose pictures are not there draws the first set.
  if (!row_loaded(StoneBoard.image_row)) StoneBoard.image_row = 1;

  const int w = Display.screen_width;
  if (w == 1024) StoneBoard.board_x = 150;
  else if (w == 1280) StoneBoard.board_x = 278;
  else if (w == 1366) StoneBoard.board_x = 321;
  else StoneBoard.board_x = (w - 724) / 2;  // centred as on the other layouts

  if (GameSession.game_frame <= 150) {
    update_stones();
    drawkarostonesflat();
    move_cannon_intro();
    return;
  }
  // drawcannon comes before update_stones, so a stone shot in this frame is already marked falling
  // when the board step runs.
  move_glint();
  drawcannon();
  update_stones();
  drawarrow();
  drawkarostonesflat();
  draw_hidden_column_tops();
  draw_firebows(0);
}

void move_cannon_intro() {
  const int cx = std::clamp((InputState.mouse_x - StoneBoard.board_x + 18) / 36 * 36, 36, 684);
  ease_cannon(cx);
}

void drawcannon() {
  // Snaps to a column centre: with board_x 150 and the mouse at 400, 232 / 72 gives column 3 and
  // cx is 252. The clamp holds the aim within columns 0..9 when the mouse leaves the board.
  const int cx = std::clamp((InputState.mouse_x - StoneBoard.board_x - 18) / STONE_PITCH * STONE_PITCH + 36, 36, 684);
  ease_cannon(cx);
  StoneBoard.bob = 3 * SinDeg(degrees(int64_t(FrameClock.frame_count) * 7));
  if (cannon_active()) repair_colours();
  if (StoneBoard.cooldown > 0) StoneBoard.cooldown -= 1;
  draw_preview_stone();

  if (StoneBoard.cannon_stone == 0) {
    make_held_stone();
    return;
  }
  const int held = StoneBoard.cannon_stone;
  // A popup still open by id (its fade done) takes the clicks as well.
  const bool ready = StoneBoard.cooldown < 1 && GameSession.won_counter == 0 && GameSession.lost_counter == 0 &&
                     PopupState.level == 0 && PopupState.id == 0 && GameSession.game_frame > 150;
  if (!ready) return;
  // ready is not tested again after the swap, so both buttons in one frame swap first and then
  // shoot the new colour.
  if (InputState.mouse_hit_2 == 1) {
    StoneBoard.cooldown = 10;
    std::swap(StoneBoard.current_colour, StoneBoard.next_colour);
    stone_table().type[held] = StoneBoard.current_colour;
    playsfx(5, float(InputState.mouse_x));
  }
  if (InputState.mouse_hit_1 == 1) shoot(held);
}

void randomstone() {
  StoneTable t = stone_table();
  int count[10] = {};
  int n = 0, d = 0;
  for (int s = 1; s <= STONE_ENTRIES; ++s) {
    const int c = stone_colour(t.type[s]);
    if (c == 0) continue;
    if (count[c]++ == 0) ++d;
    ++n;
  }
  if (n == 0) return;
  int c;
  do c = Rand(1, 9);
  while (count[c] == 0);
  StoneBoard.current_colour = c;
  const int next = StoneBoard.next_colour;
  // The previewed colour is promoted only while the board still has it. With colours 2 and 5 left
  // and 5 in the preview, current becomes 5 and next 2.
  if (next >= 1 && next <= 9 && count[next] > 0) StoneBoard.current_colour = next;
  // With a single colour left no second one can differ from it, and the loop below would never
  // end.
  if (d < 2) {
    StoneBoard.next_colour = StoneBoard.current_colour;
    return;
  }
  do c = Rand(1, 9);
  while (count[c] == 0 || c == StoneBoard.current_colour);
  StoneBoard.next_colour = c;
}

void count_stone_colours() {
  for (int c = 1; c <= 20; ++c) StoneBoard.colour_count[c] = 0;
  StoneBoard.no_colour_left = 1;
  StoneTable t = stone_table();
  for (int s = 1; s <= STONE_ENTRIES; ++s) {
    if (s == StoneBoard.cannon_stone || t.type[s] <= 0) continue;
    const int c = stone_colour(t.type[s]);
    if (c == 0) continue;
    StoneBoard.colour_count[c] += 1;
    StoneBoard.no_colour_left = 0;
  }
}

void drawarrow() {
  const int held = StoneBoard.cannon_stone;
  int k = 7;
  if (held >= 1 && held <= STONE_ENTRIES) {
    const int type = stone_table().type[held];
    if (type >= 1 && type <= 9) k = type;
  }
  if (GameSession.won_counter == 0 && GameSession.lost_counter == 0 && PopupState.level == 0) {
    draw_im(StoneImages.light, float(StoneBoard.cannon_x), float(StoneBoard.floor_y - 4 - 36) - StoneBoard.bob);
    const int f = GameSession.game_frame;
    const int p = ((f % 30) + 30) % 30;
    float scale[3] = {0.4f, 0.4f, 0.4f};
    // Each arrow swells over half a sine, 15 frames at 12 degrees, and starts 5 frames after the
    // one before. At phase 5 the first is at about 0.96, the second at 0.7, and the third rests at
    // 0.4.
    if (p <= 15) scale[0] = 0.7f + 0.3f * SinDeg(degrees(int64_t(f) * 12));
    if (p >= 5 && p <= 20) scale[1] = 0.7f + 0.3f * SinDeg(degrees(int64_t(f - 5) * 12));
    if (p >= 10 && p <= 25) scale[2] = 0.7f + 0.3f * SinDeg(degrees(int64_t(f - 10) * 12));
    const float x = float(StoneBoard.aim_x + StoneBoard.board_x);
    for (int i = 0; i < 3; ++i) {
      SetScale(scale[i], scale[i]);
      draw_im(StoneImages.arrows[k], x, float(150 + 25 * i));
    }
  }
  SetScale(1, 1);
}

void move_glint() {
  StoneBoard.glint_x += 36;
  // The start is a multiple of 72, so steps of 36 pass exactly through the column centres 36, 108
  // and so on, which the equality test in drawkarostonesflat needs. From -1440 the glint reaches
  // column 0 after 41 frames, from -13680 after 381.
  if (StoneBoard.glint_x > 5000) StoneBoard.glint_x = -72 * Rand(20, 190);
}
