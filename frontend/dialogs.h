// The dialog popups: quit, play choice, new game, restart, the in-game menu,
// ranking and the minigame info.
#pragma once
#include "services/popups.h"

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
