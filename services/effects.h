// The particle pool: 1000 slots whose kind number chooses the family.
#pragma once
#include "platform/image.h"

constexpr int EFFECT_SLOTS = 1000;

// Family bases of the kind numbers.
namespace EffectKind {
constexpr int glow_spark = 1;
constexpr int glow_fall = 100;
constexpr int glo_fade_large = 300;
constexpr int stone_pop = 810;
constexpr int tile_part = 820;
constexpr int chain_part_heavy = 830;
constexpr int leaf = 840;
constexpr int chain_part = 850;
constexpr int dirt = 860;
constexpr int stone_flame = 880;
constexpr int smoke = 890;
constexpr int smoke_puff = smoke + 1;  // the one smoke the game spawns
constexpr int star_sparkle = 900;
constexpr int ring_slow = 980;
// This kind, bomb_flare and explosion are matched exactly, so nothing may be added to them.
constexpr int spikes_small = 999;
constexpr int bomb_flare = 2000;
constexpr int explosion = 9999;
constexpr int match3_item_pop = 10000;
}  // namespace EffectKind

// Parallel arrays, one effect per index. Index 0 is unused, and the other fields mean something
// only while kind is not 0.
struct EffectPoolRecord {
  int kind[EFFECT_SLOTS + 1] = {};
  float x[EFFECT_SLOTS + 1] = {};
  float y[EFFECT_SLOTS + 1] = {};
  float vx[EFFECT_SLOTS + 1] = {};
  float vy[EFFECT_SLOTS + 1] = {};
  int age[EFFECT_SLOTS + 1] = {};
  // Read only by the stone flames. addeff resets it to 0, so it has to be set after that call.
  int follow_cell[EFFECT_SLOTS + 1] = {};
  float layer_alpha = 1;
};
extern EffectPoolRecord EffectPool;

struct EffectImagesRecord {
  TImage glb[10];
  TImage glo[10];
  TImage dirt[10][3];
  TImage circle[10];
  TImage star[10];
  TImage chain_part[4];
  TImage leaf[5];
  TImage butterfly[5];
  TImage bomb_flare;
  TImage spikes;
  TImage explosion;
  TImage smoke;
  TImage fire_anim;
  TImage fire_bow;
  TImage glowworm, insect, rain, glower;
  TImage lightning;
  TImage fire;
  TImage tile_part;
};
extern EffectImagesRecord EffectImages;

// The stone pops (811..819) and match-3 item pops (10001..10010) draw the game
// modes' pictures, and a stone flame follows the main mode's board: they are
// the modes', and the program points these at them.
struct EffectSourcesRecord {
  const TImage* stones = nullptr;        // the colour stones, k at [k]
  const TImage* match3_items = nullptr;  // item type t at [t]
  const int* stone_board_x = nullptr;    // the board's left edge
};
extern EffectSourcesRecord EffectSources;

void loadeffects();
void clear_effects();
int addeff(float x, float y, int kind, float vx, float vy);
void draweff();
