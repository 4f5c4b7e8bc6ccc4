// The fire bows a supergem sends along its row.
#pragma once

void clear_firebows();
int spawn_firebow(int x, int y, int timer);
void draw_firebows(int mode);  // 0 on the board, 1 on the help pages
