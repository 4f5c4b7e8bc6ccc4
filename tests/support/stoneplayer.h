// A scripted player of the main mode who looks at the settled board before
// each shot: it picks the column where the held colour makes the largest
// group (or swaps when only the preview colour would clear one), keeps the
// stacks low, cracks granite and does not bury a supergem. Used to play the
// sample levels to their end, by the mode's frame or on the game screen.
#pragma once

namespace stoneplayer {

// The column to shoot the held colour into and whether to swap first.
struct Choice {
  int column = 0;
  bool swap = false;
};

// The choice for the current player's board (slot 1).
Choice choose();

// Whether the cannon may shoot and the board has come to rest.
bool ready_to_shoot();

}  // namespace stoneplayer
