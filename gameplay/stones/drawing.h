// Drawing the main mode's stones, once per frame after the board step.
#pragma once

void drawkarostonesflat();
void draw_karo_stones_shadows(int mode);
