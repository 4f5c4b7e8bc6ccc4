// The button widget: hit test, gates, click taking, hover counters, the held
// knob, and its three animations checked on the software renderer's pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "services/button.h"
#include "services/fonts.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"
#include "tools/sampledata/audio.h"

namespace fs = std::filesystem;
using testpics::argb;

namespace {

// Back buffer and virtual resolution share this size, so one unit of a button position is one
// pixel in the boxes measured below.
constexpr int kW = 320, kH = 240;

// A solid grey picture to write for one style. An empty file name marks a table entry without a
// picture.
struct StylePicture {
  const char* file;
  int w, h;
  int grey;
};
// Style pictures by style; style 4 has none. The highlight styles are grey so
// that their additive second draw shows.
const StylePicture kPictures[17] = {
    {"", 0, 0, 0},
    {"map/arrowright.png", 100, 50, 255}, {"map/arrowleft.png", 100, 50, 255},
    {"ui/button3.png", 40, 20, 255},      {"", 0, 0, 0},
    {"ui/button5.png", 40, 20, 255},      {"ui/blackbutton1.png", 40, 20, 255},
    {"ui/blackbutton2.png", 40, 20, 255}, {"ui/blackbutton3.png", 40, 20, 255},
    {"ui/blackbutton4.png", 40, 20, 255}, {"ui/button10.png", 40, 20, 255},
    {"ui/button11.png", 40, 20, 255},     {"map/nav.png", 60, 20, 100},
    {"map/level1.png", 40, 20, 100},      {"map/level2.png", 40, 20, 100},
    {"ui/button6.png", 40, 20, 255},      {"ui/pause.png", 40, 20, 100},
};

// Corners of the lit area, both ends included, so a width is x1 - x0 + 1. Two empty boxes have
// equal corners, which the label test relies on for styles without a label.
struct Box {
  int x0 = -1, y0 = -1, x1 = -1, y1 = -1;  // inclusive; -1 when nothing is lit
  bool empty() const { return x0 < 0; }
};

// The pictures and the click sound are written once for the suite, while graphics, audio and the
// global records are set up afresh for each test. That matters because button() takes its input
// from those globals: mouse, popup, fade, pause and hover counters left by one test would change
// the next.
class ButtonTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL reads this hint when a renderer is created, so it has to be set before SetUp opens the
    // graphics.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    dir_ = new testpics::TempDir();
    const fs::path d = dir_->path() / "data";
    fs::create_directories(d / "ui");
    fs::create_directories(d / "map");
    // Solid fills give sharp edges for LitBox, and one pixel is enough to tell the brightness.
    for (const StylePicture& p : kPictures) {
      if (p.file[0] == 0) continue;
      testpics::write_png_rgba(d / p.file, p.w, p.h, testpics::filled(p.w, p.h, argb(p.grey, p.grey, p.grey)));
    }
    testpics::write_bytes(dir_->path() / "click.wav", sampledata::encode_wav(std::vector<float>(2000, 0.3f)));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    SetProgramFolder(dir_->path());
    ASSERT_EQ(OpenGraphics(kW, kH, 0), 1);
    SetVirtualResolution(kW, kH);
    AppState = AppStateRecord{};
    InputState = InputStateRecord{};
    ScreenState = ScreenStateRecord{};
    ScreenState.fade_level = 256;
    PopupState = PopupStateRecord{};
    Settings = SettingsRecord{};
    SoundBank = SoundBankRecord{};
    Display = DisplayRecord{};
    Display.screen_width = kW;
    Display.screen_height = kH;
    Display.center_x = kW / 2;
    ButtonWidgets = ButtonWidgetsRecord{};
    // Comes before the pictures are loaded, since they are expected to have their handle in the
    // centre; the positions in these tests are button centres.
    SetAutoMidHandle(1);
    loadbuttonstyles();
    SetColor(255, 255, 255);
    reset_draw_state();
    Cls();
    SetManualMix(true);
    // Slot 13 is the click sound whose play count the tests read. The bank was emptied above, so
    // the slot is filled by hand.
    SoundBank.sounds[13] = LoadSound(U"click.wav");
    ASSERT_TRUE(SoundBank.sounds[13]);
  }
  void TearDown() override {
    SetManualMix(false);
    CloseAudio();
    ButtonWidgets = ButtonWidgetsRecord{};
    SoundBank = SoundBankRecord{};
    InputState = InputStateRecord{};
  }

  // Writes the input record directly, without SDL events, so the next button() call sees the new
  // position at once.
  static void Mouse(int x, int y) {
    InputState.mouse_x = x;
    InputState.mouse_y = y;
  }

  // Scans the whole back buffer for pixels that are not black, ignoring the top byte. What was
  // drawn before still counts, so a test clears the screen first when it wants to measure a single
  // draw. A failed read gives the same empty box as a black screen.
  static Box LitBox() {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    Box b;
    if (!ReadBackBuffer(px, w, h)) return b;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if ((px[static_cast<size_t>(y) * w + x] & 0xFFFFFFu) == 0) continue;
        if (b.x0 < 0 || x < b.x0) b.x0 = x;
        if (b.y0 < 0 || y < b.y0) b.y0 = y;
        if (x > b.x1) b.x1 = x;
        if (y > b.y1) b.y1 = y;
      }
    return b;
  }
  // Red stands for all three channels because the pictures are grey. A failed read gives -1, which
  // no real pixel can have.
  static int Red(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!ReadBackBuffer(px, w, h)) return -1;
    return static_cast<int>((px[static_cast<size_t>(y) * w + x] >> 16) & 255);
  }
  // Shared by the whole suite, so a test that points the program folder elsewhere can come back to
  // it.
  static testpics::TempDir* dir_;
};
testpics::TempDir* ButtonTest::dir_ = nullptr;

