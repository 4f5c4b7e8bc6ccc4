// The main mode's drawing on the software renderer, with flat test pictures
// whose colours tell which picture landed where: stones, shadows, flashes,
// the glint, shakes, bomb eyes, supergem cells, colourer and granite
// overlays, chains, the held stone's fade-in, hidden column tops, the aim
// arrows and the map preview.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/cannon.h"
#include "gameplay/stones/drawing.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/pictures.h"
#include "gameplay/stones/step.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tests/support/pictures.h"
#include "tests/support/stonerig.h"

namespace {

using stonerig::column_x;
using stonerig::Rig;
using stonerig::row_y;
using testpics::argb;

// Colour channels from 0 to 255, kept as int so that sums and differences in the checks do not
// wrap.
struct Rgb {
  int r, g, b;
};

// Opens a real 1024 by 768 window state on the software renderer and fills the image records with
// flat pictures, so a test can draw, read the pixels back and tell from a colour which picture,
// and often which index, was used.
class StoneDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this hint when it creates the renderer, so it has to be set before OpenGraphics.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    ASSERT_TRUE(OpenGraphics(1024, 768, 0));
    SetVirtualResolution(1024, 768);
    SetProgramFolder(dir_.path());
    SetAutoMidHandle(1);
    for (int k = 1; k <= 9; ++k) {
      // The index is coded in the colour: stones are red 200 with green 10 * k, so {200, 30, 0}
      // means stone 3. Shadows are the same blue for every k, colourers carry k in blue and arrows
      // carry it in red.
      StoneImages.stones[1][k] = flat("stone" + std::to_string(k), 72, 72, argb(200, 10 * k, 0));
      StoneImages.shadows[k] = flat("sh" + std::to_string(k), 96, 96, argb(0, 0, 200));
      StoneImages.colourers[k] = flat("col" + std::to_string(k), 40, 40, argb(0, 200, 10 * k));
      StoneImages.arrows[k] = flat("arrow" + std::to_string(k), 20, 20, argb(10 * k, 250, 250));
      EffectImages.glb[k] = flat("glb" + std::to_string(k), 4, 4, argb(255, 255, 255));
    }
    StoneImages.stones[1][10] = flat("floor", 72, 72, argb(60, 60, 60));
    // Greys 150, 200 and 250 for pictures 1 to 3. Type 73 shows picture 1 and type 72 picture 2,
    // so the grey tells the number of cracks.
    for (int n = 1; n <= 3; ++n) StoneImages.granite[n] = flat("granite" + std::to_string(n), 72, 72, argb(100 + 50 * n, 100 + 50 * n, 100 + 50 * n));
    for (int c = 1; c <= 3; ++c) {
      testpics::Argb px = testpics::filled(72, 72, 0);
      // Each chain is one 6 px stripe on a clear picture, starting at x 8, 33 and 58. The stripes
      // do not overlap, so each chain can be checked by itself and the stone shows between them.
      testpics::fill_rect(px, 72, 8 + 25 * (c - 1), 0, 6, 72, argb(255, 255, 255));
      StoneImages.chains[c] = picture("chain" + std::to_string(c), 72, 72, px);
    }
    testpics::Argb cells = testpics::filled(72 * 8, 68, 0);
    // Cell i has blue 30 * i + 10; the 10 keeps cell 0 apart from the black background.
    for (int i = 0; i < 8; ++i) testpics::fill_rect(cells, 72 * 8, 72 * i, 0, 72, 68, argb(0, 0, 30 * i + 10));
    ASSERT_TRUE(testpics::write_png_rgba(dir_.path() / "gem.png", 72 * 8, 68, cells));
    StoneImages.supergem[1] = LoadAnimImage(U"gem.png", 72, 68, 0, 8);
    ASSERT_TRUE(StoneImages.supergem[1]);
    testpics::Argb beam = testpics::filled(96, 620, argb(0, 90, 0));
    StoneImages.light = picture("light", 96, 620, beam);
    // The beam is held at the middle of its top edge, 48 of 96 px, so it hangs down from the point
    // where it is drawn.
    SetImageHandle(StoneImages.light, 48, 0);
    StoneBoard.image_row = 1;
    FrameClock.frame_count = 0;
    reset_draw_state();
    SetColor(255, 255, 255);
  }
  // The image records are emptied while graphics are still open, so the pictures they hold do not
  // outlast the renderer.
  void TearDown() override {
    StoneImages = StoneImagesRecord{};
    EffectImages = EffectImagesRecord{};
    SetProgramFolder({});
    CloseGraphics();
  }

  // Writes the pixels as a PNG and loads them through the normal image path. It uses EXPECT
  // because the ASSERT macros need a function that returns void; after a failure the returned
  // image may be empty.
  TImage picture(const std::string& name, int w, int h, const testpics::Argb& px) {
    EXPECT_TRUE(testpics::write_png_rgba(dir_.path() / (name + ".png"), w, h, px));
    TImage image = LoadImage(FromUtf8(name + ".png"));
    EXPECT_TRUE(image) << name;
    return image;
  }
  TImage flat(const std::string& name, int w, int h, uint32_t colour) {
    return picture(name, w, h, testpics::filled(w, h, colour));
  }

  // Draws one frame of the board and reads it back. This is not a pure look at the state: each
  // call also counts flashes and shakes down by one, so the number of calls matters.
  void draw() {
    Cls();
    update_highest();
    drawkarostonesflat();
    read();
  }
  // The drawing loops run to the highest entry of the last board step.
  static void update_highest() {
    StoneBoard.highest_slot = 0;
    for (int s = 1; s <= STONE_ENTRIES; ++s)
      if (PlayerProfile.stone_type[1][s] > 0) StoneBoard.highest_slot = s;
  }
  // A failed ASSERT here leaves this function but not the test that called it.
  void read() { ASSERT_TRUE(ReadBackBuffer(px_, w_, h_)); }
  // Pixels are stored row by row as ARGB; alpha is dropped. There is no range check, so x and y
  // must lie within the picture last read.
  Rgb at(int x, int y) const {
    const uint32_t p = px_[static_cast<size_t>(y) * w_ + x];
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
  }
  // Layout position of a board cell.
  static int sx(int col) { return 150 + column_x(col); }
  // Board y grows upwards from the bottom edge and screen y downwards, hence the subtraction.
  static int sy(int row) { return 768 - row_y(row); }

  testpics::TempDir dir_;
  std::vector<uint32_t> px_;
  int w_ = 0, h_ = 0;
};

