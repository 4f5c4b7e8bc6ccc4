// The image loaders' error lines, the guarded draws and the culling test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "frame/display.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "services/images.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"

using testpics::argb;

namespace {

// The same size serves as window, virtual resolution and layout, so a layout coordinate reads back
// as the pixel of the same number. The edge rows of the culling table count on 320 and 240.
constexpr int kW = 320, kH = 240;

// The pictures are written to disk once for the suite, while window, layout and draw state are set
// again before each test, because the draw settings are global and tests change them freely.
class ImagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL reads this hint when a renderer is created, so it has to be set before SetUp calls
    // OpenGraphics.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    dir_ = new testpics::TempDir();
    const auto& d = dir_->path();
    std::filesystem::create_directories(d / "data" / "ui");
    testpics::write_png_rgba(d / "data" / "ui" / "block.png", 40, 20, testpics::filled(40, 20, argb(255, 255, 255)));
    testpics::write_png_rgba(d / "data" / "ui" / "odd.png", 41, 21, testpics::filled(41, 21, argb(255, 255, 255)));
    // Three cells side by side: red, green, blue.
    testpics::Argb strip = testpics::filled(30, 10, argb(255, 0, 0));
    // The strip starts out all red, so only the second and third cells need painting: green from x
    // 10 to 19, blue from x 20 to 29.
    testpics::fill_rect(strip, 30, 10, 0, 10, 10, argb(0, 255, 0));
    testpics::fill_rect(strip, 30, 20, 0, 10, 10, argb(0, 0, 255));
    testpics::write_png_rgba(d / "data" / "ui" / "strip.png", 30, 10, strip);
    // Seven bytes that begin like a PNG but stop short of its eight-byte signature: the file
    // exists yet cannot be decoded, which is a different failure from a missing file.
    testpics::write_bytes(d / "data" / "ui" / "garbled.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    SetProgramFolder(dir_->path());
    // A fatal failure in SetUp makes googletest skip the test body, so no test draws without a
    // window.
    ASSERT_EQ(OpenGraphics(kW, kH, 0), 1);
    SetVirtualResolution(kW, kH);
    Display = DisplayRecord{};
    Display.screen_width = kW;
    Display.screen_height = kH;
    // reset_draw_state leaves the colour alone, so white is set separately. Otherwise a green left
    // by an earlier test would tint the white pictures and break the pixel comparisons.
    SetColor(255, 255, 255);
    reset_draw_state();
    SetAutoMidHandle(1);
    Cls();
  }
  void TearDown() override {
    SetAutoMidHandle(1);
    Display = DisplayRecord{};
  }

  // Returns the colour without its top byte. The failure value 0xDEADBEEF has that byte set, so it
  // can never equal a masked colour, and an unreadable or outside pixel fails the comparison.
  static uint32_t Pixel(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!ReadBackBuffer(px, w, h) || x < 0 || y < 0 || x >= w || y >= h) return 0xDEADBEEF;
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFFu;
  }
  // Scans the whole buffer rather than one point, so a picture drawn in the wrong place is noticed
  // too. It needs a cleared screen beforehand.
  static bool AnyLit() {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!ReadBackBuffer(px, w, h)) return false;
    for (uint32_t p : px)
      if (p & 0xFFFFFFu) return true;
    return false;
  }

  // Owned by the suite: created before its first test and deleted after its last, so the folder
  // outlives every load made from it.
  static testpics::TempDir* dir_;
};
testpics::TempDir* ImagesTest::dir_ = nullptr;

// Output of one call, as lines.
template <class F>
std::vector<std::string> Printed(F f) {
  // The capture has to exist before f runs, or the first output would be missed. A call that
  // prints nothing yields an empty vector.
  harness::StdoutCapture capture;
  f();
  return harness::split_lines(capture.take());
}

