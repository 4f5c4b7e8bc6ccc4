// Pictures of the main stone-dropping mode, loaded once at start-up.
#pragma once
#include "platform/image.h"

struct StoneImagesRecord {
  TImage chains[4];        // chain overlays for positions 1..3
  TImage stones[5][101];   // [row 1..4][entry 1..100]; only row 1 is loaded
  TImage light;            // aim beam, handle (48, 0)
  TImage arrows[10];       // aim arrows per colour 1..9
  TImage shadows[10];      // stone shadows per colour 1..9
  TImage colourers[10];    // colourer overlays per colour 1..9
  TImage supergem[2];      // 1: 8 cells of 72 x 68
  TImage granite[4];       // 1..3: no, one and two cracks
};
extern StoneImagesRecord StoneImages;

// The picture of entry k of a stone row, or an absent one outside the table.
const TImage& stone_picture(int row, int k);