// Compares each channel separately. The tolerance takes up the rounding of blending and scaling; 0
// is used where the picture lands unblended.
void expect_near(const Rgb& got, const Rgb& want, int tolerance, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, tolerance) << what;
  EXPECT_NEAR(got.g, want.g, tolerance) << what;
  EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST_F(StoneDrawing, EachKindOfStoneShowsItsPictures) {
  Rig rig(false);
  StoneBoard.board_x = 150;
  rig.place(0, 2, 3);
  rig.place(2, 2, 14);
  rig.place(4, 2, 23);
  rig.place(6, 2, 65);
  rig.place(8, 2, 72);
  rig.place(0, 5, 2, 2);  // chains 1 and 2
  rig.place(2, 5, STONE_FLOOR);
  FrameClock.frame_count = 6;  // supergem cell 3; the bomb pulses at 0.2 + 0.2 sin 42
  draw();
  expect_near(at(sx(0), sy(2)), {200, 30, 0}, 2, "colour stone");
  // At 42 degrees the pulse is about 0.33 and is added over the stone: red 200 becomes 266 and
  // clips at 255, green 40 becomes about 53. The sample lies 20 px off the centre, because this
  // colour's eyes cover the centre itself.
  const float pulse = 0.2f + 0.2f * std::sin(42 * 3.14159265f / 180);
  expect_near(at(sx(2) + 20, sy(2) + 20), {std::min(255, int(200 * (1 + pulse))), int(40 * (1 + pulse)), 0}, 3,
              "bomb: its colour stone and the pulse");
  expect_near(at(sx(2), sy(2)), {255, 255, 255}, 1, "bomb of colour 4: both eyes at the centre");
  expect_near(at(sx(4), sy(2)), {0, 0, 100}, 1, "supergem cell 3");
  const Rgb colourer = at(sx(6), sy(2));
  EXPECT_GE(colourer.g, 200) << "colourer overlay and its pulse";
  EXPECT_GE(colourer.b, 50);
  // The overlay is 40 px wide and ends 20 px from the centre, while a stone reaches 36. At 30 px a
  // stone picture underneath would show.
  expect_near(at(sx(6) + 30, sy(2)), {0, 0, 0}, 0, "a colourer has no stone picture");
  expect_near(at(sx(8), sy(2)), {200, 200, 200}, 0, "granite with one crack");
  expect_near(at(sx(0) - 36 + 10, sy(5)), {255, 255, 255}, 0, "chain 1");
  expect_near(at(sx(0) - 36 + 35, sy(5)), {255, 255, 255}, 0, "chain 2");
  expect_near(at(sx(0) - 36 + 60, sy(5)), {200, 20, 0}, 0, "no chain 3");
  expect_near(at(sx(2), sy(5)), {60, 60, 60}, 0, "floor stone");
  // Shadows: 96 px under colour stones and bombs only, at half alpha.
  expect_near(at(sx(0) + 42, sy(2) + 42), {0, 0, 100}, 2, "shadow of a colour stone");
  expect_near(at(sx(2) + 42, sy(2) + 42), {0, 0, 100}, 2, "shadow of a bomb");
  for (int col : {4, 6, 8}) expect_near(at(sx(col) + 42, sy(2) + 42), {0, 0, 0}, 0, "no shadow " + std::to_string(col));
}

