// Particle pool, spawners and glow pool through their real routines.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "frame/body.h"
#include "frame/display.h"
#include "frame/popups.h"
#include "frame/screens.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/spawners.h"
#include "tests/support/pictures.h"

namespace {

class Effects : public ::testing::Test {
 protected:
  void SetUp() override {
    EffectPool = EffectPoolRecord{};
    GlowPool = GlowPoolRecord{};
    FrameClock.fps = 50;
    FrameClock.frame_count = 1;
    Display.screen_width = 1024;
    Display.screen_height = 768;
    Display.center_x = 512;
    PopupState.level = 0;
    ScreenState.screen_id = 13;
    SeedRand(1234);
  }

  // Frames the particle in slot s is drawn before its slot is freed.
  int frames_lived(int s, int limit = 1000) {
    for (int n = 1; n <= limit; ++n) {
      FrameClock.frame_count += 1;
      draweff();
      if (EffectPool.kind[s] == 0) return n;
    }
    return -1;
  }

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
  EffectPool.kind[2] = 0;
  EXPECT_EQ(addeff(5, 6, 980, 1, 2), 2);
  EXPECT_EQ(EffectPool.kind[2], 980);
  EXPECT_FLOAT_EQ(EffectPool.x[2], 5);
  EXPECT_FLOAT_EQ(EffectPool.vy[2], 2);
}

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
  int min_frames, max_frames;
};

class EffectLife : public Effects, public ::testing::WithParamInterface<Life> {};

TEST_P(EffectLife, LivesItsFramesAtFullFrameRate) {
  const Life c = GetParam();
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
    Life{10003, 10, 10}));

TEST_F(Effects, SlowFrameRateFreesMarkedFamiliesAfterOneFrame) {
  struct Case { int kind; bool one_frame; };
  const Case cases[] = {{7, true},    {104, true},   {309, true},  {815, false}, {825, true},
                        {830, false}, {845, true},   {865, true},  {885, true},  {891, true},
                        {905, true},  {985, true},   {999, true},  {2000, false}, {9999, false},
                        {10003, false}};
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
  EXPECT_EQ(ages, (std::vector<int>{1, 1, 2, 2}));
}

TEST_F(Effects, FallingFamiliesNeverAgeAndLeaveBelowTheBottom) {
  // Colour 9 included: those kinds must move and be freed like the others.
  for (int kind : {821, 829, 901, 909}) {
    clear_effects();
    int s = addeff(100, 700, kind, 0, 0);
    int n = frames_lived(s);
    EXPECT_GT(n, 1) << kind;
    EXPECT_EQ(EffectPool.age[s], 0) << kind;
    EXPECT_GT(EffectPool.y[s], 768 + 20) << kind;
  }
}

TEST_F(Effects, UnknownKindsStayUntouchedUntilCleared) {
  int s = addeff(10, 20, 915, 3, 3);
  for (int i = 0; i < 200; ++i) draweff();
  EXPECT_EQ(EffectPool.kind[s], 915);
  EXPECT_FLOAT_EQ(EffectPool.x[s], 10);
  clear_effects();
  EXPECT_EQ(EffectPool.kind[s], 0);
}

TEST_F(Effects, SeededRunsRepeat) {
  auto run = [&] {
    clear_effects();
    SeedRand(77);
    spawn_explosion(300, 300, 4);
    spawn_dirt_burst(200, 200, 2);
    for (int i = 0; i < 10; ++i) draweff();
    std::vector<float> out;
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
  void (*run)();
  std::vector<int> expected;
};

std::vector<int> repeat(int kind, int n) { return std::vector<int>(n, kind); }
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class SpawnerKinds : public Effects, public ::testing::WithParamInterface<Spawn> {};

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
          join({repeat(821, 5), repeat(101, 20)})}));

TEST_F(Effects, SpawnerPlacements) {
  spawn_chain_burst_small(100, 200);
  for (int i = 1; i <= 5; ++i) {
    EXPECT_FLOAT_EQ(EffectPool.x[i], 100 + 8 * i - 20);
    EXPECT_FLOAT_EQ(EffectPool.y[i], 200 + 8 * i - 20);
  }
  clear_effects();
  spawn_explosion(50, 60, 1);
  for (int i = 1; i <= 36; ++i) {
    EXPECT_NEAR(EffectPool.vx[2 + i], 2 * CosDeg(10.0f * i), 1e-5) << i;
    EXPECT_NEAR(EffectPool.vy[2 + i], 2 * SinDeg(10.0f * i), 1e-5) << i;
  }
  clear_effects();
  spawn_sparkle_fountain(100, 100, 2);
  for (int s = 1; s <= 25; ++s) {
    float a = EffectPool.x[s] - 100, b = EffectPool.y[s] - 100;
    EXPECT_GE(a, -20); EXPECT_LE(a, 20);
    EXPECT_GE(b, -20); EXPECT_LE(b, 6);
    EXPECT_FLOAT_EQ(EffectPool.vx[s], 0.3f * a);
    EXPECT_FLOAT_EQ(EffectPool.vy[s], 0.3f * b);
  }
}

TEST_F(Effects, NearlyFullPoolKeepsOnlyTheExplosionsRing) {
  for (int i = 1; i <= 990; ++i) addeff(0, 0, 890, 0, 0);
  spawn_explosion(10, 10, 3);
  EXPECT_EQ(EffectPool.kind[1000], 983);
  EXPECT_EQ(EffectPool.kind[999], 104);
}

TEST_F(Effects, GlowPoolFillsNinetyNineSlots) {
  for (int i = 1; i <= 99; ++i) ASSERT_EQ(spawn_glow(10, 10, 100, 4), i);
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
    ASSERT_LE(GlowPool.life[s], 1);
    draw_glows(1);
    EXPECT_EQ(GlowPool.image[s], 0);
  }
}

TEST_F(Effects, GlowsRiseAndAreFreedAboveTheTop) {
  int s = spawn_glow(300, -30, 1000, 4);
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
  EXPECT_EQ(kinds().size(), 10u);
}

// Pixel checks on the software renderer with a plain white picture.
class EffectPixels : public Effects {
 protected:
  void SetUp() override {
    Effects::SetUp();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    OpenGraphics(200, 200, 0);
    SetVirtualResolution(200, 200);
    Display.screen_width = Display.screen_height = 200;
    ASSERT_TRUE(testpics::write_png_rgba(dir_.path() / "white.png", 100, 100,
                                         testpics::filled(100, 100, testpics::argb(255, 255, 255))));
    SetProgramFolder(dir_.path());
    SetAutoMidHandle(1);
    white_ = LoadImage(U"white.png");
    ASSERT_TRUE(white_);
    SetColor(255, 255, 255);
    SetBlend(ALPHABLEND);
    SetAlpha(1);
    SetScale(1, 1);
    SetRotation(0);
  }
  void TearDown() override {
    EffectImages = EffectImagesRecord{};
    white_.reset();
  }
  int red_at(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadBackBuffer(px, w, h));
    return int((px[size_t(y) * w + x] >> 16) & 0xff);
  }
  testpics::TempDir dir_;
  TImage white_;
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
  EXPECT_GT(game, 10 * std::max(map, 1));
}

}  // namespace
