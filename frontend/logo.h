// The eight-part title logo and the load bar's pictures.
#pragma once
#include "platform/image.h"

struct LogoImagesRecord {
  TImage letters[9];  // parts 1..8; part 3 is the emblem, also drawn by the banners
  TImage load_bar;
  TImage load_fill_1;
  TImage load_fill_10;
  TImage load_fill_end;
};
extern LogoImagesRecord LogoImages;

void draw_title_logo();
