/*
 * Enters a level and runs it frame by frame. instgame clears the previous run's state, sets up the
 * board or minigame and the time bar, and makes this the current screen; showgame then does one
 * frame of play and drawing. Both work through shared records: GameSession holds the counters,
 * PopupState and AppState say whether the frame count may advance. game_frame is the level's
 * timeline, and won_counter and lost_counter, once above 0, change the tint and the fades.
 */
#include "gameplay/game.h"

#include <algorithm>
#include <cmath>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/play.h"
#include "gameplay/minigame.h"
#include "gameplay/outcome.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/cannon.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/level.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"

GameHudImagesRecord GameHudImages;
// With constinit the null pointers are in place before any dynamic initialiser runs, so pointers
// set by another file's start-up code are not overwritten later.
constinit GameBorrowedImagesRecord GameBorrowedImages;

namespace {

constexpr int kHelpFrame = 30, kDifficultyFrame = 35;
constexpr int kMossSound = 40;

int clamp_colour(int c) { return std::max(c, 0); }

// The drawing colour of the scene: the fade, dimmed while the level is won,
// pulsing red while it is lost.
void set_scene_colour() {
  // When both counters run, the red of a loss replaces the dimming of a win. The dimming bottoms
  // out at half brightness, at win frame 25.
  const int f = ScreenState.fade_level;
  int r = f, g = f, b = f;
  if (GameSession.won_counter > 0) {
    const float dim = std::max(0.5f, 1.0f - 0.02f * static_cast<float>(GameSession.won_counter));
    GameSession.tint_1 = static_cast<int>(static_cast<float>(f) * dim);
    r = g = b = GameSession.tint_1;
  }
  if (GameSession.lost_counter > 0) {
    const int lost = GameSession.lost_counter;
    GameSession.tint_2 = f;
    const float pulse = 0.5f + 0.5f * CosDeg(static_cast<float>(10 * (lost % 36)));
    // Green and blue swing over 36 frames while their peak sinks towards 0 at lost frame 200. With
    // f = 200, frame 18 gives 0 and frame 36 about 164. Past 200 the factor turns negative, which
    // is why the colour is clamped before use.
    GameSession.tint_3 = static_cast<int>(static_cast<float>(f) * static_cast<float>(200 - lost) * 0.005f * pulse);
    GameSession.tint_4 = GameSession.tint_3;
    r = GameSession.tint_2;
    g = GameSession.tint_3;
    b = GameSession.tint_4;
  }
  SetColor(clamp_colour(r), clamp_colour(g), clamp_colour(b));
}

void set_fade_colour() {
  const int f = clamp_colour(ScreenState.fade_level);
  SetColor(f, f, f);
}

bool popup_visible() { return PopupState.level > 0; }
bool paused() { return AppState.pause_state != -1; }

Text game_music(int background) {
  switch (background) {
    case 1: return U"/music/game1.ogg";
    case 2: return U"/music/game2.ogg";
    case 3: return U"/music/game3.ogg";
    case 4: return U"/music/rain.ogg";
    case 5: return U"/music/game2.ogg";
    default: return U"";
  }
}

// Needs running_level already set and saved_game[slot] not yet cleared, because 0 there means a
// fresh start with a full bar and the clock at 0. Any other value is a resume, which keeps the
// live bar only if it belongs to this slot and level, and never starts below the floor.
void setup_timebar(int slot) {
  int& saved = PlayerProfile.saved_timebar[slot];
  if (saved < TIMEBAR_FLOOR) {
    saved = TIMEBAR_FLOOR;
    GameSession.timebar = TIMEBAR_FLOOR;
  }
  GameSession.timebar_x = Display.center_x;
  // Starts 150 px below the bottom edge of the screen.
  GameSession.timebar_y = static_cast<float>(Display.screen_height + 150);
  if (PlayerProfile.saved_game[slot] == 0) {
    GameSession.timebar = TIMEBAR_FULL;
    saved = TIMEBAR_FULL;
    PlayerProfile.level_seconds[slot] = 0;
  } else if (GameSession.timebar_slot != slot || GameSession.timebar_level != GameSession.running_level) {
    // The live bar is another player's or another level's, or none after a
    // restart of the program: this resume starts at the floor, as the
    // difficulty dialog would set it. Left to the dialog, a quit dialog
    // opened in its place would leave the bar at 0 and lose the level
    // before it runs.
    GameSession.timebar = TIMEBAR_FLOOR;
    saved = TIMEBAR_FLOOR;
  } else if (GameSession.timebar < TIMEBAR_FLOOR) {
    GameSession.timebar = TIMEBAR_FLOOR;
    saved = TIMEBAR_FLOOR;
  }
  // Remembers whose bar is live, so that the next resume can tell its own bar from another
  // player's or level's.
  GameSession.timebar_slot = slot;
  GameSession.timebar_level = GameSession.running_level;
}

void developer_keys(int slot) {
  if (AppState.developer_mode != 1 || GameSession.won_counter != 0 || GameSession.lost_counter != 0) return;
  if (InputState.key_f3 == 1) GameSession.won_counter = 1;
  // Moves the player on to level 104, giving one star to each level before it. running_level stays
  // as it is, so the level on screen still ends as a win of its own kind.
  if (InputState.key_f4 == 1 && kind_of_level(GameSession.running_level) == LevelKind.stone) {
    GameSession.won_counter = 1;
    PlayerProfile.highest_level[slot] = 104;
    PlayerProfile.current_level[slot] = 104;
    GameSession.selected_level = 104;
    for (int level = 1; level <= 103; ++level) PlayerProfile.level_stars[slot][level] = 1;
  }
}

// Fades the play layer in over the first 40 frames and out over the first 40 frames of a win; win
// frame 10 gives 0.75. The clamp holds it at 1 during play and at 0 afterwards.
float level_layer_alpha() {
  float a = static_cast<float>(GameSession.game_frame) * 0.025f;
  if (GameSession.won_counter > 0) a = 1.0f - static_cast<float>(GameSession.won_counter) * 0.025f;
  return std::clamp(a, 0.0f, 1.0f);
}

}  // namespace

