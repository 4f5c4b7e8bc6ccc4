/*
 * Runs a fixed pool of short-lived particles held in parallel arrays, where kind 0 marks a free
 * slot. addeff fills a slot, and draweff then moves, ages, draws and frees the particles in one
 * pass, so calling it twice in a frame would run them at double speed. The kind number picks both
 * the family's motion and, in many families, the picture within it. Some families draw pictures or
 * follow a board that belong to the game modes, reached through the pointers in EffectSources.
 * Images have to be loaded by loadeffects before anything can show.
 */
#include "services/effects.h"

#include <algorithm>
#include <cstdint>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/settings.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/images.h"
#include "services/profiles.h"

EffectPoolRecord EffectPool;
EffectImagesRecord EffectImages;
// constinit sets the null pointers before any run-time initialisation, so a pointer stored by
// another global's constructor is not wiped afterwards.
constinit EffectSourcesRecord EffectSources;

namespace {

Text effect_path(const Text& name) { return U"data\\effects\\" + name; }
Text numbered(const char32_t* stem, int i, const char32_t* tail = U".png") {
  return effect_path(stem + IntToString(i) + tail);
}

// +1~ and +2~: a base step and the same again three times in ten.
void age_random(int s, int step) {
  // Averages 1.3 steps a call, so with step 1 a life of 100 lasts about 77 frames and particles
  // born together drift apart in age.
  EffectPool.age[s] += step;
  if (Rand(1, 10) < 4) EffectPool.age[s] += step;
}

void jitter(int s) {
  // The shake of up to half a pixel goes into the position only; the velocity stays smooth and the
  // shake doesn't build up in it.
  EffectPool.x[s] += EffectPool.vx[s] + Rand(-10, 10) * 0.05f;
  EffectPool.y[s] += EffectPool.vy[s] + Rand(-10, 10) * 0.05f;
}

// Kinds base .. base + size - 1 make one family.
constexpr bool in_family(int kind, int base, int size = 10) { return kind >= base && kind < base + size; }

// Picture index k of a family, 1 when over 9.
int pic_index(int kind, int base) {
  // Kind 107 with base 100 gives picture 7, while 112 gives 12 and falls back to 1. The base kind
  // itself gives 0, which callers have to allow for.
  int k = kind - base;
  return k > 9 ? 1 : k;
}

const TImage& glb(int k) {
  // Static, because the function returns a reference that must outlive the call.
  static const TImage none;
  return (k >= 1 && k <= 9) ? EffectImages.glb[k] : none;
}

// Spin angle frame x rate, counted in 64 bits: a run of some days would
// overflow the product in 32.
float spin(int frame, int rate) { return float(int64_t(frame) * rate); }

// Alpha stays at the layer's value; any shrinking comes from the scale passed in. The slot number
// sets the spin to 4..7 degrees per age step and shifts the starting angle: slot 6 at age 10
// stands at 16 * 6 = 96 degrees. The caller has to set the rotation back to 0.
void spin_and_fade(int s, float scale, float layer) {
  SetScale(scale, scale);
  SetAlpha(layer);
  SetRotation(float((EffectPool.age[s] + s) * (s % 4 + 4)));
}

// A stone flame sits on its stone while that stone is still on the board.
void follow_stone(int s) {
  int cell = EffectPool.follow_cell[s];
  int player = current_slot();
  // On any of these early returns the flame keeps the position it last had.
  if (cell < 1 || cell > STONE_ENTRIES || player == 0) return;
  if (PlayerProfile.stone_type[player][cell] <= 0) return;
  const int board_x = EffectSources.stone_board_x ? *EffectSources.stone_board_x : 0;
  EffectPool.x[s] = float(PlayerProfile.stone_x[player][cell]) + float(board_x);
  // stone_y is measured up from the bottom edge, the effect's y down from the top: on a screen 768
  // high, a stone_y of 100 becomes 668.
  EffectPool.y[s] = float(Display.screen_height) - float(PlayerProfile.stone_y[player][cell]);
}

}  // namespace

