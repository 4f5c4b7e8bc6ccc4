// The eight-part title logo and the load bar's pictures.
#pragma once
#include "platform/image.h"

constexpr int LOGO_PARTS = 8;
constexpr int LOGO_EMBLEM = 3;

struct LogoImagesRecord {
  TImage letters[LOGO_PARTS + 1];  // parts 1..8; part 3 is the emblem, also drawn by the banners
  TImage load_bar;
  TImage load_fill_1;
  TImage load_fill_10;
  TImage load_fill_end;
};
extern LogoImagesRecord LogoImages;

// Parts indexed 1..8.
struct TitleLogoRecord {
  float x[LOGO_PARTS + 1] = {};      // offset from the logo base
  float y[LOGO_PARTS + 1] = {};
  float timer[LOGO_PARTS + 1] = {};  // frames since the part appeared, from minus its delay
  float alpha[LOGO_PARTS + 1] = {};
  float scale[LOGO_PARTS + 1] = {};
  int landed[LOGO_PARTS + 1] = {};   // 1 once a falling part has slammed down
  float base_x = 0, base_y = 0, base_scale = 1;
  int shake = 0;
  float shake_x = 0, shake_y = 0;
  float menu_y = 175;
};
extern TitleLogoRecord TitleLogo;

// Sets up the parts and the base for the loading screen's first frame.
void init_title_logo();
void init_logo_letter(int part, int delay, float x, float y, float scale);
void draw_logo_letter(int part);
void draw_title_logo();