TEST_F(ButtonTest, LoaderFillsEveryStyleButFour) {
  for (int style = 1; style <= 16; ++style) {
    SCOPED_TRACE(style);
    const TImage& pic = ButtonWidgets.style_images[style];
    EXPECT_EQ(static_cast<bool>(pic), style != 4);
    if (!pic) continue;
    EXPECT_EQ(ImageWidth(pic), kPictures[style].w);
    EXPECT_EQ(ImageHandleX(pic), kPictures[style].w / 2.0f) << "centred";
    EXPECT_EQ(ImageHandleY(pic), kPictures[style].h / 2.0f);
  }
  // A missing picture is reported and leaves its style inert.
  testpics::TempDir empty;
  SetProgramFolder(empty.path());
  harness::StdoutCapture capture;
  loadbuttonstyles();
  const auto lines = harness::split_lines(capture.take());
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "error LoadIm data\\map\\arrowright.png");
  EXPECT_EQ(lines[2], "error LoadIm data\\ui\\button3.png");
  EXPECT_EQ(lines[14], "error LoadIm data\\ui\\pause.png");
  Mouse(100, 100);
  InputState.mouse_hit_1 = 1;
  // Mouse and press are right on the button, so only the missing picture can make it idle, and the
  // press must stay for others.
  EXPECT_EQ(button(1, 100, 100, 3, 1, U""), BUTTON_IDLE);
  EXPECT_EQ(InputState.mouse_hit_1, 1);
}

