/*
 * Turns a game event at a point into a batch of particles, each handed to addeff with a kind, a
 * start position and a velocity. The helpers in the unnamed namespace do the scattering, and the
 * public functions combine them into chain, dirt, granite, fountain and explosion bursts. A colour
 * argument is an offset added to a base effect kind. Nothing is kept here between calls; two of
 * the bursts also play a sound under a condition of their own.
 */
#include "services/spawners.h"

#include "frame/session.h"
#include "platform/rand.h"
#include "platform/text.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/popups.h"
#include "services/sound.h"

namespace {

// Each random value is its own draw, x before y.
float spread(int range, float step) { return Rand(-range, range) * step; }

// The draws go into locals because C++ leaves the evaluation order of call arguments open. A speed
// of 100 with a step of 0.06 gives velocities from -6 to 6 on each axis.
void add_scattered(float x, float y, int kind, int place, int speed, float step) {
  float px = x + Rand(-place, place);
  float py = y + Rand(-place, place);
  float vx = spread(speed, step);
  float vy = spread(speed, step);
  addeff(px, py, kind, vx, vy);
}

void add_flying(float x, float y, int kind) {
  float vx = spread(50, 0.1f);
  float vy = spread(50, 0.1f);
  addeff(x, y, kind, vx, vy);
}

void add_smoke_near(float x, float y) {
  float px = x + Rand(-36, 36);
  float py = y + Rand(-36, 36);
  addeff(px, py, EffectKind::smoke_puff, 0, 0);
}

void chain_sparks_and_smoke(float x, float y) {
  for (int i = 0; i < 3; ++i) add_flying(x, y, EffectKind::glow_spark + 6);
  addeff(x, y, EffectKind::smoke_puff, 0, 0);
}

void granite_chips(float x, float y, int count) {
  for (int i = 0; i < count; ++i) add_scattered(x, y, EffectKind::dirt + 8, 30, 100, 0.06f);
  for (int i = 0; i < 2; ++i) add_smoke_near(x, y);
}

// Velocity is 0.3 times the offset, so every particle flies straight away from the centre: an
// offset of (-20, 6) moves at (-6, 1.8). The first five particles take first_kind, the other
// twenty are falling glows.
void fountain(int x, int y, int first_kind, int colour) {
  for (int i = 0; i < 25; ++i) {
    int kind = i < 5 ? first_kind + colour : EffectKind::glow_fall + colour;
    int a = Rand(-20, 20);
    int b = Rand(-20, 6);
    addeff(float(x + a), float(y + b), kind, 0.3f * a, 0.3f * b);
  }
}

}  // namespace

void spawn_smoke_pair(float x, float y) {
  addeff(x - 36, y + 36, EffectKind::smoke_puff, 0, 0);
  addeff(x + 36, y + 36, EffectKind::smoke_puff, 0, 0);
}

void spawn_chain_burst(float x, float y) {
  for (int i = 0; i < 10; ++i) {
    float px = x + Rand(-2, 2);
    float py = y + Rand(-36, 36);
    add_flying(px, py, EffectKind::chain_part);
  }
  chain_sparks_and_smoke(x, y);
}

// The parts lie on one diagonal at offsets -12, -4, 4, 12 and 20.
void spawn_chain_burst_small(float x, float y) {
  for (int i = 1; i <= 5; ++i) {
    float d = float(8 * i - 20);
    add_flying(x + d, y + d, EffectKind::chain_part);
  }
  chain_sparks_and_smoke(x, y);
}

void spawn_chain_cross(float x, float y) {
  for (int i = 1; i <= 5; ++i) {
    float d = float(15 * i);
    add_flying(x + d, y + d, EffectKind::chain_part_heavy);
    add_flying(x - d, y + d, EffectKind::chain_part_heavy);
    add_flying(x + d, y - d, EffectKind::chain_part_heavy);
    add_flying(x - d, y - d, EffectKind::chain_part_heavy);
  }
  addeff(x, y, EffectKind::smoke_puff, 0, 0);
}

void spawn_dirt_burst(float x, float y, int colour) {
  for (int i = 0; i < 8; ++i) add_scattered(x, y, EffectKind::dirt + colour, 36, 100, 0.03f);
  for (int i = 0; i < 2; ++i) add_smoke_near(x, y);
  // playsfx starts an id once until updatemusic clears its mark, so several bursts in one frame
  // crack once.
  if (PopupState.level == 0) playsfx(2, x);
}

void spawn_hit_flash(float x, float y, int colour) {
  addeff(x, y, EffectKind::spikes_small, 0, 0);
  addeff(x, y, EffectKind::ring_slow + colour, 0, 0);
  addeff(x, y, EffectKind::stone_pop + colour, 0, 0);
}

void spawn_explosion(float x, float y, int colour) {
  for (int i = 0; i < 2; ++i) {
    float vx = spread(100, 0.03f);
    float vy = spread(100, 0.03f);
    addeff(x, y, EffectKind::dirt + colour, vx, vy);
  }
  // Steps 1 to 36 cover 10 to 360 degrees, closing the ring without doubling a glow; each leaves
  // at speed 2.
  for (int i = 1; i <= 36; ++i) {
    addeff(x, y, EffectKind::glow_fall + 4, 2 * CosDeg(float(10 * i)), 2 * SinDeg(float(10 * i)));
  }
  addeff(x, y, EffectKind::explosion, 0, 0);
  addeff(x, y, EffectKind::spikes_small, 0, 0);
  addeff(x, y, EffectKind::ring_slow + colour, 0, 0);
}

void spawn_granite_chips(float x, float y) { granite_chips(x, y, 30); }
void spawn_granite_chips_small(float x, float y) { granite_chips(x, y, 10); }

void spawn_sparkle_fountain(int x, int y, int colour) { fountain(x, y, EffectKind::star_sparkle, colour); }
void spawn_tile_fountain(int x, int y, int colour) { fountain(x, y, EffectKind::tile_part, colour); }

void spawn_spark_glows(float x, float y) {
  for (int i = 0; i < 5; ++i) {
    int gx = int(x + Rand(-10, 10));
    spawn_glow(gx, int(y), 100, 4);
  }
  if (GameSession.game_frame > 150) playsfx(44, float(int(x)));
}
