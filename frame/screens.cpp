/*
 * Moves between screens through a fade to black. goto_screen only records the target and starts
 * the fade; switchscreen, called once a frame by doall, counts the level down and enters the
 * target at the end. Routines are found by id in ScreenRoutines, which must be filled before a
 * screen is entered.
 */
#include "frame/screens.h"

#include "frame/records.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/memory.h"

ScreenStateRecord ScreenState;

// Initialised at compile time, so no start-up initialiser can wipe the table after it has been
// filled.
constinit ScreenRoutine ScreenRoutines[SCREEN_ROUTINE_COUNT] = {};

ScreenRoutine* screen_routine(int id) {
  for (ScreenRoutine& entry : ScreenRoutines)
    if (entry.id == id) return &entry;
  return nullptr;
}

namespace {

void enter_target() {
  if (ScreenState.target_screen == SCREEN_QUIT) {
    // root checks this flag after the frame and leaves its loop.
    AppState.quit_requested = 1;
    return;
  }
  enter_screen(ScreenState.target_screen, ScreenState.target_arg);
  // The pictures the screen released go back to the system.
  ReturnFreeMemory();
}

}  // namespace

void enter_screen(int id, int argument) {
  const ScreenRoutine* entry = screen_routine(id);
  if (entry && entry->inst) entry->inst(argument);
}

void release_other_screens(int id) {
  for (const ScreenRoutine& entry : ScreenRoutines)
    if (entry.id != id && entry.release) entry.release();
}

void goto_screen(int target, int argument) {
  ScreenState.target_screen = target;
  ScreenState.target_arg = argument;
  ScreenState.fade_state = 2;
  // Each frame takes off 16: the level is 0 after 16 frames and reaches -16, where the target is
  // entered, on the 17th.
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
