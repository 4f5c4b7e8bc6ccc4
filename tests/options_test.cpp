// The options dialog, opened over the adventure map and driven through the
// real frame loop: the two volume sliders with their held knobs, the display
// choices and their ticks on pretended desktops, the cursor and background
// switches, and the settings written when the dialog closes.
#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/dialogs.h"
#include "services/backgrounds.h"
#include "services/images.h"
#include "services/popups.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tools/sampledata/picture.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};
constexpr int kEsc = 27;

bool near(uint32_t pixel, int r, int g, int b, int tolerance = 16) {
  return std::abs(static_cast<int>((pixel >> 16) & 255) - r) <= tolerance &&
         std::abs(static_cast<int>((pixel >> 8) & 255) - g) <= tolerance &&
         std::abs(static_cast<int>(pixel & 255) - b) <= tolerance;
}

struct Desktop {
  int w, h;
};

class Options : public ::testing::Test {
 protected:
  void start(Desktop d, const std::string& fullscreen, const std::string& mode, const std::string& layered = "1",
             const std::string& cursor = "-1") {
    game.fake_desktop(d.w, d.h, kAllModes);
    game.write_settings({fullscreen, mode, "280", "200", "-1", layered, cursor});
    ASSERT_TRUE(game.start());
    for (int id : {SCREEN_GAME, SCREEN_STORY, SCREEN_MENU, SCREEN_TENT}) screen_routine(id)->inst = nullptr;
    game.call([] { goto_screen(SCREEN_MAP, 0); });
    game.step(17 + 20);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MAP);
    // Plain pictures of their own colours: a white box and a green tick.
    const fs::path data = game.program_folder() / "data";
    sampledata::Picture box(40, 40), tick(24, 24);
    sampledata::paint(box, [](float, float) { return sampledata::Colour{1, 1, 1, 1}; });
    sampledata::paint(tick, [](float, float) { return sampledata::Colour{0, 0.8f, 0, 1}; });
    ASSERT_TRUE(sampledata::write_png(data / "box.png", box));
    ASSERT_TRUE(sampledata::write_png(data / "tick.png", tick));
    UiImages.check_box = LoadIm(U"data\\box.png");
    UiImages.tick = LoadIm(U"data\\tick.png");
    open();
  }

  void open() {
    game.call([] { open_popup(POPUP_OPTIONS); });
    game.step(16);
    ASSERT_EQ(PopupState.id, POPUP_OPTIONS);
    ASSERT_EQ(PopupState.level, 16);
  }

  static int cx() { return Display.center_x; }
  static int cy() { return Display.center_y; }

  void click_at(int x, int y) {
    game.mouse_layout(x, y);
    game.click();
    game.step(1);
  }

  // The back-buffer pixel under a layout point.
  uint32_t layout_pixel(int x, int y) const {
    return game.pixel(x * Display.real_width / Display.screen_width, y * Display.real_height / Display.screen_height);
  }
  bool box_at(int x, int y) const { return near(layout_pixel(x, y), 255, 255, 255); }
  bool tick_at(int x, int y) const { return near(layout_pixel(x, y), 0, 204, 0); }

  std::string settings_file() const { return Harness::bytes_of(game.save_folder() / "settings.txt"); }
  static std::string settings_lines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
  }

  Harness game;
};

// ---------------------------------------------------------------------------
// Sliders

struct SliderCase {
  bool music;
  int dx;        // where the mouse goes, from the track's start at cx - 120
  int expected;  // the volume stored in that same frame
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << (c.music ? "music " : "effects ") << c.dx; }

class Slider : public Options, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(Slider, TheHeldKnobFollowsTheMouseWithinTheTrack) {
  const SliderCase& c = GetParam();
  start({1366, 768}, "1", "3");
  const int y = c.music ? cy() - 115 : cy() - 55;
  int& volume = c.music ? Settings.music_volume : Settings.sfx_volume;
  const int other = c.music ? Settings.sfx_volume : Settings.music_volume;
  int& drag = c.music ? PopupState.music_slider_drag : PopupState.sound_slider_drag;
  const int& other_drag = c.music ? PopupState.sound_slider_drag : PopupState.music_slider_drag;

  // Press on the knob: the drag starts, the value stays where the knob was.
  const int start_value = volume;
  game.mouse_layout(cx() - 120 + volume, y);
  game.button(1, true);
  game.step(1);
  EXPECT_EQ(drag, 1);
  EXPECT_EQ(other_drag, 0);
  EXPECT_EQ(volume, start_value);

