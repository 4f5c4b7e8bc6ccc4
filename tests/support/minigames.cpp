/*
 * Swaps the game screen's show routine for a short one that plays a minigame level and notes the
 * sounds it started. start() has to succeed before a level is entered, since it installs that
 * routine. Entering a level resets the session and popup records and then runs the level's set-up;
 * the frames stepped afterwards drive it.
 */
#include "tests/support/minigames.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/minigame.h"
#include "platform/graphics.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"

namespace minigames {

namespace {

std::vector<int> last_sounds;

void show_minigame_level() {
  if (PopupState.level == 0 && AppState.pause_state != 1) GameSession.game_frame += 1;
  SetAlpha(1);
  playminigame();
  // Rebuilt between playminigame and show_popup, so a sound that only the popup starts in this
  // frame is not listed.
  last_sounds.clear();
  for (int id = 1; id <= 70; ++id)
    if (SoundBank.played[id] == 1) last_sounds.push_back(id);
  show_popup();
}

}  // namespace

bool start(harness::Harness& game) {
  game.full_screen(3, 1);
  if (!game.start()) return false;
  InputState.input_enabled = 1;
  Settings.current_player = 1;
  screen_routine(SCREEN_GAME)->show = show_minigame_level;
  screen_routine(SCREEN_GAME)->inst = nullptr;
  ScreenState.screen_id = SCREEN_GAME;
  ScreenState.fade_level = 256;
  // Past the start-up frames the music step runs, which frees each sound
  // for the next frame.
  FrameClock.frame_count = 100;
  return true;
}

void enter_level(int level, bool resumed) {
  PlayerProfile.saved_game[current_slot()] = resumed ? 1 : 0;
  enter_saved_level(level);
}

void enter_saved_level(int level) {
  PlayerProfile.current_level[current_slot()] = level;
  GameSession.selected_level = level;
  GameSession.running_level = level;
  GameSession.game_frame = 0;
  GameSession.won_counter = GameSession.lost_counter = 0;
  GameSession.timebar = 380;
  PopupState.id = PopupState.level = 0;
  AppState.pause_state = -1;
  // Comes last, so the set-up finds the level and the cleared counters in place.
  instminigame();
}

const std::vector<int>& sounds_of_last_frame() { return last_sounds; }

}  // namespace minigames