TEST_F(ImagesTest, LoadersPrintOneErrorLineWithThePath) {
  // The second row changes case, slash direction and slash count and must still find the block
  // picture. The error lines repeat the path exactly as it was passed, so an empty path leaves a
  // line ending in a space.
  const struct {
    bool anim;
    const char32_t* path;
    const char* line;  // "" when it loads
  } cases[] = {
      {false, U"data\\ui\\block.png", ""},
      {false, U"DATA/UI//Block.PNG", ""},
      {false, U"data\\ui\\missing.png", "error LoadIm data\\ui\\missing.png"},
      {false, U"data\\ui\\garbled.png", "error LoadIm data\\ui\\garbled.png"},
      {false, U"", "error LoadIm "},
      {true, U"data\\ui\\strip.png", ""},
      {true, U"data\\ui\\missing.png", "error LoadAnimIm data\\ui\\missing.png"},
      {true, U"data\\ui\\garbled.png", "error LoadAnimIm data\\ui\\garbled.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    TImage image;
    const auto lines = Printed([&] { image = c.anim ? LoadAnimIm(c.path, 10, 10, 3) : LoadIm(c.path); });
    if (c.line[0] == 0) {
      EXPECT_TRUE(image);
      EXPECT_TRUE(lines.empty());
    } else {
      EXPECT_FALSE(image);
      // Fatal, because the next line indexes the first element.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], c.line);
    }
  }
}

TEST_F(ImagesTest, LoadAnimImCutsCellsRowByRowAndFailsOnTooManyCells) {
  TImage strip = LoadAnimIm(U"data\\ui\\strip.png", 10, 10, 3);
  ASSERT_TRUE(strip);
  EXPECT_EQ(ImageFrames(strip), 3);
  EXPECT_EQ(ImageWidth(strip), 10);
  TImage too_many;
  // The 30 x 10 picture holds 30 / 10 = 3 cells in a single row. Asking for a fourth fails the
  // whole load instead of returning a shorter strip.
  const auto lines = Printed([&] { too_many = LoadAnimIm(U"data\\ui\\strip.png", 10, 10, 4); });
  EXPECT_FALSE(too_many);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "error LoadAnimIm data\\ui\\strip.png");
}

// The handle is fixed by the mode in force at load time: the same 40 x 20 file gets 20, 10 with
// the mode on and 0, 0 with it off.
TEST_F(ImagesTest, LoadImHonoursTheAutomaticHandle) {
  SetAutoMidHandle(1);
  TImage centred = LoadIm(U"data\\ui\\block.png");
  SetAutoMidHandle(0);
  TImage corner = LoadIm(U"data\\ui\\block.png");
  EXPECT_EQ(ImageHandleX(centred), 20);
  EXPECT_EQ(ImageHandleY(centred), 10);
  EXPECT_EQ(ImageHandleX(corner), 0);
  EXPECT_EQ(ImageHandleY(corner), 0);
}

TEST_F(ImagesTest, AbsentImagesDrawNothing) {
  TImage none;
  draw_im(none, 100, 100);
  draw_im_culled(none, 100, 100);
  draw_im_frame(none, 100, 100, 0, 5);
  EXPECT_FALSE(AnyLit());
  // The counter-check: a loaded picture at the same spot does light the pixel, so the darkness
  // above comes from the absent image and not from drawing that fails altogether.
  draw_im(LoadIm(U"data\\ui\\block.png"), 100, 100);
  EXPECT_EQ(Pixel(100, 100), 0xFFFFFFu);
}

TEST_F(ImagesTest, DrawImFrameDrawsOnlyFramesZeroToMax) {
  TImage strip = LoadAnimIm(U"data\\ui\\strip.png", 10, 10, 3);
  ASSERT_TRUE(strip);
  // A frame is drawn when it lies between 0 and the given maximum and the picture really has it.
  // Frame 3 with maximum 3 passes the first condition, but the strip ends at frame 2.
  const struct {
    int frame, max_frame;
    uint32_t colour;  // 0: nothing drawn
  } cases[] = {
      {0, 2, 0xFF0000u}, {1, 2, 0x00FF00u}, {2, 2, 0x0000FFu}, {-1, 2, 0},
      {3, 3, 0},  // in range but past the picture's frames
      {2, 1, 0},  // max frame plus 1
      {1, 1, 0x00FF00u}, {0, 0, 0xFF0000u}, {1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " max " << c.max_frame);
    // Without clearing, the previous row's cell would stay at the same position and a refused
    // frame would look drawn.
    Cls();
    draw_im_frame(strip, 50, 50, c.frame, c.max_frame);
    EXPECT_EQ(Pixel(50, 50), c.colour);
    if (c.colour == 0) {
      EXPECT_FALSE(AnyLit());
    }
  }
}

