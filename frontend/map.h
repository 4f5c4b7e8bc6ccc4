// The adventure map: seven pages of fifteen levels, with their previews.
#pragma once
#include "platform/image.h"
#include "services/levels.h"

constexpr int MAP_PAGES = LEVEL_STAGES;  // a page a stage
constexpr int MAP_PAGE_LEVELS = STAGE_LEVELS;
constexpr int MAP_LEVEL_SLOTS = 200;                     // levels 1..200
constexpr int MAP_PAGE_WIDTH = 1366;                     // pages lie side by side on the strip
// UnlockState: from this value on no chain is drawn; reaching it bursts the chain.
constexpr int UNLOCK_OPEN = 90;
// Given on entry to the locked levels below the highest: open without a chain.
constexpr int UNLOCK_OPEN_AT_ONCE = 101;

struct MapImagesRecord {
  // Kept for the whole run.
  TImage star;
  TImage star_empty;
  TImage star_gold;
  TImage game_star;        // win panel and star-limit indicators
  TImage game_star_empty;
  TImage game_star_gold;
  // Loaded on entering the map.
  TImage page_marker;
  TImage preview_background;
  TImage chain;
  TImage preview_door;
};
extern MapImagesRecord MapImages;

// One visit of the map; entering the map resets it.
struct MapStateRecord {
  int page = 1;               // 1..7
  float scroll_x = 0;         // offset of the strip of pages
  float scroll_target = 0;    // rest offset of the page shown
  float level_x[MAP_LEVEL_SLOTS + 1] = {};
  float level_y[MAP_LEVEL_SLOTS + 1] = {};
  int level_shown[MAP_LEVEL_SLOTS + 1] = {};
  int hovered_level = 0;      // open level under the mouse this frame, 0 none
  int preview_fade = 0;       // 0..20
  int map_frame = 0;          // counted up before the map is drawn: the first frame is 1
};
extern MapStateRecord MapState;

// The game modes' small previews of a level, by its LevelKind, and the
// release of the picture the puzzle's preview loads. They are the modes'; the
// program fills these.
struct LevelPreviewsRecord {
  void (*stone)(int x, int y, int ordinal) = nullptr;
  void (*tile_puzzle)(int x, int y, int ordinal) = nullptr;
  void (*ball)(int x, int y, int ordinal) = nullptr;
  void (*match3)(int x, int y, int ordinal) = nullptr;
  void (*release)() = nullptr;
};
extern LevelPreviewsRecord LevelPreviews;

void loadmapstuff();
void loadmapstuff_dynamic();
void deletemapstuff_dynamic();
void instadventuremap();
void showadventuremap();
void drawadventuremap();
void adventuremap_buttons();
void drawpreviewlevel();
void reset_player_data_for_new_level();

// Where the map puts its middle column for the layout width.
int map_offset();