void loadeffects() {
  // In the registry's order, so a missing data folder reports its files in it.
  for (int i = 1; i <= 9; ++i) EffectImages.glb[i] = LoadIm(numbered(U"glb", i));
  for (int i = 1; i <= 9; ++i) EffectImages.glo[i] = LoadIm(numbered(U"glo", i));
  for (int i = 1; i <= 9; ++i) {
    EffectImages.dirt[i][1] = LoadIm(numbered(U"dirt", i));
    EffectImages.dirt[i][2] = LoadIm(numbered(U"dirt", i, U"-2.png"));
  }
  for (int i = 1; i <= 9; ++i) EffectImages.circle[i] = LoadIm(numbered(U"circle", i));
  for (int i = 1; i <= 9; ++i) EffectImages.star[i] = LoadIm(numbered(U"star", i));
  for (int i = 1; i <= 3; ++i) EffectImages.chain_part[i] = LoadIm(numbered(U"chainpart", i));
  for (int i = 1; i <= 4; ++i) EffectImages.leaf[i] = LoadIm(numbered(U"leaf", i));
  for (int i = 1; i <= 4; ++i) EffectImages.butterfly[i] = LoadAnimIm(numbered(U"butterfly", i), 78, 54, 9);
  EffectImages.bomb_flare = LoadIm(effect_path(U"bombflare.png"));
  EffectImages.spikes = LoadIm(effect_path(U"spikes.png"));
  EffectImages.explosion = LoadAnimIm(effect_path(U"explosion.png"), 128, 128, 16);
  EffectImages.smoke = LoadAnimIm(effect_path(U"smoke1.png"), 100, 100, 8);
  EffectImages.fire_anim = LoadAnimIm(effect_path(U"roundfire1.png"), 100, 100, 20);
  EffectImages.fire_bow = LoadIm(effect_path(U"firebow.png"));
  EffectImages.glowworm = LoadIm(effect_path(U"glowworm.png"));
  EffectImages.insect = LoadIm(effect_path(U"insect.png"));
  EffectImages.rain = LoadIm(effect_path(U"rain2.png"));
  EffectImages.glower = LoadIm(effect_path(U"glower.png"));
  EffectImages.lightning = LoadIm(effect_path(U"lightning.png"));
  EffectImages.fire = LoadIm(effect_path(U"fire.png"));
  EffectImages.tile_part = LoadIm(effect_path(U"tilepart.png"));
  // The handle lies on the picture's top edge, so the bolt hangs down from the point where it is
  // drawn.
  if (EffectImages.lightning) SetImageHandle(EffectImages.lightning, 84, 0);
  if (EffectImages.fire) SetImageHandle(EffectImages.fire, 18, 72);
}

void clear_effects() {
  // Only kind is reset; addeff rewrites the other fields when it takes the slot.
  for (int s = 1; s <= EFFECT_SLOTS; ++s) EffectPool.kind[s] = 0;
}

int addeff(float x, float y, int kind, float vx, float vy) {
  // The search stops short of the last slot, which serves as the overflow: once 1..999 are taken,
  // a new effect replaces whatever is in slot 1000.
  int s = EFFECT_SLOTS;
  for (int i = 1; i < EFFECT_SLOTS; ++i) {
    if (EffectPool.kind[i] == 0) {
      s = i;
      break;
    }
  }
  EffectPool.kind[s] = kind;
  EffectPool.x[s] = x;
  EffectPool.y[s] = y;
  EffectPool.vx[s] = vx;
  EffectPool.vy[s] = vy;
  EffectPool.age[s] = 0;
  // 0 means no stone to follow. A stone flame's cell therefore has to be set through the returned
  // slot after this call.
  EffectPool.follow_cell[s] = 0;
  // The glow kinds start part-way through their life, so a burst spawned at once doesn't shrink
  // and vanish in step.
  if (kind < 200) EffectPool.age[s] = Rand(0, 50);
  return s;
}

