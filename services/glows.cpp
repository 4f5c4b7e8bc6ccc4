/*
 * Keeps a pool of rising, swaying lights in which image 0 marks a free slot. spawn_glow fills a
 * slot, and draw_glows draws each live glow and then moves and ages it, so it sets the pace as
 * well. Speed doubles as depth: faster glows are larger and brighter.
 */
#include "services/glows.h"

#include <algorithm>

#include "frame/records.h"
#include "frame/screens.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "platform/text.h"
#include "services/effects.h"
#include "services/images.h"

GlowPoolRecord GlowPool;

void clear_glows() {
  for (int s = 1; s <= GLOW_SLOTS; ++s) GlowPool.image[s] = 0;
}

int spawn_glow(int x, int y, int life, int image) {
  // The last slot is left out of the search, so a return of GLOW_SLOTS can only mean that nothing
  // was spawned.
  for (int s = 1; s < GLOW_SLOTS; ++s) {
    if (GlowPool.image[s] != 0) continue;
    GlowPool.image[s] = image;
    GlowPool.x[s] = float(x);
    GlowPool.y[s] = float(y);
    GlowPool.speed[s] = Rand(2, 30);
    GlowPool.life[s] = Rand(int(life * 0.2f), life);
    GlowPool.age[s] = 0;
    return s;
  }
  return GLOW_SLOTS;  // full: the glow is dropped
}

void draw_glows(float alpha) {
  const bool game = ScreenState.screen_id == 12;
  SetBlend(LIGHTBLEND);
  // A glow is handled in the pass equal to its speed; one outside 1..30 would neither be drawn nor
  // age.
  for (int p = 1; p <= 30; ++p) {
    for (int s = 1; s <= GLOW_SLOTS; ++s) {
      if (GlowPool.image[s] <= 0 || GlowPool.speed[s] != p) continue;
      float f = 1;
      if (GlowPool.life[s] < 50) f = GlowPool.life[s] * 0.02f;
      // While the glow is young this replaces the end-of-life fade.
      if (!game && GlowPool.age[s] < 40) f = GlowPool.age[s] * 0.025f;
      if (game && GlowPool.age[s] < 5) f = GlowPool.age[s] * 0.2f;
      float a = alpha * p * 0.033f * f;
      float w = p * 0.033f * 0.5f * f;
      if (game) {
        a *= 3;
        w *= 0.5f;
      }
      const int k = GlowPool.image[s];
      const TImage none;
      const TImage& pic = k <= 9 ? EffectImages.glb[k] : none;
      SetRotation(0);
      // A faint streak, 50 times as tall as wide, behind the glow.
      SetScale(w, 50 * w);
      SetAlpha(a * 0.1f);
      draw_im(pic, GlowPool.x[s], GlowPool.y[s]);
      SetScale(w, w);
      SetAlpha(a);
      draw_im(pic, GlowPool.x[s], GlowPool.y[s]);

      const int speed = GlowPool.speed[s];
      GlowPool.x[s] += speed * 0.01f * SinDeg(float(FrameClock.frame_count + 33 * s));
      // The rise slows as life runs out, down to a floor reached at life 25.
      GlowPool.y[s] -= speed * 0.05f * std::max(GlowPool.life[s] * 0.002f, 0.05f);
      if (GlowPool.y[s] < -40) GlowPool.image[s] = 0;
      GlowPool.life[s] -= 1;
      if (GlowPool.life[s] <= 0) GlowPool.image[s] = 0;
      GlowPool.age[s] += 1;
    }
  }
  SetRotation(0);
  SetAlpha(alpha);
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
}
