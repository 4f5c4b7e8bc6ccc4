// The main menu.
#pragma once

void loadmenustuff();
void loadmenustuff_dynamic();
void deletemenustuff_dynamic();
void instmenu();
void showmenu();
// The greeting plate with the change-player button, centred at (x, y).
void draw_player_greeting(int x, int y);
void change_player();
void create_first_player();
