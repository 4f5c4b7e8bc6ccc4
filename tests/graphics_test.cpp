// Drawing state, blends, transforms, clip and virtual resolution, checked on
// the pixels SDL's software renderer leaves in the back buffer, and our own
// software loops against SDL's drawing of the same.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/probe.h"
#include "platform/video.h"
#include "tests/support/pictures.h"

using testpics::argb;

namespace {

// Signed ints rather than bytes, so that At can return -1 for a pixel it could not read and
// expected values can be compared without wrapping.
struct Rgb {
  int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The pictures are written to a temporary folder once per suite, while the display and the two
// most used pictures are made afresh for each test. Tests draw, then read single pixels through At
// or Lit. Most pictures are plain white, because the drawing colour multiplies the picture's own
// and white therefore shows the drawing colour unchanged.
class GraphicsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The hint has to be set before SetUp opens the first display, since the renderer is chosen at
    // that point. Exact pixel comparisons depend on it: a graphics card may round blends and edges
    // differently.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    dir_ = new testpics::TempDir();
    const auto& d = dir_->path();
    // White at 200 x 100 is exactly the back buffer SetUp opens, which lets Background cover it
    // with one draw at scale 1.
    testpics::write_png_rgba(d / "white.png", 200, 100, testpics::filled(200, 100, argb(255, 255, 255)));
    testpics::write_png_rgba(d / "square.png", 10, 10, testpics::filled(10, 10, argb(255, 255, 255)));
    testpics::write_png_rgba(d / "bar.png", 10, 2, testpics::filled(10, 2, argb(255, 255, 255)));
    testpics::write_png_rgba(d / "long.png", 20, 6, testpics::filled(20, 6, argb(255, 255, 255)));
    testpics::write_png_rgba(d / "odd.png", 5, 3, testpics::filled(5, 3, argb(255, 255, 255)));
    testpics::write_png_rgba(d / "mid.png", 10, 6, testpics::filled(10, 6, argb(255, 255, 255)));
    // Quadrants: red top left, green top right, blue bottom left, white bottom right.
    testpics::Argb q = testpics::filled(4, 4, argb(255, 255, 255));
    testpics::fill_rect(q, 4, 0, 0, 2, 2, argb(255, 0, 0));
    testpics::fill_rect(q, 4, 2, 0, 2, 2, argb(0, 255, 0));
    testpics::fill_rect(q, 4, 0, 2, 2, 2, argb(0, 0, 255));
    testpics::write_png_rgba(d / "quad.png", 4, 4, q);
    testpics::write_png_rgba(d / "halfalpha.png", 10, 10, testpics::filled(10, 10, argb(255, 255, 255, 128)));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    // The order matters: the folder must be known before LoadImage gets bare file names, and the
    // automatic handle must be off before the pictures load, because a picture takes its handle
    // when it is loaded. A test that ended with the handle centred would otherwise shift white_
    // and square_ here.
    SetProgramFolder(dir_->path());
    SetAutoMidHandle(0);
    ASSERT_EQ(OpenGraphics(200, 100, 0), 1);
    ResetState();
    Cls();
    white_ = LoadImage(U"white.png");
    square_ = LoadImage(U"square.png");
    ASSERT_TRUE(white_);
    ASSERT_TRUE(square_);
  }

  // Covers colour, alpha, blend, scale and rotation only. The viewport and the virtual resolution
  // stay as they are, so a test that changes them between its cases has to put them back itself.
  static void ResetState() {
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetBlend(ALPHABLEND);
    SetScale(1, 1);
    SetRotation(0);
  }

  // Fills the whole back buffer with one colour.
  void Background(int r, int g, int b) {
    // SOLIDBLEND makes the result independent of what was in the buffer. The helper ends in
    // ResetState, so a caller sets its own blend, colour and alpha after calling it, not before.
    SetBlend(SOLIDBLEND);
    SetColor(r, g, b);
    // The two factors multiply to virtual size / 200 and virtual size / 100, the scale that
    // stretches white_ over the whole layout. With a 640 x 384 buffer and no separate virtual size
    // that is 3.2 and 3.84. With a virtual 100 x 50 on a 200 x 100 buffer it is 0.5 each: 200 *
    // 0.5 = 100 layout units, the full width.
    const float sx = GraphicsWidth() / 200.0f, sy = GraphicsHeight() / 100.0f;
    float vx = VirtualWidth() / GraphicsWidth(), vy = VirtualHeight() / GraphicsHeight();
    SetScale(sx * vx, sy * vy);
    DrawImage(white_, 0, 0);
    ResetState();
  }

  // Each call copies the whole back buffer to look at one pixel, which is fine for a few probes
  // but slow in a loop over pixels; the tests that compare whole pictures read the buffer once
  // instead. The rows lie one after another without padding, and the alpha byte is dropped.
  Rgb At(int x, int y) {
    std::vector<uint32_t> px;
    // Starting from 0 means that a read which leaves the size alone ends in the out-of-range
    // branch below and never indexes an empty vector.
    int w = 0, h = 0;
    EXPECT_TRUE(ReadBackBuffer(px, w, h));
    if (x < 0 || y < 0 || x >= w || y >= h) {
      ADD_FAILURE() << "pixel " << x << "," << y << " outside " << w << "x" << h;
      return {-1, -1, -1};
    }
    const uint32_t p = px[static_cast<size_t>(y) * w + x];
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
  }

  // The value At gives for a pixel outside the buffer sums to -3 and so counts as dark. An
  // EXPECT_FALSE on such a pixel does not pass unnoticed, because At has already recorded a
  // failure.
  bool Lit(int x, int y) {
    const Rgb c = At(x, y);
    return c.r + c.g + c.b > 0;
  }

  // Uses EXPECT rather than ASSERT so that all three channels are reported together. The tolerance
  // is inclusive, and 0 asks for the exact value.
  static void ExpectNear(const Rgb& got, const Rgb& want, int tolerance, const char* what) {
    EXPECT_NEAR(got.r, want.r, tolerance) << what << " got " << got;
    EXPECT_NEAR(got.g, want.g, tolerance) << what << " got " << got;
    EXPECT_NEAR(got.b, want.b, tolerance) << what << " got " << got;
  }

  static testpics::TempDir* dir_;
  TImage white_, square_;
};

// One pointer serves the derived fixture as well. GoogleTest sets up and tears down each suite
// separately and runs one suite at a time, so OwnDrawingTest gets a folder of its own after or
// before this one, never at the same moment.
testpics::TempDir* GraphicsTest::dir_ = nullptr;

TEST_F(GraphicsTest, DrawingWithoutDisplayDoesNothingAndPicturesWaitForIt) {
  // SetUp has already opened a display; closing it gives the state in which a program calls
  // drawing functions too early. The calls below must return without a renderer and leave nothing
  // behind that disturbs the display opened afterwards.
  CloseGraphics();
  TImage early = LoadImage(U"square.png");  // before any renderer exists
  ASSERT_TRUE(early);
  std::vector<uint32_t> px;
  int w = 1, h = 1;
  Cls();
  SetViewport(0, 0, 10, 10);
  SetVirtualResolution(100, 100);
  DrawImage(early, 5, 5);
  Flip(1);
  EXPECT_FALSE(ReadBackBuffer(px, w, h));
  EXPECT_EQ(GraphicsWidth(), 0);

  ASSERT_EQ(OpenGraphics(200, 100, 0), 1);
  SetColor(255, 255, 255);
  DrawImage(early, 5, 5);
  ExpectNear(At(5, 5), {255, 255, 255}, 0, "drawn once the display exists");
  ExpectNear(At(15, 5), {0, 0, 0}, 0, "outside");
  // square_ got its texture on the old renderer's generation: still drawable.
  DrawImage(square_, 50, 50);
  EXPECT_TRUE(Lit(55, 55));
}

TEST_F(GraphicsTest, ColourComponentsClampTo0And255) {
  struct Case {
    int r, g, b;
    Rgb want;
  } cases[] = {
      {256, -16, 128, {255, 0, 128}},  // what the screen fade passes
      {-1, 300, 255, {0, 255, 255}},
      {100, 200, 50, {100, 200, 50}},
      {0, 0, 0, {0, 0, 0}},
  };
  // Values are pinned to the nearest end of the range and not wrapped: 256 becomes 255 where a
  // cast to a byte would give 0, and -16 becomes 0 where it would give 240.
  for (const Case& c : cases) {
    Cls();
    SetColor(c.r, c.g, c.b);
    DrawImage(square_, 20, 20);
    ExpectNear(At(25, 25), c.want, 0, "colour");
    int r, g, b;
    GetColor(r, g, b);
    // The getter reports the clamped components, so after SetColor(256, -16, 128) it must give
    // 255, 0, 128. GetAlpha behaves differently and returns what was set.
    ExpectNear({r, g, b}, c.want, 0, "GetColor");
  }
}

