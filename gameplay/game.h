// The game screen: set-up of a level of any kind, its frame, the time bar,
// the HUD and combo scoring.
#pragma once
#include "platform/image.h"

struct GameHudImagesRecord {
  TImage back;            // main-mode HUD back, under the board
  TImage front;           // main-mode frame, over the board
  TImage points_sign;
  TImage time_sign;
  TImage timer;           // time bar casing
  TImage timer_fill_end;  // handle (20, 34)
  TImage timer_fill_1;    // handle (0, 34)
  TImage timer_fill_10;   // handle (0, 34)
  TImage timer_warn;
};
extern GameHudImagesRecord GameHudImages;

// Pictures of the front end that the game screen draws as well: the map's
// stars (star-limit indicators, difficulty dialog, win panel) and the title
// emblem (banners). They are the front end's; the program points these at them.
struct GameBorrowedImagesRecord {
  const TImage* star = nullptr;
  const TImage* star_empty = nullptr;
  const TImage* game_star = nullptr;
  const TImage* game_star_empty = nullptr;
  const TImage* game_star_gold = nullptr;
  const TImage* emblem = nullptr;
};
extern GameBorrowedImagesRecord GameBorrowedImages;

// The time bar: full, at least this much when a level starts or the
// difficulty dialog closes, the warning below this, lost after this many
// frames at 0.
constexpr int TIMEBAR_FULL = 380;
constexpr int TIMEBAR_FLOOR = 150;
constexpr int TIMEBAR_WARNING = 80;
constexpr int TIMEBAR_EMPTY_FRAMES = 100;
// Frames of the level before the bar falls and the clock counts.
constexpr int LEVEL_RUN_FRAME = 220;

void loadgamestuff_dynamic();
void deletegamestuff_dynamic();
// Everything the game screen loads on entering: the HUD and the minigame's
// pictures (the entries of the other screens release it).
void release_game_screen();
void instgame();
void showgame();
void tick_level_clock();
void draw_timebar();
void draw_star_limits();
void draw_start_banner(int from, int to);
void draw_gameui_and_buttons_and_texts();
void draw_minigame_pause_button();
void do_combo();
void reset_combo();
void add_points(int points, int x, int y, int kind, int chain);

// The LevelKind of a level, 0 outside the catalogue.
int kind_of_level(int level);
// The current player's difficulty, brought into 1..4.
int player_difficulty();
// The screen's game background for a level: 1..5 on the map's levels, else 0.
int background_for_level(int level);