// A button is hovered when the mouse is less than half the size away from its centre, so the edge
// itself is outside. For 40 pixels at x 100 that is 81 to 119; at x 100.5 the limits are 80.5 and
// 120.5, which gives 81 to 120.
TEST_F(ButtonTest, HitTestIsStrictOnEveryEdge) {
  const struct {
    int style;
    float x, y;
    int mx, my;
    bool hovered;
  } cases[] = {
      // 40 x 20: half sizes 20 and 10
      {3, 100, 100, 80, 100, false},  {3, 100, 100, 81, 100, true},   {3, 100, 100, 119, 100, true},
      {3, 100, 100, 120, 100, false}, {3, 100, 100, 100, 90, false},  {3, 100, 100, 100, 91, true},
      {3, 100, 100, 100, 109, true},  {3, 100, 100, 100, 110, false}, {3, 100, 100, 100, 100, true},
      // a position between pixels moves the edges with it
      {3, 100.5f, 100, 80, 100, false}, {3, 100.5f, 100, 81, 100, true}, {3, 100.5f, 100, 120, 100, true},
      {3, 100.5f, 100, 121, 100, false},
      // style 12: 60 wide, but the hit area ends 10 pixels inside on each side
      {12, 100, 100, 80, 100, false}, {12, 100, 100, 81, 100, true},  {12, 100, 100, 119, 100, true},
      {12, 100, 100, 120, 100, false}, {12, 100, 100, 75, 100, false}, {12, 100, 100, 100, 91, true},
      {12, 100, 100, 100, 90, false},
      // style 4 has no picture and never reacts
      {4, 100, 100, 100, 100, false},
      // the arrows are 100 x 50
      {1, 100, 100, 51, 76, true},    {1, 100, 100, 50, 100, false},  {2, 100, 100, 149, 124, true},
      {2, 100, 100, 100, 125, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " at " << c.x << "," << c.y << " mouse " << c.mx
                                    << "," << c.my);
    // Starting from 0, a single call leaves 1 when hovered, and 0 when not, as the counter does
    // not go below zero.
    ButtonWidgets.hover[7] = 0;
    Mouse(c.mx, c.my);
    EXPECT_EQ(button(7, c.x, c.y, c.style, 1, U""), c.hovered ? BUTTON_HOVERED : BUTTON_IDLE);
    EXPECT_EQ(ButtonWidgets.hover[7], c.hovered ? 1 : 0);
  }
}

// A 41 x 21 picture has halves of 20 and 10, the fraction dropped. With 20.5 the mouse at 80 would
// be inside, and with 10.5 the mouse at y 90 would be; both must be idle.
TEST_F(ButtonTest, OddPictureSizesUseIntegerHalves) {
  testpics::TempDir dir;
  fs::create_directories(dir.path() / "data" / "ui");
  testpics::write_png_rgba(dir.path() / "data" / "ui" / "button3.png", 41, 21, testpics::filled(41, 21, argb(255, 255, 255)));
  SetProgramFolder(dir.path());
  // Replaces only this style's picture; the other styles keep the ones from SetUp.
  ButtonWidgets.style_images[3] = LoadIm(U"data\\ui\\button3.png");
  const struct {
    int mx, my;
    int result;
  } cases[] = {{80, 100, 0}, {81, 100, 2}, {119, 100, 2}, {120, 100, 0}, {100, 90, 0}, {100, 109, 2}, {100, 110, 0}};
  for (const auto& c : cases) {
    Mouse(c.mx, c.my);
    EXPECT_EQ(button(2, 100, 100, 3, 1, U""), c.result) << c.mx << "," << c.my;
  }
}

TEST_F(ButtonTest, LayerFadeAndPauseGateTheButton) {
  // The first two rows react. Each row after them differs from one of those two in a single value,
  // so a failure points at the gate that let the click through.
  const struct {
    const char* what;
    int layer, active, fade_state, pause_state;
    bool reacts;
  } cases[] = {
      {"screen button, no popup", 1, 1, 1, -1, true},
      {"popup button", 2, 2, 1, -1, true},
      {"screen button under a popup", 1, 2, 1, -1, false},
      {"popup button without a popup", 2, 1, 1, -1, false},
      {"fading out", 1, 1, 2, -1, false},
      {"paused", 1, 1, 1, 1, false},
      {"popup button while paused", 2, 2, 1, 1, false},
  };
  Settings.sfx_volume = 280;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the hover counters but drops the pictures as well, so they have to be loaded again;
    // without them each case would be idle whatever the gates say.
    ButtonWidgets = ButtonWidgetsRecord{};
    loadbuttonstyles();
    SoundBank.played[13] = 0;
    ButtonWidgets.active_layer = c.active;
    ScreenState.fade_state = c.fade_state;
    AppState.pause_state = c.pause_state;
    Mouse(100, 100);
    InputState.mouse_hit_1 = 1;
    EXPECT_EQ(button(5, 100, 100, 3, c.layer, U""), c.reacts ? BUTTON_CLICKED : BUTTON_IDLE);
    // A blocked button has to leave the press in place, or a button hidden under a popup would
    // swallow the click meant for the popup.
    EXPECT_EQ(InputState.mouse_hit_1, c.reacts ? 0 : 1) << "the click is taken only by a reacting button";
    EXPECT_EQ(ButtonWidgets.hover[5], c.reacts ? 1 : 0) << "no hover behind a gate";
    EXPECT_EQ(SoundBank.played[13], c.reacts && c.pause_state == -1 ? 1 : 0);
  }
}

