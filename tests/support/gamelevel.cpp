/*
 * Drives the game screen frame by frame for tests and keeps a record of what each frame did.
 * reenter() puts a wrapper in place of the screen's show routine, and the wrapper appends to one
 * list shared by the whole process, so the records belong to the latest entry and not to one
 * GameLevel object. The other methods inject a click or key through the harness and then step
 * frames until the state they wait for shows up in the game's global records.
 */
#include "tests/support/gamelevel.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/map.h"
#include "gameplay/game.h"
#include "gameplay/stones/board.h"
#include "platform/audio.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tools/sampledata/audio.h"

namespace gamelevel {

namespace {

std::vector<FrameRecord> g_records;


// A sound counts as started when its played value goes from 0 to 1 across showgame(). One that
// stood at 1 before the call is left out. Ids start at 1, so slot 0 of `before` stays unused.
void recording_showgame() {
  int before[71];
  for (int id = 1; id <= 70; ++id) before[id] = SoundBank.played[id];
  showgame();
  FrameRecord r;
  r.game_frame = GameSession.game_frame;
  r.won = GameSession.won_counter;
  r.lost = GameSession.lost_counter;
  r.frame_count = FrameClock.frame_count;
  r.timebar = GameSession.timebar;
  for (int id = 1; id <= 70; ++id)
    if (SoundBank.played[id] == 1 && before[id] == 0) r.sounds.insert(id);
  g_records.push_back(r);
}

}  // namespace

void distinct_music(harness::Harness& game) {
  namespace fs = std::filesystem;
  // remove_all deletes the link itself and does not follow it, so the shared folder keeps its
  // files. Writing through the link would change the music of other tests.
  const fs::path music = game.program_folder() / "data" / "music";
  fs::remove_all(music);  // the link to the shared sample data
  fs::create_directories(music);
  const char* names[] = {"title.ogg", "ocean.ogg", "game1.ogg", "game2.ogg", "game3.ogg", "rain.ogg", "win.wav"};
  // The tones run from 1000 samples for title.ogg to 7000 for win.wav, so no two lengths match.
  for (int i = 0; i < 7; ++i) {
    // WAV under any name: the loader tells the kinds apart by content.
    const std::vector<float> tone(static_cast<size_t>(1000 * (i + 1)), 0.25f);
    const std::vector<uint8_t> wav = sampledata::encode_wav(tone);
    std::ofstream(music / names[i], std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  }
}

int track_frames(const char* name) { return SoundFrames(LoadSound(U"data\\music\\" + FromUtf8(name), 1)); }

int cx() { return Display.center_x; }
int cy() { return Display.center_y; }
int height() { return Display.screen_height; }

void GameLevel::prepare_player(int level, int difficulty, int highest, int slot) {
  // The front end has taken the mouse by the time a level can be chosen.
  InputState.input_enabled = 1;
  Settings.current_player = slot;
  PlayerProfile.name[slot] = U"Ana";
  PlayerProfile.difficulty[slot] = difficulty;
  PlayerProfile.current_level[slot] = level;
  PlayerProfile.highest_level[slot] = std::max(level, highest);
  // Only zero entries are filled, so unlock values a test set beforehand survive. The second bound
  // ends the loop when `highest` lies past the last level of a profile.
  for (int l = 1; l <= PlayerProfile.highest_level[slot] && l <= PROFILE_LEVELS; ++l)
    if (PlayerProfile.level_unlock[slot][l] == 0) PlayerProfile.level_unlock[slot][l] = 101;
  GameSession.selected_level = level;
}

void GameLevel::enter(int level, int difficulty, bool board_with_stones) {
  prepare_player(level, difficulty);
  reenter(board_with_stones);
}

void GameLevel::reenter(bool board_with_stones) {
  // The wrapper calls showgame() itself, not the routine it replaces, so setting it again on each
  // entry does not nest it.
  screen_routine(SCREEN_GAME)->show = recording_showgame;
  g_records.clear();
  goto_screen(SCREEN_GAME, 0);
  run_until([] { return ScreenState.screen_id == SCREEN_GAME && GameSession.game_frame == 1; }, 40);
  if (board_with_stones) StoneBoard.stones_left = 100;
}

void GameLevel::close_difficulty() {
  // A help page in the way is closed as its own close button would.
  run_until([] { return (PopupState.id == 777 || PopupState.id == 102) && PopupState.level >= 2; }, 400);
  if (PopupState.id == 102) {
    // The page holds the level at frame 31 while it shows, then closes.
    GameSession.game_frame = 31;
    PopupState.direction = 2;
    run_until([] { return PopupState.id == 777 && PopupState.level >= 2; }, 400);
  }
  game_.mouse_layout(cx(), cy() + 218);
  game_.click();
  game_.step(1);
  run_until([] { return PopupState.level == 0; }, 40);
  game_.step(1);
}

// The frame runs before pred is asked, so a pred that already holds still costs one frame.
int GameLevel::run_until(const std::function<bool()>& pred, int limit) {
  int n = 0;
  while (n < limit && !game_.ended()) {
    game_.step(1);
    ++n;
    if (pred()) break;
  }
  return n;
}

bool GameLevel::run_to_screen(int screen, int limit) {
  auto entered = [screen] {
    return ScreenState.screen_id == screen && ScreenState.fade_state == 1 &&
           (screen != SCREEN_GAME || GameSession.game_frame == 1);
  };
  // A return value equal to limit may mean success on the last frame or no success, so the state
  // is asked again.
  run_until(entered, limit);
  return entered();
}

void GameLevel::click_at(int x, int y) {
  game_.mouse_layout(x, y);
  game_.click();
  game_.step(1);
}

void GameLevel::open_game_menu(bool by_esc) {
  if (by_esc) {
    game_.key(27, true);
    game_.step(1);
    game_.key(27, false);
  } else {
    click_at(cx() - 437, height() - 50);
  }
  run_until([] { return PopupState.id == 298 && PopupState.level == 16; }, 30);
}

void GameLevel::click_map_level(int k) {
  run_until([] { return MapState.map_frame > 60; }, 120);
  // Fifteen levels to a page: level 15 gives page 1, level 16 gives page 2.
  const int page = (k - 1) / 15 + 1;
  if (MapState.page != page) {
    // The page's dot first, then the strip eases over.
    click_at(cx() - 256 + 64 * page, height() - 50);
    step(80);
  }
  // click_at() runs a frame after placing the mouse, so the button is aimed at one easing step
  // ahead: scroll_x 100 with target 0 gives 90.
  const float next = MapState.scroll_x - (MapState.scroll_x - MapState.scroll_target) * 0.1f;
  click_at(static_cast<int>(next + MapState.level_x[k]) + map_offset(), static_cast<int>(MapState.level_y[k]));
}

const std::vector<FrameRecord>& GameLevel::records() const { return g_records; }

void GameLevel::clear_records() { g_records.clear(); }

// The pointer leads into the live list; another recorded frame or a clear can invalidate it.
const FrameRecord* GameLevel::first_with_sound(int id) const {
  for (const FrameRecord& r : g_records)
    if (r.sounds.count(id)) return &r;
  return nullptr;
}

}  // namespace gamelevel