TEST_F(StoneDrawing, NoShadowsOnceTheLevelIsLost) {
  Rig rig(false);
  rig.place(3, 2, 5);
  GameSession.lost_counter = 1;
  draw();
  expect_near(at(sx(3) + 42, sy(2) + 42), {0, 0, 0}, 0, "shadow");
  expect_near(at(sx(3), sy(2)), {200, 50, 0}, 1, "stone");
}

// One factor, (5 - cooldown) / 5 and 0 from 5 upwards, drives both alpha and size. At cooldown 2
// it is 0.6: red 200 * 0.6 = 120 and half width 36 * 0.6 = 21.6.
TEST_F(StoneDrawing, TheHeldStoneGrowsAndFadesInOverTheLastFiveFrames) {
  struct Case {
    int cooldown;
    int centre_red;     // alpha x 200
    int half_width;     // of the drawn picture
  } cases[] = {{10, 0, 0}, {5, 0, 0}, {4, 40, 7}, {2, 120, 21}, {0, 200, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cooldown);
    Rig rig(false);
    const int held = rig.place(4, 6, 2);
    StoneBoard.cannon_stone = held;
    StoneBoard.cooldown = c.cooldown;
    StoneBoard.bob = 0;
    draw();
    EXPECT_NEAR(at(sx(4), sy(6)).r, c.centre_red, 1);
    if (c.half_width > 0) {
      EXPECT_GT(at(sx(4) + c.half_width - 2, sy(6)).r, 0);
      EXPECT_EQ(at(sx(4) + c.half_width + 2, sy(6)).r, 0);
    }
    EXPECT_EQ(at(sx(4) + 44, sy(6) + 44).b, 0) << "the held stone casts no shadow";
  }
}

TEST_F(StoneDrawing, AFlashBrightensAndFadesOverTenFrames) {
  Rig rig(false);
  const int s = rig.place(3, 3, 5);
  PlayerProfile.stone_flash[1][s] = 10;
  draw();
  EXPECT_EQ(PlayerProfile.stone_flash[1][s], 9);
  // The flash drops from 10 to 9 in this draw and adds the stone again at 9 / 10: green 50 + 45 =
  // 95, red clips at 255. The tenth draw brings it to 0 and shows the plain stone.
  expect_near(at(sx(3), sy(3)), {255, 50 + 45, 0}, 2, "drawn again additively at 0.9");
  for (int i = 0; i < 9; ++i) draw();
  EXPECT_EQ(PlayerProfile.stone_flash[1][s], 0);
  expect_near(at(sx(3), sy(3)), {200, 50, 0}, 1, "back to the plain stone");
}