// Call order decides who gets a click. The button that reacts sets mouse_hit_1 to 0, so those
// called later in the frame see only a hover, even though the mouse at x 100 is inside the buttons
// at 95, 100 and 105 alike.
TEST_F(ButtonTest, TheFirstOverlappingButtonTakesTheClick) {
  Settings.sfx_volume = 280;
  Mouse(100, 100);
  InputState.mouse_hit_1 = 1;
  // A button of the other layer neither reacts nor takes the click.
  EXPECT_EQ(button(1, 100, 100, 3, 2, U""), BUTTON_IDLE);
  EXPECT_EQ(button(2, 105, 100, 3, 1, U""), BUTTON_CLICKED);
  EXPECT_EQ(InputState.mouse_hit_1, 0);
  EXPECT_EQ(SoundBank.played[13], 1);
  EXPECT_EQ(ActiveVoices(), 1) << "the click sound plays once";
  EXPECT_EQ(button(3, 95, 100, 3, 1, U""), BUTTON_HOVERED);
  EXPECT_EQ(button(4, 100, 100, 6, 1, U""), BUTTON_HOVERED);
  EXPECT_EQ(ActiveVoices(), 1);
  // Only a single press counts as a click.
  InputState.mouse_hit_1 = 2;
  // The count of 2 is not turned into a click and is not taken either; it stays in the record.
  EXPECT_EQ(button(2, 105, 100, 3, 1, U""), BUTTON_HOVERED);
  EXPECT_EQ(InputState.mouse_hit_1, 2);
}

// The low volume mutes only the sound: the click is still reported. The tests that expect a sound
// set the volume to 280.
TEST_F(ButtonTest, ClickSoundIsSilentWhenEffectsAreOff) {
  Settings.sfx_volume = 10;
  Mouse(100, 100);
  InputState.mouse_hit_1 = 1;
  EXPECT_EQ(button(2, 100, 100, 3, 1, U""), BUTTON_CLICKED);
  EXPECT_EQ(ActiveVoices(), 0);
}

// The counter moves one step per button() call and stays within 0 to 8. Ten hovered calls
// therefore reach 8 and hold it for two more, and ten calls away from the button reach 0 and stay
// there.
TEST_F(ButtonTest, HoverCounterRampsUpToEightAndBackDown) {
  std::vector<int> seen;
  Mouse(100, 100);
  for (int frame = 0; frame < 10; ++frame) {
    button(9, 100, 100, 3, 1, U"");
    seen.push_back(ButtonWidgets.hover[9]);
  }
  Mouse(200, 200);
  for (int frame = 0; frame < 10; ++frame) {
    button(9, 100, 100, 3, 1, U"");
    seen.push_back(ButtonWidgets.hover[9]);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}));

  // Two buttons of one id share the counter: a hovered and an idle one in the
  // same frame go up one and down one.
  ButtonWidgets.hover[9] = 4;
  Mouse(100, 100);
  // From 4 the hovered call goes to 5 and the idle one back to 4, so with a shared id neither
  // button would get through its animation.
  button(9, 100, 100, 3, 1, U"");
  button(9, 250, 200, 3, 1, U"");
  EXPECT_EQ(ButtonWidgets.hover[9], 4);

  // The remainder by 9 spreads the counters over the full range 0 to 8 before the reset, with ids
  // 1 to 300 as the valid ones.
  for (int id = 1; id <= 300; ++id) ButtonWidgets.hover[id] = id % 9;
  reset_button_hover();
  for (int id = 1; id <= 300; ++id) ASSERT_EQ(ButtonWidgets.hover[id], 0) << id;
}

