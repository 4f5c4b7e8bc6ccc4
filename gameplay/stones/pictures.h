// Pictures of the main stone-dropping mode.
#pragma once
#include "platform/image.h"

struct StoneImagesRecord {
  TImage stones[5][101];  // [row 1..4][entry 1..100]; only row 1 is loaded
};
extern StoneImagesRecord StoneImages;
