/*
 * Advances the stone board by one step and draws hints for columns sunk out of view. update_stones
 * resets the step's counters, finds stones without support, moves the falling ones and, at a
 * landing, floods touching stones of one colour into a numbered group. Groups of three or more are
 * then removed, which may fire bombs and colourers, before the board shakes and scrolls. Heights
 * grow upward in the table, so screen positions are screen_height minus y. The passes share
 * StoneBoard.highest_slot as their bound, so it has to be set first.
 */
#include "gameplay/stones/step.h"

#include <algorithm>
#include <cmath>

#include "frame/display.h"
#include "frame/session.h"
#include "gameplay/game.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/pictures.h"
#include "gameplay/stones/specials.h"
#include "gameplay/stones/table.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/sound.h"
#include "services/spawners.h"

namespace {

int highest_stone(const StoneTable& t) {
  for (int s = STONE_ENTRIES; s >= 1; --s)
    if (t.is_stone(s)) return s;
  return 0;
}

bool stands_on_something(const StoneTable& t, int j) {
  const int n = StoneBoard.highest_slot;
  for (int k = 1; k <= n; ++k)
    if (k != j && t.is_stone(k) && t.x[k] == t.x[j] && t.y[k] == t.y[j] - STONE_PITCH) return true;
  return false;
}

int free_group() {
  for (int g = 1; g <= STONE_GROUPS; ++g)
    if (StoneBoard.group_size[g] == 0) return g;
  return 0;
}

// One falling stone against every other stone, in entry order.
void move_falling(const StoneTable& t, int j) {
  const int n = StoneBoard.highest_slot, held = StoneBoard.cannon_stone;
  for (int k = 1; k <= n; ++k) {
    if (!t.is_stone(j)) return;  // a supergem that fired its row is gone
    if (k == j || k == held || !t.is_stone(k)) continue;
    bool landed = false;
    // A stone 48 to 83 above k lands and snaps to one pitch. The window must stay wider than the
    // 12 a step moves, or a stone could fall through it.
    if (t.x[k] == t.x[j] && t.y[j] >= t.y[k] + 48 && t.y[j] < t.y[k] + 84) {
      landed = true;
      t.y[j] = t.y[k] + STONE_PITCH;
    }
    // Snapping leaves exactly one pitch, so the strict comparison does not lift a stone off the
    // one it just landed on.
    if (std::abs(t.x[j] - t.x[k]) < STONE_PITCH && std::abs(t.y[j] - t.y[k]) < STONE_PITCH) t.y[j] += STONE_PITCH;
    if (!landed) continue;
    t.falling[j] = 0;
    // An impact needs a longer fall than that of the stone below, which must be at rest. A stone
    // that loosens and lands in the same step still has time 0 and makes none.
    if (StoneBoard.fall_time[j] > StoneBoard.fall_time[k] && t.is_stone(k) && t.falling[k] == 0) {
      const float x = float(t.x[j] + StoneBoard.board_x);
      playsfx(23, x);
      spawn_smoke_pair(x, float(Display.screen_height - t.y[j]));
      supergem_firerow(j, k);
      hit_granite(j, k);
    }
    t.flash[j] = 10;
    // If an earlier landing already took this stone in, mark_group returns before counting and g
    // stays free.
    const int g = free_group();
    // Fewer than 100 landings fit into one step on ten columns.
    if (g > 0) mark_group(j, g);
  }
}

struct Removal {
  bool any = false;
  int size = 0;
  int ax = 0, ay = 0;
};

Removal remove_groups(const StoneTable& t) {
  Removal last;
  bool bomb_made = false;
  for (int g = 1; g <= STONE_GROUPS; ++g) {
    const int n = StoneBoard.group_size[g];
    if (n >= 3) {
      GameSession.timebar += 10 * n;
      long long sum_x = 0, sum_y = 0;
      int members = 0, kind = 0;
      for (int j = 1; j <= StoneBoard.highest_slot; ++j) {
        if (!t.is_stone(j) || t.group[j] != g) continue;
        const int x = t.x[j] + StoneBoard.board_x, y = t.y[j];
        sum_x += x;
        sum_y += y;
        ++members;
        kind = t.type[j];
        if (break_chain(j) == 0) continue;  // one chain less, the stone stays
        stone_burst(j);
        explode_bomb(j, 0);
        trigger_colourer(j, 0);
        if (t.type[j] < 1 || t.type[j] > 9) continue;
        // At most one bomb is made in a step, from the first plain member in the column of the
        // shot: type 3 becomes 13 and stays on the board.
        if (n >= 5 && !bomb_made && t.x[j] == StoneBoard.shot_x) {
          bomb_made = true;
          playsfx(33, float(x));
          t.type[j] += 10;
          const int e = addeff(float(x), float(Display.screen_height - y),
                               EffectKind::stone_flame + stone_colour(t.type[j]), 0, 0);
          EffectPool.follow_cell[e] = j;
        } else {
          free_stone(j);
        }
      }
      last.any = true;
      last.size = n;
      // The average includes chained members that stay; the test avoids dividing by zero.
      last.ax = members > 0 ? int(sum_x / members) : 0;
      last.ay = members > 0 ? int(sum_y / members) : 0;
      add_points(100 * n, last.ax, Display.screen_height - last.ay, kind, 1);
    }
    StoneBoard.group_size[g] = 0;
  }
  return last;
}

void shake_board(const StoneTable& t, const Removal& r) {
  playsfx(19, float(r.ax));
  for (int j = 1; j <= StoneBoard.highest_slot; ++j) {
    if (!t.is_stone(j)) continue;
    const float dx = float(r.ax - (t.x[j] + StoneBoard.board_x)), dy = float(r.ay - t.y[j]);
    const int d = int(std::trunc(Sqrt(dx * dx + dy * dy)));
    // Gives 20 up to a distance of 100, 10 at 150 and 0 from 200 on. The tests below override it
    // in order: an explosion gives 40, but a group of seven or more gives 30 even then.
    int shake = std::clamp(int(std::trunc((200 - d) * 0.2)), 0, 20);
    if (StoneBoard.explosion == 1) shake = 40;
    if (r.size >= 7) shake = 30;
    t.shake[j] = shake;
  }
}

}  // namespace