// Valid ids are 1 to 300 and valid styles 1 to 16; the cases sit just outside these ranges, plus
// one id further below. The mouse is on the button and a press is waiting, so nothing but the
// range check keeps it idle.
TEST_F(ButtonTest, OutOfRangeIdsAndStylesDoNothing) {
  const struct {
    int id, style;
  } cases[] = {{0, 3}, {301, 3}, {-5, 3}, {1, 0}, {1, 17}, {1, -1}};
  Mouse(100, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " style " << c.style);
    InputState.mouse_hit_1 = 1;
    Cls();
    EXPECT_EQ(button(c.id, 100, 100, c.style, 1, U"X"), BUTTON_IDLE);
    EXPECT_EQ(InputState.mouse_hit_1, 1);
    EXPECT_TRUE(LitBox().empty());
  }
}

// Holding needs popup 100, style 5, the mouse button down and the mouse on the knob, all at once.
// It wins over a click: a press with the button still down gives BUTTON_HELD, though the press is
// taken and the sound plays. Holding is not remembered, so a mouse that slides off the knob gets
// BUTTON_IDLE.
TEST_F(ButtonTest, SliderKnobIsHeldInTheOptionsPopupWhileTheButtonIsDown) {
  const struct {
    const char* what;
    int popup, style, hit, down;
    int mx;
    int result;
  } cases[] = {
      {"press on the knob", 100, 5, 1, 1, 100, BUTTON_HELD},
      {"held on the knob", 100, 5, 0, 1, 100, BUTTON_HELD},
      {"released", 100, 5, 0, 0, 100, BUTTON_HOVERED},
      {"click and release in one frame", 100, 5, 1, 0, 100, BUTTON_CLICKED},
      {"held off the knob", 100, 5, 0, 1, 200, BUTTON_IDLE},
      {"another popup", 99, 5, 0, 1, 100, BUTTON_HOVERED},
      {"another style", 100, 3, 0, 1, 100, BUTTON_HOVERED},
      {"another style pressed", 100, 3, 1, 1, 100, BUTTON_CLICKED},
  };
  Settings.sfx_volume = 280;
  // The knob is called with layer 2, so the popup layer has to be active or the layer gate would
  // make each case idle.
  ButtonWidgets.active_layer = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset per case, so the count shows whether this one call played the sound; a continued hold
    // must not play it again.
    SoundBank.played[13] = 0;
    PopupState.id = c.popup;
    InputState.mouse_hit_1 = c.hit;
    InputState.mouse_down_1 = c.down;
    Mouse(c.mx, 100);
    EXPECT_EQ(button(40, 100, 100, c.style, 2, U""), c.result);
    EXPECT_EQ(InputState.mouse_hit_1, c.mx == 100 ? 0 : c.hit) << "a press on the button is taken";
    EXPECT_EQ(SoundBank.played[13], c.hit == 1 && c.mx == 100 ? 1 : 0);
  }
}