TEST_F(GraphicsTest, AlphaBlendMixesAndAlphaClampsWhileGetAlphaKeepsTheValue) {
  struct Case {
    float alpha;
    Rgb want;  // blue over red (200, 0, 0)
  } cases[] = {
      {0.25f, {150, 0, 64}},
      {0.5f, {100, 0, 128}},
      {1.7f, {0, 0, 255}},    // drawn as 1
      {-0.5f, {200, 0, 0}},  // drawn as 0
  };
  // The expected values are source * alpha + ground * (1 - alpha). At 0.25 red keeps 200 * 0.75 =
  // 150 and blue gains 255 * 0.25 = 63.75, so 64. The tolerance of 2 leaves room for alpha being
  // turned into a byte and for rounding in the blend.
  for (const Case& c : cases) {
    Background(200, 0, 0);
    SetColor(0, 0, 255);
    SetAlpha(c.alpha);
    EXPECT_FLOAT_EQ(GetAlpha(), c.alpha);
    DrawImage(square_, 20, 20);
    ExpectNear(At(25, 25), c.want, 2, "alpha blend");
    ExpectNear(At(35, 25), {200, 0, 0}, 0, "beside the picture");
  }
  // The picture's own alpha times the drawing alpha.
  Background(200, 0, 0);
  // Background has just reset the colour to white, so the picture is drawn untinted here.
  SetAlpha(0.5f);
  DrawImage(LoadImage(U"halfalpha.png"), 20, 20);
  // The two alphas multiply to 128 / 255 * 0.5, about a quarter. Red moves a quarter of the way
  // from 200 to 255, which is 213 in whole numbers, and green and blue rise from 0 to about 64.
  ExpectNear(At(25, 25), {200 + (255 - 200) / 4, 64, 64}, 3, "picture alpha 128 at alpha 0.5");
}

TEST_F(GraphicsTest, AdditiveBlendAddsSourceTimesAlpha) {
  struct Case {
    Rgb below, colour;
    float alpha;
    Rgb want;
  } cases[] = {
      {{100, 50, 0}, {100, 100, 100}, 0.5f, {150, 100, 50}},
      {{100, 50, 0}, {100, 100, 100}, 1.0f, {200, 150, 100}},
      {{200, 200, 10}, {255, 100, 0}, 1.0f, {255, 255, 10}},  // saturates
      {{10, 20, 30}, {255, 255, 255}, 0.0f, {10, 20, 30}},
  };
  // Each channel is ground + colour * alpha, and the ground is not dimmed. In the first case red
  // is 100 + 100 * 0.5 = 150; in the third 200 + 100 = 300 stops at 255, while blue stays at 10
  // because the colour has none.
  for (const Case& c : cases) {
    Background(c.below.r, c.below.g, c.below.b);
    SetBlend(LIGHTBLEND);
    EXPECT_EQ(GetBlend(), LIGHTBLEND);
    SetColor(c.colour.r, c.colour.g, c.colour.b);
    SetAlpha(c.alpha);
    DrawImage(square_, 20, 20);
    ExpectNear(At(25, 25), c.want, 2, "additive");
  }
}

TEST_F(GraphicsTest, SolidBlendIgnoresAlpha) {
  // Alpha 0 is the telling case: in ALPHABLEND the square would vanish, here it must paint at full
  // strength.
  for (float alpha : {0.0f, 0.2f, 1.0f}) {
    Background(200, 0, 0);
    SetBlend(SOLIDBLEND);
    SetColor(10, 200, 30);
    SetAlpha(alpha);
    DrawImage(square_, 20, 20);
    ExpectNear(At(25, 25), {10, 200, 30}, 0, "solid");
    // A half-transparent picture is copied, not blended.
    DrawImage(LoadImage(U"halfalpha.png"), 40, 20);
    // The picture is white with alpha 128 and the colour multiplies the white, so a copy gives
    // exactly 10, 200, 30. Any trace of the red ground would mean that the picture's alpha was
    // used.
    ExpectNear(At(45, 25), {10, 200, 30}, 0, "solid over picture alpha");
  }
}

// The quadrant picture: red top left, green top right, blue bottom left.
struct TransformCase {
  // The name goes into the trace of a failing case. mid_handle has to be known before the picture
  // is loaded, and the last probe of each case is a pixel just outside the drawn picture, which
  // catches a result that is shifted or too large.
  const char* name;
  float sx, sy, rotation;
  bool mid_handle;
  struct Probe {
    int x, y;
    Rgb want;
  } probes[4];
};

TEST_F(GraphicsTest, ScaleMirrorsAndRotationTurnsClockwiseAboutTheHandle) {
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, black{0, 0, 0};
  // With a scale of -1, picture column u spans x - u down to x - u - 1. Drawn at x = 20, column 0
  // therefore fills pixel 19, column 2 fills pixel 17, and pixel 20 stays black. At -2 column 0
  // fills pixels 19 and 18, and column 2 fills 15 and 14.
  const TransformCase cases[] = {
      {"plain", 1, 1, 0, false, {{20, 10, red}, {22, 10, green}, {20, 12, blue}, {19, 10, black}}},
      {"mirror x", -1, 1, 0, false, {{19, 10, red}, {17, 10, green}, {19, 12, blue}, {20, 10, black}}},
      {"mirror y", 1, -1, 0, false, {{20, 9, red}, {22, 9, green}, {20, 7, blue}, {20, 10, black}}},
      {"mirror both x2", -2, -2, 0, false, {{18, 8, red}, {14, 8, green}, {18, 4, blue}, {21, 8, black}}},
      // (u, v) -> (x - v, y + u): the top edge turns down the left side.
      {"quarter turn", 1, 1, 90, false, {{19, 10, red}, {19, 13, green}, {16, 10, blue}, {21, 10, black}}},
      // Scaled pictures are filtered: probe inside each quadrant.
      {"quarter turn x2", 2, 2, 90, false, {{18, 11, red}, {18, 15, green}, {14, 11, blue}, {21, 11, black}}},
      {"turn back", 1, 1, -90, false, {{20, 9, red}, {20, 7, green}, {22, 9, blue}, {19, 9, black}}},
      // About the centre: red lands bottom right.
      {"half turn mid", 1, 1, 180, true, {{21, 11, red}, {19, 11, green}, {21, 9, blue}, {22, 11, black}}},
      {"mirror x mid", -1, 1, 0, true, {{21, 8, red}, {19, 8, green}, {21, 10, blue}, {22, 10, black}}},
  };
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The picture is loaded again for each case because the switch acts at loading time. When it
    // is on, the 4 x 4 picture gets the handle 2, 2 and turns and mirrors about its centre;
    // otherwise it does so about its top left corner.
    SetAutoMidHandle(c.mid_handle ? 1 : 0);
    TImage quad = LoadImage(U"quad.png");
    ASSERT_TRUE(quad);
    Cls();
    SetScale(c.sx, c.sy);
    SetRotation(c.rotation);
    DrawImage(quad, 20, 10);
    for (const auto& p : c.probes) {
      std::string where = std::to_string(p.x) + "," + std::to_string(p.y);
      ExpectNear(At(p.x, p.y), p.want, 0, where.c_str());
    }
    // Exact comparison is right here: the getters must return the very floats that were set,
    // negative scales and angles included.
    float sx, sy;
    GetScale(sx, sy);
    EXPECT_EQ(sx, c.sx);
    EXPECT_EQ(sy, c.sy);
    EXPECT_EQ(GetRotation(), c.rotation);
    ResetState();
  }
}

TEST_F(GraphicsTest, FreeAnglesTurnClockwise) {
  TImage bar = LoadImage(U"long.png");  // 20 x 6
  // The handle sits in the middle of the left edge, so the bar swings around 50, 50 like the hand
  // of a clock. The probes lie 17 pixels out: 50 + 17 * cos 45 is about 62. As y grows downwards,
  // a clockwise turn of 45 degrees ends at 62, 62 and one of -45 at 62, 38.
  SetImageHandle(bar, 0, 3);
  struct Case {
    float angle;
    int x, y;          // on the turned bar near its far end
    int off_x, off_y;  // where the other direction would put it
  } cases[] = {{45, 62, 62, 62, 38}, {-45, 62, 38, 62, 62}, {135, 38, 62, 62, 62}};
  for (const Case& c : cases) {
    Cls();
    SetRotation(c.angle);
    DrawImage(bar, 50, 50);
    EXPECT_TRUE(Lit(c.x, c.y)) << c.angle;
    EXPECT_FALSE(Lit(c.off_x, c.off_y)) << c.angle;
    EXPECT_FALSE(Lit(65, 50)) << c.angle;  // the unturned bar
  }
}

