// Particle pool, spawners and glow pool through their real routines.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/match3/pictures.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/pictures.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "platform/text.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/spawners.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tests/support/pictures.h"
#include "tools/sampledata/audio.h"

namespace {

// Particles and glows live in two global pools with slots counted from 1; a kind or image of 0
// marks a free slot. The tests add entries directly or through the spawners, run passes of draweff
// or draw_glows, which both move and draw, and read the pool arrays afterwards. Many of them
// replay the expected Rand draws from a seed, set the same seed again and run the real routine, so
// the order of draws is part of what is checked. The pixel tests put white pictures on a black
// 200x200 software surface and read alpha and size from the brightness. The fixture resets the
// pools and the seed, but a test that changes other records puts them back itself.
class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    EffectPool = EffectPoolRecord{};
    GlowPool = GlowPoolRecord{};
    // A healthy frame rate matters, because at a low one draweff frees many kinds after a single
    // pass.
    FrameClock.fps = 50;
    FrameClock.frame_count = 1;
    Display.screen_width = 1024;
    Display.screen_height = 768;
    Display.center_x = 512;
    PopupState.level = 0;
    // Not 12, the game screen, where glows fade, shine and scale by other factors.
    ScreenState.screen_id = 13;
    SeedRand(1234);
  }

  // Frames the particle in slot s is drawn before its slot is freed.
  int frames_lived(int s, int limit = 1000) {
    // The pass that frees the slot is counted. A particle still alive at the limit gives -1, which
    // fails the lower bound of the callers.
    for (int n = 1; n <= limit; ++n) {
      // Advanced before each pass, as kind 9999 ages only when the frame count is even and would
      // otherwise stand still or age on every pass.
      FrameClock.frame_count += 1;
      draweff();
      if (EffectPool.kind[s] == 0) return n;
    }
    return -1;
  }

  // Goes by slot, which is also the order of adding as long as the pool was empty before, since
  // addeff takes the first free slot.
  std::vector<int> kinds() {
    std::vector<int> out;
    for (int s = 1; s <= EFFECT_SLOTS; ++s)
      if (EffectPool.kind[s] != 0) out.push_back(EffectPool.kind[s]);
    return out;
  }
};

TEST_F(Effects, AddTakesFirstFreeSlotAndReusesFreedOnes) {
  EXPECT_EQ(addeff(0, 0, 890, 0, 0), 1);
  EXPECT_EQ(addeff(0, 0, 890, 0, 0), 2);
  EXPECT_EQ(addeff(0, 0, 890, 0, 0), 3);
  // Clearing the kind alone frees a slot; the other arrays keep their old values until the slot is
  // used again.
  EffectPool.kind[2] = 0;
  EXPECT_EQ(addeff(5, 6, 980, 1, 2), 2);
  EXPECT_EQ(EffectPool.kind[2], 980);
  EXPECT_FLOAT_EQ(EffectPool.x[2], 5);
  EXPECT_FLOAT_EQ(EffectPool.vy[2], 2);
}

// With 999 slots taken, the next particle gets slot 1000, and each one after that replaces it. Age
// and followed cell are set by hand in between, to show that the replacement starts clean instead
// of inheriting them.
TEST_F(Effects, FullPoolReplacesTheLastSlot) {
  for (int i = 1; i <= 999; ++i) ASSERT_EQ(addeff(0, 0, 890, 0, 0), i);
  EXPECT_EQ(addeff(1, 1, 980, 0, 0), 1000);
  EffectPool.follow_cell[1000] = 7;
  EffectPool.age[1000] = 12;
  EXPECT_EQ(addeff(2, 2, 999, 0, 0), 1000);
  EXPECT_EQ(EffectPool.kind[1000], 999);
  EXPECT_EQ(EffectPool.age[1000], 0);
  EXPECT_EQ(EffectPool.follow_cell[1000], 0);
  EXPECT_FLOAT_EQ(EffectPool.x[1000], 2);
}

// Kinds below 200 begin at a random age from 0 to 50, kinds from 200 upwards at 0. The flag makes
// sure that at least one start was above 0, since a constant 0 would pass the range checks too.
TEST_F(Effects, GlowFamiliesStartPartWayThroughTheirLife) {
  bool saw_nonzero = false;
  for (int i = 0; i < 200; ++i) {
    clear_effects();
    int s = addeff(0, 0, i % 2 ? 7 : 104, 0, 0);
    EXPECT_GE(EffectPool.age[s], 0);
    EXPECT_LE(EffectPool.age[s], 50);
    saw_nonzero |= EffectPool.age[s] > 0;
    clear_effects();
    s = addeff(0, 0, 200 + i, 0, 0);
    EXPECT_EQ(EffectPool.age[s], 0) << "kind " << 200 + i;
  }
  EXPECT_TRUE(saw_nonzero);
}

struct Life {
  int kind;
  // Both ends are included. Kind 7 is shortest when it starts at 50 and gains 2 on each pass, (100
  // - 50) / 2 = 25, and longest when it starts at 0 and gains 1, which takes 100 passes.
  int min_frames, max_frames;
};

void PrintTo(const Life& c, std::ostream* os) { *os << "kind " << c.kind; }

class EffectLife : public Effects, public ::testing::WithParamInterface<Life> {};

TEST_P(EffectLife, LivesItsFramesAtFullFrameRate) {
  const Life c = GetParam();
  // The frame count runs on from seed to seed, so kind 9999 meets both parities: its 16 ageing
  // frames take 31 passes when the first is even and 32 when it is odd.
  for (int seed = 1; seed <= 20; ++seed) {
    clear_effects();
    SeedRand(seed);
    int s = addeff(500, 300, c.kind, 0, 0);
    int n = frames_lived(s);
    EXPECT_GE(n, c.min_frames) << "kind " << c.kind << " seed " << seed;
    EXPECT_LE(n, c.max_frames) << "kind " << c.kind << " seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, EffectLife, ::testing::Values(
    Life{7, 25, 100},        // +1~ from 0..50 to 100
    Life{104, 13, 50},       // +2~ from 0..50
    Life{309, 25, 25},       // +4 to 100
    Life{815, 60, 60},
    Life{830, 50, 100},
    Life{845, 50, 100},
    Life{855, 50, 100},
    Life{865, 50, 100},
    Life{885, 38, 38},
    Life{891, 20, 40},
    Life{985, 30, 30},
    Life{999, 10, 20},
    Life{2000, 20, 20},
    Life{9999, 31, 32},      // ages on even frames only
    Life{10003, 10, 10}),
                         params::Printed());

TEST_F(Effects, SlowFrameRateFreesMarkedFamiliesAfterOneFrame) {
  // Kinds marked true must be gone after one pass at a low frame rate, although at 50 frames a
  // second none of them dies that soon; kind 999, for instance, lasts at least 10 passes.
  struct Case { int kind; bool one_frame; };
  const Case cases[] = {{7, true},    {104, true},   {309, true},  {815, false}, {825, true},
                        {830, false}, {845, true},   {865, true},  {885, true},  {891, true},
                        {905, true},  {985, true},   {999, true},  {2000, false}, {9999, false},
                        {10003, false},
                        // kinds of no family are not freed either
                        {150, false}, {875, false}, {915, false}, {1031, false}};
  for (int fps : {0, 9}) {
    for (const Case& c : cases) {
      clear_effects();
      FrameClock.fps = fps;
      int s = addeff(500, 300, c.kind, 0, 0);
      FrameClock.frame_count += 1;
      draweff();
      EXPECT_EQ(EffectPool.kind[s] == 0, c.one_frame) << "kind " << c.kind << " fps " << fps;
    }
  }
}

TEST_F(Effects, ExplosionAdvancesOnEvenFramesOnly) {
  FrameClock.frame_count = 9;  // next frame 10 is even
  int s = addeff(0, 0, 9999, 0, 0);
  std::vector<int> ages;
  for (int i = 0; i < 4; ++i) {
    FrameClock.frame_count += 1;
    draweff();
    ages.push_back(EffectPool.age[s]);
  }
  // The passes run at frame counts 10, 11, 12 and 13, so the age rises at the first and the third.
  EXPECT_EQ(ages, (std::vector<int>{1, 1, 2, 2}));
}

