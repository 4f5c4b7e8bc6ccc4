// The backgrounds on the sample data: what each folder loads in either mode,
// the parallax of the layers, the ambient life of each background, the
// insect and butterfly pools, the rain and the lightning.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/settings.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "services/backgrounds.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/sound.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"
#include "tools/sampledata/backgrounds.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

// gtest builds a new fixture, and so a new Harness, for each test, while GameBackground, the
// creature pools and Settings are globals. A test that counts creatures over several cases
// therefore empties the pools itself.
class Backgrounds : public ::testing::Test {
 protected:
  // A failed start is a fatal failure here, so gtest skips the test's body instead of running it
  // on a game that isn't up.
  void SetUp() override {
    ASSERT_TRUE(game.start());
    game.call([] {
      SetColor(255, 255, 255);
      reset_draw_state();
    });
  }

  // n frames of the background alone, as a screen draws it first.
  void frames(int n, float mouse_x) {
    // The mouse stays at mouse_x for the whole run, so many frames let the parallax settle on it.
    // Colour and draw state are set anew before each draw, so nothing the last frame left behind
    // can tint the next. The frame counter moves on first, because parts of the background are
    // timed by it.
    game.call([&] {
      for (int i = 0; i < n; ++i) {
        FrameClock.frame_count += 1;
        Cls();
        SetColor(255, 255, 255);
        reset_draw_state();
        draw_gamebg(mouse_x);
      }
    });
  }
  // The pixels come row by row, so (x, y) is at y * screen_width + x, with red in bits 16 to 23,
  // green in 8 to 15 and blue in 0 to 7.
  std::vector<uint32_t> screen() {
    std::vector<uint32_t> px;
    int w, h;
    game.back_buffer(px, w, h);
    return px;
  }
  // Slots count from 1 and a kind of 0 marks a free one, so each used slot adds 1 to the sum.
  static int insects() {
    int n = 0;
    for (int s = 1; s <= INSECT_SLOTS; ++s) n += InsectPool.kind[s] != 0;
    return n;
  }
  static int butterflies() {
    int n = 0;
    for (int s = 1; s <= BUTTERFLY_SLOTS; ++s) n += ButterflyPool.kind[s] != 0;
    return n;
  }
  // The left edge of the tree's trunk on layer 4 of the background along
  // row y, -1 when not seen.
  int post_edge(int y, int background) {
    const sampledata::PostRgb trunk = sampledata::post_colour(background);
    const std::vector<uint32_t> px = screen();
    for (int x = 0; x < Display.screen_width; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * Display.screen_width + x];
      const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // Each channel may be up to 11 off, so a trunk red of 100 matches 89 to 111. The scan runs
      // from the left, which makes the first match the left edge.
      if (std::abs(r - trunk.r) < 12 && std::abs(g - trunk.g) < 12 && std::abs(b - trunk.b) < 12) return x;
    }
    return -1;
  }
  void load(int n) {
    game.call([n] { loadgamebg_dynamic(n); });
  }

  Harness game;
};

