/*
 * Fills global tables with function pointers and picture addresses, so that other code can reach
 * screens, dialogs and pictures without naming them. wire_program runs three independent steps:
 * screens by id, popups by id, and the lent sources. Nothing is loaded or drawn here; an entry
 * taken with & is an address, so its reader sees what the variable holds at the time of reading,
 * including a picture loaded later.
 */
#include "app/wiring.h"

#include <algorithm>
#include <iterator>

#include "frame/screens.h"
#include "frontend/dialogs.h"
#include "frontend/help.h"
#include "frontend/loading.h"
#include "frontend/logo.h"
#include "frontend/map.h"
#include "frontend/menu.h"
#include "frontend/options.h"
#include "frontend/splash.h"
#include "frontend/story.h"
#include "frontend/tent.h"
#include "gameplay/ball/ball.h"
#include "gameplay/game.h"
#include "gameplay/match3/pictures.h"
#include "gameplay/match3/play.h"
#include "gameplay/outcome.h"
#include "gameplay/puzzle/puzzle.h"
#include "gameplay/resume.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/pictures.h"
#include "services/effects.h"
#include "services/playerdialogs.h"
#include "services/popups.h"
#include "services/profiles.h"

namespace {

// Lookup by id works with the rows in any order, but release_other_screens walks them in this one.
// The lambdas drop the argument that only the splash and story entries use, since every row needs
// the same inst signature.
void fill_screen_table() {
  const ScreenRoutine screens[SCREEN_ROUTINE_COUNT] = {
      {SCREEN_SPLASH, instintro, showintro, deleteintrostuff_dynamic},
      {SCREEN_LOADING, [](int) { instload(); }, showload, deleteloadstuff_dynamic},
      {SCREEN_MENU, [](int) { instmenu(); }, showmenu, deletemenustuff_dynamic},
      {SCREEN_GAME, [](int) { instgame(); }, showgame, release_game_screen},
      {SCREEN_MAP, [](int) { instadventuremap(); }, showadventuremap, deletemapstuff_dynamic},
      {SCREEN_TENT, [](int) { instartifacts(); }, showartifacts, deleteartifactstuff_dynamic},
      {SCREEN_STORY, inststory, showstory, deletestorystuff_dynamic},
  };
  std::copy(std::begin(screens), std::end(screens), ScreenRoutines);
}

// The array takes its size from POPUP_HANDLER_COUNT: one row too many does not compile, while a
// missing row leaves a zero-filled entry at the end. The same holds for the screen table, where a
// zero id would equal SCREEN_MENU.
void fill_popup_table() {
  // A handler that switches to an id further down has the new popup drawn in the
  // same frame; one that switches to an id further up has it from the next frame.
  // 101, 112 and 554 have no dialog behind them.
  const PopupHandler popups[POPUP_HANDLER_COUNT] = {
      {POPUP_GAME_MENU, show_game_menu},
      {POPUP_QUIT, show_quit},
      {POPUP_PLAY_CHOICE, show_play_choice},
      {POPUP_PLAYER_NAME, show_playername},
      {POPUP_DELETE_PLAYER, show_deleteplayer},
      {POPUP_PLAYER_LIST, show_playerlist},
      {POPUP_RANKING, show_ranking},
      {101, nullptr},
      {POPUP_OPTIONS, show_options},
      {554, nullptr},
      {POPUP_NEW_GAME, show_new_game},
      {112, nullptr},
      {POPUP_HELP, show_help},
      {POPUP_DIFFICULTY, show_difficulty},
      {POPUP_RESTART, show_restart_level},
      {POPUP_MINIGAME_INFO, show_minigame_info},
  };
  std::copy(std::begin(popups), std::end(popups), PopupHandlers);
}

// What one folder draws or calls of another beside or above it.
void lend() {
  // Filled by position, so the three functions must keep the order in which the hook fields are
  // declared.
  ProfileHooks = {save_live_state, load_live_state, clear_live_state};
  // board_x is lent by address; a copy taken now would keep the value from before any level.
  EffectSources = {StoneImages.stones[1], Match3Images.items[1], &StoneBoard.board_x};
  GameBorrowedImages = {&MapImages.star,           &MapImages.star_empty,     &MapImages.game_star,
                        &MapImages.game_star_empty, &MapImages.game_star_gold, &LogoImages.letters[LOGO_EMBLEM]};
  // The named fields must follow their declaration order, and a field left out gets its default
  // value.
  HelpSources = {
      .stones = StoneImages.stones[1],
      .light = &StoneImages.light,
      .chain = &StoneImages.chains[1],
      .supergem = &StoneImages.supergem[1],
      .granite = StoneImages.granite,
      .colourer = &StoneImages.colourers[1],
      .spawn_firebow = spawn_firebow,
      .draw_firebows = draw_firebows,
      .timer = &GameHudImages.timer,
      .timer_fill_end = &GameHudImages.timer_fill_end,
      .timer_fill_10 = &GameHudImages.timer_fill_10,
      .timer_fill_1 = &GameHudImages.timer_fill_1,
      .shift_line = &BallImages.shift_line,
      .shift_stone = &BallImages.shift_stone,
      .ball = &BallImages.ball,
      .bowl_head = &BallImages.bowl_head,
      .bowl_mouth = &BallImages.bowl_mouth,
      .cell = &Match3Images.cell,
      .tile_mark = &Match3Images.tile_mark,
      .items = Match3Images.items[1],
  };
  LevelPreviews = {draw_preview_kalder, draw_preview_puzzle, draw_preview_ball, draw_preview_match3,
                   deletepreviewpuzzle};
}

}  // namespace

// Until this has run, each screen entry has id 0 and null routines, so enter_screen finds nothing
// to call for any id.
void wire_program() {
  fill_screen_table();
  fill_popup_table();
  lend();
}
