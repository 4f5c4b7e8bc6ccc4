// The screens' backgrounds: parallax layers or one full picture, with their
// ambient life (insects, a swinging light, butterflies, glowworms, rain).
#pragma once

struct GameBackgroundRecord {
  int number = -1;       // background loaded now
  int number_copy = -1;  // the one to reload when the layered switch changes
};
extern GameBackgroundRecord GameBackground;

void loadgamebg_dynamic(int number);
void deletegamebg_dynamic();
void draw_gamebg(float target_x);
void clear_insects();
int spawn_insect(int x, int y, int life, int kind);
void draw_insects(float alpha, float parallax);
void clear_butterflies();
int spawn_butterfly(int x, int y, int life);
void draw_butterflies(float alpha, float parallax);
