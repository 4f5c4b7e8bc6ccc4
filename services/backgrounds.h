// The screens' backgrounds: parallax layers or one full picture, with their
// ambient life (insects, a swinging light, butterflies, glowworms, rain).
#pragma once
#include "platform/image.h"

constexpr int BACKGROUND_LAYERS = 4;  // layers 1..4, back to front
constexpr int RAIN_DROPS = 60;        // drops 1..60
constexpr int INSECT_SLOTS = 99;      // slots 1..99
constexpr int BUTTERFLY_SLOTS = 59;   // slots 1..59

struct GameBackgroundRecord {
  int number = -1;       // background loaded now
  int number_copy = -1;  // the one to reload when the layered switch changes
  TImage layers[BACKGROUND_LAYERS + 1];
  TImage full_image;     // used when layered backgrounds are off
  TImage light_image;    // background 4's light flash, handle (1238, 0)
  float parallax_pos = 0;  // eased mouse x
  int lightning_timer = 0;  // 0 idle, else frames since the bolt began
  int lightning_x = 0;
  int lightning_mirrored = 0;  // 1 mirrored, 2 not
  int flash_timer = 0;      // 0 idle, else frames since the flash began
  float rain_x[RAIN_DROPS + 1] = {};
  float rain_y[RAIN_DROPS + 1] = {};
  int rain_size[RAIN_DROPS + 1] = {};  // 8..21
};
extern GameBackgroundRecord GameBackground;

// Insects of backgrounds 0 and 1, glowworms of background 3.
struct InsectPoolRecord {
  int kind[INSECT_SLOTS + 1] = {};  // 0 free
  float x[INSECT_SLOTS + 1] = {};
  float y[INSECT_SLOTS + 1] = {};
  int speed[INSECT_SLOTS + 1] = {};  // 2..30: depth
  int life[INSECT_SLOTS + 1] = {};
  int age[INSECT_SLOTS + 1] = {};
};
extern InsectPoolRecord InsectPool;

// Butterflies of background 2, the story screens and the artifact tent.
struct ButterflyPoolRecord {
  int kind[BUTTERFLY_SLOTS + 1] = {};  // 0 free, else picture 1..4
  float x[BUTTERFLY_SLOTS + 1] = {};
  float y[BUTTERFLY_SLOTS + 1] = {};
  int speed[BUTTERFLY_SLOTS + 1] = {};
  int life[BUTTERFLY_SLOTS + 1] = {};  // below 0 it heads for the nearer side
  int age[BUTTERFLY_SLOTS + 1] = {};
};
extern ButterflyPoolRecord ButterflyPool;

void loadgamebg_dynamic(int number);
void deletegamebg_dynamic();
void draw_gamebg(float target_x);
void clear_insects();
// The slot taken, or INSECT_SLOTS + 1 when the pool is full.
int spawn_insect(int x, int y, int life, int kind);
void draw_insects(float alpha, float parallax);
void clear_butterflies();
// The slot taken, or BUTTERFLY_SLOTS + 1 when the pool is full.
int spawn_butterfly(int x, int y, int life);
void draw_butterflies(float alpha, float parallax);
void draw_rain(int first, int last);
void draw_lightning(float parallax);
void draw_swinging_glow(float parallax);
