/*
 * Scores the ten columns for a colour and picks the best shot from the global stone tables of slot
 * 1. choose() calls value() per column for the held and the preview colour; value() finds the
 * landing cell and lets group_with() count the group formed there. Nothing here changes the game,
 * so the caller must carry out the choice, and should do so while ready_to_shoot() holds, as
 * scores rest on the current positions.
 */
#include "tests/support/stoneplayer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "services/profiles.h"
#include "tests/support/stonerig.h"

namespace stoneplayer {

namespace {

using stonerig::column_x;

int type(int s) { return PlayerProfile.stone_type[1][s]; }
int x(int s) { return PlayerProfile.stone_x[1][s]; }
int y(int s) { return PlayerProfile.stone_y[1][s]; }
bool is_board_stone(int s) { return type(s) > 0 && s != StoneBoard.cannon_stone; }

int at(int bx, int h) {
  for (int s = 1; s <= STONE_ENTRIES; ++s)
    if (is_board_stone(s) && x(s) == bx && y(s) == h) return s;
  return 0;
}

// Stones of colour c touching (bx, h) and their own touching stones.
int group_with(int bx, int h, int c) {
  // Flood fill from the landing cell's neighbours. The cell at h + 72 is left out because the
  // landing cell is the outermost of its column.
  std::vector<int> seen;
  std::vector<std::pair<int, int>> todo = {{bx - 72, h}, {bx + 72, h}, {bx, h - 72}};
  while (!todo.empty()) {
    auto [px, py] = todo.back();
    todo.pop_back();
    const int s = at(px, py);
    if (s == 0 || stone_colour(type(s)) != c) continue;
    bool known = false;
    for (int k : seen) known |= k == s;
    // Skipping known stones lets the fill end, as neighbours keep adding each other.
    if (known) continue;
    seen.push_back(s);
    todo.push_back({px - 72, py});
    todo.push_back({px + 72, py});
    todo.push_back({px, py - 72});
    todo.push_back({px, py + 72});
  }
  // The 1 is the shot stone itself, which is not on the board yet.
  return 1 + static_cast<int>(seen.size());
}

int value(int col, int c) {
  if (c < 1 || c > 9) return -1000;
  const int bx = column_x(col);
  // Entry 0 means an empty column; the shot then lands one cell from the base line.
  int top = 0;
  for (int s = 1; s <= STONE_ENTRIES; ++s)
    if (is_board_stone(s) && x(s) == bx && (top == 0 || y(s) > y(top))) top = s;
  const int landing = (top ? y(top) : StoneBoard.base_line) + 72;
  if (landing > 620) return -900;  // too close to the cannon
  const int size = group_with(bx, landing, c);
  // A group of three scores 303, a pair 100, a lone stone 0. Landing two cells from the base line
  // takes off 2, so that three ends at 301.
  int v = size >= 3 ? 300 + size : 100 * (size - 1);
  if (top && type(top) >= 71 && type(top) <= 73) v += 150;  // crack the granite
  if (top && type(top) >= 21 && type(top) <= 29) v -= 50;   // do not bury a supergem
  return v - (landing - StoneBoard.base_line) / 72;        // keep the stacks low
}

}  // namespace

Choice choose() {
  const int held = StoneBoard.cannon_stone;
  const int c = PlayerProfile.stone_type[1][held], n = StoneBoard.next_colour;
  int best_col = 0, best = -1000, best_next = -1000;
  for (int col = 0; col < 10; ++col) {
    const int v = value(col, c);
    // Strictly greater, so the leftmost of equal columns wins.
    if (v > best) best = v, best_col = col;
    best_next = std::max(best_next, value(col, n));
  }
  // Swap when the preview colour would clear a group and the held one not.
  if (best < 300 && best_next >= 300 && n != c) return {best_col, true};
  return {best_col, false};
}

bool ready_to_shoot() {
  return GameSession.game_frame > 150 && StoneBoard.cannon_stone > 0 && StoneBoard.cooldown <= 1 &&
         StoneBoard.settled == 1 && StoneBoard.scroll_left == 0;
}

}  // namespace stoneplayer