// The cull test is observable with the handle at the top-left corner: the
// picture then reaches past the area the centred test assumes, so a skipped
// draw leaves pixels dark that a draw would light.
TEST_F(ImagesTest, DrawImCulledUsesTheAbsoluteScaledHalfSizes) {
  SetAutoMidHandle(0);
  TImage block = LoadIm(U"data\\ui\\block.png");  // 40 x 20: half sizes 20 and 10
  TImage odd = LoadIm(U"data\\ui\\odd.png");      // 41 x 21: the same halves
  ASSERT_TRUE(block);
  ASSERT_TRUE(odd);
  // Mirrored rows show why the half size must be absolute: at x 1 with scale -1 the test is 1 + 20
  // > 0 and the picture is drawn, whereas a signed half would give 1 - 20 and skip it. For the odd
  // picture at scale 2 and x -40, 41 / 2 = 20 doubles to 40, and -40 + 40 is not above 0; halving
  // after scaling would give 41 and draw it.
  const struct {
    float sx, sy, x, y;
    bool drawn;
    int px, py;  // a pixel the picture covers when drawn
    // Defaulted so that only the rows about the 41 x 21 picture have to name it. Rows that expect
    // no drawing leave px and py at 0, unused.
    bool use_odd = false;
  } cases[] = {
      // left and top edges: x + 20 > 0, y + 10 > 0 (the picture covers x .. x + 40)
      {1, 1, -20, 100, false, 0, 0},
      {1, 1, -19, 100, true, 5, 105},
      {1, 1, 100, -10, false, 0, 0},
      {1, 1, 100, -9, true, 105, 5},
      // mirrored, the picture covers x - 40 .. x and still has the half width 20
      {-1, 1, 1, 100, true, 0, 105},
      {-1, 1, 339, 100, true, 310, 105},   // right edge: x - 20 < 320
      {-1, 1, 340, 100, false, 0, 0},
      {1, -1, 100, 1, true, 105, 0},
      {1, -1, 100, 249, true, 105, 235},   // bottom edge: y - 10 < 240
      {1, -1, 100, 250, false, 0, 0},
      // the scale shrinks and grows the half sizes: 0.5 gives 10, 2 gives 40
      {0.5f, 1, -10, 100, false, 0, 0},
      {0.5f, 1, -9, 100, true, 5, 105},
      {-2, 1, 359, 100, true, 300, 105},
      {-2, 1, 360, 100, false, 0, 0},
      // the size is halved before scaling: 41 wide at scale 2 gives 40, not 41
      {2, 1, -40, 100, false, 0, 0, true},
      {2, 1, -39, 100, true, 5, 105, true},
      {1, 2, 100, -20, false, 0, 0, true},
      {1, 2, 100, -19, true, 105, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.sx << "," << c.sy << " at " << c.x << "," << c.y);
    Cls();
    SetScale(c.sx, c.sy);
    draw_im_culled(c.use_odd ? odd : block, c.x, c.y);
    // The scale is global and stays set until changed, so it is put back before the next row and
    // before whatever runs after the loop.
    SetScale(1, 1);
    if (c.drawn) {
      EXPECT_EQ(Pixel(c.px, c.py), 0xFFFFFFu);
    } else {
      EXPECT_FALSE(AnyLit());
    }
  }
}

TEST_F(ImagesTest, DrawImCulledFollowsTheLayoutSize) {
  TImage block = LoadIm(U"data\\ui\\block.png");  // centred
  ASSERT_TRUE(block);
  // Only the layout narrows; the window keeps its 320 pixels, so a picture beyond x 100 would
  // still show if drawn. At x 119 the test is 119 - 20 = 99 < 100, and the picture is drawn even
  // past the layout edge, which is why pixel 105 lights up.
  Display.screen_width = 100;
  draw_im_culled(block, 120, 50);  // 100 < 120 - 20: skipped though it would show
  EXPECT_FALSE(AnyLit());
  draw_im_culled(block, 119, 50);
  EXPECT_EQ(Pixel(105, 50), 0xFFFFFFu);
}

TEST_F(ImagesTest, ResetDrawStateRestoresAllButTheColour) {
  SetColor(0, 255, 0);
  SetBlend(LIGHTBLEND);
  SetScale(3, -2);
  SetAlpha(0.2f);
  SetRotation(45);
  // A 5 x 5 viewport at 10, 10 excludes both pixels read at the end, so a viewport left in place
  // would leave them dark.
  SetViewport(10, 10, 5, 5);
  reset_draw_state();
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  float sx = 0, sy = 0;
  GetScale(sx, sy);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 1);
  EXPECT_EQ(GetAlpha(), 1);
  EXPECT_EQ(GetRotation(), 0);
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 255);
  EXPECT_EQ(b, 0);
  // The viewport covers the whole layout again.
  TImage block = LoadIm(U"data\\ui\\block.png");
  // With centred handles the two draws fill opposite corners, 0 to 39 by 0 to 19 and 280 to 319 by
  // 220 to 239. The white picture comes out green because the colour survived the reset.
  draw_im(block, 20, 10);
  draw_im(block, 300, 230);
  EXPECT_EQ(Pixel(1, 1), 0x00FF00u);
  EXPECT_EQ(Pixel(318, 238), 0x00FF00u);
}

