// Screen switching behind the fade through black.
#pragma once

constexpr int SCREEN_STARTUP = -3, SCREEN_SPLASH = -2, SCREEN_LOADING = -1, SCREEN_MENU = 0,
              SCREEN_GAME = 12, SCREEN_MAP = 13, SCREEN_TENT = 16, SCREEN_STORY = 18,
              SCREEN_QUIT = -999;

struct ScreenStateRecord {
  int screen_id = -3;
  int previous_screen = -3;
  int target_screen = 0;
  int target_arg = 0;
  int fade_level = 0;    // -16..256
  int fade_state = 1;    // 1 steady or fading in, 2 fading out
  int menu_frame = 0;
};
extern ScreenStateRecord ScreenState;

// The routines of each screen id: entering it, one frame of it, and
// releasing the pictures it loads on entering, which the entry of every other
// screen calls. The program body fills the table (app/wiring.cpp), so no
// screen knows another; a null routine is skipped (tests plug in their own).
struct ScreenRoutine {
  int id;
  void (*inst)(int argument);  // the argument is the splash page or story chapter
  void (*show)();
  void (*release)();
};
constexpr int SCREEN_ROUTINE_COUNT = 7;
extern ScreenRoutine ScreenRoutines[SCREEN_ROUTINE_COUNT];
// The entry of a screen id, or nullptr.
ScreenRoutine* screen_routine(int id);

void goto_screen(int target, int argument);
void switchscreen();
void fade_in_start();
// Enters a screen at once, without the fade-out (the loading screen when
// there is no splash page, the main menu after the loading screen).
void enter_screen(int id, int argument);
// Releases the pictures of every screen but this one, in the table's order:
// the first thing a screen's entry does.
void release_other_screens(int id);