int kind_of_level(int level) {
  // Both ends are accepted, so the table needs LEVEL_KIND_SLOTS + 1 entries.
  if (level < 0 || level > LEVEL_KIND_SLOTS) return 0;
  return LevelCatalogue.level_kind[level];
}

int player_difficulty() { return std::clamp(PlayerProfile.difficulty[current_slot()], DIFFICULTY_MIN, DIFFICULTY_MAX); }

// The backgrounds repeat every five levels: level 5 gives 5, level 6 gives 1 again.
int background_for_level(int level) { return level >= 1 && level <= MAP_LEVELS ? ((level - 1) % 5) + 1 : 0; }

void loadgamestuff_dynamic() {
  // The setting is global, so the caller's value is put back once the pictures are loaded.
  const int before = GetAutoMidHandle();
  SetAutoMidHandle(1);
  GameHudImages.back = LoadIm(U"data\\game\\downback2.png");
  GameHudImages.front = LoadIm(U"data\\game\\downfront2.png");
  GameHudImages.points_sign = LoadIm(U"data\\game\\pointssign.png");
  GameHudImages.time_sign = LoadIm(U"data\\game\\timesign.png");
  GameHudImages.timer = LoadIm(U"data\\game\\timer.png");
  GameHudImages.timer_fill_end = LoadIm(U"data\\game\\timerfillleft.png");
  GameHudImages.timer_fill_1 = LoadIm(U"data\\game\\timerfillp1.png");
  GameHudImages.timer_fill_10 = LoadIm(U"data\\game\\timerfillp10.png");
  GameHudImages.timer_warn = LoadIm(U"data\\game\\timerwarn.png");
  SetAutoMidHandle(before);
  // Replaces the centred handle. With x at 0 the two strip pieces are drawn rightwards from their
  // position.
  if (GameHudImages.timer_fill_end) SetImageHandle(GameHudImages.timer_fill_end, 20, 34);
  if (GameHudImages.timer_fill_1) SetImageHandle(GameHudImages.timer_fill_1, 0, 34);
  if (GameHudImages.timer_fill_10) SetImageHandle(GameHudImages.timer_fill_10, 0, 34);
}

void deletegamestuff_dynamic() { GameHudImages = GameHudImagesRecord{}; }

void release_game_screen() {
  deletegamestuff_dynamic();
  deleteminigamestuff_dynamic();
}

