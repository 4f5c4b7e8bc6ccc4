// The ball game: rows of sliding stones, a falling ball and a swinging bowl.
#pragma once
#include "platform/image.h"

constexpr int BALL_ROWS = 7;
constexpr int BALL_ROW_STONES = 19;  // positions 1..19 of a row
constexpr int BALL_SLOTS = 10;

// Loaded once at start-up; the help pages draw with them too.
struct BallImagesRecord {
  TImage shift_stone;
  TImage shift_stone_light;
  TImage shift_line;
  TImage ball;
  TImage bowl_head;
  TImage bowl_mouth;
  TImage bowl_shadow;
};
extern BallImagesRecord BallImages;

// Rows, stones and balls carry x in row coordinates: position j of a row is
// at 70 j + the row's offset; screen x = u - 700 + the screen centre.
struct BallGameRecord {
  int row_count = 0;
  float row_y[BALL_ROWS + 1] = {};
  float row_offset[BALL_ROWS + 1] = {};
  float row_target[BALL_ROWS + 1] = {};  // whole stone steps within -350..350
  float row_grab[BALL_ROWS + 1] = {};
  int row_glow[BALL_ROWS + 1] = {};      // hover glow 0..5
  int stone[BALL_ROWS + 1][BALL_ROW_STONES + 1] = {};  // 1 stone, 0 gap

  int dragged_row = 0;  // 0: none
  int drag_last_x = 0;

  int ball_state[BALL_SLOTS + 1] = {};  // 1 in use
  float ball_x[BALL_SLOTS + 1] = {};
  float ball_y[BALL_SLOTS + 1] = {};
  float ball_vx[BALL_SLOTS + 1] = {};
  float ball_vy[BALL_SLOTS + 1] = {};   // downward
  int ball_row[BALL_SLOTS + 1] = {};    // the row whose stones push it sideways; -1 lost
  int ball_in_play = 0;
  int current_ball = 0;

  int needed = 0;  // balls to catch
  int caught = 0;  // balls caught
  int win_timer = 0;
  int push_sound_timer = 0;
  float bowl_x = 0;      // screen x
  float catch_glow = 0;  // 1 at a catch, then +1 per frame up to 89
};
extern BallGameRecord BallGame;

void loadballstuff();
void loadballstuff_dynamic();
void deleteballstuff_dynamic();
void instball();
void playball();
void update_balls();
void spawn_ball(float x, float y, int row);
void draw_preview_ball(int x, int y, int ordinal);

// The fixed gap pattern of row i at position j, by the row's rule alone
// (the game's rows also keep stones at 1..5 and 15..19).
bool ball_row_rule_gap(int row, int position);