TEST_F(GraphicsTest, AutoMidHandleCentresPicturesLoadedWhileOn) {
  // The switch affects pictures loaded from now on and leaves white_ and square_ with the handles
  // they have. It is turned off again before the third load to show that the same file then gets
  // the handle 0, 0.
  SetAutoMidHandle(1);
  EXPECT_EQ(GetAutoMidHandle(), 1);
  TImage mid = LoadImage(U"mid.png");  // 10 x 6
  TImage odd = LoadImage(U"odd.png");  // 5 x 3
  SetAutoMidHandle(0);
  TImage plain = LoadImage(U"mid.png");
  ASSERT_TRUE(mid && odd && plain);
  EXPECT_FLOAT_EQ(ImageHandleX(mid), 5);
  EXPECT_FLOAT_EQ(ImageHandleY(mid), 3);
  // Odd sizes must keep the half: whole-number division would give 2 and 1, and the picture would
  // turn about a point beside its centre.
  EXPECT_FLOAT_EQ(ImageHandleX(odd), 2.5f);
  EXPECT_FLOAT_EQ(ImageHandleY(odd), 1.5f);
  EXPECT_FLOAT_EQ(ImageHandleX(plain), 0);
  EXPECT_FLOAT_EQ(ImageHandleY(plain), 0);

  DrawImage(mid, 50, 50);  // covers 45..54 x 47..52
  EXPECT_TRUE(Lit(45, 47));
  EXPECT_TRUE(Lit(54, 52));
  EXPECT_FALSE(Lit(44, 50));
  EXPECT_FALSE(Lit(55, 50));
  EXPECT_FALSE(Lit(50, 46));
  EXPECT_FALSE(Lit(50, 53));
  Cls();
  DrawImage(plain, 50, 50);
  EXPECT_TRUE(Lit(50, 50));
  EXPECT_FALSE(Lit(49, 50));

  // A handle set later moves the picture.
  SetImageHandle(plain, 10, 6);
  Cls();
  DrawImage(plain, 50, 50);
  EXPECT_TRUE(Lit(40, 44));
  EXPECT_TRUE(Lit(49, 49));
  EXPECT_FALSE(Lit(50, 50));
}

TEST_F(GraphicsTest, ViewportClipsInLayoutUnits) {
  struct Case {
    float vw, vh;  // virtual resolution (the back buffer is 200 x 100)
    int x, y, w, h;
  } cases[] = {{200, 100, 10, 20, 30, 40}, {100, 50, 5, 10, 15, 20}};
  for (const Case& c : cases) {
    SetVirtualResolution(c.vw, c.vh);
    Cls();
    // Viewport values are in layout units and get the same factors as pictures. In the second case
    // the factor is 2 both ways, so 5, 10, 15, 20 becomes pixels from 10, 20 with a size of 30 x
    // 40, the same area as in the first case.
    SetViewport(c.x, c.y, c.w, c.h);
    // At this scale the picture reaches far beyond the back buffer on the right and at the bottom,
    // so any edge found below comes from the viewport and not from the picture.
    SetScale(2, 2);
    DrawImage(white_, 0, 0);
    // Both cases clip to back-buffer pixels 10..39 x 20..59.
    EXPECT_TRUE(Lit(10, 20)) << c.vw;
    EXPECT_TRUE(Lit(39, 59)) << c.vw;
    EXPECT_FALSE(Lit(9, 30)) << c.vw;
    EXPECT_FALSE(Lit(40, 30)) << c.vw;
    EXPECT_FALSE(Lit(20, 19)) << c.vw;
    EXPECT_FALSE(Lit(20, 60)) << c.vw;
    SetScale(1, 1);
  }
  // An empty viewport draws nothing; Cls clears everything whatever the clip.
  SetVirtualResolution(200, 100);
  Background(0, 0, 200);
  // A width of 0 must let nothing through and must not be read as having no clip. The square would
  // cover 10..19 both ways, so white at 12, 12 would show that the clip had been dropped.
  SetViewport(10, 10, 0, 5);
  DrawImage(square_, 10, 10);
  ExpectNear(At(12, 12), {0, 0, 200}, 0, "empty viewport");
  SetViewport(10, 10, 5, 5);
  Cls();
  ExpectNear(At(100, 50), {0, 0, 0}, 0, "cleared outside the viewport");
}

TEST_F(GraphicsTest, VirtualResolutionStretchesEachAxisByItsOwnFactor) {
  // The factors are back buffer / virtual size, 200 / 100 = 2 across and 100 / 100 = 1 down.
  // Position and size are both multiplied: the square at 10 starts at pixel 20 and is 20 pixels
  // wide but still 10 high.
  SetVirtualResolution(100, 100);  // x2 across, x1 down
  EXPECT_FLOAT_EQ(VirtualWidth(), 100);
  EXPECT_FLOAT_EQ(VirtualHeight(), 100);
  DrawImage(square_, 10, 10);  // back-buffer 20..39 x 10..19
  EXPECT_TRUE(Lit(20, 10));
  EXPECT_TRUE(Lit(39, 19));
  EXPECT_FALSE(Lit(19, 15));
  EXPECT_FALSE(Lit(40, 15));
  EXPECT_FALSE(Lit(30, 20));

  // Turned a quarter: the bar's length runs down (x1), its width across (x2).
  Cls();
  // The turn happens in layout units and the stretch comes after it. The turned bar covers 48..50
  // x 50..60 in the layout, and doubling only x gives pixels 96..99 x 50..59. Stretching the
  // picture before turning it would make the bar 20 pixels long downwards.
  SetRotation(90);
  DrawImage(LoadImage(U"bar.png"), 50, 50);  // 10 x 2 -> 96..99 x 50..59
  EXPECT_TRUE(Lit(96, 50));
  EXPECT_TRUE(Lit(99, 59));
  EXPECT_FALSE(Lit(95, 55));
  EXPECT_FALSE(Lit(100, 55));
  EXPECT_FALSE(Lit(97, 60));

  // Reopening the display starts again from the back-buffer size.
  OpenGraphics(200, 100, 0);
  EXPECT_FLOAT_EQ(VirtualWidth(), 200);
}

// Pictures with clear margins and opaque bands are drawn in parts at one to
// one; every pixel must come out as a single copy of the whole frame gives.
TEST_F(GraphicsTest, OneToOneDrawsMatchAPlainCopyOfTheWholeFrame) {
  // The pixels are kept in memory beside the file, because the same data is written as a PNG for
  // LoadImage and uploaded unchanged as the reference texture.
  struct Pic {
    const char* name;
    int w, h;
    testpics::Argb px;
  };
  std::vector<Pic> pics;
  {
    // A background layer: clear sky, a soft ridge, a wide opaque band, a
    // translucent strip and clear rows again.
    Pic layer{"layer", 180, 140, testpics::filled(180, 140, argb(0, 0, 0, 0))};
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 180; ++x) {
        // The ridge height varies from 14 to 22 between columns. At x = 0 it is 14, and row 19
        // gets alpha 40 + 5 * 25 = 165; at x = 1 it is 21, so clear pixels meet the opaque band
        // directly. Neighbouring columns thus change between clear, soft and opaque at different
        // rows.
        const int ridge = 14 + (x * 7) % 9;
        int a = 0;
        if (y >= ridge && y < 20) a = 40 + (y - ridge) * 25;
        if (y >= 20 && y < 120) a = 255;
        if (y >= 120 && y < 130) a = (x % 3 == 0) ? 0 : 90 + x % 100;
        layer.px[static_cast<size_t>(y) * 180 + x] = argb(30 + x % 200, 90 + y % 100, (x * y) % 256, a);
      }
    pics.push_back(layer);
    // A sprite: clear margins on every side, soft edge, no opaque row.
    Pic sprite{"sprite", 40, 30, testpics::filled(40, 30, argb(0, 0, 0, 0))};
    // Alpha runs from 60 + 9 * 5 = 105 at the left edge to 60 + 32 * 5 = 220 at the right, so no
    // pixel inside the sprite is fully opaque and each one has to be blended.
    for (int y = 6; y < 25; ++y)
      for (int x = 9; x < 33; ++x) sprite.px[static_cast<size_t>(y) * 40 + x] = argb(250, x * 6, y * 8, 60 + x * 5);
    pics.push_back(sprite);
    // The colour under alpha 0 matters. With SOLIDBLEND a plain copy writes 200, 100, 50 although
    // the picture is clear, so leaving out clear parts is correct only for the two other blends.
    pics.push_back({"clear", 16, 16, testpics::filled(16, 16, argb(200, 100, 50, 0))});
    pics.push_back({"opaque", 30, 20, testpics::filled(30, 20, argb(20, 40, 60))});
  }
  struct Blend {
    int mode;
    SDL_BlendMode sdl;
  } blends[] = {{ALPHABLEND, SDL_BLENDMODE_BLEND}, {LIGHTBLEND, SDL_BLENDMODE_ADD}, {SOLIDBLEND, SDL_BLENDMODE_NONE}};
  struct Look {
    float alpha;
    Rgb colour;
  } looks[] = {{1, {255, 255, 255}}, {1, {160, 80, 255}}, {0.5f, {255, 255, 255}}, {0.3f, {100, 200, 30}}};
  // The spots cover whole and fractional positions and each side of the back buffer. A part that
  // is cut off must still take its pixels from the right place in the picture.
  struct Spot {
    float x, y;
    bool narrow;  // clip to a viewport inside the picture
  } spots[] = {{0, 0, false}, {10.4f, 5.6f, false}, {-30, -50, false}, {50, -20, false}, {150, 70, false},
               {5, 5, true}};
  // The renderer belongs to the platform code and is only borrowed. It and the textures made on it
  // stay usable here because the display is not reopened during the test.
  SDL_Renderer* r = PlatformRenderer();
  // The viewport is opened first, since the case before may have narrowed it and the ground would
  // then keep old pixels. The second draw stretches the 4 x 4 picture by 50 and 25 to exactly 200
  // x 100.
  auto ground = [&] {
    SetViewport(0, 0, 200, 100);
    SetBlend(SOLIDBLEND);
    SetScale(1, 1);
    SetColor(255, 255, 255);
    DrawImage(LoadImage(U"quad.png"), 0, 0);  // some colour to blend onto
    SetScale(50, 25);
    DrawImage(LoadImage(U"quad.png"), 0, 0);
    ResetState();
  };
  auto read = [&] {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadBackBuffer(px, w, h));
    return px;
  };
  for (const Pic& pic : pics) {
    const std::string file = std::string(pic.name) + "_121.png";
    ASSERT_TRUE(testpics::write_png_rgba(dir_->path() / file, pic.w, pic.h, pic.px));
    TImage image = LoadImage(FromLatin1(file));
    ASSERT_TRUE(image);
    SDL_Texture* ref = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, pic.w, pic.h);
    ASSERT_NE(ref, nullptr);
    // The row length is given in bytes, 4 for each ARGB pixel. The texture has the same pixel
    // layout as the vector, so the data goes in without conversion.
    SDL_UpdateTexture(ref, nullptr, pic.px.data(), pic.w * 4);
    for (const Blend& b : blends)
      for (const Look& look : looks)
        for (const Spot& spot : spots) {
          SCOPED_TRACE(testing::Message() << pic.name << " blend " << b.mode << " alpha " << look.alpha << " colour "
                                          << look.colour << " at " << spot.x << "," << spot.y
                                          << (spot.narrow ? " narrowed" : ""));
          auto state = [&] {
            SetViewport(spot.narrow ? 12 : 0, spot.narrow ? 15 : 0, spot.narrow ? 100 : 200, spot.narrow ? 40 : 100);
            SetBlend(b.mode);
            SetAlpha(look.alpha);
            SetColor(look.colour.r, look.colour.g, look.colour.b);
          };
          ground();
          state();
          DrawImage(image, spot.x, spot.y);
          const std::vector<uint32_t> drawn = read();
          ground();
          state();  // the same clip on the renderer
          SDL_SetTextureBlendMode(ref, b.sdl);
          SDL_SetTextureColorMod(ref, look.colour.r, look.colour.g, look.colour.b);
          // SDL takes alpha as a byte, so the reference must be rounded as the drawing under test
          // is expected to be: 0.5 gives 127.5 and then 128, and 0.3 gives 77. Cutting off the
          // fraction would give 127 and 76 and make blended pixels differ.
          SDL_SetTextureAlphaMod(ref, static_cast<Uint8>(std::lround(look.alpha * 255)));
          // Positions go to the nearest whole pixel: 10.4, 5.6 becomes 10, 6. Cutting off the
          // fraction would put the reference one row too high.
          const SDL_Rect dst{static_cast<int>(std::round(spot.x)), static_cast<int>(std::round(spot.y)), pic.w, pic.h};
          SDL_RenderCopy(r, ref, nullptr, &dst);
          const std::vector<uint32_t> copied = read();
          ASSERT_EQ(drawn.size(), copied.size());
          size_t differ = 0, first = 0;
          // The mask leaves out alpha, which is not part of what is seen. The counter is only
          // raised for pixels that differ, so the test against 0 is true once and first keeps the
          // earliest index. Dividing by the width of 200 turns it back into a position.
          for (size_t i = 0; i < drawn.size(); ++i)
            if ((drawn[i] & 0xFFFFFFu) != (copied[i] & 0xFFFFFFu) && differ++ == 0) first = i;
          EXPECT_EQ(differ, 0u) << "first at " << first % 200 << "," << first / 200;
        }
    SDL_DestroyTexture(ref);
  }
  ResetState();
  // ResetState does not touch the viewport, and the last spot leaves it narrowed.
  SetViewport(0, 0, 200, 100);
}

