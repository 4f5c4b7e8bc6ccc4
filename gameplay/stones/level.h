// Main-mode level files: the board of a level, a resumed board, and the map
// previews of all main-mode levels.
#pragma once

constexpr int STONE_LEVEL_FILES = 84;
constexpr int PREVIEW_SLOTS = 200;
// 201 records of a code and a chain value, ten columns a row, row 0 at the floor.
constexpr int LEVEL_RECORDS = 201;

struct StonePreviewsRecord {
  // Per level file 1..84, slots 1..200; type 0 is a free slot.
  int x[STONE_LEVEL_FILES + 1][PREVIEW_SLOTS + 1] = {};
  int y[STONE_LEVEL_FILES + 1][PREVIEW_SLOTS + 1] = {};
  int type[STONE_LEVEL_FILES + 1][PREVIEW_SLOTS + 1] = {};
  int chains[STONE_LEVEL_FILES + 1][PREVIEW_SLOTS + 1][4] = {};  // flags 1..3
  int colour_stones[STONE_LEVEL_FILES + 1] = {};  // colour stones in each level file
};
extern StonePreviewsRecord StonePreviews;

void loadkalderstuff();
void load_for_preview_kalder();
void load_kalder_level();
int add_stone(int x, int y, int type, int chains);
int add_preview_stone(int ordinal, int x, int y, int type, int chains);
void draw_preview_kalder(int x, int y, int ordinal);
