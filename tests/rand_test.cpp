#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <vector>

#include "platform/rand.h"

namespace {

TEST(Rand, FixedSeedGivesFixedSequence) {
  // These values pin the generator: a seeded run must repeat on every build.
  SeedRand(12345);
  const int dice[] = {3, 4, 4, 1, 4, 5, 3, 3, 2, 2};
  for (int expected : dice) EXPECT_EQ(Rand(1, 6), expected);

  SeedRand(12345);
  const int wide[] = {-265940, -736684, -832642, 463115, -683812};
  for (int expected : wide) EXPECT_EQ(Rand(-1000000, 1000000), expected);
}

TEST(Rand, FullRangeIsTheRawGeneratorOutput) {
  // Over the whole int range every output word is used as is: seed 0 gives the
  // low halves of splitmix64's published first outputs (0xe220a8397b1dcdaf, ...).
  SeedRand(0);
  EXPECT_EQ(Rand(INT_MIN, INT_MAX), static_cast<int>(0x7b1dcdafu - 0x80000000u));
  EXPECT_EQ(Rand(INT_MIN, INT_MAX), static_cast<int>(0xa1b965f4u - 0x80000000u));
  EXPECT_EQ(Rand(INT_MIN, INT_MAX), static_cast<int>(0x8009454fu - 0x80000000u));
}

TEST(Rand, BoundsInEitherOrderInclusive) {
  const struct {
    int a, b;
  } ranges[] = {{1, 5}, {5, 1}, {-2, 2}, {2, -2}, {3, 3}, {0, 1}, {INT_MAX - 2, INT_MAX},
                {INT_MIN, INT_MIN + 2}};
  for (const auto& r : ranges) {
    const int lo = r.a < r.b ? r.a : r.b, hi = r.a < r.b ? r.b : r.a;
    SeedRand(99);
    std::map<int, int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = Rand(r.a, r.b);
      ASSERT_GE(v, lo) << r.a << ".." << r.b;
      ASSERT_LE(v, hi) << r.a << ".." << r.b;
      ++seen[v];
    }
    // Both ends are reachable.
    EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(hi) - lo + 1)
        << r.a << ".." << r.b;
  }
}

TEST(Rand, SwappedBoundsDrawTheSameValues) {
  std::vector<int> forward, backward;
  SeedRand(7);
  for (int i = 0; i < 50; ++i) forward.push_back(Rand(-10, 30));
  SeedRand(7);
  for (int i = 0; i < 50; ++i) backward.push_back(Rand(30, -10));
  EXPECT_EQ(forward, backward);
}

TEST(Rand, RoughlyUniform) {
  SeedRand(2024);
  int counts[7] = {};
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++counts[Rand(1, 6)];
  for (int v = 1; v <= 6; ++v) {
    EXPECT_GT(counts[v], draws / 6 * 95 / 100) << v;
    EXPECT_LT(counts[v], draws / 6 * 105 / 100) << v;
  }
}

TEST(Rand, ExtremeRangesStayDefined) {
  // Spans of 2^32 - 1 and 2^32: no overflow (UBSan watches), values inside.
  SeedRand(1);
  for (int i = 0; i < 1000; ++i) {
    const int v = Rand(INT_MIN + 1, INT_MAX);
    EXPECT_GT(v, INT_MIN);
    (void)Rand(INT_MAX, INT_MIN);
  }
}

}  // namespace