// Our own software loops against SDL's software renderer drawing the same:
// every pixel must come out the same, for every blend, modulation and
// transform, wherever the picture lands.
class OwnDrawingTest : public GraphicsTest {
 protected:
  // The base class comes first because the pictures need its folder, and the ground texture needs
  // the renderer of the display it opens.
  void SetUp() override {
    GraphicsTest::SetUp();
    // A fixed seed keeps the noise the same from run to run. C++ leaves open in which order the
    // three rng() arguments of argb are evaluated, so another compiler may swap channels. That is
    // harmless, as both drawings being compared use the same picture.
    std::mt19937 rng(3);
    // A sprite: clear margins, soft edge, mixed colours.
    testpics::Argb soft = testpics::filled(24, 20, argb(0, 0, 0, 0));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 24; ++x) {
        // The centre 11.5, 9.5 is the exact middle of 24 x 20. Inside radius 6 the disc is opaque,
        // then alpha falls by 85 per pixel: at distance 8 it is 85, at 9 it reaches 0. The corners
        // stay clear.
        const float d = std::hypot(x - 11.5f, y - 9.5f);
        const int a = d < 6 ? 255 : d < 9 ? static_cast<int>((9 - d) * 85) : 0;
        soft[static_cast<size_t>(y) * 24 + x] = argb(rng() & 255, rng() & 255, rng() & 255, a);
      }
    // A background layer: clear sky, a soft ridge, an opaque band.
    testpics::Argb layer = testpics::filled(180, 90, argb(0, 0, 0, 0));
    for (int y = 0; y < 90; ++y)
      for (int x = 0; x < 180; ++x) {
        // The ridge lies between rows 20 and 30. Below it alpha climbs in steps of 40, from 0
        // through 200, and the row after that is opaque.
        const int ridge = 20 + (x * 7) % 11;
        const int a = y < ridge ? 0 : y < ridge + 6 ? (y - ridge) * 40 : 255;
        layer[static_cast<size_t>(y) * 180 + x] = argb(30 + x % 200, 90 + y, (x * y) % 256, a);
      }
    testpics::Argb opaque(16 * 12);
    for (uint32_t& p : opaque) p = 0xFF000000u | (rng() & 0xFFFFFFu);
    ASSERT_TRUE(testpics::write_png_rgba(dir_->path() / "own_soft.png", 24, 20, soft));
    ASSERT_TRUE(testpics::write_png_rgba(dir_->path() / "own_layer.png", 180, 90, layer));
    ASSERT_TRUE(testpics::write_png_rgba(dir_->path() / "own_opaque.png", 16, 12, opaque));
    // Centred handles are wanted because the transforms below place pictures by their middle and
    // turn them about it. The switch is on only while loading.
    SetAutoMidHandle(1);
    pictures_ = {{"sprite", LoadImage(U"own_soft.png")},
                 {"layer", LoadImage(U"own_layer.png")},
                 {"opaque", LoadImage(U"own_opaque.png")},
                 {"sprite, unsmoothed", LoadImage(U"own_soft.png", MASKEDIMAGE)}};
    SetAutoMidHandle(0);
    for (const auto& p : pictures_) ASSERT_TRUE(p.second) << p.first;
    // Something to blend onto, drawn by SDL itself.
    testpics::Argb ground(200 * 100);
    for (uint32_t& p : ground) p = 0xFF000000u | (rng() & 0xFFFFFFu);
    // The texture belongs to the current renderer, so tests on this fixture must not reopen the
    // display before TearDown has destroyed it.
    ground_ = SDL_CreateTexture(PlatformRenderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 200, 100);
    ASSERT_NE(ground_, nullptr);
    SDL_UpdateTexture(ground_, nullptr, ground.data(), 200 * 4);
  }
  void TearDown() override {
    // The switch is global and would otherwise stay on SDL's drawing for the tests that follow.
    // GoogleTest also calls TearDown when SetUp stopped at a failed ASSERT, which is why the
    // texture is checked for null.
    UseOwnDrawing(true);
    if (ground_) SDL_DestroyTexture(ground_);
  }

  // The clip is removed on the renderer directly, because SDL_RenderCopy obeys it and would leave
  // pixels of the previous drawing around a narrow viewport. The ground is opaque and exactly as
  // large as the back buffer, so it replaces everything and no clearing is needed.
  void Ground() {
    SDL_RenderSetClipRect(PlatformRenderer(), nullptr);
    SDL_RenderCopy(PlatformRenderer(), ground_, nullptr, nullptr);
  }

  // The back buffer after body() ran on the ground, drawn by us or by SDL.
  std::vector<uint32_t> Drawn(bool own, const std::function<void()>& body) {
    // Only body() runs with the chosen drawing. The ground is put down by SDL both times, so any
    // difference between two results comes from body() alone.
    UseOwnDrawing(own);
    Ground();
    body();
    UseOwnDrawing(true);
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadBackBuffer(px, w, h));
    // Alpha is cleared here once, so that ExpectSame can compare whole values.
    for (uint32_t& p : px) p &= 0xFFFFFFu;
    return px;
  }

  // An ASSERT in a helper leaves only the helper, not the calling test. That is enough here, since
  // the loops below index both vectors by the size of the first.
  static void ExpectSame(const std::vector<uint32_t>& ours, const std::vector<uint32_t>& sdl) {
    ASSERT_EQ(ours.size(), sdl.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < ours.size(); ++i)
      if (ours[i] != sdl[i] && differ++ == 0) first = i;
    int worst = 0;
    // Finds the largest difference in a single channel, going over blue, green and red with shifts
    // of 0, 8 and 16. It tells a maintainer what kind of failure it is: a worst value of 1 points
    // to rounding, a large one to pixels taken from the wrong place.
    for (size_t i = 0; i < ours.size(); ++i)
      for (int sh = 0; sh < 24; sh += 8) worst = std::max(worst, std::abs(static_cast<int>((ours[i] >> sh) & 255) - static_cast<int>((sdl[i] >> sh) & 255)));
    EXPECT_EQ(differ, 0u) << "first at " << first % 200 << "," << first / 200 << ": ours " << std::hex << ours[first]
                          << ", SDL's " << sdl[first] << std::dec << " (" << differ << " pixels, worst " << worst << ")";
  }

  std::vector<std::pair<const char*, TImage>> pictures_;
  SDL_Texture* ground_ = nullptr;
};