TEST_F(StoneDrawing, TheGlintFlashesTheStonesOfItsColumnButNotTheFloorOrTheHeldStone) {
  Rig rig;
  const int low = rig.place(2, 1, 3);
  const int high = rig.place(2, 6, 4);
  const int other = rig.place(3, 1, 3);
  const int held = rig.place(2, 8, 5);
  StoneBoard.cannon_stone = held;
  // A stone flashes when the glint stands on its column centre. The flash starts at 10 and the
  // same draw already counts it down, so the checks see 9.
  StoneBoard.glint_x = column_x(2);
  draw();
  EXPECT_EQ(PlayerProfile.stone_flash[1][low], 9);
  EXPECT_EQ(PlayerProfile.stone_flash[1][high], 9);
  EXPECT_EQ(PlayerProfile.stone_flash[1][other], 0);
  EXPECT_EQ(PlayerProfile.stone_flash[1][held], 0);
  EXPECT_EQ(PlayerProfile.stone_flash[1][3], 0) << "the floor stone of the column";
}

TEST_F(StoneDrawing, AShakeOfFortyWobblesUnderFourPixelsAndRunsOut) {
  Rig rig(false);
  const int s = rig.place(5, 3, 1);
  PlayerProfile.stone_shake[1][s] = 40;
  std::set<int> lefts;
  for (int i = 0; i < 40; ++i) {
    draw();
    // Finds the stone's left edge by its red. The shadow reaches further left but has no red, so
    // it is skipped. At rest the edge is at sx(5) - 36 = 510, and the set collects the offsets
    // from there.
    int left = 0;
    while (left < 1024 && at(left, sy(3)).r == 0) ++left;
    lefts.insert(left - (sx(5) - 36));
  }
  EXPECT_EQ(PlayerProfile.stone_shake[1][s], 0);
  EXPECT_GT(lefts.size(), 1u) << "it moves";
  for (int d : lefts) EXPECT_LE(std::abs(d), 4) << d;
}

// Each colour's bomb has its two glowing eyes at its own mirrored places.
TEST_F(StoneDrawing, EveryBombsEyesStandWhereItsColourHasThem) {
  const struct {
    int type, dx, dy;  // the right eye from the drawn centre; the left mirrors it
  } eyes[] = {{11, 22, -11}, {12, 19, -2}, {13, 0, 0},  {14, 0, 0},  {15, 23, -3},
              {16, 0, 0},    {17, 18, -6}, {18, 14, -10}, {19, 18, 10}};
  for (const auto& e : eyes) {
    SCOPED_TRACE(e.type);
    Rig rig(false);
    rig.place(3, 3, e.type);
    draw();
    const Rgb white{255, 255, 255};
    expect_near(at(sx(3) - e.dx, sy(3) + e.dy), white, 0, "left eye");
    expect_near(at(sx(3) + e.dx, sy(3) + e.dy), white, 0, "right eye");
    if (e.dx != 0 || e.dy != 0) {
      // Blue is the channel to test: the stone and its pulse have none, while an eye is pure
      // white.
      EXPECT_LT(at(sx(3), sy(3)).b, 100) << "no eye at the centre";
    }
  }
}

TEST_F(StoneDrawing, BombEyesGlowOnlyAboveTheBottomRow) {
  Rig rig(false);
  const int high = rig.place(3, 3, 19);
  draw();
  expect_near(at(sx(3) - 18, sy(3) + 10), {255, 255, 255}, 0, "left eye of colour 9, 10 px below the centre");
  expect_near(at(sx(3) + 18, sy(3) + 10), {255, 255, 255}, 0, "right eye");
  EXPECT_LT(at(sx(3), sy(3)).b, 100) << "no eye at the centre";
  // Drops the glows of the first draw, so the pool holds just those of the 60 draws that follow.
  clear_glows();
  for (int i = 0; i < 60; ++i) draw();
  std::set<std::pair<int, int>> spots;
  int glows = 0;
  for (int g = 1; g <= GLOW_SLOTS; ++g)
    if (GlowPool.image[g] > 0) {
      ++glows;
      EXPECT_EQ(GlowPool.image[g], 9);
      spots.insert({int(GlowPool.x[g]), int(GlowPool.y[g])});
    }
  EXPECT_GT(glows, 5);
  // The spots are kept as a set, so many glows shrink to their distinct places, which must be
  // exactly the two eyes. Their image number, 9, is the bomb's colour.
  EXPECT_EQ(spots, (std::set<std::pair<int, int>>{{sx(3) - 18, sy(3) + 10}, {sx(3) + 18, sy(3) + 10}}));

  // A bomb drawn 72 px or less above the bottom edge spawns none.
  PlayerProfile.stone_type[1][high] = 0;
  const int low = rig.place(3, 0, 19);
  // Exactly 72 is the limit and still spawns nothing. The higher bomb was removed first, as its
  // glows would hide the result.
  PlayerProfile.stone_y[1][low] = 72;
  clear_glows();
  for (int i = 0; i < 60; ++i) draw();
  for (int g = 1; g <= GLOW_SLOTS; ++g) EXPECT_EQ(GlowPool.image[g], 0);
}