  game.mouse_layout(cx() - 120 + c.dx, y + 30);  // off the row: the drag goes on
  game.step(1);
  EXPECT_EQ(volume, c.expected);
  game.step(2);
  EXPECT_EQ(volume, c.expected);
  EXPECT_EQ(drag, 1);
  EXPECT_EQ(c.music ? Settings.sfx_volume : Settings.music_volume, other);

  game.button(1, false);
  game.step(1);
  EXPECT_EQ(drag, 0);
  game.mouse_layout(cx() - 300, y);
  game.step(2);
  EXPECT_EQ(volume, c.expected) << "released, the knob stays";

  click_at(cx(), cy() + 200);  // the close button
  EXPECT_EQ(PopupState.direction, 2);
  const std::string music = std::to_string(c.music ? c.expected : other);
  const std::string sfx = std::to_string(c.music ? other : c.expected);
  EXPECT_EQ(settings_file(), settings_lines({"1", "3", music, sfx, "-1", "1", "-1"}));
}

INSTANTIATE_TEST_SUITE_P(Positions, Slider,
                         ::testing::Values(SliderCase{true, 123, 123}, SliderCase{true, 0, 0},
                                           SliderCase{true, -40, 0}, SliderCase{true, 350, 350},
                                           SliderCase{true, 420, 350}, SliderCase{false, 17, 17},
                                           SliderCase{false, -200, 0}, SliderCase{false, 500, 350}),
                         params::Printed());

TEST_F(Options, AHandEditedVolumeShowsWithinTheTrackAndIsStoredSo) {
  start({1366, 768}, "1", "3");
  Settings.music_volume = 900;
  Settings.sfx_volume = -20;
  game.step(1);
  EXPECT_EQ(Settings.music_volume, 350);
  EXPECT_EQ(Settings.sfx_volume, 0);
}

TEST_F(Options, OnlyOneSliderIsDraggedAtATime) {
  start({1366, 768}, "1", "3");
  game.mouse_layout(cx() - 120 + 280, cy() - 115);
  game.button(1, true);
  game.step(1);
  ASSERT_EQ(PopupState.music_slider_drag, 1);
  // Held, the mouse passes over the effects knob.
  game.mouse_layout(cx() - 120 + 200, cy() - 55);
  game.step(3);
  EXPECT_EQ(PopupState.sound_slider_drag, 0);
  EXPECT_EQ(Settings.sfx_volume, 200);
  EXPECT_EQ(Settings.music_volume, 200);
  game.button(1, false);
  game.step(1);
  EXPECT_EQ(PopupState.music_slider_drag, 0);
}

TEST_F(Options, WhileASliderIsDraggedTheBoxesTakeNoClick) {
  start({1366, 768}, "1", "3");
  PopupState.sound_slider_drag = 1;
  click_at(cx() - 115, cy() + 125);  // the layered background box
  EXPECT_EQ(Settings.layered_background, 1);
  EXPECT_EQ(PopupState.sound_slider_drag, 0) << "the button is up";
  click_at(cx() - 115, cy() + 125);
  EXPECT_EQ(Settings.layered_background, 0);
}

// Closing ends a drag for good: a knob still held during the closing fade
// starts none, so no drag is left on for the next dialog.
TEST_F(Options, ClosingClearsTheDragAndStartsNoNewOne) {
  start({1366, 768}, "1", "3");
  game.mouse_layout(cx() - 120 + 280, cy() - 115);
  game.button(1, true);
  game.step(1);
  ASSERT_EQ(PopupState.music_slider_drag, 1);
  game.key(kEsc, true);
  game.step(1);
  EXPECT_EQ(PopupState.direction, 2);
  EXPECT_EQ(PopupState.music_slider_drag, 0);
  game.key(kEsc, false);
  game.mouse_layout(cx() - 120 + 281, cy() - 115);  // still on the knob, still held
  game.step(3);
  EXPECT_EQ(PopupState.music_slider_drag, 0);
  EXPECT_EQ(Settings.music_volume, 280);
  game.step(20);
  EXPECT_EQ(PopupState.id, 0);
  EXPECT_EQ(PopupState.music_slider_drag, 0);
}

// ---------------------------------------------------------------------------
// Display choices