TEST_F(OwnDrawingTest, EveryDrawGivesSdlsPixels) {
  // Positions name the picture's centre, as the pictures were loaded with centred handles. Several
  // rows come in pairs, one inside the clip and one cut by it, because drawing that is cut off has
  // to start in the middle of the picture.
  struct Transform {
    const char* name;
    float x, y, sx, sy, rotation;
    int view[4];  // viewport in layout units
  } transforms[] = {
      {"one to one", 100.4f, 50.6f, 1, 1, 0, {0, 0, 200, 100}},
      {"one to one, poking out", 3, 97, 1, 1, 0, {0, 0, 200, 100}},
      {"window scale, poking out", 10, 8, 0.78125f, 0.78125f, 0, {0, 0, 200, 100}},
      {"window scale, inside", 100, 50, 0.78125f, 0.78125f, 0, {0, 0, 200, 100}},
      {"grown, cut by the viewport", 100, 50, 1.3f, 1.3f, 0, {90, 40, 30, 20}},
      {"grown, inside the viewport", 100, 50, 1.3f, 0.9f, 0, {20, 10, 170, 85}},
      {"turned", 60, 40, 1, 1, 30, {0, 0, 200, 100}},
      {"turned and shrunk, poking out", 4, 96, 0.8f, 0.8f, 200, {0, 0, 200, 100}},
      {"turned and grown", 150, 50, 1.5f, 1.5f, -75, {0, 0, 200, 100}},
      {"turned in a viewport", 100, 50, 1, 1, 33, {95, 45, 20, 15}},
      {"mirrored", 50, 50, -1, 1, 0, {0, 0, 200, 100}},
      {"quarter turn", 100, 50, 1, 1, 90, {0, 0, 200, 100}},
  };
  struct Look {
    const char* name;
    int r, g, b;
    float alpha;
  } looks[] = {{"plain", 255, 255, 255, 1}, {"fading", 160, 160, 160, 1}, {"tinted, half seen", 100, 200, 30, 0.5f}};
  // Four pictures, three blends, three looks and twelve transforms give 432 comparisons of a full
  // back buffer. The trace names the combination, as the pixel position alone would not tell which
  // one failed.
  for (const auto& pic : pictures_)
    for (int blend : {ALPHABLEND, LIGHTBLEND, SOLIDBLEND})
      for (const Look& look : looks)
        for (const Transform& t : transforms) {
          SCOPED_TRACE(testing::Message() << pic.first << ", blend " << blend << ", " << look.name << ", " << t.name);
          auto draw = [&] {
            SetViewport(t.view[0], t.view[1], t.view[2], t.view[3]);
            SetBlend(blend);
            SetColor(look.r, look.g, look.b);
            SetAlpha(look.alpha);
            SetScale(t.sx, t.sy);
            SetRotation(t.rotation);
            DrawImage(pic.second, t.x, t.y);
            // The draw cleans up after itself because it runs twice. The second run must start
            // from the same state as the first, whichever drawing is in use.
            ResetState();
            SetViewport(0, 0, 200, 100);
          };
          // The language does not fix which of the two arguments is evaluated first. Either order
          // works, since each call lays its own ground and the draw sets all the state it depends
          // on.
          ExpectSame(Drawn(true, draw), Drawn(false, draw));
        }
}

// Turned sprites, our loop against SDL's software renderer over a table of
// angles, scales and mirrors, each drawn in every look, with handles,
// frames, pictures and clip viewports taking turns among the cases, three
// sprites a case (one poking out of the back buffer).
TEST_F(OwnDrawingTest, TurnedSpritesGiveSdlsPixels) {
  // Three cells of 23 x 17, each a soft disc off the middle: clear margins
  // of unequal widths on every side.
  std::mt19937 rng(21);
  // Odd cell sizes put the true centre on half pixels, 11.5, 8.5, the first of the handles below.
  const int cw = 23, ch = 17;
  testpics::Argb sheet(static_cast<size_t>(cw) * 3 * ch);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw * 3; ++x) {
      // The disc is centred on column 9 of its cell with a radius of 7.5, so it covers columns 2
      // to 16 and leaves 2 clear columns on the left and 6 on the right. Swapping the two margins
      // in a mirrored or turned draw would therefore show.
      const float d = std::hypot(static_cast<float>(x % cw) - 9.0f, static_cast<float>(y) - 9.5f);
      const int a = d < 4 ? 255 : d < 7.5f ? static_cast<int>((7.5f - d) * 70) : 0;
      sheet[static_cast<size_t>(y) * cw * 3 + x] = argb(rng() & 255, rng() & 255, rng() & 255, a);
    }
  ASSERT_TRUE(testpics::write_png_rgba(dir_->path() / "own_cells.png", cw * 3, ch, sheet));
  SetAutoMidHandle(1);
  const TImage smooth = LoadAnimImage(U"own_cells.png", cw, ch, 0, 3);
  const TImage sharp = LoadAnimImage(U"own_cells.png", cw, ch, 0, 3, MASKEDIMAGE);
  SetAutoMidHandle(0);
  ASSERT_TRUE(smooth && sharp);
  const TImage pictures[] = {smooth, sharp};
  // The first handle is the centre, the second a corner, the third a point off the middle, and the
  // last lies outside the picture, which makes the sprite circle around a point it does not cover.
  const float handles[][2] = {{11.5f, 8.5f}, {0, 0}, {3, 15}, {-6, 20}};
  const int views[][4] = {{0, 0, 200, 100}, {60, 25, 70, 45}, {0, 0, 95, 100}};
  const float angles[] = {1, 17.5f, 45, 90, 135.25f, 180, -33, 270, 359.9f, -90, 0};
  const float scales[][2] = {{1, 1}, {0.6f, 0.6f}, {1.7f, 1.7f}, {1.3f, 0.8f}, {-1, 1}, {1, -1.4f}, {-2, -2}};
  struct Look {
    const char* name;
    int blend, r, g, b;
    float alpha;
  } looks[] = {{"plain", ALPHABLEND, 255, 255, 255, 1},
               {"faded", ALPHABLEND, 160, 160, 160, 1},
               {"tinted", ALPHABLEND, 230, 120, 40, 0.6f},
               {"added", LIGHTBLEND, 255, 200, 100, 0.8f}};
  int n = 0;
  for (const float angle : angles)
    for (const auto& scale : scales)
      for (const Look& look : looks) {
        // The skipped combinations do not raise n, so the choices that follow from it continue
        // without a gap. Sixteen of the 308 combinations fall out here, which leaves 292.
        if (angle == 0 && scale[0] > 0 && scale[1] > 0) continue;  // neither turned nor mirrored
        // The different divisors let picture, handle, view, frame and position change at different
        // rates, so they mix without a loop for each. For n = 7: the unsmoothed picture, handle
        // -6, 20, the view 95 wide, frame 1, x = 40 and y = 30 + 2 * 11.6 = 53.2. Inserting a case
        // shifts these choices for all later ones.
        const TImage& pic = pictures[n % 2];
        const float* handle = handles[(n / 2) % 4];
        const int* view = views[(n / 3) % 3];
        const int frame = (n / 5) % 3;
        const float x = 40.0f + static_cast<float>(n % 7) * 17.3f, y = 30.0f + static_cast<float>(n % 5) * 11.6f;
        ++n;
        SCOPED_TRACE(testing::Message() << "angle " << angle << ", scale " << scale[0] << "," << scale[1] << ", "
                                        << look.name << ", " << (pic == smooth ? "smoothed" : "unsmoothed")
                                        << ", handle " << handle[0] << "," << handle[1] << ", frame " << frame
                                        << ", view " << view[0] << "," << view[1] << " " << view[2] << "x" << view[3]
                                        << ", at " << x << "," << y);
        auto draw = [&] {
          SetImageHandle(pic, handle[0], handle[1]);
          SetViewport(view[0], view[1], view[2], view[3]);
          SetBlend(look.blend);
          SetColor(look.r, look.g, look.b);
          SetAlpha(look.alpha);
          SetScale(scale[0], scale[1]);
          SetRotation(angle);
          DrawImage(pic, x, y, frame);
          // The second sprite sits opposite the first through the middle of the buffer: 40, 53.2
          // gives 160, 46.8. The remainder keeps the frame within 0 to 2. A frame out of range
          // would draw nothing in both runs and the comparison would pass without testing
          // anything.
          DrawImage(pic, 200 - x, 100 - y, (frame + 1) % 3);
          DrawImage(pic, 3, 98, (frame + 2) % 3);  // poking out at the bottom left
          ResetState();
          SetViewport(0, 0, 200, 100);
        };
        ExpectSame(Drawn(true, draw), Drawn(false, draw));
      }
}

