// Display modes: the mode table over pretended desktops, opening the display
// from the settings, and switching it.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/settings.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "tests/support/harness.h"

using harness::Harness;

namespace {

// The tests run the real display routines against a desktop pretended through the harness, so
// results do not hang on the machine's own monitor. One group fills the mode table in Display, one
// opens the display from a settings file, one switches it while the game runs, and the last reads
// the window size report. State travels through the global Display and Settings records, and each
// test fakes the desktop before it starts the game or calls the routine. The switching and opening
// tests then compare the back buffer, the layout size and the saved file with a row of expected
// values.
const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};

// ---------------------------------------------------------------------------
// checkvideo

struct VideoCase {
  const char* name;
  int desktop_w, desktop_h;
  std::vector<FakeMode> modes;
  // Index 0 is a filler, so that a mode number can be used as the index directly.
  std::array<int, 7> ok;  // entries 1..6
  int best;
};

// GoogleTest finds this overload by the parameter's namespace and prints the case name in failures
// instead of a dump of bytes.
void PrintTo(const VideoCase& c, std::ostream* os) { *os << c.name; }

class CheckVideo : public ::testing::TestWithParam<VideoCase> {};

TEST_P(CheckVideo, ModeTableAndBestMode) {
  const VideoCase& c = GetParam();
  Harness game(Harness::Options{false});
  game.fake_desktop(c.desktop_w, c.desktop_h, c.modes);
  checkvideo();
  EXPECT_EQ(Display.desktop_width, c.desktop_w);
  EXPECT_EQ(Display.desktop_height, c.desktop_h);
  // Being listed is not enough: the 1280x1024 desktop lists 1280x768, yet mode 2 stays closed. Nor
  // is it always needed: the 1000x560 desktop lists only modes 2 and 4, but 640x480 fits inside
  // it, so mode 6 opens as well, while 800x600 is too tall and mode 5 stays closed.
  for (int m = 1; m <= 6; ++m) EXPECT_EQ(Display.mode_ok[m], c.ok[m]) << "mode " << m;
  EXPECT_EQ(Display.best_mode, c.best);
  // The sizes are expected whether or not a mode is allowed, so even the 320x240 desktop, where no
  // mode is open, must have the full table.
  const int sizes[7][2] = {{0, 0}, {1366, 768}, {1280, 768}, {1024, 768}, {1024, 600}, {800, 600}, {640, 480}};
  for (int m = 1; m <= 6; ++m) {
    EXPECT_EQ(Display.mode_width[m], sizes[m][0]);
    EXPECT_EQ(Display.mode_height[m], sizes[m][1]);
  }
}