TEST_F(Backgrounds, EachFolderLoadsItsLayersPngBeforeJpg) {
  struct Case {
    int number, layers;
    bool light;
  };
  const Case cases[] = {{0, 4, false}, {1, 4, false}, {2, 4, false}, {3, 4, false},
                        {4, 4, true},  {5, 2, false}, {11, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Only the lines of this load are searched for errors below.
    game.clear_output();
    load(c.number);
    EXPECT_EQ(GameBackground.number, c.number);
    EXPECT_EQ(GameBackground.number_copy, c.number);
    // This checks absence as well as presence: background 5 must fill layers 1 and 2 and leave 3
    // and 4 empty, although background 4, loaded just before it, filled all four.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(static_cast<bool>(GameBackground.layers[i]), i <= c.layers) << i;
    EXPECT_FALSE(GameBackground.full_image);
    EXPECT_EQ(static_cast<bool>(GameBackground.light_image), c.light);
    for (const std::string& line : game.output()) EXPECT_EQ(line.find("error"), std::string::npos) << line;
    // Layers hang from their centre.
    EXPECT_FLOAT_EQ(ImageHandleX(GameBackground.layers[2]), ImageWidth(GameBackground.layers[2]) / 2.0f);
  }
  load(2);
  // The width tells which file was taken, as the layer itself keeps no name to compare here.
  EXPECT_EQ(ImageWidth(GameBackground.layers[2]), sampledata::kLayerWidth[2]) << "2.png, not the stray 2.jpg";
  load(5);
  EXPECT_EQ(ImageWidth(GameBackground.layers[1]), sampledata::kLayoutWidth) << "1.jpg when there is no 1.png";
  load(4);
  // The handle at 1238 is the last column of a picture 1239 wide; a narrower one would hang from a
  // point outside itself.
  EXPECT_GE(ImageWidth(GameBackground.light_image), 1239);
  EXPECT_FLOAT_EQ(ImageHandleX(GameBackground.light_image), 1238);
  EXPECT_FLOAT_EQ(ImageHandleY(GameBackground.light_image), 0);
}

TEST_F(Backgrounds, ALoadReleasesWhatTheLastBackgroundHad) {
  load(4);
  // Weak pointers watch the pictures without owning them, so they expire only when the last owner
  // has let go. A shared pointer here would keep both alive and defeat the test.
  std::weak_ptr<PlatformImage> light = GameBackground.light_image, front = GameBackground.layers[4];
  load(5);  // no light, two layers, and no release before
  EXPECT_TRUE(light.expired());
  EXPECT_TRUE(front.expired());
  EXPECT_FALSE(GameBackground.layers[3]);
  // The setting takes effect at the next load, so the same number is loaded again to swap its
  // layers for the full picture.
  Settings.layered_background = 0;
  load(5);
  EXPECT_FALSE(GameBackground.layers[1]) << "the full picture replaces the layers";
  EXPECT_TRUE(GameBackground.full_image);
  game.call([] { deletegamebg_dynamic(); });
  EXPECT_FALSE(GameBackground.full_image);
}

TEST_F(Backgrounds, WithoutLayersOnlyTheFullPictureIsDrawnAndNothingLives) {
  Settings.layered_background = 0;
  for (int n : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(n);
    load(n);
    ASSERT_TRUE(GameBackground.full_image);
    // Creatures show up within 120 frames when the layers are on, but lightning starts at random,
    // hence the much longer run.
    frames(1500, 100);
    EXPECT_EQ(insects(), 0);
    EXPECT_EQ(butterflies(), 0);
    EXPECT_EQ(GameBackground.lightning_timer, 0);
    EXPECT_EQ(GameBackground.flash_timer, 0);
    EXPECT_FLOAT_EQ(GameBackground.parallax_pos, 0) << "no parallax either";
  }
  // The picture itself: sky above, ground below, no post.
  Pixels full;
  // The loop ended on background 4, so its full picture is still on the screen and can be compared
  // with the decoded file.
  ASSERT_TRUE(DecodePictureFile(U"data\\bg\\bg4\\full.jpg", full));
  // The picture is centred sideways and drawn from the top. One 1280 wide on a 1024 screen gives
  // dx = 128, so screen column 512 shows picture column 640, while y is the same in both.
  const int dx = (full.width - Display.screen_width) / 2;
  for (int y : {40, sampledata::kFullGroundTop + 60}) {
    const uint32_t want = full.rgba[static_cast<size_t>(y) * full.width + Display.center_x + dx];
    const uint32_t got = game.pixel(Display.center_x, y);
    for (int shift : {16, 8, 0}) EXPECT_NEAR((got >> shift) & 255, (want >> shift) & 255, 4) << y;
  }
  EXPECT_EQ(post_edge(600, 4), -1);
}

TEST_F(Backgrounds, TheLayersShiftWithTheMouseFrontLayerMost) {
  const int cx = Display.center_x;  // 512 on the 1024 layout
  const int unshifted = cx + sampledata::kPostOffset;
  load(1);
  // The position covers a tenth of the remaining way per frame, so after 200 frames about 0.9^200,
  // less than a billionth, of the distance is left.
  frames(200, static_cast<float>(cx));
  EXPECT_NEAR(GameBackground.parallax_pos, cx, 0.01f);
  EXPECT_NEAR(post_edge(600, 1), unshifted, 1) << "the mouse at the centre leaves the layers unshifted";
  frames(200, static_cast<float>(Display.screen_width));
  // A layer shifts by its factor times (centre - mouse). With the mouse at 1024 that is 0.09 *
  // (512 - 1024) = -46.08, and with the mouse at 0 it is +46.08.
  EXPECT_NEAR(post_edge(600, 1), unshifted - 0.09f * (Display.screen_width - cx), 1.5f) << "about 46 to the left";
  frames(200, 0);
  EXPECT_NEAR(post_edge(600, 1), unshifted + 0.09f * cx, 1.5f);
  // A tenth of the way each frame.
  load(1);
  frames(1, 500);
  // From 0 the first step is (500 - 0) / 10 = 50.
  EXPECT_FLOAT_EQ(GameBackground.parallax_pos, 50);
}

// Each of the four layers follows the mouse by its own share: layers of
// this test's own, each with a bar of its own colour in a band of its own,
// show how far each one moved.
TEST_F(Backgrounds, EachLayerMovesByItsOwnParallaxFactor) {
  const fs::path bg = game.program_folder() / "data" / "bg";
  // When the folder is a link to shared data, it becomes a real folder holding one link per entry.
  // The test can then replace backgrounds 5 and 11 without writing into the shared data. The
  // target has to be read before the link is removed.
  if (fs::is_symlink(bg)) {
    const fs::path shared = fs::read_symlink(bg);
    fs::remove(bg);
    fs::create_directories(bg);
    for (const auto& entry : fs::directory_iterator(shared)) fs::create_symlink(entry.path(), bg / entry.path().filename());
  }
  const int w = Display.screen_width, h = Display.screen_height, cx = Display.center_x;
  constexpr int kBarX = 500, kBarW = 20;
  const uint32_t colours[5] = {0, testpics::argb(255, 0, 0), testpics::argb(0, 255, 0), testpics::argb(0, 0, 255),
                               testpics::argb(255, 255, 0)};
  auto band_y = [](int layer) { return 100 * layer + 75; };
  for (int number : {5, 11}) {
    const fs::path folder = bg / ("bg" + std::to_string(number));
    // For a link, remove_all deletes the link and not what it points to. Without this step the
    // pictures below would be written through it into the shared folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int layer = 1; layer <= 4; ++layer) {
      // Layer 1 is opaque grey and the others are transparent outside their bars, so the bars of
      // the layers behind stay visible.
      testpics::Argb px = testpics::filled(w, h, layer == 1 ? testpics::argb(40, 40, 40) : 0);
      // The bars are 50 tall around rows 175, 275, 375 and 475, so they never overlap, however far
      // they move sideways.
      testpics::fill_rect(px, w, kBarX, band_y(layer) - 25, kBarW, 50, colours[layer]);
      ASSERT_TRUE(testpics::write_png_rgba(folder / (std::to_string(layer) + ".png"), w, h, px));
    }
  }
  auto bar_left = [&](int layer) {
    const std::vector<uint32_t> px = screen();
    for (int x = 0; x < w; ++x)
      if ((px[static_cast<size_t>(band_y(layer)) * w + x] & 0xFFFFFF) == (colours[layer] & 0xFFFFFF)) return x;
    return -1;
  };
  // Indexed by layer, with 0 unused and layer 1 fixed. At a distance of 512 the shifts are 0,
  // 7.68, 25.6 and 46.08 pixels.
  const float factors[5] = {0, 0, 0.015f, 0.05f, 0.09f};
  for (int number : {11, 5}) {
    SCOPED_TRACE(number);
    load(number);
    frames(200, static_cast<float>(cx));
    // The layers are as wide as the screen and hang from their centre, so unshifted the bar is at
    // 512 - 512 + 500 = 500.
    const int unshifted = cx - w / 2 + kBarX;
    for (int layer = 1; layer <= 4; ++layer) EXPECT_EQ(bar_left(layer), unshifted) << "layer " << layer;
    frames(200, 0);  // the mouse at the left edge: d = the centre's x
    for (int layer = 1; layer <= 4; ++layer) {
      const float shift = number == 5 ? 0 : factors[layer] * static_cast<float>(cx);
      EXPECT_NEAR(bar_left(layer), unshifted + shift, 1.0f) << "layer " << layer;
    }
  }
}