TEST_F(OwnDrawingTest, AFadedSceneOfManySpritesGivesSdlsPixels) {
  // Many turned and scaled sprites in a row, as the effects draw them: what
  // one draw leaves behind must not show in the next.
  std::mt19937 rng(9);
  struct Sprite {
    float x, y, scale, rotation;
    int blend;
  };
  // The list is made once, before any drawing, so both runs and both colours use the same sprites.
  // Drawing random numbers inside the lambda would give each run a different scene.
  std::vector<Sprite> sprites(80);
  for (Sprite& s : sprites) {
    // Positions run from -10 to 209 and -10 to 109, so some sprites hang over each edge. Scales
    // run from 0.5 to 1.49.
    s.x = static_cast<float>(rng() % 220) - 10;
    s.y = static_cast<float>(rng() % 120) - 10;
    s.scale = 0.5f + static_cast<float>(rng() % 100) / 100.0f;
    // About a third of the sprites are not turned, so turned and merely scaled draws alternate
    // irregularly.
    s.rotation = (rng() % 3 == 0) ? 0.0f : static_cast<float>(rng() % 360);
    s.blend = (rng() % 4 == 0) ? LIGHTBLEND : ALPHABLEND;
  }
  for (const bool faded : {true, false}) {
    SCOPED_TRACE(faded ? "faded" : "plain");
    auto draw = [&] {
      // The colour is set once and has to hold for the layer and all 80 sprites, while blend,
      // scale and rotation change from draw to draw.
      SetColor(faded ? 120 : 255, faded ? 120 : 255, faded ? 120 : 255);
      DrawImage(pictures_[1].second, 100, 50);  // the layer
      for (const Sprite& s : sprites) {
        SetBlend(s.blend);
        SetScale(s.scale, s.scale);
        SetRotation(s.rotation);
        DrawImage(pictures_[0].second, s.x, s.y);
      }
      ResetState();
    };
    ExpectSame(Drawn(true, draw), Drawn(false, draw));
  }
}

TEST_F(OwnDrawingTest, SmoothedCopiesTakenOverByNewSizesGiveSdlsPixels) {
  // Sizes coming back after others took their places, large after small and
  // small after large, each drawn again once measured.
  const float scales[] = {1.6f, 0.6f, 1.2f, 1.6f, 0.6f, 0.6f, 0.6f, 1.9f, 0.7f, 1.9f, 1.9f, 1.2f, 1.2f};
  auto draw = [&] {
    float x = 14;
    for (float sc : scales) {
      SetScale(sc, sc);
      // The comparison counts as 0 or 1, which puts shrunk sprites on the row at 30 and enlarged
      // ones at 70. With 14 pixels from one to the next they overlap, so a wrong pixel in one also
      // shows under its neighbour.
      DrawImage(pictures_[0].second, x, 30 + 40 * (sc > 1));
      x += 14;
    }
    ResetState();
  };
  ExpectSame(Drawn(true, draw), Drawn(false, draw));
}

TEST_F(GraphicsTest, AbsentPicturesAndFramesOutOfRangeDrawNothing) {
  DrawImage(nullptr, 10, 10);
  // square_ has a single frame, number 0, so 1 is the first number past the end and -1 the last
  // one before the start.
  DrawImage(square_, 10, 10, 1);
  DrawImage(square_, 10, 10, -1);
  // Converting a float this large to int is undefined in C++, so the position has to be rejected
  // while it is still a float.
  DrawImage(square_, 1e20f, 10);
  DrawImage(square_, -1e20f, -1e20f);
  // Comparisons with NaN are false, so a check that only asks whether a value is too small or too
  // large lets it through. The position and the scale each need to be covered.
  DrawImage(square_, std::nanf(""), 10);
  SetScale(std::nanf(""), 1);
  DrawImage(square_, 10, 10);
  // A scale of 0 leaves no area to draw and must not lead to a division by it.
  SetScale(0, 1);
  DrawImage(square_, 10, 10);
  SetScale(1, 1);
  std::vector<uint32_t> px;
  int w, h;
  ASSERT_TRUE(ReadBackBuffer(px, w, h));
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  // One check for all the draws above: the buffer was cleared in SetUp, so a single lit pixel
  // means that one of them drew something.
  for (uint32_t p : px) ASSERT_EQ(p & 0xFFFFFFu, 0u);
}

// The benchmarks' switch: with it on, no draw call may touch the back buffer
// or the window, whatever the viewport; off again, drawing is as before.
TEST_F(GraphicsTest, SkippedDrawingLeavesBackBufferAndWindowAlone) {
  // Reads what the window shows, not the back buffer, and so tells whether Flip did anything. It
  // handles only surfaces with 4 bytes per pixel; the pitch counts bytes, so the address is built
  // in bytes before the cast. The display is an unscaled window here, so positions are the same in
  // both.
  auto shown_lit = [](int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(PlatformWindow());
    if (!s || s->format->BytesPerPixel != 4 || x >= s->w || y >= s->h) {
      ADD_FAILURE() << "no window surface at " << x << "," << y;
      return false;
    }
    const Uint32 p = *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
    Uint8 r, g, b;
    SDL_GetRGB(p, s->format, &r, &g, &b);
    return r + g + b > 0;
  };
  // This square, shown before the switch is thrown, is the mark that must survive: Cls would
  // remove it from the back buffer, and a Flip would replace what the window shows.
  DrawImage(square_, 10, 10);
  Flip(0);
  ASSERT_TRUE(shown_lit(15, 15));

  SkipDrawing(true);
  Cls();
  SetViewport(0, 0, 200, 100);
  DrawImage(square_, 50, 50);  // one to one
  SetScale(1.5f, 1.5f);
  DrawImage(square_, 70, 50);  // scaled
  SetScale(1, 1);
  SetRotation(30);
  DrawImage(square_, 90, 50);  // turned
  SetRotation(0);
  SetBlend(LIGHTBLEND);
  DrawImage(square_, 110, 50);
  SetBlend(ALPHABLEND);
  EXPECT_TRUE(Lit(15, 15)) << "Cls skipped";
  // Each x falls inside one of the four squares had it been drawn. They take different ways
  // through the drawing code, one to one, scaled, turned and additive, and each must obey the
  // switch.
  for (int x : {55, 77, 95, 115}) EXPECT_FALSE(Lit(x, 55)) << "draw at " << x << " skipped";
  // Set while drawing is still skipped. The clip must be remembered and take effect as soon as
  // drawing is on again, here cutting off everything from x = 100.
  SetViewport(0, 0, 100, 100);
  SkipDrawing(false);
  SetRotation(30);  // SDL's own path, under SDL's clip
  DrawImage(square_, 150, 50);
  SetRotation(0);
  // The point lies inside the turned square, so it would be lit if the clip had been lost.
  EXPECT_FALSE(Lit(150, 55)) << "the viewport set while skipping clips";
  SetViewport(0, 0, 200, 100);
  // The square is now in the back buffer while the window still shows the older picture. That
  // makes 155, 55 a point where the two differ, and only a Flip that works can light it up.
  DrawImage(square_, 150, 50);
  SkipDrawing(true);
  Flip(0);
  EXPECT_FALSE(shown_lit(155, 55)) << "Flip skipped";

  SkipDrawing(false);
  Flip(0);
  EXPECT_TRUE(shown_lit(155, 55));
  Cls();
  EXPECT_FALSE(Lit(15, 15));
  DrawImage(square_, 50, 50);
  EXPECT_TRUE(Lit(55, 55));
}

TEST_F(GraphicsTest, PicturesStayDrawableAcrossDisplayChanges) {
  struct Mode {
    int w, h, depth;
  } modes[] = {{320, 240, 0}, {160, 120, 32}, {200, 100, 0}, {640, 384, 32}};
  SDL_Window* first = PlatformWindow();
  // Drawn before the changes through SDL (turned), so it holds a texture.
  SetRotation(30);
  DrawImage(square_, 50, 50);
  SetRotation(0);
  // The modes alternate between a window, depth 0, and full screen, depth 32, and each has another
  // size, so the renderer and back buffer have to follow every step while the window stays the
  // same object.
  for (const Mode& m : modes) {
    ASSERT_EQ(OpenGraphics(m.w, m.h, m.depth), 1);
    EXPECT_EQ(PlatformWindow(), first) << "one window for the run";
    EXPECT_NE(PlatformRenderer(), nullptr);
    EXPECT_EQ(GraphicsWidth(), m.w);
    EXPECT_EQ(GraphicsHeight(), m.h);
    EXPECT_EQ(GraphicsIsFullscreen(), m.depth ? 1 : 0);
    EXPECT_FALSE(Lit(m.w - 1, m.h - 1)) << "a reopened back buffer starts black";
    SetColor(0, 255, 0);
    DrawImage(square_, 3, 3);
    ExpectNear(At(7, 7), {0, 255, 0}, 0, "after reopening");
    SetScale(1.5f, 1.5f);
    // At 1.5 times its size the square covers 15 pixels from m.w - 20, so the point at m.w - 10 is
    // inside for every mode.
    DrawImage(square_, m.w - 20.0f, m.h - 20.0f);
    SetScale(1, 1);
    EXPECT_TRUE(Lit(m.w - 10, m.h - 10));
    SetRotation(45);  // SDL's path: the picture's texture on this display
    DrawImage(square_, 30, 30);
    SetRotation(0);
    // Turned by 45 degrees about 30, 30, the square's diagonal points straight down, so 30, 36
    // lies well inside it.
    EXPECT_TRUE(Lit(30, 36)) << "turned after reopening";
    Flip(0);
    // The deadline must still be at least 300 ms ahead after the drawing and reading above, which
    // have already used up part of the time.
    EXPECT_GE(IgnoreFocusUntil(), SDL_GetTicks() + 300) << "own reopen's focus changes are dropped";
  }
}

