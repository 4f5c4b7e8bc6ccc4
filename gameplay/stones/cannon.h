// The main mode's frame and its cannon: aiming, the held and preview
// colours, shooting and swapping, the beam, the arrows and the glint.
#pragma once

void playkalder();
void drawcannon();
void move_cannon_intro();
void randomstone();
void count_stone_colours();
void drawarrow();
void move_glint();