TEST_F(Backgrounds, BackgroundFiveHasNoParallaxAndElevenNoLife) {
  load(5);
  frames(150, 0);
  const std::vector<uint32_t> left = screen();
  frames(150, static_cast<float>(Display.screen_width));
  EXPECT_TRUE(left == screen()) << "background 5 does not move with the mouse";

  load(11);
  // The parallax must have settled before the first picture is taken, or its last movement would
  // show up as a difference 37 frames later.
  frames(150, 0);
  const std::vector<uint32_t> first = screen();
  frames(37, 0);
  EXPECT_TRUE(first == screen()) << "nothing moves on background 11";
  frames(150, static_cast<float>(Display.screen_width));
  EXPECT_FALSE(first == screen()) << "but its layers follow the mouse";
}

TEST_F(Backgrounds, EachBackgroundHasItsOwnLife) {
  struct Case {
    int number;
    bool insects, butterflies;
  };
  const Case cases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, true, false},
                        {4, false, false}, {5, false, false}, {11, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Creatures of the previous case would otherwise be counted for this one, since loading a
    // background doesn't empty both pools.
    game.call([] {
      clear_insects();
      clear_butterflies();
    });
    load(c.number);
    frames(120, static_cast<float>(Display.center_x));
    EXPECT_EQ(insects() > 0, c.insects);
    EXPECT_EQ(butterflies() > 0, c.butterflies);
  }
  // Background 2 starts with an empty butterfly pool; the others leave it.
  game.call([] { spawn_butterfly(300, 300, 1000); });
  load(0);
  EXPECT_EQ(butterflies(), 1);
  load(2);
  EXPECT_EQ(butterflies(), 0);
}

