#include "gameplay/stones/specials.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "frame/display.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/game.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/table.h"
#include "platform/text.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/spawners.h"

namespace {

int layout_x(const StoneTable& t, int s) { return t.x[s] + StoneBoard.board_x; }
int layout_y(const StoneTable& t, int s) { return Display.screen_height - t.y[s]; }

// Distance between two stone centres in board coordinates, truncated.
int distance(const StoneTable& t, int a, int b) {
  const float dx = float(t.x[a] - t.x[b]), dy = float(t.y[a] - t.y[b]);
  return int(std::trunc(Sqrt(dx * dx + dy * dy)));
}

// The stones a bomb or colourer may reach: any but floor stones, the firing
// stone, the held stone, the source and stones already in a group.
bool reachable(const StoneTable& t, int k, int s, int source) {
  return t.is_stone(k) && t.type[k] != STONE_FLOOR && k != s && k != StoneBoard.cannon_stone && k != source &&
         t.group[k] == 0;
}

}  // namespace

void stone_burst(int s) {
  StoneTable t = stone_table();
  const int type = t.type[s];
  if (type >= 1 && type < 10) spawn_dirt_burst(float(layout_x(t, s)), float(layout_y(t, s)), type);
}

void explode_bomb(int s, int source) {
  StoneTable t = stone_table();
  if (t.type[s] < 11 || t.type[s] > 19 || s == source) return;
  // Marked first: the explosions it sets off pass over it.
  t.group[s] = STONE_FIRED_GROUP;
  const int colour = t.type[s] - 10;
  const int x = layout_x(t, s), y = layout_y(t, s);
  add_points(1000, x, y, colour, 0);
  spawn_explosion(float(x), float(y), colour);
  playsfx(57, float(x));
  for (int k = 1; k <= StoneBoard.highest_slot; ++k) {
    if (!reachable(t, k, s, source) || distance(t, k, s) >= 150) continue;
    stone_burst(k);
    explode_bomb(k, s);
    trigger_colourer(k, s);
    // Supergems stay; granite and everything else goes without points.
    if (t.type[k] < 20 || t.type[k] > 30) free_stone(k);
  }
  StoneBoard.explosion = 1;
  free_stone(s);
}

void trigger_colourer(int s, int source) {
  StoneTable t = stone_table();
  if (t.type[s] < 61 || t.type[s] > 69 || s == source) return;
  const int m = t.type[s] - 60;
  t.group[s] = STONE_FIRED_GROUP;
  const int x = layout_x(t, s), y = layout_y(t, s);
  // Kinds 51..59 count double on a main-mode level.
  add_points(1000, x, y, t.type[s] - 10, 0);
  spawn_explosion(float(x), float(y), m);
  playsfx(57, float(x));
  playsfx(17, float(x));
  for (int k = 1; k <= StoneBoard.highest_slot; ++k) {
    if (!reachable(t, k, s, source) || distance(t, k, s) >= 200) continue;
    const int type = t.type[k];
    if (type >= 1 && type <= 9) t.type[k] = m;
    else if (type >= 11 && type <= 19) t.type[k] = m + 10;
    else continue;
    spawn_hit_flash(float(layout_x(t, k)), float(layout_y(t, k)), m);
  }
  StoneBoard.explosion = 1;
  free_stone(s);
}

void hit_granite(int s, int below) {
  StoneTable t = stone_table();
  if (t.type[below] <= 70 || t.type[below] == INT_MAX || t.type[s] >= 80) return;
  const int x = layout_x(t, below), y = layout_y(t, below);
  spawn_granite_chips_small(float(x), float(y));
  t.type[below] += 1;
  playsfx(69, float(x));
  if (t.type[below] == 74) {
    free_stone(below);
    playsfx(70, float(x));
    add_points(1000, x, y, 8, 0);
    spawn_granite_chips(float(x), float(y));
  }
}

void supergem_firerow(int s, int below) {
  StoneTable t = stone_table();
  if (t.type[s] < 21 || t.type[s] > 29 || t.type[below] != STONE_FLOOR) return;
  const int x = layout_x(t, s), y = layout_y(t, s);
  add_points(2000, x, y, 7, 0);
  spawn_explosion(float(x), float(y), 7);
  playsfx(18, float(x));
  for (int j = 0; j < STONE_COLUMNS; ++j) {
    const int bx = StoneBoard.board_x + STONE_PITCH * j + 36;
    // Delays from the column's left edge: the fire runs outward.
    const int delay = int(std::trunc(-0.04 * std::abs(t.x[s] - STONE_PITCH * j)));
    const int slot = spawn_firebow(bx, y, delay);
    // The supergem's own entry is freed at once, so it is not linked.
    for (int k = 1; k <= StoneBoard.highest_slot; ++k)
      if (k != s && t.is_stone(k) && t.type[k] != STONE_FLOOR && t.x[k] + StoneBoard.board_x == bx &&
          t.y[k] == t.y[s])
        FireBowPool.link_cell[slot] = k;
  }
  if (PlayerProfile.difficulty[current_slot()] != 1) GameSession.timebar = 380;
  StoneBoard.explosion = 1;
  free_stone(s);
}
