#include "gameplay/match3/play.h"

void loadmatch3stuff() {}
void instmatch3() {}
void playmatch3() {}
void remove_initial_matches() {}
void draw_preview_match3(int, int, int) {}