TEST_F(Backgrounds, SpawnedCreaturesTakeTheFirstFreeSlotUntilThePoolIsFull) {
  game.call([] {
    clear_insects();
    clear_butterflies();
    // The return value is the slot taken. When none is free it is one past the last slot, 100 here
    // and 60 for butterflies, so callers must not index the pool with it unchecked.
    for (int s = 1; s <= 99; ++s) EXPECT_EQ(spawn_insect(100, 600, 1000, 7), s);
    EXPECT_EQ(spawn_insect(100, 600, 1000, 7), 100) << "a full pool adds nothing";
    for (int s = 1; s <= 59; ++s) EXPECT_EQ(spawn_butterfly(100, 600, 1000), s);
    EXPECT_EQ(spawn_butterfly(100, 600, 1000), 60);
    // A slot freed in the middle is taken before anything else, so slot order says nothing about
    // age.
    InsectPool.kind[40] = 0;
    EXPECT_EQ(spawn_insect(5, 6, 1000, 7), 40);
  });
  for (int s = 1; s <= 99; ++s) {
    EXPECT_GE(InsectPool.speed[s], 2);
    EXPECT_LE(InsectPool.speed[s], 30);
    EXPECT_GE(InsectPool.life[s], 200);
    EXPECT_LE(InsectPool.life[s], 1000);
    EXPECT_EQ(InsectPool.age[s], 0);
  }
  for (int s = 1; s <= 59; ++s) {
    EXPECT_GE(ButterflyPool.kind[s], 1);
    EXPECT_LE(ButterflyPool.kind[s], 4);
    EXPECT_GE(ButterflyPool.life[s], 200);
  }
}