void instgame() {
  // screen_id changes only at the end of the set-up, so at this point it still tells a retry from
  // an entry out of another screen.
  ScreenState.previous_screen = ScreenState.screen_id;
  release_other_screens(SCREEN_GAME);
  deleteminigamestuff_dynamic();
  // A retry keeps the HUD pictures it already has.
  if (ScreenState.previous_screen != SCREEN_GAME) {
    deletegamestuff_dynamic();
    deletegamebg_dynamic();
    loadgamestuff_dynamic();
  }

  const int background = background_for_level(GameSession.selected_level);
  loadgamebg_dynamic(background);
  Print(IntToString(background));

  clear_glows();

  PopupState.help_all_pages = 0;
  GameSession.limit1_pulse = GameSession.limit1_fade = 0;
  GameSession.limit2_pulse = GameSession.limit2_fade = 0;
  GameSession.level_points = 0;
  Match3Board.hint_item = 0;
  Match3Board.idle_frames = 0;
  GameSession.ball_done = 0;
  ScreenShake = ScreenShakeRecord{};
  GameSession.win_panel_y = 0;

  // Fixed for the whole run: selected_level may change during play, as developer_keys does,
  // without changing the level being played.
  GameSession.running_level = GameSession.selected_level;

  const int slot = current_slot();
  if (kind_of_level(PlayerProfile.current_level[slot]) == LevelKind.stone) load_kalder_level();
  else instminigame();

  // Must come before saved_game is cleared below, or every resume would be taken for a fresh
  // start.
  setup_timebar(slot);

  clear_effects();
  StoneBoard.glint_x = -317;
  PopupState.id = 0;
  PopupState.level = 0;
  AppState.pause_state = -1;
  PlayerProfile.saved_game[slot] = 0;
  GameSession.won_counter = 0;
  GameSession.lost_counter = 0;
  GameSession.empty_bar_frames = 0;
  GameSession.win_finished = 0;
  GameSession.win_rating = -99;
  GameSession.time_taken = 999;
  clear_firebows();

  SoundBank.music_current_volume = 0;
  const Text music = game_music(background);
  if (!music.empty()) playmusic(music);

  // The first showgame raises this to 1, the frame on which do_combo resets the combo; nothing
  // here resets it.
  GameSession.game_frame = 0;
  GameSession.stars_anim_level = 0;
  reset_button_hover();
  ScreenState.screen_id = SCREEN_GAME;
  fade_in_start();
}

void showgame() {
  const int slot = current_slot();
  const bool main_mode = kind_of_level(GameSession.running_level) == LevelKind.stone;

  set_scene_colour();
  SetBlend(ALPHABLEND);
  draw_gamebg(static_cast<float>(InputState.mouse_x));
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
  SetAlpha(1);

  // Set to "no sound" for each frame. A position stored during the frame is played once at the
  // end, however many times it was written.
  GameSession.moss_sound_x = -1;
  // Popups and the pause stop the level's timeline, so the steps tied to frame numbers below wait
  // for them.
  if (!popup_visible() && !paused()) GameSession.game_frame += 1;

  ButtonWidgets.active_layer = 1;
  Match3Board.item_count = MATCH3_SCANNED_ITEMS;

  // The count can rest on 30 or 35 while a popup is visible, and each of those frames makes the
  // call again.
  if (GameSession.game_frame == kHelpFrame) open_popup(POPUP_HELP);
  if (GameSession.game_frame == kDifficultyFrame) open_popup(POPUP_DIFFICULTY);
  if (GameSession.game_frame == 2 && kind_of_level(GameSession.running_level) == LevelKind.match3)
    remove_initial_matches();

  tick_level_clock();
  if (PopupState.id != 0) ButtonWidgets.active_layer = 2;
  developer_keys(slot);

  const float layer_alpha = level_layer_alpha();
  EffectPool.layer_alpha = layer_alpha;

  SetAlpha(1);
  if (main_mode) draw_gameui_and_buttons_and_texts();

  SetAlpha(layer_alpha);
  set_scene_colour();
  // The layer is invisible from win frame 40, yet playkalder keeps running until 520. The minigame
  // gets no pause check here: playminigame is called while paused too.
  if (main_mode) {
    // Paused, the board is not drawn.
    if (GameSession.won_counter < 520 && !paused()) playkalder();
  } else {
    playminigame();
    draw_minigame_pause_button();
  }

  draw_star_limits();

  SetAlpha(1);
  // draw_star_limits leaves the plain fade colour behind, so the win or loss tint has to be set
  // again for the frame picture.
  set_scene_colour();
  if (main_mode)
    draw_im(GameHudImages.front, static_cast<float>(Display.center_x), static_cast<float>(Display.screen_height - 40));

  if (GameSession.game_frame > 50) draw_timebar();

  // Keeps the dimming and the red pulse off the win and lose panels.
  set_fade_colour();
  makewin();
  makelose();

  // The help page draws the effects itself.
  if (!(popup_visible() && PopupState.id == POPUP_HELP)) draweff();
  draw_glows(1.0f);
  SetAlpha(1);

  // A click ends the pause only when no popup is visible, so a click meant for a popup does not
  // resume the level.
  if (!popup_visible() && paused() && InputState.mouse_hit_1 == 1) {
    AppState.pause_state = -1;
    PlayerProfile.saved_game[slot] = 0;
  }

  SetAlpha(1);
  draw_start_banner(50, 180);

  show_popup();
  // Not tied to game_frame, so the combo timer runs on during popups and pauses.
  do_combo();
  draw_floating_numbers();

  if (GameSession.moss_sound_x > -1) playsfx(kMossSound, static_cast<float>(GameSession.moss_sound_x));
}
