// The match-3 board in play: falling and refilling, the mouse, swaps, runs,
// their removal, marks and bombs.
#include "gameplay/match3/rules.h"

#include <algorithm>

#include "frame/records.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/pictures.h"
#include "gameplay/minigame.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/spawners.h"

namespace {

constexpr int FALL_STEPS = 12;        // pixels an item falls per frame
constexpr int FALL_START_FRAME = 50;  // nothing falls up to this game frame
constexpr int PLAY_START_FRAME = 220; // the mouse and the runs wait for this frame
constexpr int LANDING_BOUNCE = 6;
constexpr int SWAP_SPEED = 7;
constexpr int SWAP_DONE = 70;         // the two items stand on each other's places
constexpr int SWAP_BACK = 140;        // a refused swap is back in place
constexpr int BLAST_RADIUS = 160;
constexpr int MATCH_LIST = 200;
constexpr int SOUND_SWAP = 5, SOUND_REFUSED = 6, SOUND_BOMB = 14, SOUND_REMOVED = 20;

// Slots freed during one removal step: a listed item whose slot a blast
// freed (and a new item may have taken since) is not removed again.
bool freed_in_step[MATCH3_ITEMS + 1] = {};

void count_removed_item() {
  const int slot = current_slot();
  if (slot != 0) add_to_count(PlayerProfile.items_removed[slot], 1);
}

bool blocked(int i, int scanned) {
  const Match3BoardRecord& b = Match3Board;
  for (int j = 1; j <= scanned; j++) {
    if (j == i || b.item_type[j] <= 0 || b.item_x[j] != b.item_x[i]) continue;
    const long long below = static_cast<long long>(b.item_y[j]) - b.item_y[i];
    if (below > 0 && below <= MATCH3_PITCH) return true;
  }
  return false;
}

// Side of `other` seen from `item`: 1 right, 2 left, 3 below, 4 above, 0 when
// the two are not neighbours.
int neighbour_side(int item, int other) {
  const Match3BoardRecord& b = Match3Board;
  const int dx = b.item_x[other] - b.item_x[item], dy = b.item_y[other] - b.item_y[item];
  if (dy == 0 && dx == MATCH3_PITCH) return 1;
  if (dy == 0 && dx == -MATCH3_PITCH) return 2;
  if (dx == 0 && dy == MATCH3_PITCH) return 3;
  if (dx == 0 && dy == -MATCH3_PITCH) return 4;
  return 0;
}

// A bomb goes off through the removal list, alone at position 3.
void set_off(int bomb) {
  Match3BoardRecord& b = Match3Board;
  b.match_count = 3;
  b.match_list[3] = bomb;
  b.matches_pending = 1;
}

void start_swap(int partner, int side) {
  Match3BoardRecord& b = Match3Board;
  b.partner = partner;
  b.partner_grow = 0;
  b.swap_step = SWAP_SPEED;
  b.swap_dir = 1;
  playsfx(SOUND_SWAP, static_cast<float>(b.item_x[b.selected]));
  b.selected_dx = b.selected_dy = b.partner_dx = b.partner_dy = 0;
  switch (side) {
    case 1: b.selected_dx = SWAP_SPEED; b.partner_dx = -SWAP_SPEED; break;
    case 2: b.selected_dx = -SWAP_SPEED; b.partner_dx = SWAP_SPEED; break;
    case 3: b.selected_dy = SWAP_SPEED; b.partner_dy = -SWAP_SPEED; break;
    default: b.selected_dy = -SWAP_SPEED; b.partner_dy = SWAP_SPEED; break;
  }
}

int toward(int offset, int dir) {
  if (offset == 0) return 0;
  const int sign = offset > 0 ? 1 : -1;
  return dir == 1 ? offset + sign * SWAP_SPEED : offset - sign * SWAP_SPEED;
}

bool valid_item(int i) { return i >= 1 && i <= MATCH3_ITEMS; }

// The run scan's view of the board: types with the swap under test
// exchanged, and whether each item may take part.
struct RunView {
  int type[MATCH3_ITEMS + 1];
  bool takes_part[MATCH3_ITEMS + 1];
  int scanned;