TEST_F(GraphicsTest, FullScreenLetterboxesTheBackBufferInTheDesktop) {
  ASSERT_EQ(OpenGraphics(640, 384, 32), 1);  // 5:3 in a wider or squarer desktop
  int ww = 0, wh = 0;
  SDL_GetWindowSize(PlatformWindow(), &ww, &wh);
  ASSERT_TRUE(ww > 640 || wh > 384) << "shown on the whole desktop";
  // The smaller of the two factors makes the whole picture fit. On a 1920 x 1080 desktop they are
  // 3 and 2.8125, so the picture becomes 1800 x 1080 with left = 60 and top = 0.
  const double s = std::min(ww / 640.0, wh / 384.0);
  const int shown_w = static_cast<int>(std::lround(640 * s)), shown_h = static_cast<int>(std::lround(384 * s));
  const int left = (ww - shown_w) / 2, top = (wh - shown_h) / 2;
  int bx, by;
  WindowToBackBuffer(left, top, bx, by);
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(by, 0);
  WindowToBackBuffer(left + shown_w / 2, top + shown_h / 2, bx, by);
  EXPECT_NEAR(bx, 320, 1);
  EXPECT_NEAR(by, 192, 1);
  WindowToBackBuffer(left + shown_w - 1, top + shown_h - 1, bx, by);
  EXPECT_NEAR(bx, 639, 1);
  EXPECT_NEAR(by, 383, 1);
  // Going to the window and back must give the same pixel. This holds as the picture is shown at
  // no less than its own size, so each back-buffer pixel has a window pixel to land on. The y
  // values follow the diagonal: 0, 59, 191 and 383.
  for (int probe : {0, 100, 320, 639}) {
    int wx, wy;
    BackBufferToWindow(probe, probe * 383 / 639, wx, wy);
    WindowToBackBuffer(wx, wy, bx, by);
    EXPECT_EQ(bx, probe);
    EXPECT_EQ(by, probe * 383 / 639);
  }
  // What Flip shows: the back buffer scaled into the middle, black bars around it.
  Background(255, 255, 255);
  Flip(0);
  SDL_Surface* window = SDL_GetWindowSurface(PlatformWindow());  // what software drawing shows
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->w, ww);
  ASSERT_EQ(window->h, wh);
  std::vector<uint32_t> shown(static_cast<size_t>(ww) * wh);
  // Converting to one known layout keeps the checks below independent of the format the window
  // happens to have.
  ASSERT_EQ(SDL_ConvertPixels(ww, wh, window->format->format, window->pixels, window->pitch, SDL_PIXELFORMAT_ARGB8888,
                              shown.data(), ww * 4),
            0);
  auto shown_at = [&](int x, int y) { return shown[static_cast<size_t>(y) * ww + x] & 0xFFFFFFu; };
  EXPECT_EQ(shown_at(ww / 2, wh / 2), 0xFFFFFFu);
  // The corners are probed one pixel inside the picture, where rounding of its edges cannot
  // matter.
  EXPECT_EQ(shown_at(left + 1, top + 1), 0xFFFFFFu);
  EXPECT_EQ(shown_at(left + shown_w - 2, top + shown_h - 2), 0xFFFFFFu);
  // Bars appear either above and below or at the sides. A desktop of exactly 5:3 has none, and
  // then there is nothing to check.
  if (top > 0) {
    EXPECT_EQ(shown_at(ww / 2, top - 1), 0u);
  } else if (left > 0) {
    EXPECT_EQ(shown_at(left - 1, wh / 2), 0u);
  }

  // Back in a window the mapping is one to one.
  ASSERT_EQ(OpenGraphics(200, 100, 0), 1);
  WindowToBackBuffer(37, 61, bx, by);
  EXPECT_EQ(bx, 37);
  EXPECT_EQ(by, 61);
}

TEST_F(GraphicsTest, ThePictureFitsTheWindowTheWindowSystemKept) {
  // Back to full screen from the window with no window manager to carry the
  // request out: SDL reports the desktop's size, the window keeps its own.
  ASSERT_EQ(OpenGraphics(320, 240, 0), 1);
  PretendWindowSize(320, 240);
  // The pretended size is global. Its reset sits in a destructor so that it also runs when a
  // failed ASSERT leaves the test early.
  struct StopPretending {
    ~StopPretending() { PretendWindowSize(0, 0); }
  } stop;
  ASSERT_EQ(OpenGraphics(640, 480, 32), 1);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(PlatformWindow(), &ww, &wh);
  ASSERT_TRUE(ww > 320 && wh > 240) << "SDL believes the window fills the desktop";

  // White, with a red block in the bottom right corner, where a dialog's
  // last button would be.
  Background(255, 255, 255);
  SetColor(255, 0, 0);
  // Four times 10 pixels from 600, 440 fills exactly the last 40 x 40 pixels of the 640 x 480 back
  // buffer.
  SetScale(4, 4);
  DrawImage(square_, 600, 440);
  ResetState();
  Flip(0);
  SDL_Surface* window = SDL_GetWindowSurface(PlatformWindow());
  ASSERT_NE(window, nullptr);
  std::vector<uint32_t> shown(static_cast<size_t>(window->w) * window->h);
  ASSERT_EQ(SDL_ConvertPixels(window->w, window->h, window->format->format, window->pixels, window->pitch,
                              SDL_PIXELFORMAT_ARGB8888, shown.data(), window->w * 4),
            0);
  auto shown_at = [&](int x, int y) { return shown[static_cast<size_t>(y) * window->w + x] & 0xFFFFFFu; };
  // The whole picture, at half size, in the 320 x 240 the window has.
  EXPECT_EQ(shown_at(2, 2), 0xFFFFFFu);
  EXPECT_EQ(shown_at(290, 210), 0xFFFFFFu);
  // The picture is shown at 320 / 640 = 0.5, so this window pixel stands for 630, 470, inside the
  // red block. Had the picture been placed by the size SDL reports, the block would not be here.
  EXPECT_EQ(shown_at(315, 235), 0xFF0000u) << "the corner of the picture is in the window";
  EXPECT_EQ(shown_at(305, 2), 0xFFFFFFu);

  // The pointer maps through the same placing.
  int bx, by;
  WindowToBackBuffer(315, 235, bx, by);
  EXPECT_EQ(bx, 630);
  EXPECT_EQ(by, 470);
  int wx, wy;
  BackBufferToWindow(630, 470, wx, wy);
  EXPECT_EQ(wx, 315);
  EXPECT_EQ(wy, 235);
}

