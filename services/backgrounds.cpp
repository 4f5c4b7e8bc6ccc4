#include "services/backgrounds.h"

GameBackgroundRecord GameBackground;

void loadgamebg_dynamic(int) {}
void deletegamebg_dynamic() {}
void draw_gamebg(float) {}
void clear_insects() {}
int spawn_insect(int, int, int, int) { return 0; }
void draw_insects(float, float) {}
void clear_butterflies() {}
int spawn_butterfly(int, int, int) { return 0; }
void draw_butterflies(float, float) {}
