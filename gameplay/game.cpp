#include "gameplay/game.h"

GameHudImagesRecord GameHudImages;

void loadgamestuff_dynamic() {}
void deletegamestuff_dynamic() {}
void instgame() {}
void showgame() {}
void tick_level_clock() {}
void draw_timebar() {}
void draw_star_limits() {}
void draw_start_banner(int, int) {}
void draw_gameui_and_buttons_and_texts() {}
void draw_minigame_pause_button() {}
void do_combo() {}
void reset_combo() {}
void add_points(int, int, int, int, int) {}
