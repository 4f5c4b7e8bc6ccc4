// Main-mode level files: the board of a level, a resumed board, and the map
// previews of all main-mode levels.
#pragma once

constexpr int STONE_LEVEL_FILES = 84;
constexpr int PREVIEW_SLOTS = 200;

struct StonePreviewsRecord {
  int colour_stones[STONE_LEVEL_FILES + 1] = {};  // colour stones in each level file
};
extern StonePreviewsRecord StonePreviews;

void loadkalderstuff();
void load_for_preview_kalder();
void load_kalder_level();
int add_stone(int x, int y, int type, int chains);
int add_preview_stone(int ordinal, int x, int y, int type, int chains);
void draw_preview_kalder(int x, int y, int ordinal);
