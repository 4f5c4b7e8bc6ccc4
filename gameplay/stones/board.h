// The main stone-dropping mode's shared state. The stones themselves live in
// the current player's profile (stone_x, stone_y, stone_type, ...), so a board
// in progress is saved with the profile.
#pragma once
#include "services/profiles.h"

constexpr int STONE_FLOOR = 10;
// No play puts a stone or the floor line this far out; a garbled profile
// could, and the board step's sums would overflow.
constexpr int STONE_FARTHEST = 100000;
// The board scrolls a row of STONE_PITCH in steps of this.
constexpr int STONE_SCROLL_STEP = 4;
// A bomb or colourer that has fired marks itself with this group.
constexpr int STONE_FIRED_GROUP = 56;
// Board geometry: ten columns 72 apart, rows 72 apart.
constexpr int STONE_PITCH = 72;
constexpr int STONE_COLUMNS = 10;

struct StoneBoardRecord {
  int board_x = 0;           // layout x of the board's left edge
  int floor_y = 80;          // height of the floor row when a board is built
  int base_line = 0;         // height of the floor row now
  int scroll_left = 0;       // scroll still to run, toward 0 in steps of 4
  int cannon_stone = 0;      // entry held by the cannon, 0 none
  int stones_left = 0;
  int cannon_x = 0;
  int cannon_y = 0;
  int target_x = 0;
  int aim_x = 0;
  int cooldown = 0;
  float bob = 0;
  int current_colour = 0;
  int next_colour = 0;
  // Colours 1..9 are counted; the count is cleared up to 20, so it holds 0..20.
  int colour_count[21] = {};
  int no_colour_left = 0;
  int shot_x = 0;
  int settled = 0;
  int explosion = 0;
  int highest_slot = 0;
  int group_size[STONE_GROUPS + 1] = {};
  int fall_time[STONE_ENTRIES + 1] = {};
  int image_row = 0;
  int glint_x = 0;
};
extern StoneBoardRecord StoneBoard;

// Colour k of the types k, k + 10 and k + 60 (k = 1..9); 0 for the stones
// without a colour (floor, supergems, granite) and for free entries.
constexpr int stone_colour(int type) {
  if (type >= 1 && type <= 9) return type;
  if (type >= 11 && type <= 19) return type - 10;
  if (type >= 61 && type <= 69) return type - 60;
  return 0;
}

// Board x of the centre of column j (0..9).
constexpr int column_x(int j) { return 36 + STONE_PITCH * j; }
