#include "gameplay/outcome.h"

void show_difficulty() {}
void makewin() {}
void makelose() {}
void winreset() {}
void losereset() {}
void unlock_next_level() {}
void draw_win_banner(float, float, int, int) {}
void draw_lose_banner(float, float, int, int) {}