void draweff() {
  // Families differ in which alpha they use: falling glows, tile parts and sparkle stars take the
  // caller's, most others the pool's layer_alpha.
  const float entry = GetAlpha();
  const float layer = EffectPool.layer_alpha;
  const int frame = FrameClock.frame_count;
  const float bottom = float(Display.screen_height) + 20;

  for (int s = 1; s <= EFFECT_SLOTS; ++s) {
    const int kind = EffectPool.kind[s];
    if (kind <= 0) continue;
    int& age = EffectPool.age[s];
    bool dead = false;
    bool dies_when_slow = true;

    if (kind < EffectKind::glow_fall) {
      age_random(s, 1);
      jitter(s);
      // Width and height are drawn at random separately each frame, which makes the spark flicker.
      // At age 50 either lies between 0 and 0.35.
      float sx = (1 - age * 0.01f) * 0.7f * (0.5f + Rand(-10, 10) * 0.05f);
      float sy = (1 - age * 0.01f) * 0.7f * (0.5f + Rand(-10, 10) * 0.05f);
      SetScale(sx, sy);
      SetAlpha(age < 10 ? age * 0.1f * layer : (100 - age) * layer * 0.01f);
      draw_im(glb(pic_index(kind, 0)), EffectPool.x[s], EffectPool.y[s]);
      SetAlpha(layer);
      dead = age >= 100;
    } else if (in_family(kind, EffectKind::glow_fall, 50)) {
      age_random(s, 2);
      EffectPool.vy[s] += 0.3f;
      jitter(s);
      float sc = (1 - age * 0.01f) * 1.2f;
      SetScale(sc, sc);
      SetAlpha(age < 5 ? age * 0.2f * entry * 0.3f : entry * 0.3f);
      draw_im(glb(pic_index(kind, EffectKind::glow_fall)), EffectPool.x[s], EffectPool.y[s]);
      dead = age >= 100;
    } else if (in_family(kind, EffectKind::glo_fade_large, 100)) {
      age += 4;
      float sc = (1 - age * 0.01f) * 1.5f;
      SetScale(sc, sc);
      int k = pic_index(kind, EffectKind::glo_fade_large);
      // Drawn under the alpha left standing by the slots before it.
      if (k >= 1) draw_im(EffectImages.glo[k], EffectPool.x[s], EffectPool.y[s]);
      dead = age >= 100;
    } else if (in_family(kind, EffectKind::stone_pop)) {
      age += 1;
      // Swells to 1.1 by age 10 and holds until 50, then jumps to 1.9 at age 51 and shrinks back
      // to 1 at 60.
      float sc = age <= 50 ? 1 + 0.1f * std::min(age * 0.1f, 1.0f)
                           : 1 + std::max((60 - age) * 0.1f, 0.0f);
      SetScale(sc, sc);
      SetAlpha(layer);
      SetRotation(10 * SinDeg(float(age * 10)));
      int k = kind - EffectKind::stone_pop;
      if (k >= 1) draw_im(lent(EffectSources.stones, k), EffectPool.x[s], EffectPool.y[s]);
      SetRotation(0);
      SetAlpha(layer);
      dead = age >= 60;
      // The pop plays to its end even when the frame rate is low.
      dies_when_slow = false;
    } else if (in_family(kind, EffectKind::tile_part) || in_family(kind, EffectKind::star_sparkle)) {
      // Tile parts and sparkle stars fall until they leave the bottom edge.
      const bool tile = in_family(kind, EffectKind::tile_part);
      const int k = kind - (tile ? EffectKind::tile_part : EffectKind::star_sparkle);
      EffectPool.x[s] += EffectPool.vx[s];
      EffectPool.y[s] += EffectPool.vy[s];
      EffectPool.vy[s] += 0.3f;
      // Depends on the slot alone, so a piece keeps one size between 0.1 and 0.9 all the way down.
      float sc = 0.5f + 0.4f * SinDeg(float(s * 55));
      SetScale(sc, sc);
      SetAlpha(entry);
      SetRotation(spin(frame, s % 20 + (tile ? 5 : 20)));
      // Odd slots show the tile part or star, even slots a glow, so a burst spread over
      // neighbouring slots mixes both.
      const TImage& pic = (s % 2 == 1) ? (tile ? EffectImages.tile_part : EffectImages.star[k]) : glb(k);
      draw_im(pic, EffectPool.x[s], EffectPool.y[s]);
      SetRotation(0);
      SetScale(1, 1);
      // Age plays no part here. The steady pull on vy brings even a piece thrown upwards past the
      // bottom edge in the end.
      dead = EffectPool.y[s] > bottom;
    } else if (in_family(kind, EffectKind::chain_part_heavy)) {
      age_random(s, 1);
      EffectPool.vx[s] *= 0.98f;
      EffectPool.vy[s] += 0.23f;
      EffectPool.x[s] += EffectPool.vx[s];
      EffectPool.y[s] += EffectPool.vy[s];
      spin_and_fade(s, 1, layer);
      draw_im(EffectImages.chain_part[3], EffectPool.x[s], EffectPool.y[s]);
      SetRotation(0);
      SetAlpha(layer);
      dead = age >= 100;
      dies_when_slow = false;
    } else if (in_family(kind, EffectKind::leaf) || in_family(kind, EffectKind::chain_part) ||
               in_family(kind, EffectKind::dirt)) {
      age_random(s, 1);
      // Drag halves the sideways speed in about 14 frames, while the pull downwards keeps adding
      // up.
      EffectPool.vx[s] *= 0.95f;
      EffectPool.vy[s] += 0.23f;
      jitter(s);
      spin_and_fade(s, 1 - age * 0.01f, layer);
      const TImage* pic;
      if (in_family(kind, EffectKind::leaf)) {
        // The slot, not the kind, picks the leaf: slot 6 gets leaf 3.
        pic = &EffectImages.leaf[s % 4 + 1];
      } else if (in_family(kind, EffectKind::chain_part)) {
        pic = &EffectImages.chain_part[s % 2 + 1];
      } else {
        pic = &EffectImages.dirt[pic_index(kind, EffectKind::dirt)][s % 2 == 1 ? 2 : 1];
      }
      draw_im(*pic, EffectPool.x[s], EffectPool.y[s]);
      SetRotation(0);
      SetAlpha(layer);
      dead = age >= 100;
    } else if (in_family(kind, EffectKind::stone_flame)) {
      age += 1;
      // Done before drawing, so the flame sits on the stone's current place when the stone has
      // moved.
      follow_stone(s);
      SetScale(1, 1);
      // Full until age 26, 0.9 at 27 and gone at 36, two steps before the slot is freed.
      float f = age > 26 ? std::max((36 - age) * 0.1f, 0.0f) : 1.0f;
      SetAlpha(f * layer);
      draw_im_frame(EffectImages.fire_anim, EffectPool.x[s], EffectPool.y[s], age % 18, 19);
      SetAlpha(layer);
      dead = age >= 38;
    } else if (in_family(kind, EffectKind::smoke)) {
      age += 1;
      if (Rand(1, 2) == 1) age += 1;
      SetScale(1, 1);
      SetAlpha(layer);
      // Five age steps per picture: age 17 shows frame 3.
      draw_im_frame(EffectImages.smoke, EffectPool.x[s], EffectPool.y[s], age / 5, 7);
      dead = age >= 40;
    } else if (in_family(kind, EffectKind::ring_slow)) {
      age += 1;
      float sc = 1.2f * SinDeg(float(age * 3));
      SetScale(sc, sc);
      // Comes down to 1 at age 20 and to 0 at 30, just as the ring reaches its full scale of 1.2.
      SetAlpha(3 - age * 0.1f);
      int k = kind - EffectKind::ring_slow;
      if (k >= 1) draw_im(EffectImages.circle[k], EffectPool.x[s], EffectPool.y[s]);
      SetAlpha(layer);
      dead = age >= 30;
    } else if (kind == EffectKind::spikes_small) {
      age_random(s, 1);
      float sc = age * 0.05f * 1.5f;
      SetScale(sc, sc);
      SetAlpha((3 - age * 0.15f) * layer);
      SetRotation(float(int64_t(frame) * 2 + s * 90));
      draw_im(EffectImages.spikes, EffectPool.x[s], EffectPool.y[s]);
      SetRotation(0);
      SetAlpha(layer);
      dead = age >= 20;
    } else if (kind == EffectKind::bomb_flare) {
      age += 5;
      SetBlend(LIGHTBLEND);
      float sc = age * 0.01f + 0.2f;
      SetScale(sc, sc);
      SetAlpha((100 - age) * 0.02f * layer);
      SetRotation(spin(frame, 10));
      draw_im(EffectImages.bomb_flare, EffectPool.x[s], EffectPool.y[s]);
      SetAlpha(layer);
      // Without this the slots after the flare would be drawn with light blending too.
      SetBlend(ALPHABLEND);
      SetRotation(0);
      SetScale(1, 1);
      dead = age >= 100;
      dies_when_slow = false;
    } else if (kind == EffectKind::explosion) {
      // Ageing on even frames only makes the 16 pictures last about 32 frames.
      if (frame % 2 == 0) age += 1;
      SetBlend(LIGHTBLEND);
      SetScale(1.5f, 1.5f);
      SetAlpha(1);
      draw_im_frame(EffectImages.explosion, EffectPool.x[s], EffectPool.y[s], age, 15);
      SetScale(1, 1);
      SetBlend(ALPHABLEND);
      dead = age >= 16;
      dies_when_slow = false;
    } else if (kind > EffectKind::match3_item_pop && in_family(kind, EffectKind::match3_item_pop, 100)) {
      age += 1;
      float sc = 1 - age * 0.1f;
      SetScale(sc, sc);
      int t = kind - EffectKind::match3_item_pop;
      if (t <= 10) draw_im(lent(EffectSources.match3_items, t), EffectPool.x[s], EffectPool.y[s]);
      SetRotation(0);
      SetScale(1, 1);
      dead = age >= 10;
      dies_when_slow = false;
    } else {
      continue;  // no family: left alone until clear_effects
    }

    // Below 10 frames per second, families that haven't opted out are freed after a single draw,
    // which empties the pool quickly.
    if (dead || (dies_when_slow && FrameClock.fps < 10)) EffectPool.kind[s] = 0;
  }

  SetScale(1, 1);
  SetAlpha(entry);
  SetBlend(ALPHABLEND);
}
