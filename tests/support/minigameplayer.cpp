#include "tests/support/minigameplayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "gameplay/ball/ball.h"
#include "gameplay/match3/board.h"
#include "gameplay/minigame.h"
#include "gameplay/puzzle/puzzle.h"
#include "services/popups.h"
#include "services/profiles.h"

namespace minigameplayer {

namespace {

bool playing() { return MinigameState.done == 0 && GameSession.lost_counter == 0; }

// ---------------------------------------------------------------------------
// Tile puzzle: tile i's centre on the screen, from its column and row.

int tile_size() { return TilePuzzle.tile_width; }

int tile_screen_x(int tile) {
  const int w = tile_size(), across = std::max(TilePuzzle.tiles_across, 1);
  return Display.center_x - 320 + (tile % across + 1) * w - w / 2;
}

int tile_screen_y(int tile) {
  const int h = TilePuzzle.tile_height, across = std::max(TilePuzzle.tiles_across, 1);
  return (tile / across + 1) * h + 50 - h / 2;
}

bool upright(int angle) { return angle % 360 == 0; }

// ---------------------------------------------------------------------------
// Match-3: the settled board as a 9 x 9 grid of kinds (0 where no item rests).

struct Grid {
  int kind[10][10] = {};
  int item[10][10] = {};
  int mark[10][10] = {};
};

int column_of(int x) { return (x - 163) / 70; }
int row_of(int y) { return (y - 17) / 70; }

Grid read_grid() {
  Grid g;
  const Match3BoardRecord& b = Match3Board;
  for (int c = 1; c <= MATCH3_CELLS; ++c) {
    if (b.cell_used[c] != 1) continue;
    const int k = column_of(b.cell_x[c]), r = row_of(b.cell_y[c]);
    if (k < 1 || k > 9 || r < 1 || r > 9) continue;
    g.mark[k][r] = b.cell_mark[c];
  }
  for (int i = 1; i <= MATCH3_SCANNED_ITEMS; ++i) {
    const int t = b.item_type[i];
    if (t < 1 || t > 10 || b.item_falling[i] != 0) continue;
    if ((b.item_x[i] - 163) % 70 != 0 || (b.item_y[i] - 17) % 70 != 0) continue;
    const int k = column_of(b.item_x[i]), r = row_of(b.item_y[i]);
    if (k < 1 || k > 9 || r < 1 || r > 9) continue;
    g.kind[k][r] = t;
    g.item[k][r] = i;
  }
  return g;
}

// The runs of three or more a board holds: each item in them counts 1, a
// marked cell 30 more, and a cell close to a marked one a little more, so
// that when no run reaches a mark the board is stirred near the marks.
int runs_value(const Grid& g) {
  bool in_run[10][10] = {};
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 7; ++k) {
      const int t = g.kind[k][r];
      if (t >= 1 && t <= 5 && g.kind[k + 1][r] == t && g.kind[k + 2][r] == t)
        in_run[k][r] = in_run[k + 1][r] = in_run[k + 2][r] = true;
    }
  for (int k = 1; k <= 9; ++k)
    for (int r = 1; r <= 7; ++r) {
      const int t = g.kind[k][r];
      if (t >= 1 && t <= 5 && g.kind[k][r + 1] == t && g.kind[k][r + 2] == t)
        in_run[k][r] = in_run[k][r + 1] = in_run[k][r + 2] = true;
    }
  int value = 0;
  for (int k = 1; k <= 9; ++k)
    for (int r = 1; r <= 9; ++r) {
      if (!in_run[k][r]) continue;
      int near = 0;
      for (int k2 = 1; k2 <= 9; ++k2)
        for (int r2 = 1; r2 <= 9; ++r2)
          if (g.mark[k2][r2]) near = std::max(near, 3 - std::abs(k2 - k) - std::abs(r2 - r));
      value += 1 + 30 * g.mark[k][r] + 3 * near;
    }
  return value;
}

int item_screen_x(int item) { return Match3Board.item_x[item] + Match3Board.board_x_offset; }
int item_screen_y(int item) { return Match3Board.item_y[item]; }

void release(pilot::Pilot& p) {
  p.game().button(1, false);
  p.frames(1);
}

// ---------------------------------------------------------------------------
// Ball game.

float screen_x_of(float u) { return u - 700 + static_cast<float>(Display.center_x); }

float bowl_at(int running_frames) {
  return static_cast<float>(Display.center_x) +
         270.0f * static_cast<float>(std::sin(0.5 * running_frames * std::numbers::pi / 180.0));
}

int ball() { return BallGame.ball_in_play == 1 ? BallGame.current_ball : 0; }

// The row the ball rests on, 0 while it moves.
int resting_row(int b) {
  if (b == 0 || BallGame.ball_state[b] != 1) return 0;
  if (std::fabs(BallGame.ball_vy[b]) > 0.01f || std::fabs(BallGame.ball_vx[b]) > 0.05f) return 0;
  for (int row = 1; row <= BALL_ROWS; ++row)
    if (std::fabs(BallGame.ball_y[b] - (BallGame.row_y[row] - 55)) < 0.5f) return row;
  return 0;
}

// What of the row lies under row coordinate u once its target is reached:
// 1 stone, 0 gap.
int under(int row, float u) {
  for (int k = 1; k <= BALL_ROW_STONES; ++k)
    if (std::fabs(70.0f * static_cast<float>(k) + BallGame.row_target[row] - u) < 20) return BallGame.stone[row][k];
  return 1;
}

// The fewest whole-stone steps that put a gap (want_gap) or a stone under u.
int steps_to(int row, float u, bool want_gap) {
  int best = 99;
  for (int k = 1; k <= BALL_ROW_STONES; ++k) {
    if ((BallGame.stone[row][k] == 0) != want_gap) continue;
    const float target = u - 70.0f * static_cast<float>(k);
    if (target < -350.5f || target > 350.5f) continue;
    const int steps = static_cast<int>(std::lround((target - BallGame.row_target[row]) / 70.0f));
    if (std::abs(steps) < std::abs(best)) best = steps;
  }
  return best == 99 ? 0 : best;
}

bool rows_at_rest() {
  for (int row = 2; row <= BALL_ROWS; ++row)
    if (std::fabs(BallGame.row_offset[row] - BallGame.row_target[row]) > 0.5f) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

bool turn_tile(pilot::Pilot& p, int tile, bool right) {
  const int x = tile_screen_x(tile), y = tile_screen_y(tile);
  if (right)
    p.right_click_at(x, y);
  else
    p.click_at(x, y);
  if (TilePuzzle.turning_tile != tile) {
    ADD_FAILURE() << "tile " << tile << " did not start turning; " << pilot::where();
    return false;
  }
  return p.until([] { return TilePuzzle.turning_tile == -1; }, 40, "the tile's quarter turn");
}

bool solve_puzzle(pilot::Pilot& p) {
  if (!p.until([] { return MinigameState.running == 1; }, 300, "the puzzle taking the mouse")) return false;
  p.hold_key(pilot::KEY_F2, 1);
  if (TilePuzzle.wrong_tiles > 3) {
    ADD_FAILURE() << "F2 left " << TilePuzzle.wrong_tiles << " tiles turned";
    return false;
  }
  for (int tile = 0; tile < 3 && MinigameState.done == 0; ++tile) {
    const int a = ((puzzle_tile_angle(tile) % 360) + 360) % 360;
    if (a == 270) {
      if (!turn_tile(p, tile, true)) return false;
    } else {
      for (int n = 0; n < a / 90; ++n)
        if (!turn_tile(p, tile, false)) return false;
    }
    if (!upright(puzzle_tile_angle(tile))) {
      ADD_FAILURE() << "tile " << tile << " stands at " << puzzle_tile_angle(tile);
      return false;
    }
  }
  return p.until([] { return MinigameState.done > 0; }, 5, "the solved puzzle");
}

bool match3_settle(pilot::Pilot& p) {
  return p.until(
      [] {
        const Match3BoardRecord& b = Match3Board;
        if (b.swap_step != 0 || b.matches_pending != 0 || !playing()) return true;
        for (int i = 1; i <= MATCH3_SCANNED_ITEMS; ++i)
          if (b.item_type[i] >= 1 && b.item_type[i] <= 10 && b.item_falling[i] != 0) return false;
        return true;
      },
      400, "the match-3 board at rest");
}

bool match3_move(pilot::Pilot& p) {
  if (Match3Board.selected != 0) {
    // A press on the selected item lets it go.
    const int item = Match3Board.selected;
    p.game().mouse_layout(item_screen_x(item), item_screen_y(item));
    p.frames(1);
    p.game().button(1, true);
    p.frames(1);
    release(p);
  }
  const Grid g = read_grid();
  // A bomb goes first: it clears the marks around it.
  for (int k = 1; k <= 9; ++k)
    for (int r = 1; r <= 9; ++r)
      if (g.kind[k][r] == 10) {
        const int item = g.item[k][r];
        p.game().mouse_layout(item_screen_x(item), item_screen_y(item));
        p.frames(1);
        p.game().button(1, true);
        p.frames(1);
        release(p);
        return true;
      }
  int best = 0, from = 0, to = 0;
  for (int k = 1; k <= 9; ++k)
    for (int r = 1; r <= 9; ++r) {
      const int neighbours[2][2] = {{k + 1, r}, {k, r + 1}};
      for (const auto& n : neighbours) {
        const int k2 = n[0], r2 = n[1];
        if (k2 > 9 || r2 > 9) continue;
        if (g.kind[k][r] < 1 || g.kind[k][r] > 5 || g.kind[k2][r2] < 1 || g.kind[k2][r2] > 5) continue;
        if (g.kind[k][r] == g.kind[k2][r2]) continue;
        Grid t = g;
        std::swap(t.kind[k][r], t.kind[k2][r2]);
        // Lower swaps first among equals: what falls after them may match again.
        const int v = runs_value(t) * 20 + r2;
        if (runs_value(t) > 0 && v > best) {
          best = v;
          from = g.item[k][r];
          to = g.item[k2][r2];
        }
      }
    }
  if (best == 0) return false;
  // Press on one item and drag onto its neighbour.
  p.game().mouse_layout(item_screen_x(from), item_screen_y(from));
  p.frames(1);
  p.game().button(1, true);
  p.frames(1);
  p.game().mouse_layout(item_screen_x(to), item_screen_y(to));
  p.frames(1);
  release(p);
  return true;
}

bool solve_match3(pilot::Pilot& p, int move_limit) {
  if (!p.until([] { return MinigameState.running == 1 && GameSession.game_frame > 221; }, 400,
               "the match-3 board taking the mouse"))
    return false;
  int idle = 0;
  for (int moves = 0; moves < move_limit;) {
    if (MinigameState.done > 0) return true;
    if (!playing()) break;
    if (!match3_settle(p)) return false;
    if (MinigameState.done > 0 || Match3Board.marks_left == 0) continue;
    if (match3_move(p)) {
      ++moves;
      idle = 0;
    } else {
      // No move: the board makes a bomb after a while.
      p.frames(20);
      if (++idle > 40) break;
    }
  }
  if (MinigameState.done > 0) return true;
  return p.until([] { return MinigameState.done > 0; }, 30, "the match-3 board solved");
}

void drag_row(pilot::Pilot& p, int row, int steps) {
  const int y = static_cast<int>(BallGame.row_y[row]) + 10;
  int x = Display.center_x - 35 * steps;
  p.game().mouse_layout(x, y);
  p.frames(1);
  p.game().button(1, true);
  p.frames(1);
  for (int s = 0; s < std::abs(steps); ++s) {
    x += steps > 0 ? 70 : -70;
    p.game().mouse_layout(x, y);
    p.frames(1);
  }
  release(p);
}

bool solve_ball(pilot::Pilot& p, int frame_limit) {
  if (!p.until([] { return MinigameState.running == 1; }, 300, "the ball game taking the mouse")) return false;
  const long long start = p.frames_run();
  while (p.frames_run() - start < frame_limit) {
    if (MinigameState.done > 0) return true;
    if (!playing()) break;
    const int b = ball();
    const int row = resting_row(b);
    if (BallGame.caught >= BallGame.needed || row == 0 || !rows_at_rest()) {
      p.frames(1);
      continue;
    }
    // A free way down under the ball.
    const float u = BallGame.ball_x[b];
    bool moved = false;
    for (int below = row + 1; below <= BALL_ROWS; ++below)
      if (under(below, u) == 1) {
        drag_row(p, below, steps_to(below, u, true));
        moved = true;
      }
    if (moved) continue;
    // Open the row it rests on when the bowl will be under it as it comes
    // down: the frames of the drag and the row's move, then the fall
    // (0.1 t (t + 1) pixels in t frames).
    const int steps = steps_to(row, u, true);
    const float drop = 650 - BallGame.ball_y[b];
    const int fall = static_cast<int>(std::ceil((-1 + std::sqrt(1 + 40 * drop)) / 2));
    const int lead = 2 + std::abs(steps) + 4 + fall;
    // The bowl takes a ball within 60 of its centre.
    if (std::fabs(bowl_at(MinigameState.running_frames + lead) - screen_x_of(u)) >= 40) {
      p.frames(1);
      continue;
    }
    drag_row(p, row, steps);
    // Once the ball is through, the second row covers every gap of the top
    // row again, so the next ball rests there.
    if (!p.until([&] { return BallGame.ball_state[b] != 1 || BallGame.ball_y[b] > BallGame.row_y[2] + 40; }, 60,
                 "the ball falling"))
      return false;
    const int second = static_cast<int>(std::lround(BallGame.row_target[2] / 70));
    if (second % 2 != 0) drag_row(p, 2, second > 0 ? -1 : 1);
  }
  if (MinigameState.done > 0) return true;
  ADD_FAILURE() << "ball game not solved: " << BallGame.caught << " of " << BallGame.needed << " caught; "
                << pilot::where();
  return false;
}

}  // namespace minigameplayer
