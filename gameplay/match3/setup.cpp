// Building a match-3 board: cells with their marks, stoppers, items, the
// resume of a board left while it ran, and the clean-up of the first runs.
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/play.h"
#include "gameplay/match3/rules.h"
#include "gameplay/minigame.h"
#include "gameplay/stones/board.h"
#include "platform/file.h"
#include "platform/rand.h"
#include "services/profiles.h"

namespace {

// Saved positions beyond this are garbage: such an item would never land
// and its falling would run the counter past the integer range.
constexpr int FAR_AWAY = 100000;
// The clean-up repeats until no run is left; a garbled resumed board (items
// stacked on one point) could keep one forever, so it gives up after this.
constexpr int CLEANUP_ROUNDS = 1000;

void clear_item_state(int i) {
  Match3BoardRecord& b = Match3Board;
  b.item_falling[i] = 0;
  b.item_cell[i] = 0;
  b.item_hint[i] = 0;
  b.item_fade[i] = 0;
  b.item_bounce[i] = 0;
  b.item_shake[i] = 0;
  b.item_exploded[i] = 0;
}

void empty_board() {
  Match3BoardRecord& b = Match3Board;
  for (int c = 0; c <= MATCH3_CELLS; c++) {
    b.cell_x[c] = b.cell_y[c] = 0;
    b.cell_used[c] = b.cell_mark[c] = b.cell_lock[c] = 0;
    b.cell_flash[c] = b.cell_hint_dir[c] = b.cell_item[c] = 0;
  }
  for (int i = 0; i <= MATCH3_ITEMS; i++) {
    b.item_x[i] = b.item_y[i] = 0;
    b.item_type[i] = 0;
    b.item_variant[i] = 0;
    clear_item_state(i);
  }
  b.bomb_made = 0;
  b.marks_left = 0;
}

void restore_saved_board(int slot) {
  Match3BoardRecord& b = Match3Board;
  const PlayerProfileRecord& p = PlayerProfile;
  bool dropped = false;
  for (int i = 1; i <= PROFILE_MATCH3; i++) {
    b.cell_mark[i] = p.saved_cell_mark[slot][i];
    b.cell_lock[i] = p.saved_cell_lock[slot][i];
    b.item_x[i] = p.saved_item_x[slot][i];
    b.item_y[i] = p.saved_item_y[slot][i];
    b.item_type[i] = p.saved_item_type[slot][i];
    b.item_variant[i] = p.saved_item_variant[slot][i];
    clear_item_state(i);
    const bool far = b.item_x[i] < -FAR_AWAY || b.item_x[i] > FAR_AWAY || b.item_y[i] < -FAR_AWAY ||
                     b.item_y[i] > FAR_AWAY;
    if (far && b.item_type[i] != 0) {
      b.item_type[i] = 0;
      dropped = true;
    }
  }
  if (dropped) Print("match-3: saved items that lay off the board were dropped");
  GameSession.level_points = p.saved_level_points[slot];
}

bool has_item(int x, int y, int type, int scanned) {
  const Match3BoardRecord& b = Match3Board;
  for (int i = 1; i <= scanned; i++)
    if (b.item_type[i] == type && b.item_x[i] == x && b.item_y[i] == y) return true;
  return false;
}

// Gives every middle item of a run of three along (dx, dy) a new kind.
bool redraw_middles(int dx, int dy) {
  Match3BoardRecord& b = Match3Board;
  const int n = match3::scanned_items();
  bool changed = false;
  for (int i = 1; i <= n; i++) {
    const int t = b.item_type[i];
    if (!match3::is_board_item(t)) continue;
    const int x = b.item_x[i], y = b.item_y[i];
    if (has_item(x + dx, y + dy, t, n) && has_item(x - dx, y - dy, t, n)) {
      b.item_type[i] = random_item();
      changed = true;
    }
  }
  return changed;
}

}  // namespace

bool match3_cell_marked(int ordinal, int k, int r) {
  switch (ordinal) {
    case 1: return k == 3 || k == 7 || r == 3 || r == 7;
    case 2: return k == 4 || k == 6 || r == 5;
    case 3: return k == 2 || k == 4 || k == 6 || k == 8;
    case 4: return k == 1 || k == 5 || k == 9 || r == 1 || r == 5 || r == 9;
    case 5:
      return k == 1 || k == 3 || k == 7 || k == 9 || r == 1 || r == 3 || r == 7 || r == 9;
    case 6: return !(k >= 4 && k <= 6 && r >= 4 && r <= 6);
    case 7: return true;
    default: return false;
  }
}

