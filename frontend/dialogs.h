// The dialog popups: quit, play choice, new game, restart, the in-game menu,
// ranking and the minigame info.
#pragma once

constexpr int POPUP_QUIT = 99, POPUP_OPTIONS = 100, POPUP_HELP = 102, POPUP_PLAY_CHOICE = 107,
              POPUP_RANKING = 111, POPUP_GAME_MENU = 298, POPUP_NEW_GAME = 432, POPUP_RESTART = 779,
              POPUP_MINIGAME_INFO = 780;
constexpr int RANKING_ROWS = 10;        // rows 1..10 are filled
constexpr int RANKING_ROWS_SHOWN = 7;
constexpr int RANKING_SLOTS = 10;       // only profile slots 1..10 are ranked

void show_quit();
void show_play_choice();
void show_new_game();
void show_restart_level();
void show_game_menu();
void show_ranking();
void show_minigame_info();
void build_ranking();
