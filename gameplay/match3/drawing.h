// Drawing the match-3 board: cells and marks, items and hint arrows, the
// selected pair, and the small board of the map preview.
#pragma once

void drawcells();
void drawitems();
void draw_selected_items();
