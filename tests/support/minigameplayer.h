// Players of the three minigames who use the mouse (and the developer's F2
// on the tile puzzle) through a pilot, reading the board as a person reads
// the screen: they play a running minigame level until it is solved.
#pragma once

#include "tests/support/pilot.h"

namespace minigameplayer {

// Holds F2 (every tile but the first three upright) and turns the first
// three tiles upright with the fewest clicks. True once the puzzle is solved.
bool solve_puzzle(pilot::Pilot& p);
// Turns one tile a quarter turn (left click: -90, right click: +90) and waits
// for the turn to end.
bool turn_tile(pilot::Pilot& p, int tile, bool right);

// Swaps items (a drag from one item onto its neighbour), preferring runs
// over marked cells, and sets off bombs, until no mark is left.
bool solve_match3(pilot::Pilot& p, int move_limit);
// One move on a settled board; false when there is no move to make.
bool match3_move(pilot::Pilot& p);
// Waits until nothing falls, swaps or waits for removal.
bool match3_settle(pilot::Pilot& p);

// Guides balls down through the rows and drops them into the bowl until
// enough are caught.
bool solve_ball(pilot::Pilot& p, int frame_limit);
// Drags a row (2..7) by whole stones, positive to the right.
void drag_row(pilot::Pilot& p, int row, int steps);

}  // namespace minigameplayer