void update_stones() {
  StoneTable t = stone_table();
  StoneBoard.explosion = 0;
  StoneBoard.stones_left = 0;
  StoneBoard.settled = 1;
  for (int g = 1; g <= STONE_GROUPS; ++g) StoneBoard.group_size[g] = 0;
  StoneBoard.highest_slot = highest_stone(t);
  const int n = StoneBoard.highest_slot;
  for (int s = 1; s <= n; ++s)
    if (t.is_stone(s)) t.group[s] = 0;

  // Support.
  const int held = StoneBoard.cannon_stone;
  // Finishes before anything moves, so a column that loses its lowest stone loosens one stone a
  // step: the upper ones still find their neighbour in place.
  for (int j = 1; j <= n; ++j) {
    if (!t.is_stone(j)) continue;
    if (j == held) {
      t.x[j] = StoneBoard.cannon_x - StoneBoard.board_x;
      t.y[j] = StoneBoard.cannon_y - 18;
      continue;
    }
    if (t.type[j] == STONE_FLOOR) continue;
    StoneBoard.stones_left += 1;
    if (t.falling[j] == 0 && !stands_on_something(t, j)) t.falling[j] = 1;
  }

  // Motion and landing.
  for (int j = 1; j <= n; ++j) {
    if (t.is_stone(j) && j != held) {
      const bool was_falling = t.falling[j] == 1;
      if (was_falling) {
        StoneBoard.settled = 0;
        if (t.type[j] != STONE_FLOOR) move_falling(t, j);
        if (t.y[j] < -400 || t.y[j] > 800) {
          free_stone(j);
          t.falling[j] = 0;
        }
      }
      // Tested again after move_falling, so a stone that just landed keeps its snapped height.
      if (t.falling[j] == 1) t.y[j] -= 12;
    }
    int& ft = StoneBoard.fall_time[j];
    // The first falling step gives 3, later ones count up to 12, and rest gives 0.
    ft = t.falling[j] == 1 ? std::min(std::max(ft, 2) + 1, 12) : 0;
  }

  const Removal removed = remove_groups(t);
  if (removed.any) shake_board(t, removed);

  scrolling_casual();

  for (int j = 1; j <= n; ++j)
    if (t.is_stone(j) && j != held && t.falling[j] == 0) {
      StoneBoard.aim_x = StoneBoard.target_x - StoneBoard.board_x;
      break;
    }

  // Floor-type stones above the floor line take the held colour.
  int colour = 1;
  if (held >= 1 && held <= STONE_ENTRIES && t.type[held] >= 1 && t.type[held] <= 9) colour = t.type[held];
  for (int j = 1; j <= n; ++j)
    if (t.type[j] == STONE_FLOOR && t.y[j] > StoneBoard.base_line) t.type[j] = colour;
}