TEST_F(StoneDrawing, SupergemCellsCycleEveryTwoFrames) {
  Rig rig(false);
  rig.place(4, 3, 27);
  for (int f = 0; f <= 15; ++f) {
    FrameClock.frame_count = f;
    draw();
    // A cell lasts two frames and the cycle has seven cells, 0 to 6. Frames 14 and 15 give 14 / 2
    // % 7 = 0 and start again, so the eighth cell of the strip does not appear.
    EXPECT_EQ(at(sx(4), sy(3)).b, 30 * ((f / 2) % 7) + 10) << "frame " << f;
  }
}

TEST_F(StoneDrawing, TheBoardFadesInWithTheLayerAlphaAndTheFloorIsDrawnTwice) {
  Rig rig;
  rig.place(3, 2, 8);
  EffectPool.layer_alpha = 0.5f;
  draw();
  EXPECT_NEAR(at(sx(3), sy(2)).r, 100, 2);
  // The first pass leaves 60 * 0.5 = 30, the second 30 * 0.5 + 30 = 45. A floor drawn once would
  // read 30.
  EXPECT_NEAR(at(sx(5), sy(0)).r, 45, 2) << "60 at 0.5 over 60 at 0.5";
  EXPECT_NEAR(GetAlpha(), 0.5f, 1e-6) << "left at the layer alpha";
}

// A column counts as hidden when no stone in it stands above 44. Its top stone is then shown small
// and faint at the lower edge: column 3 ends at 8 and gets a mark, column 4 has a stone at 80 and
// gets none.
TEST_F(StoneDrawing, HiddenColumnTopsShowBelowTheFrameWhenScrolledFarDown) {
  Rig rig(false);
  StoneBoard.base_line = -64;
  add_stone(column_x(3), -64, STONE_FLOOR, 0);
  add_stone(column_x(3), 8, 5, 0);
  add_stone(column_x(4), 8, 6, 0);
  add_stone(column_x(4), 80, 7, 0);  // this column still shows a stone
  add_stone(column_x(6), 8, 72, 0);
  // draw() is not used in this test, so the highest slot has to be brought up to date before the
  // direct call.
  update_highest();
  Cls();
  draw_hidden_column_tops();
  read();
  // The floor stone at -64 lies in the same column, but the stone above it gives the picture: 200
  // * 0.3 = 60 and 50 * 0.3 = 15. At half size the mark reaches 18 px from its centre, so 20 px is
  // clear.
  expect_near(at(sx(3), 668), {60, 15, 0}, 2, "colour 5 at 0.3, additive");
  expect_near(at(sx(3) + 20, 668), {0, 0, 0}, 0, "at half size");
  expect_near(at(sx(4), 668), {0, 0, 0}, 0, "column with a stone above 44");
  expect_near(at(sx(6), 668), {60, 60, 60}, 2, "granite of its crack count");
  StoneBoard.base_line = 44;
  Cls();
  draw_hidden_column_tops();
  read();
  expect_near(at(sx(3), 668), {0, 0, 0}, 0, "not scrolled far enough");
}

