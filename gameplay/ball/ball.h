// The ball game: rows of sliding stones, a falling ball and a swinging bowl.
#pragma once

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
