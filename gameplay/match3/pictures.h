// Pictures of the match-3 minigame, loaded once at start-up. The help pages
// draw their match-3 demonstration with them too.
#pragma once
#include "platform/image.h"

struct Match3ImagesRecord {
  TImage cell;             // background of every cell
  TImage tile_mark;        // overlay of a marked cell
  TImage cell_mask;        // shape of the mouse hit test; never drawn
  TImage cell_mark_flash;  // hover flash of a cell
  TImage items[3][11];     // [set][item type]; set 1 is loaded (1..5, 7, 10)
  TImage hint_arrows[5];   // 1 right, 2 left, 3 down, 4 up
};
extern Match3ImagesRecord Match3Images;