TEST_F(Effects, FallingFamiliesNeverAgeAndLeaveBelowTheBottom) {
  // Colour 9 included: those kinds must move and be freed like the others.
  for (int kind : {821, 829, 901, 909}) {
    clear_effects();
    // Starts 68 units above the bottom of the 768-unit screen with no speed, so it needs several
    // passes to fall past the 20-unit margin.
    int s = addeff(100, 700, kind, 0, 0);
    int n = frames_lived(s);
    EXPECT_GT(n, 1) << kind;
    EXPECT_EQ(EffectPool.age[s], 0) << kind;
    // Position and age can still be read after the slot is freed, because freeing only clears the
    // kind.
    EXPECT_GT(EffectPool.y[s], 768 + 20) << kind;
  }
}

TEST_F(Effects, UnknownKindsStayUntouchedUntilCleared) {
  int s = addeff(10, 20, 915, 3, 3);
  // The particle has a velocity of (3, 3), so a single step of motion during these passes would
  // show in its position.
  for (int i = 0; i < 200; ++i) draweff();
  EXPECT_EQ(EffectPool.kind[s], 915);
  EXPECT_FLOAT_EQ(EffectPool.x[s], 10);
  clear_effects();
  EXPECT_EQ(EffectPool.kind[s], 0);
}

