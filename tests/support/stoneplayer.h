// A simple player of the main mode who looks at the settled board before
// each shot: it aims where the held colour joins the biggest group, swaps
// when only the preview colour would clear one, and keeps the stacks low.
#pragma once

namespace stoneplayer {

struct Choice {
  int column = 0;     // 0..9
  bool swap = false;  // right click first
};

// The board x of a column's centre.
int column_x(int col);

// The move for the stone the cannon holds, from the stone table of `slot`.
Choice choose(int slot);

// The cannon can take a shot or a swap this frame (the board has settled).
bool ready();

}  // namespace stoneplayer