int random_item() { return Rand(1, 5); }

int add_match3_cell(int x, int y, int used, int marked) {
  Match3BoardRecord& b = Match3Board;
  for (int c = 1; c <= MATCH3_CELLS; c++) {
    if (b.cell_used[c] != 0) continue;
    b.cell_x[c] = x;
    b.cell_y[c] = y;
    b.cell_used[c] = used;
    b.cell_mark[c] = marked;
    b.cell_lock[c] = 0;
    b.cell_flash[c] = 0;
    b.cell_hint_dir[c] = 0;
    return c;
  }
  return 0;
}

int add_match3_item(int x, int y, int type, int falling) {
  Match3BoardRecord& b = Match3Board;
  for (int i = 1; i <= MATCH3_SCANNED_ITEMS; i++) {
    if (b.item_type[i] != 0) continue;
    b.item_x[i] = x;
    b.item_y[i] = y;
    b.item_type[i] = type;
    b.item_falling[i] = falling;
    b.item_hint[i] = 0;
    b.item_fade[i] = 0;
    b.item_bounce[i] = 0;
    b.item_shake[i] = 0;
    b.item_exploded[i] = 0;
    b.item_variant[i] = -1;
    return i;
  }
  return 0;
}

void instmatch3() {
  Match3BoardRecord& b = Match3Board;
  empty_board();

  for (int r = 1; r <= MATCH3_SIZE; r++)
    for (int k = 1; k <= MATCH3_SIZE; k++)
      add_match3_cell(match3_cell_x(k), match3_cell_y(r), 1,
                      match3_cell_marked(MinigameState.ordinal, k, r) ? 1 : 0);

  // Every cell gets a stopper one row below it; filling the cells takes the
  // stoppers away again except under the bottom row.
  for (int c = 1; c <= MATCH3_CELLS; c++)
    if (b.cell_used[c] != 0) add_match3_item(b.cell_x[c], b.cell_y[c] + MATCH3_PITCH, Match3ItemType.stopper, 0);
  for (int c = 1; c <= MATCH3_CELLS; c++) {
    if (b.cell_used[c] == 0) continue;
    for (int i = 1; i <= MATCH3_SCANNED_ITEMS; i++)
      if (b.item_type[i] == Match3ItemType.stopper && b.item_x[i] == b.cell_x[c] && b.item_y[i] == b.cell_y[c])
        b.item_type[i] = 0;
    add_match3_item(b.cell_x[c], b.cell_y[c], random_item(), 0);
  }

  const int slot = current_slot();
  if (slot != 0 && GameSession.play_started == 1 && PlayerProfile.saved_game[slot] == 1) restore_saved_board(slot);

  b.selected = b.partner = 0;
  b.swap_step = b.swap_dir = 0;
  b.selected_dx = b.selected_dy = b.partner_dx = b.partner_dy = 0;
  b.selected_grow = b.partner_grow = 0;
  for (int p = 0; p <= 200; p++) b.match_list[p] = 0;
  b.match_count = 0;
  b.matches_pending = 0;
  for (int c = 0; c <= MATCH3_CELLS; c++) b.cell_item[c] = 0;
  for (int i = 0; i <= MATCH3_ITEMS; i++) b.item_cell[i] = 0;
  GameSession.won_counter = 0;
  GameSession.lost_counter = 0;
  // The main mode's win test must never fire on this level.
  StoneBoard.stones_left = 100;
  StoneBoard.scroll_left = 0;
  if (slot != 0) {
    PlayerProfileRecord& p = PlayerProfile;
    for (int s = 1; s <= STONE_ENTRIES; s++) {
      p.stone_type[slot][s] = 0;
      p.stone_falling[slot][s] = 0;
      p.stone_flash[slot][s] = 0;
      p.stone_shake[slot][s] = 0;
      p.stone_group[slot][s] = 0;
    }
    p.saved_game[slot] = 0;
  }
  GameSession.game_frame = 0;
  // The live board is this player's now, so leaving the level saves it into
  // their profile and not into the slot that was loaded last.
  b.owner_slot = slot;
}

void remove_initial_matches() {
  for (int round = 0; round < CLEANUP_ROUNDS; round++) {
    const bool vertical = redraw_middles(0, MATCH3_PITCH);
    const bool horizontal = redraw_middles(MATCH3_PITCH, 0);
    if (!vertical && !horizontal) return;
  }
}
