// The minigame host: the temple-door frame, the state the three minigames
// share, their dispatch, the HUD and the ending with the artifact reveal.
#pragma once
#include "platform/image.h"

struct MinigameFrameImagesRecord {
  TImage door_background;
  TImage door;        // absent on a tile-puzzle level
  TImage door_front;
  TImage bottom_bar;
};
extern MinigameFrameImagesRecord MinigameFrameImages;

struct MinigameStateRecord {
  int ordinal = 0;        // the level's ordinal among the levels of its kind
  int done = 0;           // 0 while played, 1 when solved, then +1 per frame
  int running = 0;        // 1 in frames in which the minigame takes input
  int running_frames = 0;
  float board_alpha = 1;
  int door_y = 0;         // the tile puzzle's picture y; bounds the ending's dust
};
extern MinigameStateRecord MinigameState;

void loadminigamestuff_dynamic();
void deleteminigamestuff_dynamic();
void instminigame();
void playminigame();
void draw_minigame_hud();
void reveal_artifact(int artifact);
