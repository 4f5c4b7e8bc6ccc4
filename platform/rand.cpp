#include "platform/rand.h"

// splitmix64: tiny, fast, fully defined, and identical on every compiler and
// standard library, so a seeded run repeats exactly.
static uint64_t g_state = 0x853C49E6748FEA9BULL;

static uint64_t Next64() {
  uint64_t z = (g_state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

void SeedRand(uint32_t seed) { g_state = seed; }

int Rand(int low, int high) {
  if (low > high) {
    const int t = low;
    low = high;
    high = t;
  }
  // The span may be as large as 2^32, so it is counted in 64 bits.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
  // Rejection keeps every value of the range equally likely.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
  uint64_t r;
  do {
    r = Next64();
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(low) + static_cast<int64_t>(r % span));
}
