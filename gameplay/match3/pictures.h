// Pictures of the match-3 minigame.
#pragma once
#include "platform/image.h"

struct Match3ImagesRecord {
  TImage cell;
  TImage tile_mark;
  TImage items[3][11];  // [set][item type]; set 1 is loaded
};
extern Match3ImagesRecord Match3Images;