  // The first item of type t on the point, 0 when none.
  int find(int x, int y, int t) const {
    const Match3BoardRecord& b = Match3Board;
    for (int i = 1; i <= scanned; i++)
      if (takes_part[i] && type[i] == t && b.item_x[i] == x && b.item_y[i] == y) return i;
    return 0;
  }
};

}  // namespace

namespace match3 {

bool is_normal(int type) { return type >= Match3ItemType.normal && type < Match3ItemType.normal + Match3ItemType.kinds; }

bool is_board_item(int type) { return type >= 1 && type < Match3ItemType.stopper; }

int scanned_items() { return std::clamp(Match3Board.item_count, 0, MATCH3_ITEMS); }

int screen_x(int item) { return Match3Board.item_x[item] + Match3Board.board_x_offset; }

void free_item(int item) {
  Match3BoardRecord& b = Match3Board;
  const int c = b.item_cell[item];
  if (c >= 1 && c <= MATCH3_CELLS && b.cell_item[c] == item) b.cell_item[c] = 0;
  b.item_cell[item] = 0;
  b.item_type[item] = 0;
  freed_in_step[item] = true;
  // A selection or swap must not outlive its item: the slot is free now and
  // may soon hold a new item waiting above the board.
  if (item == b.selected || item == b.partner) {
    b.selected = b.partner = 0;
    b.swap_step = b.swap_dir = 0;
    b.selected_dx = b.selected_dy = b.partner_dx = b.partner_dy = 0;
  }
}

}  // namespace match3

using match3::is_board_item;
using match3::is_normal;

void drop_items() {
  Match3BoardRecord& b = Match3Board;
  for (int c = 0; c <= MATCH3_CELLS; c++) b.cell_item[c] = 0;
  for (int i = 0; i <= MATCH3_ITEMS; i++) b.item_cell[i] = 0;
  const int n = match3::scanned_items();

  if (GameSession.game_frame > FALL_START_FRAME) {
    for (int i = 1; i <= n; i++)
      if (is_board_item(b.item_type[i])) b.item_falling[i] = 1;
    // Slot order: of two items made at one point the lower slot falls first
    // and the other follows once it is more than a row below.
    for (int i = 1; i <= n; i++) {
      if (!is_board_item(b.item_type[i])) continue;
      for (int step = 0; step < FALL_STEPS; step++) {
        if (blocked(i, n)) {
          b.item_falling[i] = 0;
          if (b.item_bounce[i] == -1) b.item_bounce[i] = LANDING_BOUNCE;
          break;
        }
        b.item_y[i] += 1;
        b.item_bounce[i] = -1;
      }
    }
  }

  for (int i = 1; i <= n; i++) {
    if (!is_board_item(b.item_type[i])) continue;
    for (int c = 1; c <= MATCH3_CELLS; c++) {
      if (b.cell_used[c] != 0 && b.cell_x[c] == b.item_x[i] && b.cell_y[c] == b.item_y[i]) {
        b.item_cell[i] = c;
        b.cell_item[c] = i;
        break;
      }
    }
  }
}

void match3_input() {
  Match3BoardRecord& b = Match3Board;
  if (MinigameState.running != 1 || b.swap_step != 0) return;
  if (GameSession.game_frame <= PLAY_START_FRAME) return;
  const int n = match3::scanned_items();
  for (int i = 1; i <= n; i++) {
    const int t = b.item_type[i];
    if (!is_normal(t) && t != Match3ItemType.bomb) continue;
    // Items waiting above the board or falling between rows are not on a
    // cell: they cannot be picked.
    if (b.item_cell[i] == 0) continue;
    if (!ImagesCollide(Match3Images.cell_mask, static_cast<float>(match3::screen_x(i)),
                       static_cast<float>(b.item_y[i]), 0, UiImages.coll, static_cast<float>(InputState.mouse_x),
                       static_cast<float>(InputState.mouse_y), 0))
      continue;
    b.cell_flash[b.item_cell[i]] = 9;
    // Held as well as fresh presses: moving onto a neighbour while holding swaps.
    if (InputState.mouse_down_1 != 1) continue;
    b.idle_frames = 0;
    if (is_normal(t) && b.selected == 0) {
      b.selected = i;
      b.selected_grow = 0;
    } else if (b.selected != 0) {
      const int side = neighbour_side(b.selected, i);
      if (side != 0) {
        if (t == Match3ItemType.bomb) {
          set_off(i);
          b.selected = 0;
        } else {
          start_swap(i, side);
        }
      } else if (i != b.selected || InputState.mouse_held_1 == 1) {
        b.selected = 0;
      }
    }
    if (t == Match3ItemType.bomb && b.selected == 0) set_off(i);
  }
}

