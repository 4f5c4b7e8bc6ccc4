// The ball game: rows of sliding stones, a falling ball and a swinging bowl.
#pragma once
#include "platform/image.h"

struct BallImagesRecord {
  TImage shift_stone;
  TImage shift_line;
  TImage ball;
  TImage bowl_head;
  TImage bowl_mouth;
};
extern BallImagesRecord BallImages;

struct BallGameRecord {
  int caught = 0;  // balls caught
  int needed = 0;  // balls to catch
};
extern BallGameRecord BallGame;

void loadballstuff();
void deleteballstuff_dynamic();
void instball();
void playball();
void draw_preview_ball(int x, int y, int ordinal);