// The frame count is left alone inside the run, so both runs see the same parity and spin; only
// the seed decides the outcome.
TEST_F(Effects, SeededRunsRepeat) {
  auto run = [&] {
    clear_effects();
    SeedRand(77);
    spawn_explosion(300, 300, 4);
    spawn_dirt_burst(200, 200, 2);
    for (int i = 0; i < 10; ++i) draweff();
    std::vector<float> out;
    // The explosion adds 41 particles and the burst 10, so 60 slots cover all 51 of them.
    for (int s = 1; s <= 60; ++s) {
      out.push_back(EffectPool.x[s]);
      out.push_back(EffectPool.y[s]);
      out.push_back(float(EffectPool.age[s]));
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(Effects, DrawingStateIsRestoredAfterThePass) {
  for (int kind : {7, 104, 309, 815, 825, 830, 845, 885, 891, 905, 985, 999, 2000, 9999, 10003})
    addeff(400, 300, kind, 0, 0);
  // Values unlike the defaults tell restoring from resetting: the alpha must come back as 0.6,
  // while the scale is expected at 1, not at the caller's 2 by 3, and the rotation at 0.
  SetAlpha(0.6f);
  SetBlend(ALPHABLEND);
  SetScale(2, 3);
  draweff();
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_FLOAT_EQ(GetAlpha(), 0.6f);
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  EXPECT_FLOAT_EQ(sx, 1);
  EXPECT_FLOAT_EQ(sy, 1);
  EXPECT_FLOAT_EQ(GetRotation(), 0);
}

struct Spawn {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing and convert
  // to it.
  void (*run)();
  std::vector<int> expected;
};

void PrintTo(const Spawn& c, std::ostream* os) { *os << c.name; }

std::vector<int> repeat(int kind, int n) { return std::vector<int>(n, kind); }
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class SpawnerKinds : public Effects, public ::testing::WithParamInterface<Spawn> {};

// Depends on the empty pool from the fixture: only then do the slots list the particles in the
// order they were added.
TEST_P(SpawnerKinds, AddsItsParticlesInOrder) {
  GetParam().run();
  EXPECT_EQ(kinds(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(All, SpawnerKinds, ::testing::Values(
    Spawn{"smoke_pair", [] { spawn_smoke_pair(100, 100); }, repeat(891, 2)},
    Spawn{"chain_burst", [] { spawn_chain_burst(100, 100); },
          join({repeat(850, 10), repeat(7, 3), {891}})},
    Spawn{"chain_burst_small", [] { spawn_chain_burst_small(100, 100); },
          join({repeat(850, 5), repeat(7, 3), {891}})},
    Spawn{"chain_cross", [] { spawn_chain_cross(100, 100); }, join({repeat(830, 20), {891}})},
    Spawn{"dirt_burst", [] { spawn_dirt_burst(100, 100, 3); }, join({repeat(863, 8), repeat(891, 2)})},
    Spawn{"hit_flash", [] { spawn_hit_flash(100, 100, 5); }, {999, 985, 815}},
    Spawn{"explosion", [] { spawn_explosion(100, 100, 2); },
          join({repeat(862, 2), repeat(104, 36), {9999, 999, 982}})},
    Spawn{"granite_chips", [] { spawn_granite_chips(100, 100); }, join({repeat(868, 30), repeat(891, 2)})},
    Spawn{"granite_chips_small", [] { spawn_granite_chips_small(100, 100); },
          join({repeat(868, 10), repeat(891, 2)})},
    Spawn{"sparkle_fountain", [] { spawn_sparkle_fountain(100, 100, 9); },
          join({repeat(909, 5), repeat(109, 20)})},
    Spawn{"tile_fountain", [] { spawn_tile_fountain(100, 100, 1); },
          join({repeat(821, 5), repeat(101, 20)})}),
                         params::ByName());

TEST_F(Effects, SpawnerPlacements) {
  spawn_chain_burst_small(100, 200);
  for (int i = 1; i <= 5; ++i) {
    // The five pieces lie on a diagonal 8 units apart, from 100 + 8 - 20 = 88 to 100 + 40 - 20 =
    // 120.
    EXPECT_FLOAT_EQ(EffectPool.x[i], 100 + 8 * i - 20);
    EXPECT_FLOAT_EQ(EffectPool.y[i], 200 + 8 * i - 20);
  }
  clear_effects();
  spawn_explosion(50, 60, 1);
  for (int i = 1; i <= 36; ++i) {
    // Slots 1 and 2 hold the explosion's two dirt pieces, so step i of the ring sits in slot 2 +
    // i. The ring covers the circle in steps of 10 degrees at speed 2.
    EXPECT_NEAR(EffectPool.vx[2 + i], 2 * CosDeg(10.0f * i), 1e-5) << i;
    EXPECT_NEAR(EffectPool.vy[2 + i], 2 * SinDeg(10.0f * i), 1e-5) << i;
  }
  clear_effects();
  spawn_sparkle_fountain(100, 100, 2);
  for (int s = 1; s <= 25; ++s) {
    // The random offsets are recovered from the stored positions. The velocity is 0.3 of the
    // offset, so each particle flies away from the centre, faster the further out it starts.
    float a = EffectPool.x[s] - 100, b = EffectPool.y[s] - 100;
    EXPECT_GE(a, -20); EXPECT_LE(a, 20);
    EXPECT_GE(b, -20); EXPECT_LE(b, 6);
    EXPECT_FLOAT_EQ(EffectPool.vx[s], 0.3f * a);
    EXPECT_FLOAT_EQ(EffectPool.vy[s], 0.3f * b);
  }
}

TEST_F(Effects, NearlyFullPoolKeepsOnlyTheExplosionsRing) {
  for (int i = 1; i <= 990; ++i) addeff(0, 0, 890, 0, 0);
  // Ten slots are left for 41 particles: two dirt pieces take 991 and 992, the first seven ring
  // sparks 993 to 999, and everything after that overwrites slot 1000. What remains there is the
  // last one added, kind 980 + 3.
  spawn_explosion(10, 10, 3);
  EXPECT_EQ(EffectPool.kind[1000], 983);
  EXPECT_EQ(EffectPool.kind[999], 104);
}

TEST_F(Effects, GlowPoolFillsNinetyNineSlots) {
  for (int i = 1; i <= 99; ++i) ASSERT_EQ(spawn_glow(10, 10, 100, 4), i);
  // A full glow pool answers 100 and stores nothing, unlike the particle pool, which replaces its
  // last slot.
  EXPECT_EQ(spawn_glow(10, 10, 100, 4), 100);
  EXPECT_EQ(GlowPool.image[100], 0);
  for (int s = 1; s <= 99; ++s) {
    EXPECT_GE(GlowPool.speed[s], 2);
    EXPECT_LE(GlowPool.speed[s], 30);
    EXPECT_GE(GlowPool.life[s], 20);
    EXPECT_LE(GlowPool.life[s], 100);
  }
  clear_glows();
  EXPECT_EQ(spawn_glow(1, 1, 1, 4), 1);
}

TEST_F(Effects, GlowWithLifeOneIsDrawnOnceAndFreed) {
  for (int i = 0; i < 20; ++i) {
    clear_glows();
    int s = spawn_glow(300, 300, 1, 4);
    // The pass draws first and then counts the life down, so a life of 1 reaches 0 and the slot is
    // free after a single pass.
    ASSERT_LE(GlowPool.life[s], 1);
    draw_glows(1);
    EXPECT_EQ(GlowPool.image[s], 0);
  }
}

TEST_F(Effects, GlowsRiseAndAreFreedAboveTheTop) {
  int s = spawn_glow(300, -30, 1000, 4);
  // Speed and life are random at the spawn. They are fixed here so that the rise can be
  // calculated, and so that a life of 1000 cannot run out before the glow leaves at the top.
  GlowPool.speed[s] = 30;
  GlowPool.life[s] = 1000;
  float y0 = GlowPool.y[s];
  draw_glows(1);
  // speed 30 at life 1000: 30 x 0.05 x max(2, 0.05) = 3 units up
  EXPECT_NEAR(GlowPool.y[s], y0 - 3, 1e-4);
  EXPECT_EQ(GlowPool.age[s], 1);
  EXPECT_EQ(GlowPool.life[s], 999);
  for (int i = 0; i < 10 && GlowPool.image[s]; ++i) draw_glows(1);
  EXPECT_EQ(GlowPool.image[s], 0);
}

TEST_F(Effects, DirtBurstAddsItsParticlesWhilePopupIsOpen) {
  PopupState.level = 8;
  spawn_dirt_burst(100, 100, 1);
  // Eight dirt pieces and two puffs of smoke: an open popup holds back the sound of the burst, not
  // its particles.
  EXPECT_EQ(kinds().size(), 10u);
}

// The Rand draws a family makes in one frame, replayed from the same seed:
// its age step first (+1~, +2~ or the smoke's coin), then the further draws
// of its motion and drawing (jitter x and y, the spark's two scales).
struct FrameDraws {
  int kind;
  int tilde;     // step of +1~ / +2~, 0 for none
  bool coin;     // smoke: +1, and +1 more when Rand(1, 2) = 1
  int jitters;   // further Rand(-10, 10) draws in the frame
  int dies_at;
};

void PrintTo(const FrameDraws& c, std::ostream* os) { *os << "kind " << c.kind; }

class ScriptedLife : public Effects, public ::testing::WithParamInterface<FrameDraws> {};

// Works out the whole list of ages from the seed first, then sets the seed again and lets the real
// particle live. One draw too many, too few or out of place shifts all later ones, so the lists
// soon part.
TEST_P(ScriptedLife, AgesFrameByFrameAsItsDrawsSay) {
  const FrameDraws c = GetParam();
  for (int seed = 1; seed <= 40; ++seed) {
    SeedRand(seed);
    // Stands for the start age that addeff draws for kinds below 200; other kinds draw nothing
    // when they are added.
    int age = c.kind < 200 ? Rand(0, 50) : 0;
    std::vector<int> expected;
    while (age < c.dies_at) {
      if (c.tilde > 0) {
        age += c.tilde;
        // The step is doubled when the draw is 1, 2 or 3, that is in three cases out of ten. With
        // a step of 2, an age of 10 becomes 12 or 14.
        if (Rand(1, 10) < 4) age += c.tilde;
      }
      if (c.coin) {
        age += 1;
        if (Rand(1, 2) == 1) age += 1;
      }
      // The values do not affect the age, but they must be drawn, or the next frame's age step
      // would read the wrong number.
      for (int j = 0; j < c.jitters; ++j) Rand(-10, 10);
      expected.push_back(age);
    }

    clear_effects();
    SeedRand(seed);
    int s = addeff(500, 300, c.kind, 0, 0);
    std::vector<int> ages;
    // Five passes more than expected are allowed, so a particle that lives too long shows up as
    // extra ages instead of an endless loop.
    for (size_t n = 0; n < expected.size() + 5 && EffectPool.kind[s] != 0; ++n) {
      FrameClock.frame_count += 1;
      draweff();
      ages.push_back(EffectPool.age[s]);
    }
    EXPECT_EQ(ages, expected) << "kind " << c.kind << " seed " << seed;
    EXPECT_EQ(EffectPool.kind[s], 0) << "kind " << c.kind << " seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Families, ScriptedLife, ::testing::Values(
    FrameDraws{7, 1, false, 4, 100},     // +1~, jitter, two scales
    FrameDraws{104, 2, false, 2, 100},   // +2~, jitter
    FrameDraws{830, 1, false, 0, 100},   // +1~, no jitter
    FrameDraws{845, 1, false, 2, 100},
    FrameDraws{855, 1, false, 2, 100},
    FrameDraws{865, 1, false, 2, 100},
    FrameDraws{891, 0, true, 0, 40},
    FrameDraws{999, 1, false, 0, 20}),
                         params::Printed());

// One frame of motion from (300, 200) with velocity (2, -3); r1 and r2 are the
// jitter draws of the frame, replayed from the seed.
struct Motion {
  int kind;
  bool tilde;          // an age draw comes before the jitter
  bool jitter;
  float x, y;          // position before the jitter is added
  // The velocity after the pass shows the damping as well: kind 830 keeps 98 percent of its
  // sideways speed, 2 to 1.96, and kind 845 keeps 95 percent, 2 to 1.9.
  float vx, vy;        // velocity afterwards
};

TEST_F(Effects, EachFamilyMovesInItsOwnOrder) {
  const Motion cases[] = {
      {7, true, true, 302, 197, 2, -3},
      {104, true, true, 302, 197.3f, 2, -2.7f},           // vy += 0.3 before the step
      {821, false, false, 302, 197, 2, -2.7f},            // step first, then vy += 0.3
      {909, false, false, 302, 197, 2, -2.7f},
      {830, true, false, 301.96f, 197.23f, 1.96f, -2.77f},  // damped, then stepped
      {845, true, true, 301.9f, 197.23f, 1.9f, -2.77f},
      {855, true, true, 301.9f, 197.23f, 1.9f, -2.77f},
      {865, true, true, 301.9f, 197.23f, 1.9f, -2.77f},
      {309, false, false, 300, 200, 2, -3},
      {815, false, false, 300, 200, 2, -3},
      {891, false, false, 300, 200, 2, -3},
      {985, false, false, 300, 200, 2, -3},
      {999, false, false, 300, 200, 2, -3},
      {2000, false, false, 300, 200, 2, -3},
      {9999, false, false, 300, 200, 2, -3},
      {10003, false, false, 300, 200, 2, -3},
  };
  for (const Motion& c : cases) {
    SCOPED_TRACE(c.kind);
    SeedRand(99);
    // These draws are made only to reach the jitter: first the start age, then the age step, in
    // the order in which the real calls below use them up.
    if (c.kind < 200) Rand(0, 50);
    if (c.tilde) Rand(1, 10);
    float r1 = 0, r2 = 0;
    if (c.jitter) {
      // Jitter comes in steps of 0.05 and reaches half a unit at most, 10 x 0.05.
      r1 = Rand(-10, 10) * 0.05f;
      r2 = Rand(-10, 10) * 0.05f;
    }
    clear_effects();
    SeedRand(99);
    int s = addeff(300, 200, c.kind, 2, -3);
    draweff();
    EXPECT_NEAR(EffectPool.x[s], c.x + r1, 1e-4);
    EXPECT_NEAR(EffectPool.y[s], c.y + r2, 1e-4);
    EXPECT_NEAR(EffectPool.vx[s], c.vx, 1e-5);
    EXPECT_NEAR(EffectPool.vy[s], c.vy, 1e-5);
  }
}

TEST_F(Effects, StoneFlameSitsOnItsStoneWhileThereIsOne) {
  const int old_player = Settings.current_player;
  StoneBoard.board_x = 120;
  PlayerProfile.stone_type[3][7] = 12;
  PlayerProfile.stone_x[3][7] = 210;
  PlayerProfile.stone_y[3][7] = 300;
  // STONE_ENTRIES is itself a valid index, the last slot of the table; one more must count as
  // outside.
  PlayerProfile.stone_type[3][STONE_ENTRIES] = 5;
  PlayerProfile.stone_x[3][STONE_ENTRIES] = 40;
  PlayerProfile.stone_y[3][STONE_ENTRIES] = 60;
  struct Case {
    int player, cell, type;
    float x, y;  // where the flame is drawn
  } cases[] = {
      {3, 7, 12, 330, 468},                   // 210 + 120, 768 - 300
      {3, STONE_ENTRIES, 5, 160, 708},        // the last slot of the table
      {3, 7, 0, 55, 66},                      // stone gone: burns out where it was
      {3, 0, 12, 55, 66},                     // follows nothing
      {3, STONE_ENTRIES + 1, 12, 55, 66},     // outside the table
      {3, -4, 12, 55, 66},
      {-1, 7, 12, 55, 66},                    // no current player
      {16, 7, 12, 55, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.player << " cell " << c.cell);
    Settings.current_player = c.player;
    PlayerProfile.stone_type[3][7] = c.type;
    clear_effects();
    int s = addeff(55, 66, 885, 0, 0);
    // Has to follow addeff, which sets the followed cell of a new particle to 0.
    EffectPool.follow_cell[s] = c.cell;
    draweff();
    EXPECT_FLOAT_EQ(EffectPool.x[s], c.x);
    EXPECT_FLOAT_EQ(EffectPool.y[s], c.y);
    // The flame ages whether or not it has a stone, so one without a stone still burns out.
    EXPECT_EQ(EffectPool.age[s], 1);
  }
  // The fixture does not reset the settings, the board or the player profile, so the changes are
  // undone by hand to keep them out of later tests.
  Settings.current_player = old_player;
  StoneBoard.board_x = 0;
  for (int cell : {7, STONE_ENTRIES}) {
    PlayerProfile.stone_type[3][cell] = PlayerProfile.stone_x[3][cell] = PlayerProfile.stone_y[3][cell] = 0;
  }
}

TEST_F(Effects, SpinningFamiliesSurviveAFrameCountOfManyDays) {
  // 50 frames a second for a month: the spin products leave 32 bits.
  FrameClock.frame_count = 50 * 60 * 60 * 24 * 30;
  for (int kind : {821, 829, 905, 909, 999, 2000, 815, 830, 845}) addeff(300, 300, kind, 0, 0);
  draweff();
  EXPECT_FLOAT_EQ(GetRotation(), 0);
}

// Each spawner against its recipe replayed from the same seed: random values
// drawn in the order x, y, vx, vy per particle, a glow particle's start age
// drawn by addeff after its arguments.
struct Particle {
  int kind;
  float x, y, vx, vy;
  int age;
};

// Mirrors addeff, with the start age drawn last. Callers therefore have to make their own draws
// before calling.
void expect_add(std::vector<Particle>& out, float x, float y, int kind, float vx, float vy) {
  int age = kind < 200 ? Rand(0, 50) : 0;
  out.push_back({kind, x, y, vx, vy, age});
}

void expect_flying(std::vector<Particle>& out, float x, float y, int kind) {
  // The draws go into named variables because C++ does not fix the order in which function
  // arguments are evaluated, and the replay depends on x speed coming before y speed.
  float vx = Rand(-50, 50) * 0.1f;
  float vy = Rand(-50, 50) * 0.1f;
  expect_add(out, x, y, kind, vx, vy);
}

// Positions spread by whole units up to place on each side. The step scales the speed: 0.03 allows
// up to 3 units a frame, 0.06 up to 6.
void expect_scattered(std::vector<Particle>& out, float x, float y, int kind, int place, float step) {
  float px = x + Rand(-place, place);
  float py = y + Rand(-place, place);
  float vx = Rand(-100, 100) * step;
  float vy = Rand(-100, 100) * step;
  expect_add(out, px, py, kind, vx, vy);
}

void expect_smoke_near(std::vector<Particle>& out, float x, float y) {
  float px = x + Rand(-36, 36);
  float py = y + Rand(-36, 36);
  expect_add(out, px, py, 891, 0, 0);
}

void expect_sparks_and_smoke(std::vector<Particle>& out, float x, float y) {
  for (int i = 0; i < 3; ++i) expect_flying(out, x, y, 7);
  expect_add(out, x, y, 891, 0, 0);
}

void expect_fountain(std::vector<Particle>& out, int x, int y, int first, int colour) {
  for (int i = 0; i < 25; ++i) {
    int a = Rand(-20, 20);
    int b = Rand(-20, 6);
    // The first five particles are the falling kind of the given colour, the other twenty are
    // glows of kind 100 + colour. For colour 9 and a base of 900 that means 909 and then 109.
    expect_add(out, float(x + a), float(y + b), i < 5 ? first + colour : 100 + colour, 0.3f * a, 0.3f * b);
  }
}

struct Recipe {
  const char* name;
  // run calls the real spawner, while expect makes the same draws in the same order and writes
  // down what the pool should then hold.
  std::function<void()> run;
  std::function<void(std::vector<Particle>&)> expect;
};

TEST_F(Effects, SpawnersFollowTheirRecipesDrawByDraw) {
  const Recipe recipes[] = {
      {"smoke_pair", [] { spawn_smoke_pair(100.5f, 200); },
       [](auto& o) { expect_add(o, 64.5f, 236, 891, 0, 0); expect_add(o, 136.5f, 236, 891, 0, 0); }},
      {"chain_burst", [] { spawn_chain_burst(100, 200); },
       [](auto& o) {
         for (int i = 0; i < 10; ++i) {
           float px = 100.0f + Rand(-2, 2);
           float py = 200.0f + Rand(-36, 36);
           expect_flying(o, px, py, 850);
         }
         expect_sparks_and_smoke(o, 100, 200);
       }},
      {"chain_burst_small", [] { spawn_chain_burst_small(100, 200); },
       [](auto& o) {
         for (int d : {-12, -4, 4, 12, 20}) expect_flying(o, 100.0f + d, 200.0f + d, 850);
         expect_sparks_and_smoke(o, 100, 200);
       }},
      {"chain_cross", [] { spawn_chain_cross(300, 200); },
       [](auto& o) {
         for (int i = 1; i <= 5; ++i) {
           // Each round places four pieces on the two diagonals, 15 units further out than the
           // round before, up to 75. Their order matters, since each piece takes two draws for its
           // speed.
           float d = 15.0f * i;
           expect_flying(o, 300 + d, 200 + d, 830);
           expect_flying(o, 300 - d, 200 + d, 830);
           expect_flying(o, 300 + d, 200 - d, 830);
           expect_flying(o, 300 - d, 200 - d, 830);
         }
         expect_add(o, 300, 200, 891, 0, 0);
       }},
      {"dirt_burst", [] { spawn_dirt_burst(100, 200, 6); },
       [](auto& o) {
         for (int i = 0; i < 8; ++i) expect_scattered(o, 100, 200, 866, 36, 0.03f);
         for (int i = 0; i < 2; ++i) expect_smoke_near(o, 100, 200);
       }},
      {"hit_flash", [] { spawn_hit_flash(100, 200, 4); },
       [](auto& o) { expect_add(o, 100, 200, 999, 0, 0); expect_add(o, 100, 200, 984, 0, 0);
                     expect_add(o, 100, 200, 814, 0, 0); }},
      {"explosion", [] { spawn_explosion(100, 200, 7); },
       [](auto& o) {
         for (int i = 0; i < 2; ++i) {
           float vx = Rand(-100, 100) * 0.03f;
           float vy = Rand(-100, 100) * 0.03f;
           expect_add(o, 100, 200, 867, vx, vy);
         }
         for (int i = 1; i <= 36; ++i)
           expect_add(o, 100, 200, 104, 2 * CosDeg(10.0f * i), 2 * SinDeg(10.0f * i));
         expect_add(o, 100, 200, 9999, 0, 0);
         expect_add(o, 100, 200, 999, 0, 0);
         expect_add(o, 100, 200, 987, 0, 0);
       }},
      {"granite_chips", [] { spawn_granite_chips(100, 200); },
       [](auto& o) {
         for (int i = 0; i < 30; ++i) expect_scattered(o, 100, 200, 868, 30, 0.06f);
         for (int i = 0; i < 2; ++i) expect_smoke_near(o, 100, 200);
       }},
      {"granite_chips_small", [] { spawn_granite_chips_small(100, 200); },
       [](auto& o) {
         for (int i = 0; i < 10; ++i) expect_scattered(o, 100, 200, 868, 30, 0.06f);
         for (int i = 0; i < 2; ++i) expect_smoke_near(o, 100, 200);
       }},
      {"sparkle_fountain", [] { spawn_sparkle_fountain(100, 200, 9); },
       [](auto& o) { expect_fountain(o, 100, 200, 900, 9); }},
      {"tile_fountain", [] { spawn_tile_fountain(100, 200, 3); },
       [](auto& o) { expect_fountain(o, 100, 200, 820, 3); }},
  };
  for (const Recipe& r : recipes) {
    SCOPED_TRACE(r.name);
    std::vector<Particle> expected;
    SeedRand(4321);
    r.expect(expected);
    // One further draw serves as a check on the count: if the spawner used more or fewer numbers
    // than the recipe, the draw taken after it would almost surely differ.
    const int next = Rand(1, 1000000);
    clear_effects();
    SeedRand(4321);
    r.run();
    EXPECT_EQ(Rand(1, 1000000), next) << "a draw more or less than the recipe";
    // Stops the test here if the counts differ, before the loop compares slots that hold no
    // particle.
    ASSERT_EQ(kinds().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const int s = int(i) + 1;
      const Particle& e = expected[i];
      SCOPED_TRACE(testing::Message() << "particle " << s);
      EXPECT_EQ(EffectPool.kind[s], e.kind);
      EXPECT_FLOAT_EQ(EffectPool.x[s], e.x);
      EXPECT_FLOAT_EQ(EffectPool.y[s], e.y);
      EXPECT_FLOAT_EQ(EffectPool.vx[s], e.vx);
      EXPECT_FLOAT_EQ(EffectPool.vy[s], e.vy);
      EXPECT_EQ(EffectPool.age[s], e.age);
    }
  }
}

TEST_F(Effects, SparkGlowsFollowTheirRecipe) {
  SeedRand(55);
  struct Glow { int x, speed, life; };
  std::vector<Glow> expected;
  for (int i = 0; i < 5; ++i) {
    // The position is cut to a whole number after the random offset is added: 200.7 - 10 = 190.7
    // becomes 190. In the same way the height 300.9 is stored as 300.
    int x = int(200.7f + Rand(-10, 10));
    int speed = Rand(2, 30);
    int life = Rand(20, 100);
    expected.push_back({x, speed, life});
  }
  SeedRand(55);
  spawn_spark_glows(200.7f, 300.9f);
  for (int s = 1; s <= 5; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(GlowPool.image[s], 4);
    EXPECT_FLOAT_EQ(GlowPool.x[s], float(expected[s - 1].x));
    EXPECT_FLOAT_EQ(GlowPool.y[s], 300);
    EXPECT_EQ(GlowPool.speed[s], expected[s - 1].speed);
    EXPECT_EQ(GlowPool.life[s], expected[s - 1].life);
    EXPECT_EQ(GlowPool.age[s], 0);
  }
  // Exactly five glows are added, so the sixth slot has to be free.
  EXPECT_EQ(GlowPool.image[6], 0);
  EXPECT_TRUE(kinds().empty()) << "the glow pool is not the effect pool";
}

TEST_F(Effects, SpawnerSoundsKeepTheirGates) {
  testpics::TempDir dir;
  ASSERT_TRUE(testpics::write_bytes(dir.path() / "beep.wav", sampledata::encode_wav(std::vector<float>(800, 0.3f))));
  SetProgramFolder(dir.path());
  TSound beep = LoadSound(U"beep.wav");
  ASSERT_TRUE(beep);
  SoundBank = SoundBankRecord{};
  // Both entries share one loaded sound, as only the play counters of entries 2 and 44 are
  // compared.
  SoundBank.sounds[2] = SoundBank.sounds[44] = beep;
  Settings.sfx_volume = 280;
  AppState.pause_state = -1;
  struct Case {
    const char* what;
    int popup_level, game_frame;
    std::function<void()> run;
    int sound;
    bool played;
  } cases[] = {
      {"dirt, no popup", 0, 0, [] { spawn_dirt_burst(300, 300, 1); }, 2, true},
      {"dirt, popup fading in", 1, 0, [] { spawn_dirt_burst(300, 300, 1); }, 2, false},
      {"dirt, popup shown", 16, 0, [] { spawn_dirt_burst(300, 300, 1); }, 2, false},
      {"spark glows, frame 150", 0, 150, [] { spawn_spark_glows(300, 300); }, 44, false},
      {"spark glows, frame 151", 0, 151, [] { spawn_spark_glows(300, 300); }, 44, true},
      {"spark glows under a popup", 16, 400, [] { spawn_spark_glows(300, 300); }, 44, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_effects();
    clear_glows();
    // The counters add up over calls, so they go back to 0 before each case to allow the exact
    // comparison with 1.
    SoundBank.played[2] = SoundBank.played[44] = 0;
    PopupState.level = c.popup_level;
    GameSession.game_frame = c.game_frame;
    c.run();
    EXPECT_EQ(SoundBank.played[c.sound], c.played ? 1 : 0);
    // Whichever sound the case is about, the other one must have stayed silent.
    EXPECT_EQ(SoundBank.played[c.sound == 2 ? 44 : 2], 0);
    EXPECT_FALSE(kinds().empty() && GlowPool.image[1] == 0) << "the particles come whatever the sound";
  }
  SoundBank = SoundBankRecord{};
  // The frame number is not reset by the fixture, and the spark glow sound depends on it.
  GameSession.game_frame = 0;
  PopupState.level = 0;
}

TEST_F(Effects, GlowsMoveOnceAFrameWhateverTheirSpeed) {
  // Every speed gets exactly one of the 30 passes; the rise uses the life
  // before this frame's count-down.
  struct Case { int speed, life; float rise; } cases[] = {
      {2, 1000, 2 * 0.05f * 2},    {30, 1000, 30 * 0.05f * 2}, {17, 100, 17 * 0.05f * 0.2f},
      {9, 25, 9 * 0.05f * 0.05f},  {30, 2, 30 * 0.05f * 0.05f}, {11, 1, 11 * 0.05f * 0.05f},
  };
  FrameClock.frame_count = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " life " << c.life);
    clear_glows();
    // The slot is filled by hand because spawn_glow would draw speed and life at random. The slot
    // number matters as well, since it shifts the sideways swing by 33 degrees per slot.
    const int s = 3;
    GlowPool.image[s] = 6;
    GlowPool.x[s] = 400;
    GlowPool.y[s] = 300;
    GlowPool.speed[s] = c.speed;
    GlowPool.life[s] = c.life;
    GlowPool.age[s] = 7;
    draw_glows(1);
    // The rise is speed x 0.05 times a factor of life x 0.002, which never falls below 0.05. Speed
    // 17 with life 100 gives 17 x 0.05 x 0.2 = 0.17 units, and a life of 2 uses the lower limit.
    EXPECT_NEAR(GlowPool.y[s], 300 - c.rise, 1e-4);
    EXPECT_NEAR(GlowPool.x[s], 400 + c.speed * 0.01f * SinDeg(40.0f + 33 * s), 1e-4);
    EXPECT_EQ(GlowPool.age[s], 8);
    EXPECT_EQ(GlowPool.life[s], c.life - 1);
    EXPECT_EQ(GlowPool.image[s], c.life - 1 > 0 ? 6 : 0);
  }
}

TEST_F(Effects, GlowPassLeavesTheStateItNames) {
  spawn_glow(100, 100, 100, 3);
  spawn_glow(100, 100, 100, 12);  // no such picture: moves, draws nothing
  SetAlpha(0.2f);
  SetRotation(45);
  SetScale(3, 3);
  draw_glows(0.7f);
  float sx, sy;
  GetScale(sx, sy);
  // The pass leaves its own argument as the alpha instead of bringing back the caller's 0.2,
  // unlike draweff, which restores the alpha it found.
  EXPECT_FLOAT_EQ(GetAlpha(), 0.7f);
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  EXPECT_FLOAT_EQ(GetRotation(), 0);
  EXPECT_FLOAT_EQ(sx, 1);
  EXPECT_FLOAT_EQ(sy, 1);
  EXPECT_EQ(GlowPool.age[2], 1);
}

// The folder is empty, so each load fails and prints one line. The expected list is built in
// loading order, which makes the comparison check the file names, the kind of load and the order
// together.
TEST_F(Effects, LoadeffectsReportsEveryMissingFileInOrder) {
  testpics::TempDir dir;
  SetProgramFolder(dir.path());
  EffectImages = EffectImagesRecord{};
  std::vector<std::string> expected;
  auto im = [&](const std::string& f) { expected.push_back("error LoadIm data\\effects\\" + f); };
  auto anim = [&](const std::string& f) { expected.push_back("error LoadAnimIm data\\effects\\" + f); };
  for (const char* stem : {"glb", "glo"})
    for (int i = 1; i <= 9; ++i) im(stem + std::to_string(i) + ".png");
  for (int i = 1; i <= 9; ++i) {
    // The two dirt pictures of a number are loaded as a pair, so their lines alternate instead of
    // forming two runs of nine.
    im("dirt" + std::to_string(i) + ".png");
    im("dirt" + std::to_string(i) + "-2.png");
  }
  for (const char* stem : {"circle", "star"})
    for (int i = 1; i <= 9; ++i) im(stem + std::to_string(i) + ".png");
  for (int i = 1; i <= 3; ++i) im("chainpart" + std::to_string(i) + ".png");
  for (int i = 1; i <= 4; ++i) im("leaf" + std::to_string(i) + ".png");
  for (int i = 1; i <= 4; ++i) anim("butterfly" + std::to_string(i) + ".png");
  im("bombflare.png");
  im("spikes.png");
  anim("explosion.png");
  anim("smoke1.png");
  anim("roundfire1.png");
  for (const char* f : {"firebow.png", "glowworm.png", "insect.png", "rain2.png", "glower.png", "lightning.png",
                        "fire.png", "tilepart.png"})
    im(f);
  harness::StdoutCapture capture;
  loadeffects();
  EXPECT_EQ(harness::split_lines(capture.take()), expected);
  EXPECT_FALSE(EffectImages.lightning);
  EXPECT_FALSE(EffectImages.glb[1]);
}

TEST_F(Effects, LoadeffectsCutsTheStripsAndSetsTheTwoHandles) {
  testpics::TempDir dir;
  const auto fx = dir.path() / "data" / "effects";
  std::filesystem::create_directories(fx);
  auto write = [&](const char* name, int w, int h) {
    ASSERT_TRUE(testpics::write_png_rgba(fx / name, w, h, testpics::filled(w, h, testpics::argb(200, 100, 50))));
  };
  write("lightning.png", 168, 300);
  write("fire.png", 36, 80);
  write("glb5.png", 32, 32);
  // The strip sizes are written as cell size times count, so the number of frames can be checked:
  // 9 in one row here, 4 x 4 = 16 for the explosion and 5 x 4 = 20 for the round fire.
  write("butterfly2.png", 78 * 9, 54);
  write("explosion.png", 128 * 4, 128 * 4);
  write("smoke1.png", 100 * 8, 100);
  write("roundfire1.png", 100 * 5, 100 * 4);
  SetProgramFolder(dir.path());
  EffectImages = EffectImagesRecord{};
  // Pictures loaded from here on get their handle in the middle. Lightning and fire are the two
  // exceptions: 168x300 gives (84, 0), the middle of the top edge, and 36x80 gives (18, 72), close
  // to the bottom.
  SetAutoMidHandle(1);
  {
    // Swallows the error lines of the many files this test does not write.
    harness::StdoutCapture quiet;
    loadeffects();
  }
  struct Strip { const char* what; const TImage& image; int frames, w, h; float hx, hy; } strips[] = {
      {"lightning", EffectImages.lightning, 1, 168, 300, 84, 0},
      {"fire", EffectImages.fire, 1, 36, 80, 18, 72},
      {"glb5", EffectImages.glb[5], 1, 32, 32, 16, 16},
      {"butterfly2", EffectImages.butterfly[2], 9, 78, 54, 39, 27},
      {"explosion", EffectImages.explosion, 16, 128, 128, 64, 64},
      {"smoke", EffectImages.smoke, 8, 100, 100, 50, 50},
      {"fire_anim", EffectImages.fire_anim, 20, 100, 100, 50, 50},
  };
  for (const Strip& s : strips) {
    SCOPED_TRACE(s.what);
    ASSERT_TRUE(s.image);
    EXPECT_EQ(ImageFrames(s.image), s.frames);
    EXPECT_EQ(ImageWidth(s.image), s.w);
    EXPECT_EQ(ImageHeight(s.image), s.h);
    EXPECT_FLOAT_EQ(ImageHandleX(s.image), s.hx);
    EXPECT_FLOAT_EQ(ImageHandleY(s.image), s.hy);
  }
  EffectImages = EffectImagesRecord{};
}

// Pixel checks on the software renderer with a plain white picture.
class EffectPixels : public Effects {
 protected:
  void SetUp() override {
    Effects::SetUp();
    // SDL reads the hint when it creates the renderer, so it has to be set before the graphics are
    // opened.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    OpenGraphics(200, 200, 0);
    // With the virtual size equal to the back buffer, one unit is one pixel, which lets the tests
    // probe calculated positions directly.
    SetVirtualResolution(200, 200);
    // Replaces the 1024x768 set by the base fixture, so it has to come after the base SetUp.
    Display.screen_width = Display.screen_height = 200;
    ASSERT_TRUE(testpics::write_png_rgba(dir_.path() / "white.png", 100, 100,
                                         testpics::filled(100, 100, testpics::argb(255, 255, 255))));
    SetProgramFolder(dir_.path());
    // Set before the pictures are loaded, so that each one is centred on its particle and the
    // pixel at that position lies in its middle.
    SetAutoMidHandle(1);
    white_ = LoadImage(U"white.png");
    ASSERT_TRUE(white_);
    ASSERT_TRUE(testpics::write_png_rgba(dir_.path() / "strip.png", 2000, 100,
                                         testpics::filled(2000, 100, testpics::argb(255, 255, 255))));
    strip_ = LoadAnimImage(U"strip.png", 100, 100, 0, 20);
    ASSERT_TRUE(strip_);
    SetColor(255, 255, 255);
    SetBlend(ALPHABLEND);
    SetAlpha(1);
    SetScale(1, 1);
    SetRotation(0);
  }
  void TearDown() override {
    // The image records are global and would otherwise keep the test pictures beyond this fixture.
    EffectImages = EffectImagesRecord{};
    StoneImages = StoneImagesRecord{};
    Match3Images = Match3ImagesRecord{};
    white_.reset();
    strip_.reset();
  }
  // The pictures are white and the background is black, so one colour channel is enough: it reads
  // about 255 times the alpha drawn.
  int red_at(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadBackBuffer(px, w, h));
    return int((px[size_t(y) * w + x] >> 16) & 0xff);
  }
  testpics::TempDir dir_;
  TImage white_;
  TImage strip_;  // 20 white cells of 100 x 100
};

TEST_F(EffectPixels, RingIsOpaqueWhateverTheLayerAlpha) {
  EffectImages.circle[1] = white_;
  EffectImages.glb[1] = white_;
  EffectPool.layer_alpha = 0;
  int ring = addeff(100, 100, 981, 0, 0);
  EffectPool.age[ring] = 9;  // drawn at age 10: scale 0.6, alpha 2 (clamped to 1)
  Cls();
  draweff();
  EXPECT_EQ(red_at(100, 100), 255);

  // A glow spark multiplies by the layer alpha and draws nothing at 0.
  clear_effects();
  int spark = addeff(100, 100, 1, 0, 0);
  EffectPool.age[spark] = 40;
  Cls();
  draweff();
  EXPECT_EQ(red_at(100, 100), 0);
}

TEST_F(EffectPixels, GlowsFadeInFasterOnTheGameScreen) {
  EffectImages.glb[4] = white_;
  auto brightness = [&](int screen) {
    ScreenState.screen_id = screen;
    clear_glows();
    int s = spawn_glow(100, 100, 1000, 4);
    // The random speed and life are overwritten so that the two screens differ only in their own
    // rules.
    GlowPool.speed[s] = 30;
    GlowPool.life[s] = 1000;
    GlowPool.age[s] = 1;
    Cls();
    draw_glows(1);
    return red_at(100, 100);
  };
  // Age 1: f = 0.2 on the game screen (alpha tripled), 0.025 elsewhere.
  int game = brightness(12);
  int map = brightness(13);
  EXPECT_GT(game, 0);
  // The dot's alpha is about 30 x 0.033 x 0.2 x 3 = 0.59 on the game screen and 0.025 elsewhere.
  // The lower limit of 1 keeps the comparison meaningful if the faint glow rounds to black.
  EXPECT_GT(game, 10 * std::max(map, 1));
}

// Every row of the drawing table, one particle at a time: only the picture the
// row names is loaded (so a wrong index draws nothing), drawn on black at
// layer alpha 0.5 under an entry alpha of 0.8. The centre pixel gives the
// alpha, the edge of the 100-pixel square the scale.
constexpr float kLayer = 0.5f, kEntry = 0.8f;

struct Row {
  int kind, slot, age, frame;     // age set after addeff; frame count of the pass
  // Points at the entry of the global image records that the row expects to be used; it is filled
  // for this row and emptied again at its end.
  TImage* picture;
  float (*alpha)(int age);        // of the age after the pass's step
  float (*scale)(int age);        // nullptr: spins, size not probed
  float rotation;                 // degrees in force when drawn (for the size probe)
};

TEST_F(EffectPixels, EachFamilyDrawsAsItsRowSays) {
  const Row rows[] = {
      {7, 1, 40, 10, &EffectImages.glb[7], [](int a) { return (100 - a) * kLayer * 0.01f; }, nullptr, 0},
      {7, 1, 3, 10, &EffectImages.glb[7], [](int a) { return a * 0.1f * kLayer; }, nullptr, 0},
      {15, 1, 40, 10, &EffectImages.glb[1], [](int a) { return (100 - a) * kLayer * 0.01f; }, nullptr, 0},
      {104, 1, 1, 10, &EffectImages.glb[4], [](int a) { return a < 5 ? a * 0.2f * kEntry * 0.3f : kEntry * 0.3f; },
       [](int a) { return (1 - a * 0.01f) * 1.2f; }, 0},
      {112, 1, 20, 10, &EffectImages.glb[1], [](int) { return kEntry * 0.3f; },
       [](int a) { return (1 - a * 0.01f) * 1.2f; }, 0},
      {309, 1, 0, 10, &EffectImages.glo[9], [](int) { return kEntry; }, [](int) { return 0.96f * 1.5f; }, 0},
      {310, 1, 0, 10, &EffectImages.glo[1], [](int) { return kEntry; }, [](int) { return 0.96f * 1.5f; }, 0},
      {815, 1, 17, 10, &StoneImages.stones[1][5], [](int) { return kLayer; }, [](int) { return 1.1f; }, 0},
      {815, 1, 50, 10, &StoneImages.stones[1][5], [](int) { return kLayer; }, [](int) { return 1.9f; }, 5},
      {815, 1, 53, 10, &StoneImages.stones[1][5], [](int) { return kLayer; }, [](int) { return 1.6f; }, 0},
      {821, 1, 0, 15, &EffectImages.tile_part, [](int) { return kEntry; },
       [](int) { return 0.5f + 0.4f * SinDeg(55); }, 90},
      {821, 2, 0, 90, &EffectImages.glb[1], [](int) { return kEntry; },
       [](int) { return 0.5f + 0.4f * SinDeg(110); }, 630},
      {905, 1, 0, 30, &EffectImages.star[5], [](int) { return kEntry; },
       [](int) { return 0.5f + 0.4f * SinDeg(55); }, 630},
      {909, 2, 0, 45, &EffectImages.glb[9], [](int) { return kEntry; },
       [](int) { return 0.5f + 0.4f * SinDeg(110); }, 990},
      {830, 1, 10, 10, &EffectImages.chain_part[3], [](int) { return kLayer; }, nullptr, 0},
      {845, 1, 10, 10, &EffectImages.leaf[2], [](int) { return kLayer; }, nullptr, 0},
      {845, 2, 10, 10, &EffectImages.leaf[3], [](int) { return kLayer; }, nullptr, 0},
      {855, 1, 10, 10, &EffectImages.chain_part[2], [](int) { return kLayer; }, nullptr, 0},
      {855, 2, 10, 10, &EffectImages.chain_part[1], [](int) { return kLayer; }, nullptr, 0},
      {865, 1, 10, 10, &EffectImages.dirt[5][2], [](int) { return kLayer; }, nullptr, 0},
      {865, 2, 10, 10, &EffectImages.dirt[5][1], [](int) { return kLayer; }, nullptr, 0},
      {885, 1, 10, 10, &EffectImages.fire_anim, [](int) { return kLayer; }, [](int) { return 1.0f; }, 0},
      {885, 1, 29, 10, &EffectImages.fire_anim, [](int) { return 0.6f * kLayer; }, [](int) { return 1.0f; }, 0},
      {885, 1, 26, 10, &EffectImages.fire_anim, [](int) { return 0.9f * kLayer; }, nullptr, 0},
      {891, 1, 33, 10, &EffectImages.smoke, [](int) { return kLayer; }, [](int) { return 1.0f; }, 0},
      {891, 1, 39, 10, &EffectImages.smoke, [](int) { return 0.0f; }, nullptr, 0},  // cell 8: none
      {985, 1, 24, 10, &EffectImages.circle[5], [](int) { return 0.5f; }, [](int) { return 1.2f * SinDeg(75); }, 0},
      {985, 1, 9, 10, &EffectImages.circle[5], [](int) { return 1.0f; }, [](int) { return 1.2f * SinDeg(30); }, 0},
      {999, 1, 15, 45, &EffectImages.spikes, [](int a) { return (3 - a * 0.15f) * kLayer; },
       [](int a) { return a * 0.05f * 1.5f; }, 180},
      {2000, 1, 70, 9, &EffectImages.bomb_flare, [](int) { return 25 * 0.02f * kLayer; },
       [](int) { return 0.95f; }, 90},
      {9999, 1, 0, 11, &EffectImages.explosion, [](int) { return 1.0f; }, [](int) { return 1.5f; }, 0},
      {9999, 1, 5, 12, &EffectImages.explosion, [](int) { return 1.0f; }, [](int) { return 1.5f; }, 0},
      {9999, 1, 15, 12, &EffectImages.explosion, [](int) { return 0.0f; }, nullptr, 0},  // cell 16: none
      {10003, 1, 2, 10, &Match3Images.items[1][3], [](int) { return kEntry; }, [](int) { return 0.7f; }, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " slot " << r.slot << " age " << r.age);
    // Animated kinds pick a cell by age, so they need the strip of 20 cells; a single picture has
    // no further cells to choose from.
    const bool strip = r.picture == &EffectImages.fire_anim || r.picture == &EffectImages.smoke ||
                       r.picture == &EffectImages.explosion;
    *r.picture = strip ? strip_ : white_;
    // A glow spark's two scales are random: take a seed whose draws keep it
    // large enough to cover the centre.
    int seed = 1;
    while (r.kind < 100) {
      // Replays the draws that come before the two scales, in order: start age, age step, and
      // jitter in x and y. The seed found is then set again for the real pass.
      SeedRand(seed);
      Rand(0, 50);
      Rand(1, 10);
      Rand(-10, 10);
      Rand(-10, 10);
      if (Rand(-10, 10) > -5 && Rand(-10, 10) > -5) break;
      ++seed;
    }
    SeedRand(seed);
    clear_effects();
    if (r.slot == 2) addeff(0, 0, 915, 0, 0);  // a kind of no family holds slot 1
    int s = addeff(100, 100, r.kind, 0, 0);
    ASSERT_EQ(s, r.slot);
    // Overwrites the start age, which is random for kinds below 200, so that the row decides the
    // age. The expected values are worked out later from the age after the pass, because the step
    // may be random too.
    EffectPool.age[s] = r.age;
    EffectPool.layer_alpha = kLayer;
    FrameClock.frame_count = r.frame;
    Cls();
    SetAlpha(kEntry);
    SetRotation(0);
    draweff();
    const int age = EffectPool.age[s];
    // A glow of kind 7 set to age 40 may step to 41, giving (100 - 41) x 0.5 x 0.01 = 0.295 and a
    // red value near 75. Alphas above 1 are cut to 1, and 3 levels are allowed for rounding.
    EXPECT_NEAR(red_at(100, 100), 255 * std::min(r.alpha(age), 1.0f), 3) << "alpha at age " << age;
    if (r.scale) {
      const float half = 50 * r.scale(age);
      // A square turned by a few degrees reaches a little further along x.
      const float rim = half / std::cos(std::fmod(r.rotation, 90.0f) * 3.14159265f / 180);
      // The size is checked from both sides of the right edge. Scale 1.5 makes half a side 75
      // pixels, so the pixel at 172 must be lit and, without rotation, the one at 178 black.
      EXPECT_GT(red_at(100 + int(half) - 3, 100), 0) << "scale at age " << age;
      EXPECT_EQ(red_at(100 + int(std::fabs(rim)) + 3, 100), 0) << "scale at age " << age;
    }
    *r.picture = nullptr;
  }
}

// The stone pop rocks 10 x sin(10 x age) degrees, clockwise for a positive
// angle: every pixel of the frame is compared with the square turned so,
// except within a pixel and a half of its edge.
TEST_F(EffectPixels, StonePopRocksByTenTimesTheSineOfTenTimesItsAge) {
  StoneImages.stones[1][5] = white_;
  const struct {
    int age;  // after the pass's step
    // At age 3 the angle is 10 x sin(30) = 5 degrees and the scale 1.03; at age 27 it is 10 x
    // sin(270) = -10 degrees, with the scale held at 1.1.
    float degrees, scale;
  } cases[] = {
      {9, 10, 1.09f}, {27, -10, 1.1f}, {3, 5, 1.03f}, {18, 0, 1.1f}, {45, 10, 1.1f}, {6, 8.660254f, 1.06f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "age " << c.age);
    clear_effects();
    const int s = addeff(100, 100, 815, 0, 0);
    // One less than the age wanted, because the pass steps the age before it draws.
    EffectPool.age[s] = c.age - 1;
    EffectPool.layer_alpha = 1;
    Cls();
    SetAlpha(1);
    draweff();
    ASSERT_EQ(EffectPool.age[s], c.age);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(ReadBackBuffer(px, w, h));
    const float half = 50 * c.scale;
    const float a = c.degrees * 3.14159265f / 180, cs = std::cos(a), sn = std::sin(a);
    int wrong = 0, inside = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Back from the screen into the square's own axes (y runs down).
        const float dx = x + 0.5f - 100, dy = y + 0.5f - 100;
        // Turning the pixel back by the angle makes the test for inside a plain comparison with
        // half the side.
        const float u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
        // Positive inside the square, negative outside; the larger of the two distances decides
        // which edge counts.
        const float margin = half - std::max(std::fabs(u), std::fabs(v));
        if (std::fabs(margin) < 1.5f) continue;
        const bool lit = ((px[size_t(y) * w + x] >> 16) & 0xff) > 128;
        inside += margin > 0;
        wrong += lit != (margin > 0);
      }
    }
    // Guards against a comparison that skips nearly everything. The smallest square, at scale
    // 1.03, still leaves an inner field about 100 pixels wide, roughly 10,000 pixels.
    EXPECT_GT(inside, 8000);
    EXPECT_EQ(wrong, 0);
  }
  StoneImages.stones[1][5] = nullptr;
}

// The standing alpha that a family leaves for the next particle, seen through a
// large soft glow (which sets none of its own) drawn in the slot after it.
TEST_F(EffectPixels, EachFamilyLeavesTheAlphaItsRowSays) {
  for (TImage* p : {&EffectImages.glo[1]}) *p = white_;
  const struct { int kind, age; float alpha; } cases[] = {
      {0, 0, kEntry},  // nothing before: the entry alpha
      {7, 40, kLayer},   {104, 20, kEntry * 0.3f}, {104, 0, -1},  // -1: the glow fall's fade-in
      {815, 5, kLayer},  {821, 0, kEntry},         {905, 0, kEntry},  {830, 5, kLayer},
      {845, 5, kLayer},  {855, 5, kLayer},         {865, 5, kLayer},  {885, 30, kLayer},
      {985, 5, kLayer},  {999, 5, kLayer},         {2000, 10, kLayer}, {9999, 3, 1.0f},
      {10003, 2, kEntry}, {915, 0, kEntry},  // no family: draws and sets nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "after kind " << c.kind);
    clear_effects();
    int first = 0;
    if (c.kind != 0) {
      // Far outside the 200x200 surface, so the particle itself is never seen. It holds slot 1 and
      // is handled before the probe in slot 2, which then shows the alpha left standing.
      first = addeff(-300, -300, c.kind, 0, 0);
      EffectPool.age[first] = c.age;
    }
    int s = addeff(100, 100, 310, 0, 0);
    EffectPool.layer_alpha = kLayer;
    Cls();
    SetAlpha(kEntry);
    draweff();
    float expected = c.alpha;
    // The step of kind 104 is random, so the age is read after the pass: age 2 gives 2 x 0.2 x 0.8
    // x 0.3 = 0.096, age 4 gives 0.192.
    if (expected < 0) expected = EffectPool.age[first] * 0.2f * kEntry * 0.3f;
    EXPECT_NEAR(red_at(100, 100), 255 * expected, 3);
    EXPECT_EQ(EffectPool.kind[s], 310);
  }
}

TEST_F(EffectPixels, GlowAlphaAndSizeFollowTheScreenAndTheFade) {
  EffectImages.glb[4] = white_;
  struct Case {
    int screen, speed, life, age;
    float alpha;   // argument of the pass
    float f;       // fade factor the rules give
  } cases[] = {
      {13, 20, 1000, 100, 0.5f, 1},
      {12, 20, 1000, 100, 0.25f, 1},
      {13, 20, 1000, 10, 1, 0.25f},   // fading in over 40 frames
      {12, 20, 1000, 2, 0.25f, 0.4f}, // over 5 on the game screen
      {13, 20, 30, 100, 1, 0.6f},     // last 50 frames of life
      {13, 20, 10, 20, 1, 0.5f},      // the fade-in replaces the fade-out
      {12, 20, 10, 20, 1, 0.2f},      // past the game screen's fade-in
      {12, 20, 10, 3, 1, 0.6f},
      {13, 20, 45, 100, 1, 0.9f},
      {12, 30, 1000, 100, 0.25f, 1},
      {16, 30, 1000, 100, 0.3f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " life " << c.life << " age " << c.age);
    ScreenState.screen_id = c.screen;
    clear_glows();
    GlowPool.image[5] = 4;
    GlowPool.x[5] = 100;
    GlowPool.y[5] = 100;
    GlowPool.speed[5] = c.speed;
    GlowPool.life[5] = c.life;
    GlowPool.age[5] = c.age;
    Cls();
    draw_glows(c.alpha);
    const bool game = c.screen == 12;
    // For speed 20 at full fade and an argument of 0.5 this gives 0.5 x 20 x 0.033 = 0.33. The
    // game screen triples the alpha but halves the width below.
    const float a = c.alpha * c.speed * 0.033f * c.f * (game ? 3 : 1);
    const float w = c.speed * 0.033f * 0.5f * c.f * (game ? 0.5f : 1);
    const float half = 50 * w;
    const float dot = 255 * std::min(a, 1.0f), streak = 255 * std::min(a * 0.1f, 1.0f);
    // The dot and its streak add up where they overlap, so the centre is the sum of both, limited
    // to 255.
    EXPECT_NEAR(red_at(100, 100), std::min(dot + streak, 255.0f), 4) << "dot over streak";
    EXPECT_NEAR(red_at(100, 100 + int(half) + 4), streak, 3) << "streak alone, 50 times taller";
    EXPECT_EQ(red_at(100 + int(std::ceil(half)) + 2, 100), 0) << "width";
    // Narrower dots are not probed inside the edge, as two pixels in from it would come too close
    // to the centre to say anything about the width.
    if (half >= 5) {
      EXPECT_GT(red_at(100 + int(half) - 2, 100), 0) << "width";
    }
    const float tall = 50 * half;  // the streak's half height
    // The ends of the streak are probed only when they lie on the surface. On the game screen with
    // speed 20 and a fade of 0.2, half the width is 1.65 and half the height 82.5, which still
    // fits in the 100 pixels below the centre.
    if (tall + 3 < 100) {
      EXPECT_NEAR(red_at(100, 100 + int(tall) - 3), streak, 3) << "streak height";
      EXPECT_EQ(red_at(100, 100 + int(std::ceil(tall)) + 2), 0) << "streak height";
    }
  }
}

}  // namespace
