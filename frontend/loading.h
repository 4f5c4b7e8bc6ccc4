// The loading screen, on which the title logo assembles itself.
#pragma once

// Frames the loading screen runs before the main menu follows.
constexpr int LOAD_SCREEN_FRAMES = 340;

struct LoadScreenRecord {
  int frame = 0;  // frames since the loading screen was entered
  int bar_y = 0;  // the load bar's y
};
extern LoadScreenRecord LoadScreen;

void instload();
void showload();
// The logo parts and the load bar's pictures.
void loadloadstuff_dynamic();
// Releases the load bar's pictures; the logo parts stay for the menu.
void deleteloadstuff_dynamic();
