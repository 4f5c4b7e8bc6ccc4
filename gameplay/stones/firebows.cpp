#include "gameplay/stones/firebows.h"

void clear_firebows() {}
int spawn_firebow(int, int, int) { return 0; }
void draw_firebows(int) {}
