// The match-3 board as the tests see it: cell centres by column and row,
// the no-move filler pattern, the item standing on a cell, and the runs on
// the board found without the game's routines.
#pragma once
#include <set>
#include <utility>

namespace match3grid {

using Cell = std::pair<int, int>;  // column k, row r

// Board coordinates of the centre of column k and row r (1..9).
inline int cx_of(int k) { return 163 + 70 * k; }
inline int cy_of(int r) { return 17 + 70 * r; }
// Cell slot of column k and row r: cells are numbered row by row.
inline int cell_of(int k, int r) { return (r - 1) * 9 + k; }

// The no-move filler: kinds run along the diagonals, so no line holds three
// of a kind and no swap of two neighbours makes one.
inline int filler(int k, int r) { return ((k + r + 3) % 5) + 1; }

// The item slot standing exactly at a point or on a cell (0 when none).
int item_at_point(int x, int y);
int item_at(int k, int r);
int type_at(int k, int r);

// The cells of every run of three in a line.
std::set<Cell> runs_on_board();

}  // namespace match3grid