TEST_F(GraphicsTest, ModeExistsWhenListedAt32BitsOrFittingTheDesktop) {
  // Two ways lead to a yes: the size is listed at 32 bits, even if larger than the desktop, or it
  // fits the desktop in both directions. 1280 x 768 fails both, as its entry has 16 bits and 1280
  // is more than 1024; 1024 x 769 is too high by a single row.
  SetFakeDesktop(1024, 768, {{1366, 768, 32}, {1280, 768, 16}, {640, 480, 32}});
  EXPECT_EQ(DesktopWidth(), 1024);
  EXPECT_EQ(DesktopHeight(), 768);
  struct Case {
    int w, h, want;
  } cases[] = {
      {1366, 768, 1},  // listed, larger than the desktop
      {1280, 768, 0},  // listed only at 16 bits and too wide
      {1024, 768, 1},  // the desktop itself
      {800, 600, 1},   // fits
      {1024, 769, 0},
      {1920, 1080, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GraphicsModeExists(c.w, c.h, 32, 0), c.want) << c.w << "x" << c.h;
  // The real desktop is asked only after the pretended one is gone. Its size depends on the
  // machine, so the test only requires that it exists as a mode.
  ClearFakeDesktop();
  const int dw = DesktopWidth(), dh = DesktopHeight();
  EXPECT_GT(dw, 0);
  EXPECT_EQ(GraphicsModeExists(dw, dh, 32, 0), 1);
}


// ---- Renderer choice ------------------------------------------------------

GraphicsDevices Devices(std::vector<GraphicsNode> nodes, bool nvidia = false) {
  GraphicsDevices d;
  // Known with an empty list means that the system was looked at and has no device. A default
  // GraphicsDevices, not known, means that nothing can be said, and the plan then does not fall
  // back to software.
  d.known = true;
  d.nodes = std::move(nodes);
  d.nvidia = nvidia;
  return d;
}

// The cases spell out the rule. A hint that names a renderer decides alone and sets asked; an
// empty hint counts as none. Otherwise software is chosen only when the devices are known and none
// is a usable card. That takes a render node whose driver is not one of the virtual or
// display-only ones, or NVIDIA's own driver. An unreadable driver gets the benefit of the doubt.
TEST(RendererPlan, TheHintWinsAndWithoutAGraphicsCardNoRendererIsAsked) {
  const GraphicsDevices intel = Devices({{"card0", "i915"}, {"renderD128", "i915"}});
  const GraphicsDevices none = Devices({});
  struct Case {
    const char* name;
    const char* hint;
    GraphicsDevices devices;
    bool software, asked;
  } cases[] = {
      {"no devices at all", nullptr, none, true, false},
      {"an Intel card", nullptr, intel, false, false},
      {"an AMD card", "", Devices({{"renderD128", "amdgpu"}}), false, false},
      {"NVIDIA's own driver without nodes", nullptr, Devices({}, true), false, false},
      {"the firmware's display only", nullptr, Devices({{"card0", "simpledrm"}}), true, false},
      {"a virtual GEM render node", nullptr, Devices({{"card0", "simpledrm"}, {"renderD128", "vgem"}}), true, false},
      {"a server's display adapter", nullptr, Devices({{"card0", "ast"}, {"renderD128", "ast"}}), true, false},
      {"a virtual machine's 3D card", nullptr, Devices({{"renderD128", "virtio_gpu"}}), false, false},
      {"a display card without a render node", nullptr, Devices({{"card0", "i915"}}), true, false},
      {"a render node whose driver is unreadable", nullptr, Devices({{"renderD128", ""}}), false, false},
      {"a second, real card beside a virtual one", nullptr,
       Devices({{"renderD128", "vgem"}, {"renderD129", "nouveau"}}), false, false},
      {"devices not known (Windows)", nullptr, GraphicsDevices{}, false, false},
      {"asked for software with a card", "software", intel, true, true},
      {"asked for software, any case", "SOFTWARE", intel, true, true},
      {"asked for OpenGL without a card", "opengl", none, false, true},
      {"asked for Direct3D", "direct3d", GraphicsDevices{}, false, true},
  };
  for (const Case& c : cases) {
    const RendererPlan plan = PlanRenderer(c.hint, c.devices);
    EXPECT_EQ(plan.software, c.software) << c.name;
    EXPECT_EQ(plan.asked, c.asked) << c.name;
  }
}

TEST(RendererPlan, DevicesAreReadFromTheNodesAndTheirDrivers) {
  namespace fs = std::filesystem;
  testpics::TempDir root;
  const fs::path& r = root.path();
  // False where the system makes no symbolic links for us (Windows).
  auto node = [&](const char* name, const char* driver) {
    std::error_code ec;
    fs::create_directories(r / "dev" / "dri");
    // An empty ordinary file stands in for the device node, so the reader can rely only on its
    // name and on the links below.
    testpics::write_bytes(r / "dev" / "dri" / name, {});
    // As the kernel links them: the class entry is the node's folder under
    // its device, whose driver link names the driver.
    const fs::path device = r / "sys" / "devices" / "pci0" / name;
    const fs::path entry = device / "drm" / name;
    fs::create_directories(entry);
    fs::create_directories(r / "sys" / "bus" / "drivers" / driver);
    fs::create_directories(r / "sys" / "class" / "drm");
    // Each link is made only if the one before succeeded, so ec keeps the first error. The
    // driver's name is the last part of the path that the driver link points to.
    fs::create_directory_symlink(r / "sys" / "bus" / "drivers" / driver, device / "driver", ec);
    if (!ec) fs::create_directory_symlink(device, entry / "device", ec);
    if (!ec) fs::create_directory_symlink(entry, r / "sys" / "class" / "drm" / name, ec);
    return !ec;
  };
  GraphicsDevices d = ReadGraphicsDevices(r);
  EXPECT_TRUE(d.known);
  EXPECT_TRUE(d.nodes.empty());
  EXPECT_FALSE(HasGraphicsCard(d)) << "no /dev/dri at all";
  {
    // A root of its own, so that the NVIDIA node does not count as a card in the checks that
    // follow on the first root.
    testpics::TempDir nv;
    fs::create_directories(nv.path() / "dev");
    testpics::write_bytes(nv.path() / "dev" / "nvidia0", {});
    const GraphicsDevices n = ReadGraphicsDevices(nv.path());
    EXPECT_TRUE(n.nvidia);
    EXPECT_TRUE(HasGraphicsCard(n));
  }

  // Skipping leaves the test here, but the checks made so far, which need no links, have already
  // counted.
  if (!node("card0", "simpledrm")) GTEST_SKIP() << "no symbolic links on this system";
  d = ReadGraphicsDevices(r);
  ASSERT_EQ(d.nodes.size(), 1u);
  EXPECT_EQ(d.nodes[0].name, "card0");
  EXPECT_EQ(d.nodes[0].driver, "simpledrm");
  EXPECT_FALSE(HasGraphicsCard(d));

  ASSERT_TRUE(node("renderD128", "amdgpu"));
  d = ReadGraphicsDevices(r);
  ASSERT_EQ(d.nodes.size(), 2u);
  // The display-only node is still present, so one real render node beside it is enough.
  EXPECT_TRUE(HasGraphicsCard(d));
}

// Without a graphics card and without the hint, the display opens on our
// software drawing and no OpenGL library has been loaded into the process.
TEST_F(GraphicsTest, WithoutAGraphicsCardNoOpenGlIsLoaded) {
  CloseGraphics();
  const GraphicsDevices none = Devices({{"card0", "simpledrm"}});
  // The platform code is given the address of a local variable, so the pretence has to end before
  // the test returns. The same goes for the vector passed to HoldPrints.
  SetFakeGraphicsDevices(&none);
  // An empty hint counts as not asking, so the choice depends on the devices alone. The override
  // priority also beats a value from the environment, which an ordinary SDL_SetHint would not.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "", SDL_HINT_OVERRIDE);
  std::vector<std::string> lines;
  HoldPrints(&lines);
  const int opened = OpenGraphics(200, 100, 0);
  HoldPrints(nullptr);
  // Hint, devices and prints are put back before the first ASSERT, because a failure there leaves
  // the test at once and later tests would open their displays under the wrong conditions.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_OVERRIDE);
  SetFakeGraphicsDevices(nullptr);
  ASSERT_EQ(opened, 1);
  EXPECT_EQ(lines, std::vector<std::string>{"Renderer: software, no graphics card found"});
  // SDL returns null when no OpenGL library has been loaded through it, so this shows that the
  // choice was made without trying OpenGL first.
  EXPECT_EQ(SDL_GL_GetProcAddress("glGetString"), nullptr) << "an OpenGL library is loaded";
  SDL_RendererInfo info{};
  ASSERT_EQ(SDL_GetRendererInfo(PlatformRenderer(), &info), 0);
  EXPECT_NE(info.flags & SDL_RENDERER_SOFTWARE, 0u);
  DrawImage(square_, 10, 10);
  EXPECT_TRUE(Lit(15, 15));
}

// An X display without a window manager never answers a full-screen request:
// the window itself covers the display, and goes back to a window on asking.
TEST_F(GraphicsTest, WithoutAWindowManagerFullScreenCoversTheDisplay) {
  CloseGraphics();
  SetFakeWindowManager(0);
  const int opened = OpenGraphics(640, 384, 32);
  // Ended before the ASSERT for the same reason as in the test above; only the opening has to
  // happen under the pretence.
  SetFakeWindowManager(-1);
  ASSERT_EQ(opened, 1);
  SDL_Window* w = PlatformWindow();
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(w), &bounds), 0);
  int x = -1, y = -1, ww = 0, wh = 0;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &ww, &wh);
  EXPECT_EQ(GraphicsIsFullscreen(), 1);
  // SDL's desktop full-screen flag contains this bit as well, so one mask rules out both kinds of
  // full screen.
  EXPECT_EQ(SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN, 0u) << "no request to a window manager";
  // Compared with the display's own origin rather than 0, 0, since a display beside another one
  // starts elsewhere.
  EXPECT_EQ(x, bounds.x);
  EXPECT_EQ(y, bounds.y);
  EXPECT_EQ(ww, bounds.w);
  EXPECT_EQ(wh, bounds.h);
  EXPECT_EQ(GraphicsWidth(), 640);
  // The back buffer shows in the middle of the display.
  Background(255, 255, 255);
  Flip(0);
  SDL_Surface* shown = SDL_GetWindowSurface(w);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->w, bounds.w);
  ASSERT_EQ(shown->h, bounds.h);
  auto shown_at = [&](int px, int py) {
    Uint8 r, g, b;
    SDL_GetRGB(*reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shown->pixels) + py * shown->pitch + px * 4),
               shown->format, &r, &g, &b);
    return r + g + b;
  };
  // The three channels are added up, so only pure white reaches 765.
  EXPECT_EQ(shown_at(bounds.w / 2, bounds.h / 2), 3 * 255);
  int bx, by;
  WindowToBackBuffer(bounds.w / 2, bounds.h / 2, bx, by);
  EXPECT_NEAR(bx, 320, 1);
  EXPECT_NEAR(by, 192, 1);

  ASSERT_EQ(OpenGraphics(200, 100, 0), 1);
  SDL_GetWindowSize(w, &ww, &wh);
  EXPECT_EQ(GraphicsIsFullscreen(), 0);
  EXPECT_EQ(ww, 200);
  EXPECT_EQ(wh, 100);
  CloseGraphics();  // the next window asks the display again
}

}  // namespace
