// The live match-3 tables. The profile keeps a copy of the marks, locks and
// items, so a board left while it ran can be continued.
#pragma once
#include "services/profiles.h"

// Cell slots 1..200 (81 used, a 9 x 9 grid).
constexpr int MATCH3_CELLS = 200;
// Item slots: the scans cover 1..150, but the profile copies 200 entries in
// and out, so the tables hold 200 to keep that copy inside them.
constexpr int MATCH3_ITEMS = 200;
constexpr int MATCH3_SCANNED_ITEMS = 150;

struct Match3BoardRecord {
  // cells
  int cell_x[MATCH3_CELLS + 1] = {};
  int cell_y[MATCH3_CELLS + 1] = {};
  int cell_used[MATCH3_CELLS + 1] = {};
  int cell_mark[MATCH3_CELLS + 1] = {};
  int cell_lock[MATCH3_CELLS + 1] = {};
  int cell_flash[MATCH3_CELLS + 1] = {};
  int cell_hint_dir[MATCH3_CELLS + 1] = {};
  int cell_item[MATCH3_CELLS + 1] = {};
  // items
  int item_x[MATCH3_ITEMS + 1] = {};
  int item_y[MATCH3_ITEMS + 1] = {};
  int item_type[MATCH3_ITEMS + 1] = {};
  int item_variant[MATCH3_ITEMS + 1] = {};
  int item_falling[MATCH3_ITEMS + 1] = {};
  int item_cell[MATCH3_ITEMS + 1] = {};
  int item_hint[MATCH3_ITEMS + 1] = {};
  int item_fade[MATCH3_ITEMS + 1] = {};
  int item_bounce[MATCH3_ITEMS + 1] = {};
  int item_shake[MATCH3_ITEMS + 1] = {};
  int item_exploded[MATCH3_ITEMS + 1] = {};
  // values
  int item_count = 0;
  int match_list[201] = {};   // positions 1..200
  int match_count = 0;
  int matches_pending = 0;
  int marks_left = 0;
  int selected = 0, partner = 0;
  int swap_step = 0;
  int swap_dir = 0;
  int selected_dx = 0, selected_dy = 0, partner_dx = 0, partner_dy = 0;
  int selected_grow = 0, partner_grow = 0;
  int hint_item = 0, hint_partner = 0;
  int idle_frames = 0;
  int bomb_made = 0;
  int board_x_offset = 0;
  // The profile slot whose board these tables hold (0 none). The set-up and
  // the resume set it, loading sets it to each slot read, clearing the slot
  // (a deleted player) gives it up; saveplayer copies the board only into
  // this slot, never into another player's profile.
  int owner_slot = 0;
};
extern Match3BoardRecord Match3Board;