// Each clamp limits one side only: -0.5 passes through clamp_max1 unchanged, and 1e9 passes
// through clamp_min0.
TEST(Clamps, BoundRampsAndTurnNanIntoTheBound) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float x, max1, min0;
  } cases[] = {
      {1.0f, 1.0f, 1.0f},     {1.0001f, 1.0f, 1.0001f}, {0.25f, 0.25f, 0.25f}, {0.0f, 0.0f, 0.0f},
      {-0.5f, -0.5f, 0.0f},   {1e9f, 1.0f, 1e9f},       {-1e9f, -1e9f, 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clamp_max1(c.x), c.max1) << c.x;
    EXPECT_EQ(clamp_min0(c.x), c.min0) << c.x;
  }
  // Every ordered comparison with NaN is false, so the result depends on which operand a failed
  // comparison selects. Rewriting a clamp with the comparison turned round can let NaN through.
  EXPECT_EQ(clamp_max1(nan), 1.0f);
  EXPECT_EQ(clamp_min0(nan), 0.0f);
}

TEST(UiLoader, LoadsThePopupPicturesWithTheirHandles) {
  testpics::TempDir dir;
  // The welcome picture is on disk although the loader must not fetch it, so its empty slot below
  // proves that it was skipped and not merely missing.
  const char* const files[] = {"coll", "coll2", "popup", "line", "optionstrack", "optionstrackfill",
                               "cb", "h", "char1", "char2", "puzzlehelptile", "bar", "welcome"};
  std::filesystem::create_directories(dir.path() / "data" / "ui");
  for (const char* f : files)
    ASSERT_TRUE(testpics::write_png_rgba(dir.path() / "data" / "ui" / (std::string(f) + ".png"), 60, 90,
                                         testpics::filled(60, 90, argb(200, 100, 50))));
  SetProgramFolder(dir.path());
  UiImages = UiImagesRecord{};
  SetAutoMidHandle(1);
  const auto lines = Printed([] { loaduistuff(); });
  EXPECT_TRUE(lines.empty());
  // At 60 x 90 an automatic handle is 30, 45, which makes the exceptions stand out: 0, 0 for the
  // first two pictures and 25, 43 for the track fill.
  const struct {
    const TImage* image;
    const char* name;
    float hx, hy;
  } cases[] = {
      {&UiImages.coll, "coll", 0, 0},
      {&UiImages.coll2, "coll2", 0, 0},
      {&UiImages.popup_background, "popup", 30, 45},
      {&UiImages.row_line, "line", 30, 45},
      {&UiImages.options_track, "optionstrack", 30, 45},
      {&UiImages.options_track_fill, "optionstrackfill", 25, 43},
      {&UiImages.check_box, "cb", 30, 45},
      {&UiImages.tick, "h", 30, 45},
      {&UiImages.portraits[1], "char1", 30, 45},
      {&UiImages.portraits[2], "char2", 30, 45},
      {&UiImages.puzzle_help_tile, "puzzlehelptile", 30, 45},
      {&UiImages.select_bar, "bar", 30, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(*c.image);
    EXPECT_EQ(ImageHandleX(*c.image), c.hx);
    EXPECT_EQ(ImageHandleY(*c.image), c.hy);
  }
  EXPECT_FALSE(UiImages.welcome_plate);  // loaded on entering the menu
  EXPECT_FALSE(UiImages.cursor);         // loaded by the frame
  // Some pictures end up with other handles than the automatic ones, yet the mode must be on again
  // afterwards, since later loads depend on it.
  EXPECT_EQ(GetAutoMidHandle(), 1);
  // The record is global, so it is emptied to keep these pictures from reaching later tests.
  UiImages = UiImagesRecord{};
}

TEST(UiLoader, MissingPicturesEachPrintALineAndStayAbsent) {
  testpics::TempDir empty;
  SetProgramFolder(empty.path());
  UiImages = UiImagesRecord{};
  const auto lines = Printed([] { loaduistuff(); });
  // One line for each picture the loader asks for, so a failed load does not stop the ones after
  // it. The count also guards the indexing below, where the lines follow the loading order from
  // coll to bar.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "error LoadIm data\\ui\\coll.png");
  EXPECT_EQ(lines[2], "error LoadIm data\\ui\\popup.png");
  EXPECT_EQ(lines[11], "error LoadIm data\\ui\\bar.png");
  EXPECT_FALSE(UiImages.popup_background);
  EXPECT_FALSE(UiImages.options_track_fill);
  EXPECT_EQ(GetAutoMidHandle(), 1);
}

}  // namespace