// The platform also counts a mode as present when it fits inside the desktop.
INSTANTIATE_TEST_SUITE_P(
    Desktops, CheckVideo,
    ::testing::Values(
        VideoCase{"d1024x768", 1024, 768, kAllModes, {0, 0, 0, 1, 1, 1, 1}, 3},
        VideoCase{"d1280x1024", 1280, 1024, kAllModes, {0, 0, 0, 1, 1, 1, 1}, 3},
        VideoCase{"d1280x768", 1280, 768, kAllModes, {0, 0, 1, 1, 1, 1, 1}, 2},
        VideoCase{"d1024x600", 1024, 600, kAllModes, {0, 0, 0, 0, 1, 1, 1}, 4},
        VideoCase{"d1366x768", 1366, 768, kAllModes, {0, 1, 1, 1, 1, 1, 1}, 1},
        VideoCase{"d1920x1080", 1920, 1080, kAllModes, {0, 1, 1, 1, 1, 1, 1}, 1},
        // A width of 0 gives shape 1: modes 1 and 2 stay allowed.
        VideoCase{"width0", 0, 768, kAllModes, {0, 1, 1, 1, 1, 1, 1}, 1},
        // Nothing of 1..5: the best mode is 6, whether or not it exists.
        VideoCase{"only640", 640, 480, {{640, 480, 32}}, {0, 0, 0, 0, 0, 0, 1}, 6},
        VideoCase{"nothing", 320, 240, {}, {0, 0, 0, 0, 0, 0, 0}, 6},
        // Modes at 16-bit colour do not count.
        VideoCase{"sixteen_bit", 640, 480, {{1366, 768, 16}, {800, 600, 16}}, {0, 0, 0, 0, 0, 0, 1}, 6},
        // Wide desktop, only some modes listed: the gaps stay closed beyond the desktop.
        VideoCase{"wide_sparse", 1366, 768, {{1024, 768, 32}}, {0, 1, 1, 1, 1, 1, 1}, 1},
        VideoCase{"small_wide_listed", 1000, 560, {{1280, 768, 32}, {1024, 600, 32}}, {0, 0, 1, 0, 1, 0, 1}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// instgraphic

struct OpenCase {
  // The name becomes part of the generated test name, so it must be unique in the table and hold
  // only letters, digits and underscores.
  const char* name;
  int desktop_w, desktop_h;
  // Kept as text because they are written to the settings file as they stand, which lets values
  // such as "7" or "-4" go through the game's own reading of the file.
  std::string fullscreen, mode;
  int stored_mode;     // Settings.screen_mode after opening
  int back_w, back_h;  // back buffer
  // The size the game lays its screen out in, which can differ from the back buffer: mode 5 opens
  // 800x600 but keeps a 1024x768 layout, and mode 4 opens 1024x600 with a layout of 1366x768.
  int layout_w, layout_h;
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class InstGraphic : public ::testing::TestWithParam<OpenCase> {};

TEST_P(InstGraphic, OpensFromTheSettings) {
  const OpenCase& c = GetParam();
  Harness game;
  game.fake_desktop(c.desktop_w, c.desktop_h, kAllModes);
  // The values go in by position, one per line of the file: full screen first, then the mode, then
  // five values that must come back unchanged from the save below.
  game.write_settings({c.fullscreen, c.mode, "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
  EXPECT_EQ(Settings.screen_mode, c.stored_mode);
  // In a window the back buffer does not follow the mode: the case with mode 1 on a 1024x768
  // desktop stores mode 3 but opens 800x600.
  EXPECT_EQ(GraphicsWidth(), c.back_w);
  EXPECT_EQ(GraphicsHeight(), c.back_h);
  EXPECT_EQ(Display.real_width, c.back_w);
  EXPECT_EQ(Display.real_height, c.back_h);
  EXPECT_EQ(Display.screen_width, c.layout_w);
  EXPECT_EQ(Display.screen_height, c.layout_h);
  EXPECT_EQ(VirtualWidth(), static_cast<float>(c.layout_w));
  EXPECT_EQ(VirtualHeight(), static_cast<float>(c.layout_h));
  EXPECT_EQ(GraphicsIsFullscreen(), c.fullscreen != "0" ? 1 : 0);
  EXPECT_EQ(Display.hwnd, GetActiveWindow());
  // The raised mode is what the next save stores.
  savesettings(0);
  // The comparison is byte for byte, line endings included. The mode is stored as corrected, so
  // "9" on the 1024x600 desktop is saved as 4, while a full screen value of "7" is written back as
  // 7.
  EXPECT_EQ(Harness::bytes_of(game.save_folder() / "settings.txt"),
            c.fullscreen + "\r\n" + std::to_string(c.stored_mode) + "\r\n280\r\n280\r\n-1\r\n1\r\n-1\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, InstGraphic,
    ::testing::Values(
        OpenCase{"mode1_on_best3", 1024, 768, "1", "1", 3, 1024, 768, 1024, 768},
        OpenCase{"mode5_on_best3", 1024, 768, "1", "5", 5, 800, 600, 1024, 768},
        OpenCase{"mode4", 1366, 768, "1", "4", 4, 1024, 600, 1366, 768},
        OpenCase{"mode2", 1366, 768, "1", "2", 2, 1280, 768, 1280, 768},
        OpenCase{"mode6", 1366, 768, "1", "6", 6, 640, 480, 640, 480},
        OpenCase{"mode9_is_best", 1024, 600, "1", "9", 4, 1024, 600, 1366, 768},
        OpenCase{"mode0_is_best", 1280, 768, "1", "0", 2, 1280, 768, 1280, 768},
        OpenCase{"negative_is_best", 1366, 768, "1", "-4", 1, 1366, 768, 1366, 768},
        // A fullscreen value other than 0 means full screen.
        OpenCase{"fullscreen7", 1366, 768, "7", "3", 3, 1024, 768, 1024, 768},
        OpenCase{"window_raises_mode", 1024, 768, "0", "1", 3, 800, 600, 1024, 768}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts in the window, then spoils the table entry of mode 3 and asks for that mode in full
// screen. The routine must clear the full screen setting itself, otherwise the settings would
// disagree with the window that is really open.
TEST(InstGraphic, AFullScreenModeThatCannotOpenFallsBackToTheWindow) {
  Harness game;
  game.fake_desktop(1366, 768, kAllModes);
  game.write_settings({"0", "1", "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
  game.clear_output();
  // A size the platform refuses.
  Display.mode_width[3] = 0;
  Settings.fullscreen = 1;
  Settings.screen_mode = 3;
  game.call(instgraphic);
  EXPECT_EQ(Settings.fullscreen, 0);
  EXPECT_EQ(GraphicsWidth(), 800);
  EXPECT_EQ(Display.screen_width, 1024);
  EXPECT_EQ(Display.real_width, 800);
  ASSERT_FALSE(game.output().empty());
  // The output was cleared after the start, so this last line can only come from the window opened
  // as the fallback.
  EXPECT_EQ(game.output().back(), "Window Size ok");
  game.step(2);  // the game goes on drawing
  EXPECT_EQ(FrameClock.frame_count, 2);
}

// ---------------------------------------------------------------------------
// togglescreensize

struct ToggleCase {
  const char* name;
  int desktop_w, desktop_h;
  std::string start_full, start_mode;
  int mode, fullsc;                 // the request
  bool opens;                       // a display is opened
  int fullscreen, screen_mode;      // settings afterwards
  // Read only when a display is opened; rows that open nothing leave these four at 0.
  int back_w, back_h, layout_w, layout_h;
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class Toggle : public ::testing::TestWithParam<ToggleCase> {};

// Each row starts the game in one state and makes a single request. The request is corrected
// before use: mode 3 on a desktop whose best mode is 4 gives 4, and mode 7 gives 6. Pausing and
// saving are expected even when no display is opened.
TEST_P(Toggle, SwitchesPausesAndSaves) {
  const ToggleCase& c = GetParam();
  Harness game;
  game.fake_desktop(c.desktop_w, c.desktop_h, kAllModes);
  game.write_settings({c.start_full, c.start_mode, "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
  game.step(1);
  game.clear_output();
  // The game must be running here, or the pause expected after the switch would prove nothing.
  ASSERT_EQ(AppState.pause_state, -1);
  // Markers that only a display opening overwrites.
  Display.real_width = Display.screen_width = -5;
  // With the file from the start gone, the bytes compared at the end can only have been written by
  // the switch.
  std::filesystem::remove(game.save_folder() / "settings.txt");

  game.call([&] { togglescreensize(c.mode, c.fullsc); });

  EXPECT_EQ(AppState.pause_state, 1);
  EXPECT_EQ(Settings.fullscreen, c.fullscreen);
  EXPECT_EQ(Settings.screen_mode, c.screen_mode);
  EXPECT_EQ(Display.hwnd, GetActiveWindow());
  if (c.opens) {
    EXPECT_EQ(GraphicsWidth(), c.back_w);
    EXPECT_EQ(GraphicsHeight(), c.back_h);
    EXPECT_EQ(Display.real_width, c.back_w);
    EXPECT_EQ(Display.real_height, c.back_h);
    EXPECT_EQ(Display.screen_width, c.layout_w);
    EXPECT_EQ(Display.screen_height, c.layout_h);
  } else {
    EXPECT_EQ(Display.real_width, -5);
    EXPECT_EQ(Display.screen_width, -5);
  }
  EXPECT_EQ(GraphicsIsFullscreen(), c.fullscreen);
  const bool to_window = c.opens && c.fullscreen == 0;
  // Opening the window prints five lines; a change to full screen, or no change at all, prints
  // none.
  EXPECT_EQ(game.output().size(), to_window ? 5u : 0u) << ::testing::PrintToString(game.output());
  EXPECT_EQ(Harness::bytes_of(game.save_folder() / "settings.txt"),
            std::to_string(c.fullscreen) + "\r\n" + std::to_string(c.screen_mode) +
                "\r\n280\r\n280\r\n-1\r\n1\r\n-1\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Toggle,
    ::testing::Values(
        ToggleCase{"same_mode_changes_nothing", 1024, 768, "1", "3", 3, 1, false, 1, 3, 0, 0, 0, 0},
        ToggleCase{"best4_asked3_full", 1024, 600, "1", "5", 3, 1, true, 1, 4, 1024, 600, 1366, 768},
        ToggleCase{"best4_asked3_from_window", 1024, 600, "0", "4", 3, 1, true, 1, 4, 1024, 600, 1366, 768},
        ToggleCase{"window_to_best", 1366, 768, "0", "1", 1, 1, true, 1, 1, 1366, 768, 1366, 768},
        ToggleCase{"window_to_mode3", 1366, 768, "0", "1", 3, 1, true, 1, 3, 1024, 768, 1024, 768},
        ToggleCase{"full_to_window", 1366, 768, "1", "2", 0, 0, true, 0, 2, 800, 600, 1024, 768},
        ToggleCase{"full_to_window_small", 1280, 600, "1", "5", 0, 0, true, 0, 5, 600, 450, 1024, 768},
        // (0, 0) in the window opens nothing, full screen least of all.
        ToggleCase{"window_stays_window", 1366, 768, "0", "3", 0, 0, false, 0, 3, 0, 0, 0, 0},
        ToggleCase{"above_6_is_6", 1366, 768, "1", "1", 7, 1, true, 1, 6, 640, 480, 640, 480},
        ToggleCase{"mode5_from_mode3", 1024, 768, "1", "3", 5, 1, true, 1, 5, 800, 600, 1024, 768}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Toggle, PicturesStayDrawableAcrossTheChange) {
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  game.fake_desktop(1366, 768, kAllModes);
  game.write_settings({"1", "3", "280", "280", "-1", "1", "1"});
  ASSERT_TRUE(game.start());
  InputState.input_enabled = 1;
  togglescreensize(6, 1);
  // The pointer is placed after the switch, in pixels of the new 640x480 back buffer, so the
  // search below can start at the same coordinates.
  game.mouse_backbuffer(100, 100);
  game.step(20);
  // The game cursor, loaded before the change, still draws at the pointer.
  bool lit = false;
  // A cursor picture may be transparent at its very corner, so one lit pixel in a 16 by 16 square
  // is enough. The mask drops the alpha byte, which could be set on a black pixel too.
  for (int dy = 0; dy < 16 && !lit; ++dy)
    for (int dx = 0; dx < 16 && !lit; ++dx) lit = (game.pixel(100 + dx, 100 + dy) & 0xFFFFFF) != 0;
  EXPECT_TRUE(lit);
}

// ---------------------------------------------------------------------------
// check_window_size

TEST(CheckWindowSize, FourLinesAndTheVerdict) {
  Harness game;
  game.fake_desktop(1366, 768, kAllModes);
  game.write_settings({"0", "1", "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
  struct C { int w, h, result; };
  // The window measures 816x639 with its frame, so the limit lies between the heights 639, which
  // still passes, and 638, which gives 1.
  const C cases[] = {{1366, 768, 0}, {1366, 640, 0}, {1366, 639, 0}, {1366, 638, 1}, {640, 480, 1}};
  WindowRect r{};
  // Read once before the loop: faking another desktop changes what the platform reports but does
  // not move or reopen the window.
  GetWindowRect(Display.hwnd, r);
  const std::string win = std::to_string(r.left) + "x" + std::to_string(r.top) + "," +
                          std::to_string(r.right) + "x" + std::to_string(r.bottom);
  for (const C& c : cases) {
    game.fake_desktop(c.w, c.h, kAllModes);
    // A new capture for each case keeps the four lines of one call apart from those of the next.
    harness::StdoutCapture capture;
    const int result = check_window_size(Display.hwnd);
    const std::vector<std::string> lines = harness::split_lines(capture.take());
    EXPECT_EQ(result, c.result) << c.w << "x" << c.h;
    const std::string d = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_EQ(lines, (std::vector<std::string>{"Desktop (X1xY1,X2xY2): 0x0," + d,
                                               "Window  (X1xY1,X2xY2): " + win, "Desktop (WxH): " + d,
                                               "Window  (WxH): 816x639"}));
  }
}

}  // namespace
