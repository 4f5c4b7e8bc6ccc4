/*
 * Runs the pool of fire bows, where one timer serves as both the slot's state and the bow's age.
 * spawn_firebow takes a free slot with no link; setting its link_cell afterwards makes the bow
 * destroy that stone. draw_firebows ages the bows as well as drawing them, so their speed depends
 * on one call per frame.
 */
#include "gameplay/stones/firebows.h"

#include "gameplay/stones/board.h"
#include "gameplay/stones/specials.h"
#include "gameplay/stones/table.h"
#include "platform/graphics.h"
#include "services/effects.h"
#include "services/images.h"

FireBowPoolRecord FireBowPool;

void free_stone(int s) {
  if (s < 1 || s > STONE_ENTRIES) return;
  stone_table().type[s] = 0;
  for (int i = 1; i <= FIREBOW_SLOTS; ++i)
    if (FireBowPool.link_cell[i] == s) FireBowPool.link_cell[i] = 0;
}

void clear_firebows() {
  for (int i = 1; i <= FIREBOW_SLOTS; ++i) FireBowPool.timer[i] = FIREBOW_FREE;
}

// With slots 1..99 taken it returns 100, which is not filled but still lies inside the arrays. The
// timer must start below 40, since the end is tested by equality.
int spawn_firebow(int x, int y, int timer) {
  for (int i = 1; i < FIREBOW_SLOTS; ++i) {
    if (FireBowPool.timer[i] != FIREBOW_FREE) continue;
    FireBowPool.x[i] = x;
    FireBowPool.y[i] = y;
    FireBowPool.timer[i] = timer;
    FireBowPool.link_cell[i] = 0;
    return i;
  }
  return FIREBOW_SLOTS;
}

void draw_firebows(int mode) {
  for (int i = 1; i <= FIREBOW_SLOTS; ++i) {
    int& timer = FireBowPool.timer[i];
    if (timer <= FIREBOW_FREE) continue;
    timer += 1;
    float h = 0;
    // Ages 10 and 30 both give 0.5, with the peak of 1 at 20.
    if (timer > 0) h = clamp_max1(float(timer) * 0.05f);
    if (timer > 20) h = clamp_min0(float(40 - timer) * 0.05f);
    const int link = FireBowPool.link_cell[i];
    if (timer == 20 && mode == 0 && link >= 1 && link <= STONE_ENTRIES && stone_table().is_stone(link)) {
      // Whatever the stone is, it goes; a bomb explodes on the way.
      stone_burst(link);
      explode_bomb(link, 0);
      // Freed last, because this clears the type and the calls above get only the entry number.
      free_stone(link);
      FireBowPool.link_cell[i] = 0;
    }
    if (timer == 40) {
      timer = FIREBOW_FREE;
      continue;
    }
    if (timer > 0) {
      if (mode == 0) SetScale(1, h * 1.5f);
      else SetScale(0.5f, h * 0.5f);
      draw_im(EffectImages.fire_bow, float(FireBowPool.x[i]), float(FireBowPool.y[i]));
    }
  }
  SetScale(1, 1);
}
