#include "gameplay/ball/ball.h"

BallGameRecord BallGame;
BallImagesRecord BallImages;

void loadballstuff() {}
void deleteballstuff_dynamic() {}
void instball() {}
void playball() {}
void draw_preview_ball(int, int, int) {}