TEST_F(ButtonTest, PressGrowAndHighlightAnimationsByStyle) {
  // Values at hover 8. The press moves 0.5 per step, which is 4 rows; style 11 moves 0.35 per
  // step, 2.8 in all, which shows as 3 rows. The arrows grow by 0.015 per step: 100 x 1.12 is 112
  // wide and 50 x 1.12 is 56 high.
  const struct {
    int style;
    int dy;      // rows the picture moves down at full hover
    int grow_w;  // lit width at full hover (0: unchanged)
    bool glows;
  } cases[] = {
      {1, 0, 112, false}, {2, 0, 112, false}, {3, 4, 0, false},  {5, 0, 0, false},  {6, 4, 0, false},
      {7, 4, 0, false},   {8, 4, 0, false},   {9, 4, 0, false},  {10, 4, 0, false}, {11, 3, 0, false},
      {12, 0, 0, true},   {13, 0, 0, true},   {14, 0, 0, true},  {15, 4, 0, false}, {16, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    const int w = kPictures[c.style].w, h = kPictures[c.style].h;
    // Idle: the picture as it is.
    Mouse(0, 0);
    ButtonWidgets.hover[20] = 0;
    Cls();
    button(20, 160, 120, c.style, 1, U"");
    const Box rest = LitBox();
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.x1 - rest.x0 + 1, w);
    EXPECT_EQ(rest.y1 - rest.y0 + 1, h);
    // The centre stays inside the picture in each animation, as a press moves it at most 4 rows
    // and half the lowest picture is 10.
    const int rest_red = Red(160, 120);
    // Fully hovered.
    Mouse(160, 120);
    // The counter stops at 8, so this one hovered call draws the full effect without running the
    // ramp first.
    ButtonWidgets.hover[20] = 8;
    Cls();
    EXPECT_EQ(button(20, 160, 120, c.style, 1, U""), BUTTON_HOVERED);
    const Box full = LitBox();
    if (c.grow_w) {
      // Grows about its centre.
      EXPECT_EQ(full.y0 + full.y1, rest.y0 + rest.y1);
      // The sum of two opposite corners is twice the centre, which compares centres without
      // halves: 110 + 209 at rest and 104 + 215 when grown are both 319.
      EXPECT_EQ(full.x0 + full.x1, rest.x0 + rest.x1);
      EXPECT_EQ(full.x1 - full.x0 + 1, c.grow_w);
      EXPECT_EQ(full.y1 - full.y0 + 1, 56);
    } else {
      EXPECT_EQ(full.y0 - rest.y0, c.dy);
      EXPECT_EQ(full.y1 - rest.y1, c.dy);
      EXPECT_EQ(full.x1 - full.x0 + 1, w);
    }
    if (c.glows) {
      // 100 drawn, then 100 added at 0.8.
      EXPECT_EQ(rest_red, 100);
      EXPECT_NEAR(Red(160, 120), 180, 1);
    } else {
      EXPECT_EQ(Red(160, 120), rest_red);
    }
    // Scale and blend mode are global draw state. A button that left its own values behind would
    // distort whatever is drawn next.
    float sx = 0, sy = 0;
    GetScale(sx, sy);
    EXPECT_EQ(sx, 1);
    EXPECT_EQ(sy, 1);
    EXPECT_EQ(GetBlend(), ALPHABLEND);
  }
}

TEST_F(ButtonTest, HalfHoverAndTheCallersAlpha) {
  // Style 3 moves 0.5 per unit: two rows at hover 4; the arrows grow 0.015 per unit.
  Mouse(0, 0);
  ButtonWidgets.hover[1] = 5;  // falls to 4 in this frame
  button(1, 160, 120, 3, 1, U"");
  // The resting top edge is 120 - 10 = 110, and four steps of 0.5 move it to 112.
  EXPECT_EQ(LitBox().y0, 120 - 10 + 2);
  Cls();
  ButtonWidgets.hover[1] = 5;
  button(1, 160, 120, 1, 1, U"");
  const Box grown = LitBox();
  EXPECT_EQ(grown.x1 - grown.x0 + 1, 106);  // 100 x 1.06

  // The highlight scales with the alpha the caller set and hands it back.
  Cls();
  SetAlpha(0.5f);
  ButtonWidgets.hover[1] = 8;
  Mouse(160, 120);
  button(1, 160, 120, 13, 1, U"");
  EXPECT_EQ(GetAlpha(), 0.5f);
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  // At alpha 0.5 the picture gives 100 x 0.5 = 50, and the highlight adds 100 x 0.8 x 0.5 = 40. A
  // highlight that ignored the caller's alpha would add 80.
  EXPECT_NEAR(Red(160, 120), 50 + 40, 1);

  // A highlight style hands back alpha blending even without its picture.
  for (int style : {12, 13, 14, 16}) {
    SCOPED_TRACE(style);
    ButtonWidgets.style_images[style] = nullptr;
    // Starts from the other blend mode, so the check below passes only if the button itself sets
    // alpha blending.
    SetBlend(LIGHTBLEND);
    SetAlpha(0.5f);
    button(1, 160, 120, style, 1, U"");
    EXPECT_EQ(GetBlend(), ALPHABLEND);
    EXPECT_EQ(GetAlpha(), 0.5f);
  }
}