// Setting the group before recursing is what ends the flood. Floor stones and stones without a
// colour form a group of one, too small to be removed.
void mark_group(int s, int g) {
  StoneTable t = stone_table();
  if (t.group[s] != 0) return;
  t.group[s] = g;
  StoneBoard.group_size[g] += 1;
  if (t.type[s] == STONE_FLOOR) return;
  const int colour = stone_colour(t.type[s]);
  if (colour == 0) return;
  for (int k = 1; k <= StoneBoard.highest_slot; ++k) {
    if (!t.is_stone(k) || t.group[k] != 0 || t.type[k] == STONE_FLOOR) continue;
    const bool beside = t.y[k] == t.y[s] && std::abs(t.x[k] - t.x[s]) == STONE_PITCH;
    const bool above_below = t.x[k] == t.x[s] && std::abs(t.y[k] - t.y[s]) == STONE_PITCH;
    if ((beside || above_below) && stone_colour(t.type[k]) == colour) mark_group(k, g);
  }
}

// Returns 0 even when the last chain comes off, so that stone needs another group to go. If 400
// random draws miss, the chains stay as they are.
int break_chain(int s) {
  StoneTable t = stone_table();
  if (!t.has_chain(s)) return 1;
  int flag = 0;
  for (int i = 0; i < 400; ++i) {
    flag = Rand(1, 3);
    if (t.chains[s][flag]) break;
  }
  if (!t.chains[s][flag]) return 0;
  t.chains[s][flag] = 0;
  int x = t.x[s] + StoneBoard.board_x;
  if (flag == 1) x -= 25;
  if (flag == 3) x += 25;
  playsfx(15, float(x));
  spawn_chain_burst(float(x), float(Display.screen_height - t.y[s]));
  return 0;
}

void scrolling_casual() {
  StoneTable t = stone_table();
  const int n = StoneBoard.highest_slot, held = StoneBoard.cannon_stone;
  auto resting_above = [&](int height) {
    for (int j = 1; j <= n; ++j)
      if (t.is_stone(j) && j != held && t.falling[j] == 0 && t.y[j] > height) return true;
    return false;
  };
  const int floor = StoneBoard.floor_y;
  if (StoneBoard.scroll_left == 0 && StoneBoard.settled == 1 && resting_above(floor + 432))
    StoneBoard.scroll_left = STONE_PITCH;
  // Scrolls back up only while the base line is below the floor. The thresholds lie 72 apart, so a
  // downward scroll of up to that much does not at once call for its reverse.
  if (StoneBoard.scroll_left == 0 && StoneBoard.base_line < floor && StoneBoard.settled == 1 &&
      !resting_above(floor + 360))
    StoneBoard.scroll_left = -STONE_PITCH;
  int step = 0;
  if (StoneBoard.scroll_left > 0) step = -4;
  else if (StoneBoard.scroll_left < 0) step = 4;
  if (step == 0) return;
  // Base line and resting stones shift together, keeping rows aligned. STONE_PITCH has to be a
  // multiple of 4 for scroll_left to end on exactly 0.
  StoneBoard.scroll_left += step;
  StoneBoard.base_line += step;
  for (int j = 1; j <= n; ++j)
    if (t.is_stone(j) && j != held && t.falling[j] == 0) t.y[j] += step;
}

void draw_hidden_column_tops() {
  if (StoneBoard.base_line >= 44) return;
  StoneTable t = stone_table();
  const int n = StoneBoard.highest_slot, held = StoneBoard.cannon_stone;
  const float layer = EffectPool.layer_alpha;
  SetScale(0.5f, 0.5f);
  SetBlend(LIGHTBLEND);
  SetAlpha(layer * 0.3f);
  for (int col = 0; col < STONE_COLUMNS; ++col) {
    const int x = column_x(col);
    int top = 0;
    bool shown = false;
    for (int k = 1; k <= n; ++k) {
      if (!t.is_stone(k) || k == held || t.type[k] == STONE_FLOOR || t.x[k] != x) continue;
      // One stone above 44 is enough to drop the column's hint. Otherwise top ends as the highest
      // entry, with 0 meaning none, since entries start at 1.
      if (t.y[k] > 44) {
        shown = true;
        break;
      }
      if (top == 0 || t.y[k] > t.y[top]) top = k;
    }
    if (shown || top == 0) continue;
    const float px = float(x + StoneBoard.board_x), py = float(Display.screen_height - 100);
    const int type = t.type[top];
    if (stone_colour(type) > 0) draw_im(stone_picture(StoneBoard.image_row, stone_colour(type)), px, py);
    else if (type >= 21 && type <= 29) draw_im_frame(StoneImages.supergem[1], px, py, 1, 8);
    else if (type >= 71 && type <= 73) draw_im(StoneImages.granite[type - 70], px, py);
  }
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
  SetAlpha(layer);
}
