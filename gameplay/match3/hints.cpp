// The hint search every 220 frames, the hint it shows after a long idle
// time, and the bomb it makes when it finds no move.
#include "frame/records.h"
#include "frame/session.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/rules.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/popups.h"
#include "services/sound.h"

namespace {

constexpr int SEARCH_PERIOD = 220;
constexpr int BOMB_IDLE = 100;   // idle frames before a stuck board gets a bomb
constexpr int HINT_IDLE = 400;   // idle frames before a hint is shown
constexpr int BOMB_DRAWS = 200;
constexpr int SOUND_HINT = 9, SOUND_BOMB_MADE = 16;

// Only items standing on a cell take part: new items waiting above the
// board are no partners and complete no run.
bool hint_candidate(int i) {
  return match3::is_normal(Match3Board.item_type[i]) && Match3Board.item_cell[i] != 0;
}

// The neighbour of j in direction 1 left, 2 right, 3 above, 4 below: the
// first such item in slot order, 0 when none.
int neighbour_in(int j, int dir, int scanned) {
  const Match3BoardRecord& b = Match3Board;
  int dx = 0, dy = 0;
  switch (dir) {
    case 1: dx = -MATCH3_PITCH; break;
    case 2: dx = MATCH3_PITCH; break;
    case 3: dy = -MATCH3_PITCH; break;
    default: dy = MATCH3_PITCH; break;
  }
  for (int i = 1; i <= scanned; i++)
    if (hint_candidate(i) && b.item_x[i] == b.item_x[j] + dx && b.item_y[i] == b.item_y[j] + dy) return i;
  return 0;
}

// With j and b exchanged, whether an item of type t stands on the point.
bool has_after_swap(int x, int y, int t, int j, int b_item, int scanned) {
  const Match3BoardRecord& b = Match3Board;
  for (int i = 1; i <= scanned; i++) {
    if (!hint_candidate(i) || b.item_x[i] != x || b.item_y[i] != y) continue;
    const int type = i == j ? b.item_type[b_item] : (i == b_item ? b.item_type[j] : b.item_type[i]);
    if (type == t) return true;
  }
  return false;
}

// Whether j, given b's kind, completes a run: two below it or one on each
// side vertically, two to its right or one on each side horizontally.
bool completes_run(int j, int b_item, int scanned) {
  const Match3BoardRecord& b = Match3Board;
  const int t = b.item_type[b_item], x = b.item_x[j], y = b.item_y[j];
  const int p = MATCH3_PITCH;
  auto has = [&](int px, int py) { return has_after_swap(px, py, t, j, b_item, scanned); };
  if (has(x, y + p) && (has(x, y - p) || has(x, y + 2 * p))) return true;
  return has(x + p, y) && (has(x - p, y) || has(x + 2 * p, y));
}

void make_bomb(int i) {
  Match3BoardRecord& b = Match3Board;
  b.item_type[i] = Match3ItemType.bomb;
  playsfx(SOUND_BOMB_MADE, static_cast<float>(b.item_x[i]));
  b.bomb_made = 1;
  const float x = static_cast<float>(match3::screen_x(i)), y = static_cast<float>(b.item_y[i]);
  for (int e = 0; e < 50; e++) {
    const int vx = Rand(-7, 7);
    const int vy = Rand(-7, 7);
    addeff(x, y, EffectKind::glow_fall + 9, static_cast<float>(vx), static_cast<float>(vy));
  }
  addeff(x, y, EffectKind::glo_fade_large + 9, 0, 0);
}

void make_stuck_board_bomb() {
  const int n = match3::scanned_items();
  if (n < 1) return;
  for (int draw = 0; draw < BOMB_DRAWS; draw++) {
    const int i = Rand(1, n);
    if (match3::is_normal(Match3Board.item_type[i])) {
      make_bomb(i);
      return;
    }
  }
}

void show_hint() {
  Match3BoardRecord& b = Match3Board;
  const int item = b.hint_item, partner = b.hint_partner;
  b.idle_frames = 0;
  b.item_hint[item] = 1;
  b.item_hint[partner] = 1;
  const int c = b.item_cell[item];
  if (c >= 1 && c <= MATCH3_CELLS) {
    int dir = 4;
    if (b.item_x[partner] > b.item_x[item]) dir = 1;
    else if (b.item_x[partner] < b.item_x[item]) dir = 2;
    else if (b.item_y[partner] > b.item_y[item]) dir = 3;
    b.cell_hint_dir[c] = dir;
  }
  playsfx(SOUND_HINT, static_cast<float>(b.item_x[item]));
}

}  // namespace

void find_hint() {
  Match3BoardRecord& b = Match3Board;
  b.hint_item = 0;
  b.idle_frames += 1;
  if (GameSession.game_frame % SEARCH_PERIOD != 1) return;
  if (GameSession.won_counter != 0 || GameSession.lost_counter != 0) return;
  if (PopupState.level != 0 || AppState.pause_state != -1) return;

  const int n = match3::scanned_items();
  for (int dir = 1; dir <= 4 && b.hint_item == 0; dir++) {
    for (int j = 1; j <= n; j++) {
      if (!hint_candidate(j)) continue;
      const int other = neighbour_in(j, dir, n);
      if (other == 0 || !completes_run(j, other, n)) continue;
      b.hint_item = other;
      b.hint_partner = j;
      break;
    }
  }

  if (b.hint_item == 0) {
    if (b.idle_frames > BOMB_IDLE && b.bomb_made == 0) make_stuck_board_bomb();
  } else if (b.idle_frames > HINT_IDLE) {
    show_hint();
  }
}
