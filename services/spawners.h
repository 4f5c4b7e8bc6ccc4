// Named particle bursts fired at game events.
#pragma once

// Each function emits its whole burst at once around the given point. Where colour is taken, it is
// an offset added to a base particle kind, not a packed colour value.
void spawn_smoke_pair(float x, float y);
void spawn_chain_burst(float x, float y);
void spawn_chain_burst_small(float x, float y);
void spawn_chain_cross(float x, float y);
void spawn_dirt_burst(float x, float y, int colour);
void spawn_hit_flash(float x, float y, int colour);
void spawn_explosion(float x, float y, int colour);
void spawn_granite_chips(float x, float y);
void spawn_granite_chips_small(float x, float y);
void spawn_sparkle_fountain(int x, int y, int colour);
void spawn_tile_fountain(int x, int y, int colour);
void spawn_spark_glows(float x, float y);