struct TickCase {
  const char* name;
  Desktop desktop;
  std::string fullscreen, mode;
  bool best_item;               // item 1 is shown
  bool best, full1024, window;  // the ticks
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class DisplayTicks : public Options, public ::testing::WithParamInterface<TickCase> {};

TEST_P(DisplayTicks, TheTicksFollowWhatIsInUse) {
  const TickCase& c = GetParam();
  start(c.desktop, c.fullscreen, c.mode);
  game.mouse_layout(5, 5);
  game.step(1);
  const int y = cy() + 5;
  if (c.best_item) {
    EXPECT_TRUE(box_at(cx() - 115 + 16, y + 16));
    EXPECT_EQ(tick_at(cx() - 115, y), c.best) << std::hex << layout_pixel(cx() - 115, y);
    EXPECT_TRUE(box_at(cx() + 5 + 16, y + 16));
    EXPECT_EQ(tick_at(cx() + 5, y), c.full1024);
  } else {
    // Two choices: 1024 x 768 takes the first place, nothing stands in the second.
    EXPECT_TRUE(box_at(cx() - 115 + 16, y + 16));
    EXPECT_EQ(tick_at(cx() - 115, y), c.full1024);
    EXPECT_FALSE(box_at(cx() + 5 + 16, y + 16));
  }
  EXPECT_TRUE(box_at(cx() + 125 + 16, y + 16));
  EXPECT_EQ(tick_at(cx() + 125, y), c.window);
  // The cursor and background rows.
  EXPECT_FALSE(tick_at(cx() - 115, cy() + 65));
  EXPECT_TRUE(tick_at(cx() + 5, cy() + 65));
  EXPECT_TRUE(tick_at(cx() - 115, cy() + 125));
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DisplayTicks,
    ::testing::Values(TickCase{"best_mode1", {1366, 768}, "1", "1", true, true, false, false},
                      TickCase{"mode3", {1366, 768}, "1", "3", true, false, true, false},
                      TickCase{"window", {1366, 768}, "0", "3", true, false, false, true},
                      // Full screen, but not in the best mode: not the best choice.
                      TickCase{"mode2_best1", {1366, 768}, "1", "2", true, false, false, false},
                      TickCase{"best_mode2", {1280, 768}, "1", "2", true, true, false, false},
                      TickCase{"best3_two_choices", {1024, 768}, "1", "3", false, false, true, false},
                      // 1024 x 768 opens the best mode 4 here, and shows as chosen there.
                      TickCase{"best4_two_choices", {1024, 600}, "1", "4", false, false, true, false},
                      TickCase{"best4_window", {1024, 600}, "0", "4", false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChoiceCase {
  const char* name;
  Desktop desktop;
  std::string fullscreen, mode;
  int dx;       // the box clicked, from the centre (y cy + 5)
  bool opens;   // the display is opened again (and the game paused)
  int fullscreen_after, mode_after;
  int layout_w;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class DisplayChoice : public Options, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DisplayChoice, AClickOpensWhatItShowsUnlessItIsInUse) {
  const ChoiceCase& c = GetParam();
  start(c.desktop, c.fullscreen, c.mode);
  fs::remove(game.save_folder() / "settings.txt");
  click_at(cx() + c.dx, cy() + 5);
  EXPECT_EQ(AppState.pause_state, c.opens ? 1 : -1);
  EXPECT_EQ(Settings.fullscreen, c.fullscreen_after);
  EXPECT_EQ(Settings.screen_mode, c.mode_after);
  EXPECT_EQ(Display.screen_width, c.layout_w);
  EXPECT_EQ(GraphicsIsFullscreen(), c.fullscreen_after);
  // A display change writes the settings; a choice already in use writes nothing.
  EXPECT_EQ(fs::exists(game.save_folder() / "settings.txt"), c.opens);
  EXPECT_EQ(PopupState.id, POPUP_OPTIONS);
  EXPECT_EQ(PopupState.direction, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, DisplayChoice,
    ::testing::Values(ChoiceCase{"mode1_to_1024", {1366, 768}, "1", "1", 5, true, 1, 3, 1024},
                      ChoiceCase{"mode3_to_best", {1366, 768}, "1", "3", -115, true, 1, 1, 1366},
                      ChoiceCase{"mode3_to_window", {1366, 768}, "1", "3", 125, true, 0, 3, 1024},
                      ChoiceCase{"window_to_best", {1366, 768}, "0", "3", -115, true, 1, 1, 1366},
                      ChoiceCase{"mode2_to_best", {1366, 768}, "1", "2", -115, true, 1, 1, 1366},
                      ChoiceCase{"window_again", {1366, 768}, "0", "3", 125, false, 0, 3, 1024},
                      ChoiceCase{"best_again", {1366, 768}, "1", "1", -115, false, 1, 1, 1366},
                      ChoiceCase{"1024_again", {1366, 768}, "1", "3", 5, false, 1, 3, 1024},
                      ChoiceCase{"best3_window_to_1024", {1024, 768}, "0", "3", -115, true, 1, 3, 1024},
                      ChoiceCase{"best3_no_second_place", {1024, 768}, "0", "3", 5, false, 0, 3, 1024},
                      ChoiceCase{"best4_window_to_full", {1024, 600}, "0", "4", -115, true, 1, 4, 1366},
                      ChoiceCase{"best4_full_again", {1024, 600}, "1", "4", -115, false, 1, 4, 1366}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, TheClickThatEndsThePauseAfterADisplayChangeIsNotAChoice) {
  start({1366, 768}, "1", "1");
  click_at(cx() + 125, cy() + 5);  // to the window
  ASSERT_EQ(AppState.pause_state, 1);
  ASSERT_EQ(Display.screen_width, 1024);
  game.step(1);
  click_at(cx() - 115, cy() + 125);  // over the layered background box
  EXPECT_EQ(AppState.pause_state, -1);
  EXPECT_EQ(Settings.layered_background, 1);
  click_at(cx() - 115, cy() + 125);
  EXPECT_EQ(Settings.layered_background, 0);
  // The window tick shows from the frame of the change on.
  game.mouse_layout(5, 5);
  game.step(1);
  EXPECT_TRUE(tick_at(cx() + 125, cy() + 5));
  EXPECT_FALSE(tick_at(cx() - 115, cy() + 5));
}

TEST_F(Options, AfterADisplayChangeTheCursorIsWhereThePointerIs) {
  start({1024, 768}, "0", "3", "1", "1");  // the window, the game's cursor
  // No window manager: the window keeps its 800 x 600 through the change.
  game.pretend_window(800, 600);
  game.step(1);
  click_at(cx() - 115, cy() + 5);  // full screen at 1024 x 768
  ASSERT_EQ(Settings.fullscreen, 1);
  ASSERT_EQ(Display.real_width, 1024);
  game.step(1);
  // The pointer has not moved: it lies on the same place of the picture.
  EXPECT_NEAR(InputState.mouse_x, cx() - 115, 1);
  EXPECT_NEAR(InputState.mouse_y, cy() + 5, 1);
  // A window manager carries the change out a little later: the window fills
  // the screen under the still pointer, which now lies elsewhere on it.
  game.pretend_window(1024, 768, 300, 200);
  game.step(2);
  EXPECT_EQ(InputState.mouse_x, 300);
  EXPECT_EQ(InputState.mouse_y, 200);
}

// The frame of the change itself draws the cursor where the pointer lies in
// the new layout: where the next frame, with the pointer still, reads it.
struct ChangeFrameCase {
  const char* name;
  std::string fullscreen, mode;
  int dx;  // the display box clicked, from the centre (y cy + 5)
  int layout_w_after;
};

void PrintTo(const ChangeFrameCase& c, std::ostream* os) { *os << c.name; }

class CursorInTheChangeFrame : public Options, public ::testing::WithParamInterface<ChangeFrameCase> {};

TEST_P(CursorInTheChangeFrame, IsWhereThePointerIsInTheNewLayout) {
  const ChangeFrameCase& c = GetParam();
  start({1366, 768}, c.fullscreen, c.mode, "1", "1");  // the game's cursor
  const int old_x = cx() + c.dx, old_y = cy() + 5;
  click_at(old_x, old_y);
  ASSERT_EQ(AppState.pause_state, 1) << "the display changed";
  ASSERT_EQ(Display.screen_width, c.layout_w_after);
  const int drawn_x = InputState.mouse_x, drawn_y = InputState.mouse_y;
  game.step(1);
  // The still pointer lies elsewhere in the new layout's units.
  ASSERT_GT(std::abs(InputState.mouse_x - old_x) + std::abs(InputState.mouse_y - old_y), 2);
  EXPECT_EQ(drawn_x, InputState.mouse_x);
  EXPECT_EQ(drawn_y, InputState.mouse_y);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CursorInTheChangeFrame,
    ::testing::Values(ChangeFrameCase{"window_to_best", "0", "3", -115, 1366},
                      ChangeFrameCase{"best_to_window", "1", "1", 125, 1024},
                      ChangeFrameCase{"mode3_to_best", "1", "3", -115, 1366},
                      ChangeFrameCase{"best_to_1024", "1", "1", 5, 1024}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Cursor, background and closing

TEST_F(Options, TheCursorChoiceShowsOrHidesTheSystemPointerAtOnce) {
  start({1366, 768}, "1", "3");
  click_at(cx() - 115, cy() + 65);
  EXPECT_EQ(Settings.cursor_mode, 1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  click_at(cx() + 5, cy() + 65);
  EXPECT_EQ(Settings.cursor_mode, -1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  click_at(cx() - 115, cy() + 65);
  game.key(kEsc, true);
  game.step(1);
  EXPECT_EQ(PopupState.direction, 2);
  EXPECT_EQ(settings_file(), settings_lines({"1", "3", "280", "200", "-1", "1", "1"}));
}

TEST_F(Options, TheLayeredBackgroundSwitchIsWrittenOnClose) {
  start({1366, 768}, "1", "3", "1", "1");
  click_at(cx() - 115, cy() + 125);
  EXPECT_EQ(Settings.layered_background, 0);
  // Nothing is written before the dialog closes.
  EXPECT_EQ(settings_file(), settings_lines({"1", "3", "280", "200", "-1", "1", "1"}));
  click_at(cx() - 115 + 19, cy() + 125 - 19);  // still within 20 of the box
  EXPECT_EQ(Settings.layered_background, 1);
  click_at(cx() - 115 + 20, cy() + 125);  // 20 away is outside
  EXPECT_EQ(Settings.layered_background, 1);
  click_at(cx() - 115, cy() + 125);
  click_at(cx(), cy() + 200);
  EXPECT_EQ(PopupState.direction, 2);
  EXPECT_EQ(settings_file(), settings_lines({"1", "3", "280", "200", "-1", "0", "1"}));
  game.step(20);
  EXPECT_EQ(PopupState.id, 0);
}

// The in-game menu switches to the options in place; the click that did it
// is used up and sets nothing here.
TEST_F(Options, SwitchedToFromTheInGameMenuTheClickSetsNothing) {
  start({1366, 768}, "1", "3");
  game.key(kEsc, true);
  game.step(1);
  game.key(kEsc, false);
  game.step(20);
  game.call([] { open_popup(POPUP_GAME_MENU); });
  game.step(16);
  click_at(cx() - 110, cy() + 130);
  EXPECT_EQ(PopupState.id, POPUP_OPTIONS);
  EXPECT_EQ(Settings.music_volume, 280);
  EXPECT_EQ(Settings.layered_background, 1);
  EXPECT_EQ(Settings.cursor_mode, -1);
}

// On the game screen the level's background is loaded again at once in the
// chosen form: one full picture, or its layers.
TEST(OptionsOnTheGameScreen, TheLayeredSwitchReloadsTheLevelsBackgroundAtOnce) {
  Harness game;
  ASSERT_TRUE(game.start());
  gamelevel::GameLevel level{game};
  level.enter(2);
  level.close_difficulty();
  ASSERT_EQ(GameBackground.number, 2);
  ASSERT_TRUE(GameBackground.layers[1]);
  ASSERT_FALSE(GameBackground.full_image);
  game.call([] { open_popup(POPUP_OPTIONS); });
  game.step(16);
  const int x = gamelevel::cx() - 115, y = gamelevel::cy() + 125;
  game.mouse_layout(x, y);
  game.click();
  game.step(1);
  EXPECT_EQ(Settings.layered_background, 0);
  EXPECT_EQ(GameBackground.number, 2);
  EXPECT_TRUE(GameBackground.full_image);
  EXPECT_FALSE(GameBackground.layers[1]);
  game.click();
  game.step(1);
  EXPECT_EQ(Settings.layered_background, 1);
  EXPECT_EQ(GameBackground.number, 2);
  EXPECT_TRUE(GameBackground.layers[1]);
  EXPECT_FALSE(GameBackground.full_image);
}

}  // namespace
