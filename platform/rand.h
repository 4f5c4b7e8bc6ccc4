// The game's one seeded random generator (same sequence on every standard library).
#pragma once
#include <cstdint>

void SeedRand(uint32_t seed);
// Inclusive range; the bounds may come in either order.
int Rand(int low, int high);
