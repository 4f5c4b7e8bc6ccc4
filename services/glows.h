// The glow pool: rising light streaks drawn in depth order.
#pragma once

constexpr int GLOW_SLOTS = 100;

struct GlowPoolRecord {
  int image[GLOW_SLOTS + 1] = {};
  float x[GLOW_SLOTS + 1] = {};
  float y[GLOW_SLOTS + 1] = {};
  int speed[GLOW_SLOTS + 1] = {};
  int life[GLOW_SLOTS + 1] = {};
  int age[GLOW_SLOTS + 1] = {};
};
extern GlowPoolRecord GlowPool;

void clear_glows();
int spawn_glow(int x, int y, int life, int image);
void draw_glows(float alpha);