TEST_F(ButtonTest, LabelsDrawOnlyForStylesWithAFontAndMoveWithThePress) {
  const fs::path data = harness::shared_sample_data();
  if (data.empty()) GTEST_SKIP() << "no sample data";
  // The folder is switched only while the fonts load. It goes back to the test pictures because
  // the second half loads the button styles again.
  SetProgramFolder(data);
  loadfonts();
  SetProgramFolder(dir_->path());
  // Without pictures only the label can show. The counter starts at 8 and
  // falls to 7 in the call, so the label rides 7 press steps down.
  for (TImage& pic : ButtonWidgets.style_images) pic = nullptr;
  Mouse(0, 0);
  // In dy the first number is the label's own offset for the style and the second is the press: 7
  // steps of 0.5 are 3.5, and 7 steps of 0.35 are 2.45 for style 11.
  const struct {
    int style;
    float scale, dy;  // scale 0: no label
  } cases[] = {
      {1, 0, 0},          {2, 0, 0},          {3, 1, 0 + 3.5f},   {4, 0, 0},          {5, 0, 0},
      {6, 1, 3 + 3.5f},   {7, 1, 3 + 3.5f},   {8, 1, 3 + 3.5f},   {9, 1, 3 + 3.5f},   {10, 1, 2 + 3.5f},
      {11, 0.7f, 1 + 2.45f}, {12, 0, 0},      {13, 0, 0},         {14, 0, 0},         {15, 1, 0 + 3.5f},
      {16, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // Stays empty for a style without a label, so the comparisons below then demand that nothing
    // at all was drawn.
    Box expected;
    if (c.scale > 0) {
      Cls();
      // The reference comes from drawtext itself, so the test checks place and scale without
      // depending on the shape of the letters.
      drawtext(2, U"OK", 160, 120 + c.dy, ALIGN_CENTRE, c.scale, 1, 1, 1);
      expected = LitBox();
      ASSERT_FALSE(expected.empty());
    }
    Cls();
    // Set again for each style, as the call lowers it by one; otherwise later styles would be
    // drawn with a smaller press than the table says.
    ButtonWidgets.hover[30] = 8;
    EXPECT_EQ(button(30, 160, 120, c.style, 1, U"OK"), BUTTON_IDLE);
    const Box got = LitBox();
    EXPECT_EQ(got.x0, expected.x0);
    EXPECT_EQ(got.y0, expected.y0);
    EXPECT_EQ(got.x1, expected.x1);
    EXPECT_EQ(got.y1, expected.y1);
  }
  // With the picture: the label rides down with the pressed button.
  loadbuttonstyles();
  SetColor(0, 0, 0);  // only the label shows: the picture is drawn black
  ScreenState.fade_level = 256;
  Cls();
  ButtonWidgets.hover[30] = 0;
  button(30, 160, 120, 6, 1, U"OK");
  const Box label_idle = LitBox();
  // Without this check, two missing labels would both have corners of -1 and be compared as if
  // they had been drawn.
  ASSERT_FALSE(label_idle.empty());
  Cls();
  Mouse(160, 120);
  ButtonWidgets.hover[30] = 8;
  // Set anew so that the second draw does not depend on the colour the first call left behind.
  SetColor(0, 0, 0);
  button(30, 160, 120, 6, 1, U"OK");
  const Box label_pressed = LitBox();
  // Hovered at 8, the label moves 8 x 0.5 = 4 rows, the same as the picture of style 6, and does
  // not shift sideways.
  EXPECT_EQ(label_pressed.y0 - label_idle.y0, 4);
  EXPECT_EQ(label_pressed.x0, label_idle.x0);
}

}  // namespace
