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
  int door_y = 0;         // the tile puzzle's picture y; bounds its ending's dust
};
extern MinigameStateRecord MinigameState;

void loadminigamestuff_dynamic();
void deleteminigamestuff_dynamic();
void instminigame();
void playminigame();
void draw_minigame_hud();
void reveal_artifact(int artifact);

// The ending of the match-3 and ball games, for their play routines: one
// frame while done is above 0 (the door's sound at 1, done + 1, the artifact
// reset at 101 and its reveal from then on, the board fading over 10 frames,
// smoke at the door's edges until 180), then the door behind the board,
// 46 below the centre at rest and rising 3 px per frame once solved.
void play_door_ending();
void draw_minigame_door();

// The reveal's position and glow colour of artifact n (y 395 and colour 9
// for a number outside 1..21).
int artifact_y(int artifact);
int artifact_colour(int artifact);
// The current player's state of artifact n (1..21); a number outside the
// table reads and writes a spare value.
int& artifact_state_of(int artifact);
// The ending's first step on the artifact: back to 0, so that the reveal
// runs again and leaves it unseen.
void reset_artifact(int artifact);
