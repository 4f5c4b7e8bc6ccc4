// The dialog popups: quit, play choice, new game, restart, the in-game menu,
// ranking and the minigame info.
#pragma once

void show_quit();
void show_play_choice();
void show_new_game();
void show_restart_level();
void show_game_menu();
void show_ranking();
void show_minigame_info();