TEST_F(Backgrounds, CreaturesLeavingTheScreenAreFreedAtOnce) {
  load(0);
  const int w = Display.screen_width;
  struct Case {
    const char* what;
    float x, y;
    int life;
    bool kept;
  };
  const Case cases[] = {
      {"inside", 300, 400, 900, true},       {"past the left side", -30, 400, 900, false},
      {"past the right side", w + 40.0f, 400, 900, false}, {"above the top", 300, -40, 900, false},
      {"life run out", 300, 400, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game.call([&] {
      clear_insects();
      const int s = spawn_insect(0, 0, 1, 7);
      InsectPool.x[s] = c.x;
      InsectPool.y[s] = c.y;
      InsectPool.life[s] = c.life;
      // A single draw both moves and frees, so an insect out of bounds, or one with a life of 1,
      // must be gone after this one call.
      draw_insects(1, 0);
      EXPECT_EQ(InsectPool.kind[s] != 0, c.kept);
    });
  }
  // A butterfly past its life heads for the nearer side.
  game.call([] {
    clear_butterflies();
    // At x = 200 the left side of the 1024 screen is the nearer one, so x has to fall in every
    // frame.
    const int s = spawn_butterfly(200, 400, 10);
    ButterflyPool.life[s] = -1;
    float x = ButterflyPool.x[s];
    for (int i = 0; i < 20; ++i) {
      draw_butterflies(1, 0);
      EXPECT_LT(ButterflyPool.x[s], x);
      x = ButterflyPool.x[s];
    }
  });
}

TEST_F(Backgrounds, RainSlantsRightAndRestartsAboveTheScreen) {
  load(4);
  const int h = Display.screen_height;
  game.call([h] {
    // Drop 3 is in mid-fall and drop 33 is already below the screen. One call moves the first by
    // 0.3 and 0.6 of its size, from (100, 200) to (103.3, 206.6), and restarts the second.
    GameBackground.rain_x[3] = 100;
    GameBackground.rain_y[3] = 200;
    GameBackground.rain_x[33] = 100;
    GameBackground.rain_y[33] = static_cast<float>(h + 200);
    draw_rain(1, 60);
  });
  EXPECT_EQ(GameBackground.rain_size[3], 11);
  EXPECT_EQ(GameBackground.rain_size[33], 15);
  EXPECT_FLOAT_EQ(GameBackground.rain_x[3], 100 + 11 * 0.3f);
  EXPECT_FLOAT_EQ(GameBackground.rain_y[3], 200 + 11 * 0.6f);
  // The restart takes the place of that frame's step; with a step of 15 * 0.6 = 9 added, y would
  // be -91.
  EXPECT_FLOAT_EQ(GameBackground.rain_y[33], -100) << "a drop below the screen starts again at the top";
  // Drops drift right by half of what they fall, so the range of starts reaches 300 px past the
  // left edge.
  EXPECT_GE(GameBackground.rain_x[33], -300);
  EXPECT_LE(GameBackground.rain_x[33], Display.screen_width - 100);
}

TEST_F(Backgrounds, LightningShowsOnEveryFourthFrameOfItsFirst30) {
  load(4);
  const int x = Display.center_x + 200;
  std::vector<int> visible;
  game.call([&] {
    GameBackground.lightning_timer = 1;
    GameBackground.lightning_x = x;
    GameBackground.lightning_mirrored = 2;
    GameBackground.flash_timer = 0;
    GameBackground.light_image = nullptr;  // the bolt alone
    for (int i = 0; i < 59; ++i) {
      // The timer starts at 1 and gains 1 per draw, so the draw at 1000 + i shows the bolt at
      // timer i + 2. That is why the check below uses 1000 + t - 2: t = 3 falls on frame 1001, and
      // 1001 % 4 = 1.
      FrameClock.frame_count = 1000 + i;
      // A flash would brighten the screen and pass for the bolt.
      GameBackground.flash_timer = 0;
      Cls();
      SetColor(255, 255, 255);
      reset_draw_state();
      const int timer = GameBackground.lightning_timer;
      draw_lightning(0);
      uint32_t brightest = 0;
      const std::vector<uint32_t> px = screen();
      // Only the bolt's own column is looked at, in the top 40 rows, and by its blue channel.
      for (int y = 0; y < 40; ++y)
        brightest = std::max(brightest, px[static_cast<size_t>(y) * Display.screen_width + x] & 0xFF);
      if (brightest > 60) visible.push_back(timer + 1);
    }
  });
  // With no visible frame at all, the loop below would check nothing and pass.
  ASSERT_FALSE(visible.empty());
  for (int t : visible) {
    EXPECT_LT(t, 31) << "practically gone from its 30th frame";
    EXPECT_EQ((1000 + t - 2) % 4, 1) << "frame_count mod 4 = 1 only";
  }
  // 59 steps from 1 would make 60; the timer goes back to 0 there instead.
  EXPECT_EQ(GameBackground.lightning_timer, 0) << "idle again after 60 frames";
}

TEST_F(Backgrounds, TheStormStartsBoltsAndFlashesWithTheirSounds) {
  load(4);
  int bolts = 0, flashes_alone = 0;
  game.call([&] {
    // A fixed seed makes the storm's random starts repeat from run to run.
    SeedRand(99);
    for (int i = 0; i < 8000 && (bolts < 2 || flashes_alone < 2); ++i) {
      FrameClock.frame_count += 1;
      // The counters are cleared in each frame, so a 1 below means the sound was played by this
      // very call.
      for (int id = 1; id <= 70; ++id) SoundBank.played[id] = 0;
      // The timers are kept from before the call: going from 0 to 2 within one call is what marks
      // a start.
      const int bolt = GameBackground.lightning_timer, flash = GameBackground.flash_timer;
      draw_lightning(0);
      // A start counts 1 and its first frame runs at once.
      if (bolt == 0 && GameBackground.lightning_timer == 2) {
        ++bolts;
        EXPECT_EQ(SoundBank.played[58], 1);
        EXPECT_EQ(GameBackground.flash_timer, 2) << "a bolt brings its flash";
        EXPECT_GE(GameBackground.lightning_x, Display.center_x);
        EXPECT_LE(GameBackground.lightning_x, Display.screen_width - 50);
      } else if (flash == 0 && GameBackground.flash_timer == 2) {
        ++flashes_alone;
        EXPECT_EQ(SoundBank.played[39], 1);
        EXPECT_EQ(SoundBank.played[58], 0);
      }
    }
  });
  // The loop stops early once two of each were seen; running out of its 8000 frames first fails
  // here.
  EXPECT_GE(bolts, 2);
  EXPECT_GE(flashes_alone, 2);
}

}  // namespace
