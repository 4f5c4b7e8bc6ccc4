/*
 * Finds items and runs by reading the board record directly. Cell lookups turn column and row into
 * a centre point, then search the item slots for it.
 */
#include "tests/support/match3grid.h"

#include "gameplay/match3/board.h"

namespace match3grid {

int item_at_point(int x, int y) {
  for (int i = 1; i <= MATCH3_ITEMS; ++i) {
    const int t = Match3Board.item_type[i];
    // The match is exact, so an item between two cells is not found.
    if (t >= 1 && t < 999 && Match3Board.item_x[i] == x && Match3Board.item_y[i] == y) return i;
  }
  return 0;
}

int item_at(int k, int r) { return item_at_point(cx_of(k), cy_of(r)); }

int type_at(int k, int r) { return Match3Board.item_type[item_at(k, r)]; }

std::set<Cell> runs_on_board() {
  std::set<Cell> runs;
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k) {
      const int t = type_at(k, r);
      // Starts end at 7 so the third cell is at most 9; a line of four adds two overlapping runs,
      // which the set merges into four cells.
      if (k <= 7 && type_at(k + 1, r) == t && type_at(k + 2, r) == t) runs.insert({{k, r}, {k + 1, r}, {k + 2, r}});
      if (r <= 7 && type_at(k, r + 1) == t && type_at(k, r + 2) == t) runs.insert({{k, r}, {k, r + 1}, {k, r + 2}});
    }
  return runs;
}

}  // namespace match3grid