void animate_swap() {
  Match3BoardRecord& b = Match3Board;
  if (b.swap_step > 0) {
    b.swap_step += SWAP_SPEED;
    b.selected_dx = toward(b.selected_dx, b.swap_dir);
    b.selected_dy = toward(b.selected_dy, b.swap_dir);
    b.partner_dx = toward(b.partner_dx, b.swap_dir);
    b.partner_dy = toward(b.partner_dy, b.swap_dir);
  }
  if (b.swap_dir == 2 && b.swap_step >= SWAP_BACK) {
    b.swap_step = b.swap_dir = 0;
    b.selected = b.partner = 0;
    b.selected_dx = b.selected_dy = b.partner_dx = b.partner_dy = 0;
  }
  if (GameSession.game_frame > PLAY_START_FRAME && GameSession.won_counter < 30) find_matches();
}

bool find_matches() {
  Match3BoardRecord& b = Match3Board;
  static RunView view;
  view.scanned = match3::scanned_items();
  const int n = view.scanned;
  for (int i = 1; i <= n; i++) {
    view.type[i] = b.item_type[i];
    // Falling items, and items waiting above the board, are in no run.
    view.takes_part[i] = is_board_item(b.item_type[i]) && b.item_falling[i] == 0 && b.item_cell[i] != 0;
  }
  const bool swap_decides = b.swap_step == SWAP_DONE && valid_item(b.selected) && valid_item(b.partner) &&
                            b.selected <= n && b.partner <= n;
  if (swap_decides) std::swap(view.type[b.selected], view.type[b.partner]);

  static bool marked[MATCH3_ITEMS + 1];
  std::fill(std::begin(marked), std::end(marked), false);
  bool found = false;
  auto scan = [&](int dx, int dy) {
    for (int i = 1; i <= n; i++) {
      if (!view.takes_part[i]) continue;
      const int t = view.type[i], x = b.item_x[i], y = b.item_y[i];
      const int after = view.find(x + dx, y + dy, t);
      const int before = after != 0 ? view.find(x - dx, y - dy, t) : 0;
      if (before == 0) continue;
      marked[i] = marked[after] = marked[before] = true;
      found = true;
    }
  };
  scan(0, MATCH3_PITCH);
  scan(MATCH3_PITCH, 0);

  if (found) {
    b.match_count = 0;
    for (int i = 1; i <= n && b.match_count < MATCH_LIST; i++)
      if (marked[i]) b.match_list[++b.match_count] = i;
    b.matches_pending = 1;
    if (b.swap_step == SWAP_DONE) {
      // The swap stands: the items keep their places and trade kinds.
      b.swap_step = b.swap_dir = 0;
      b.selected_dx = b.selected_dy = b.partner_dx = b.partner_dy = 0;
      if (swap_decides) std::swap(b.item_type[b.selected], b.item_type[b.partner]);
      b.selected = b.partner = 0;
    }
  } else if (b.swap_step == SWAP_DONE) {
    b.swap_dir = 2;
    if (valid_item(b.selected)) playsfx(SOUND_REFUSED, static_cast<float>(b.item_x[b.selected]));
  }
  return found;
}

