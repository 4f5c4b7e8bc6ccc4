#include "frame/screens.h"

#include "frame/records.h"
#include "frontend/loading.h"
#include "frontend/map.h"
#include "frontend/menu.h"
#include "frontend/splash.h"
#include "frontend/story.h"
#include "frontend/tent.h"
#include "gameplay/game.h"
#include "platform/graphics.h"
#include "platform/input.h"

ScreenStateRecord ScreenState;

ScreenRoutine ScreenRoutines[SCREEN_ROUTINE_COUNT] = {
    {SCREEN_SPLASH, instintro, showintro},
    {SCREEN_LOADING, [](int) { instload(); }, showload},
    {SCREEN_MENU, [](int) { instmenu(); }, showmenu},
    {SCREEN_GAME, [](int) { instgame(); }, showgame},
    {SCREEN_MAP, [](int) { instadventuremap(); }, showadventuremap},
    {SCREEN_TENT, [](int) { instartifacts(); }, showartifacts},
    {SCREEN_STORY, inststory, showstory},
};

ScreenRoutine* screen_routine(int id) {
  for (ScreenRoutine& entry : ScreenRoutines)
    if (entry.id == id) return &entry;
  return nullptr;
}

namespace {

void enter_target() {
  if (ScreenState.target_screen == SCREEN_QUIT) {
    AppState.quit_requested = 1;
    return;
  }
  const ScreenRoutine* entry = screen_routine(ScreenState.target_screen);
  if (entry && entry->inst) entry->inst(ScreenState.target_arg);
}

}  // namespace

void goto_screen(int target, int argument) {
  ScreenState.target_screen = target;
  ScreenState.target_arg = argument;
  ScreenState.fade_state = 2;
  ScreenState.fade_level = 256;
  InputState.mouse_hit_1 = 0;
  FlushKeys();
}

void switchscreen() {
  if (ScreenState.fade_state == 2) {
    // The target is entered once, in the frame the fade-out reaches -16.
    if (ScreenState.fade_level > -16) {
      ScreenState.fade_level -= 16;
      if (ScreenState.fade_level < -16) ScreenState.fade_level = -16;
      if (ScreenState.fade_level == -16) enter_target();
    }
  } else if (ScreenState.fade_level < 255) {
    ScreenState.fade_level += 16;
  }
  const int level = ScreenState.fade_level;
  SetColor(level, level, level);
}

void fade_in_start() {
  ScreenState.fade_level = 0;
  ScreenState.fade_state = 1;
}