TEST_F(StoneDrawing, ArrowsStandOverTheAimedColumnInTheHeldColour) {
  Rig rig(false);
  const int held = rig.place(0, 8, 6);
  StoneBoard.cannon_stone = held;
  // aim_x is measured from the board's left edge, whereas cannon_x on the next line is a layout
  // position. Column 7 is drawn at 690 and the beam covers 252 to 348, so arrows and beam do not
  // overlap.
  StoneBoard.aim_x = column_x(7);
  StoneBoard.cannon_x = 300;
  StoneBoard.bob = 0;
  GameSession.game_frame = 300;  // p = 0: arrow 1 at 0.7, the others at 0.4
  Cls();
  drawarrow();
  read();
  for (int y : {150, 175, 200}) expect_near(at(sx(7), y), {60, 250, 250}, 1, "arrow at " + std::to_string(y));
  // The arrow picture is 20 px wide: 0.7 makes it reach 7 px from the centre and 0.4 makes it
  // reach 4, so a sample at 6 px tells the two sizes apart.
  EXPECT_NE(at(sx(7) + 6, 150).g, 0) << "arrow 1 at 0.7 is 14 px wide";
  EXPECT_EQ(at(sx(7) + 6, 175).g, 0) << "arrow 2 at 0.4 is 8 px wide";
  expect_near(at(300, 60), {0, 90, 0}, 0, "the beam hangs from y 40 under the cannon");
  expect_near(at(300, 30), {0, 0, 0}, 0, "above the beam");
  PopupState.level = 3;
  Cls();
  drawarrow();
  read();
  expect_near(at(sx(7), 150), {0, 0, 0}, 0, "nothing while a popup shows");
}

// The preview scales the board by 0.3, so cells are 72 * 0.3 = 21.6 px apart, counted from the
// given centre point.
TEST_F(StoneDrawing, ThePreviewDrawsTheLevelSmallAroundItsPoint) {
  // Slot numbers decide the colourers' colours below, so the shared preview table has to start
  // empty. It is emptied again at the end for the tests that follow.
  StonePreviews = StonePreviewsRecord{};
  const int o = 7;
  for (int j = 0; j < 10; ++j) add_preview_stone(o, column_x(j), 80, STONE_FLOOR, 0);  // slots 1..10
  add_preview_stone(o, column_x(2), row_y(1), 3, 0);                                  // 11
  add_preview_stone(o, column_x(3), row_y(1), 63, 0);                                 // 12: slot colour 1
  add_preview_stone(o, column_x(4), row_y(1), 63, 0);                                 // 13: slot colour 2
  add_preview_stone(o, column_x(5), row_y(1), 15, 0);                                 // 14: a bomb, not drawn
  add_preview_stone(o, column_x(6), row_y(1), 25, 0);                                 // 15: supergem cell 1
  add_preview_stone(o, column_x(7), row_y(1), 73, 0);                                 // 16: granite without cracks
  add_preview_stone(o, column_x(2), row_y(3), 9, 0);                                  // 17
  Cls();
  draw_preview_kalder(512, 384, o);
  read();
  // Column 2 gives 512 - 94.2 + 43.2 = 461. Rounding picks the pixel nearest to each scaled
  // centre.
  auto px = [](int j) { return int(std::lround(512 - 94.2 + 21.6 * j)); };
  auto py = [](int r) { return int(std::lround(384 + 159 - 21.6 * r)); };
  expect_near(at(px(2), py(1)), {200, 30, 0}, 1, "colour stone");
  expect_near(at(px(3), py(1)), {0, 200, 10}, 1, "colourer in its slot's colour");
  expect_near(at(px(4), py(1)), {0, 200, 20}, 1, "colourer in its slot's colour");
  expect_near(at(px(5), py(1)), {0, 0, 0}, 0, "bomb");
  expect_near(at(px(6), py(1)), {0, 0, 40}, 1, "supergem");
  expect_near(at(px(7), py(1)), {150, 150, 150}, 0, "granite");
  expect_near(at(px(2), py(3)), {200, 90, 0}, 1, "row 3");
  expect_near(at(px(0), py(0)), {0, 0, 0}, 0, "the floor is not drawn");
  // A stone reaches 10.8 px from its centre, so 12 px is just outside. The neighbour in column 3
  // is a colourer whose overlay is 12 px wide at this scale, which leaves a gap here; a full stone
  // there would cover this pixel.
  expect_near(at(px(2) + 12, py(1)), {0, 0, 0}, 0, "at 0.3 a stone is 21.6 px wide");
  StonePreviews = StonePreviewsRecord{};
}

}  // namespace