void remove_matches() {
  Match3BoardRecord& b = Match3Board;
  if (b.matches_pending != 1) return;
  const int n = match3::scanned_items();
  for (int i = 1; i <= n; i++) {
    const int c = b.item_cell[i];
    if (is_board_item(b.item_type[i]) && c >= 1 && c <= MATCH3_CELLS) b.cell_hint_dir[c] = 0;
  }
  std::fill(std::begin(freed_in_step), std::end(freed_in_step), false);

  if (b.match_count > 2) {
    // Both sounds are panned at the first listed item.
    int pan = -1;
    for (int p = 1; p <= MATCH_LIST && pan < 0; p++)
      if (valid_item(b.match_list[p])) pan = b.item_x[b.match_list[p]];
    playsfx(SOUND_SWAP, static_cast<float>(pan));
    playsfx(SOUND_REMOVED, static_cast<float>(pan));
    for (int p = 1; p <= MATCH_LIST; p++) {
      const int it = b.match_list[p];
      if (!valid_item(it)) continue;
      clear_cell_mark(it);
      explode_item_bomb(it);
      if (freed_in_step[it] || !is_board_item(b.item_type[it])) continue;
      const int type = b.item_type[it];
      add_match3_item(b.item_x[it], MATCH3_NEW_ITEM_Y, random_item(), 0);
      addeff(static_cast<float>(match3::screen_x(it)), static_cast<float>(b.item_y[it]),
             EffectKind::match3_item_pop + type, 0, 0);
      count_removed_item();
      match3::free_item(it);
      GameSession.timebar += 4;
    }
  }

  b.match_count = 0;
  for (int p = 0; p <= MATCH_LIST; p++) b.match_list[p] = 0;
  b.matches_pending = 0;
}

void clear_cell_mark(int item) {
  Match3BoardRecord& b = Match3Board;
  if (!valid_item(item)) return;
  const int c = b.item_cell[item];
  if (c < 1 || c > MATCH3_CELLS || b.cell_mark[c] == 0) return;
  GameSession.moss_sound_x = b.item_x[item];
  const int slot = current_slot();
  if (slot != 0) add_to_count(PlayerProfile.marks_cleared[slot], 1);
  spawn_tile_fountain(match3::screen_x(item), b.item_y[item], 4);
  b.cell_mark[c] = 0;
}

void explode_item_bomb(int item) {
  Match3BoardRecord& b = Match3Board;
  if (!valid_item(item) || b.item_type[item] != Match3ItemType.bomb) return;
  GameSession.timebar += 30;
  b.bomb_made = 0;
  b.item_exploded[item] = 1;
  playsfx(SOUND_BOMB, static_cast<float>(b.item_x[item]));
  const float bx = static_cast<float>(match3::screen_x(item)), by = static_cast<float>(b.item_y[item]);
  addeff(bx, by, EffectKind::bomb_flare, 0, 0);
  for (int e = 0; e < 30; e++) {
    const int vx = Rand(-7, 7);
    const int vy = Rand(-7, 7);
    addeff(bx, by, EffectKind::glow_fall + 9, static_cast<float>(vx), static_cast<float>(vy));
  }

  const int n = match3::scanned_items();
  for (int j = 1; j <= n; j++) {
    if (j == item || !is_board_item(b.item_type[j]) || b.item_exploded[j] != 0) continue;
    // New items still waiting at the top are spared.
    if (b.item_x[j] <= 30 || b.item_y[j] <= 60) continue;
    const float dx = static_cast<float>(b.item_x[j] - b.item_x[item]);
    const float dy = static_cast<float>(b.item_y[j] - b.item_y[item]);
    const float dist = Sqrt(dx * dx + dy * dy);
    const int d = dist < 1e9f ? static_cast<int>(dist) : 1000000000;
    b.item_shake[j] = std::clamp(static_cast<int>(30 - 0.05 * d), 0, 30);
    if (d >= BLAST_RADIUS) continue;
    clear_cell_mark(j);
    explode_item_bomb(j);
    const int type = b.item_type[j];
    add_match3_item(b.item_x[j], MATCH3_NEW_ITEM_Y, random_item(), 0);
    addeff(static_cast<float>(match3::screen_x(j)), static_cast<float>(b.item_y[j]),
           EffectKind::match3_item_pop + type, 0, 0);
    count_removed_item();
    match3::free_item(j);
  }
}
