// The program body through the headless harness: start-up, the single
// instance, the input poll, suspend handling, doall and the frame counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/body.h"
#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/map.h"
#include "frontend/splash.h"
#include "gameplay/ball/ball.h"
#include "gameplay/match3/pictures.h"
#include "gameplay/puzzle/puzzle.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/pictures.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/video.h"
#include "services/artifacts.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/fonts.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tests/support/pictures.h"
#include "tests/text_sheets.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

// The position in this list, counted from one, is the screen_mode number the tests store: 1 is
// 1366 x 768, 3 is 1024 x 768, 4 is 1024 x 600, 5 is 800 x 600. Reordering the entries would
// change what each full-screen configuration means.
const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};

std::string save_path_line(const Harness& game) { return game.save_folder_line(); }

// Said when the display first opens; the harness asks for the software renderer.
const std::string kRendererLine = "Renderer: software, as SDL_RENDER_DRIVER asks";

// The output without the profile loader's lines about its files.
std::vector<std::string> frame_lines(const std::vector<std::string>& lines) {
  // Profile lines are recognised by the .ppp extension alone, so another message that names such a
  // file is dropped as well. The lines kept stay in their order, which lets the tests address them
  // by index.
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.find(".ppp") == std::string::npos) out.push_back(l);
  return out;
}

// Follows the game's own rectangle notation, left x top, then right x bottom: a desktop from the
// origin reads 0x0,1366x768. The second pair is the far corner, not the size.
std::string rect_text(const WindowRect& r) {
  return std::to_string(r.left) + "x" + std::to_string(r.top) + "," + std::to_string(r.right) + "x" +
         std::to_string(r.bottom);
}

// ---------------------------------------------------------------------------
// Start-up

TEST(Startup, FirstRunWritesTheFirstRunFilesAndPrintsTheSaveFolder) {
  Harness game;
  // No settings file is written before the start, and that is what makes this a first run. The
  // tests that call write_settings find first_run at 0 instead.
  game.fake_desktop(1366, 768, kAllModes);
  ASSERT_TRUE(game.start());

  EXPECT_EQ(Settings.first_run, 1);
  std::vector<std::string> expected = {"vendelhaus/Tolvaro-v-0-0-14/besttimes.ppp"};
  for (int slot = 1; slot <= 15; ++slot)
    expected.push_back("vendelhaus/Tolvaro-v-0-0-14/players" + std::to_string(slot) + ".ppp");
  expected.push_back("vendelhaus/Tolvaro-v-0-0-14/settings.txt");
  // Plain string order puts players10 before players2, so the names built in slot order have to be
  // sorted before they can match the listing.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Harness::list_files(game.save_root()), expected);

  const std::string settings = Harness::bytes_of(game.save_folder() / "settings.txt");
  // Seven values, each ended by a carriage return and a line feed: 3 + 3 + 5 + 5 + 4 + 3 + 4 = 27
  // bytes. The full-screen flag comes first, then the mode, the music volume third and the current
  // player fifth; other tests compare whole files in this order.
  EXPECT_EQ(settings.size(), 27u);
  EXPECT_EQ(settings, "1\r\n1\r\n280\r\n280\r\n-1\r\n1\r\n-1\r\n");
  // Nothing under the program folder: the save folder was found.
  EXPECT_FALSE(fs::exists(game.program_folder() / "data" / "saves"));

  // Full screen in the best mode: the only lines are the save folder and the renderer.
  EXPECT_EQ(game.output(), (std::vector<std::string>{save_path_line(game), kRendererLine}));

  // The defaults were read back; the mode was lifted to the best one (1 here).
  EXPECT_EQ(Settings.fullscreen, 1);
  EXPECT_EQ(Settings.screen_mode, 1);
  EXPECT_EQ(Settings.music_volume, 280);
  EXPECT_EQ(Settings.current_player, -1);
  EXPECT_EQ(Settings.cursor_mode, -1);
  EXPECT_EQ(SoundBank.music_current_volume, 280);
  EXPECT_EQ(GraphicsWidth(), 1366);
  EXPECT_EQ(GraphicsHeight(), 768);

  // instmain's state.
  EXPECT_EQ(AppState.pause_state, -1);
  // Still 0, because start() ends before the first frame; each step() of the harness then adds
  // one.
  EXPECT_EQ(FrameClock.frame_count, 0);
  EXPECT_EQ(InputState.input_enabled, 0);
  // The first splash page is entered directly: no fade-out, its fade-in starts.
  EXPECT_EQ(ScreenState.screen_id, SCREEN_SPLASH);
  EXPECT_EQ(SplashPages.page, 1);
  EXPECT_EQ(ScreenState.fade_level, 0);
  EXPECT_EQ(ScreenState.fade_state, 1);
  EXPECT_NE(FrameClock.frame_timer, 0);
  EXPECT_NE(FrameClock.fps_timer, 0);
  EXPECT_NE(FrameClock.level_timer, 0);
  EXPECT_TRUE(UiImages.cursor != nullptr);
  // The cursor's handle stays at its top-left corner, so the pointer position is the hot spot.
  // Automatic centring is on by the end of start-up, as the last check shows, so a picture loaded
  // under it would be held by its middle.
  EXPECT_EQ(ImageHandleX(UiImages.cursor), 0.0f);
  EXPECT_EQ(ImageHandleY(UiImages.cursor), 0.0f);
  EXPECT_EQ(GetAutoMidHandle(), 1);
}

TEST(Startup, LinesOfTheLoadingDoneAsideComeWhereTheLoadersStand) {
  // No data at all: every start-up picture, font and text is reported
  // missing. Those lines follow the window lines, in the order the loaders
  // print them when run in turn.
  Harness game(Harness::Options{false});
  game.fake_desktop(1366, 768, kAllModes);
  game.write_settings({"0", "1", "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
  const std::vector<std::string> out = game.output();
  const auto verdict = std::find(out.begin(), out.end(), "Window Size ok");
  ASSERT_NE(verdict, out.end()) << ::testing::PrintToString(out);
  const auto renderer = std::find(out.begin(), out.end(), kRendererLine);
  ASSERT_NE(renderer, out.end());
  EXPECT_LT(renderer, verdict);
  // The display's last line: the missing window icon.
  const auto icon = std::find(out.begin(), out.end(), "window icon not loaded: icon32.ico");
  ASSERT_NE(icon, out.end());
  EXPECT_LT(verdict, icon);
  // Everything printed after the icon message belongs to the loaders. It is copied out here
  // because the output list is cleared before the second run below.
  const std::vector<std::string> after(icon + 1, out.end());
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after.front(), "error LoadIm data\\UI\\cursor.png");

  game.clear_output();
  // Running the main graphics loader again by itself gives the reference order. Its messages must
  // be the beginning of what start-up printed after the icon, with nothing of the other loaders
  // mixed in.
  game.call([] {
    SetAutoMidHandle(1);
    loadmaingraphics();
  });
  // The splash list's own lines follow them (instintro comes next).
  const std::vector<std::string>& loaders = game.output();
  // Guards the iterator sum that follows: a reference list longer than the start-up list would
  // make it run past the end.
  ASSERT_LE(loaders.size(), after.size());
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + static_cast<long>(loaders.size())), loaders);
}

TEST(Startup, LoadersRunSideBySideLeaveWhatTheyLeaveInTurn) {
  // Every start-up loader's pictures, with their sizes, frames and handles
  // (which hang on the centred-handle switch some loaders turn off and on),
  // and the text tables: as start-up leaves them, then as the loaders leave
  // them run one after the other.
  Harness game;
  game.fake_desktop(1366, 768, kAllModes);
  ASSERT_TRUE(game.start());
  auto pictures = [] {
    const TImage list[] = {UiImages.cursor,          FontSet.fonts[1],          FontSet.fonts[2],
                           FontSet.fonts[3],         PuzzleImages.tile_shadow_64, BallImages.ball,
                           EffectImages.explosion,   EffectImages.lightning,    UiImages.coll,
                           UiImages.popup_background, UiImages.options_track_fill, ButtonWidgets.style_images[3],
                           MapImages.star,           Match3Images.cell,         UiImages.help_tile_expl,
                           StoneImages.light,        StoneImages.supergem[1],   ArtifactImages.reveal[1]};
    std::vector<std::string> out;
    for (const TImage& p : list) {
      if (!p) {
        out.push_back("absent");
        continue;
      }
      out.push_back(std::to_string(ImageWidth(p)) + "x" + std::to_string(ImageHeight(p)) + "x" +
                    std::to_string(ImageFrames(p)) + " at " + std::to_string(ImageHandleX(p)) + "," +
                    std::to_string(ImageHandleY(p)));
    }
    out.push_back(ToUtf8(menu_text(10, 1)) + "|" + ToUtf8(story_text(1, 1)) + "|" + ToUtf8(game_text(1, 1)));
    out.push_back(std::to_string(StonePreviews.colour_stones[1]));
    return out;
  };
  const std::vector<std::string> side_by_side = pictures();
  for (const std::string& p : side_by_side) EXPECT_NE(p, "absent");
  game.call([] {
    SetAutoMidHandle(1);
    loadmaingraphics();
  });
  EXPECT_EQ(side_by_side, pictures());
  EXPECT_EQ(GetAutoMidHandle(), 1);
}

struct WindowStart {
  const char* name;
  int desktop_w, desktop_h;
  int back_w, back_h;
  const char* verdict;
};

// GoogleTest picks this overload up by argument lookup and prints the case by its name in failure
// messages, instead of dumping the bytes of the struct.
void PrintTo(const WindowStart& c, std::ostream* os) { *os << c.name; }

class StartupWindow : public ::testing::TestWithParam<WindowStart> {};

// Starts windowed on desktops of different sizes and checks both the messages and the resulting
// back buffer. The layout stays 1024 x 768 in each case; only the pixels it is scaled to change,
// 800 x 600 or 600 x 450.
TEST_P(StartupWindow, PrintsTheLinesInOrder) {
  const WindowStart& c = GetParam();
  Harness game;
  game.fake_desktop(c.desktop_w, c.desktop_h, kAllModes);
  game.write_settings({"0", "1", "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
  EXPECT_EQ(Settings.first_run, 0);

  // The renderer when the window first opens, then four lines describe the
  // 800 x 600 window, the one that was checked. (Lines about profile files
  // come from the profile loader between them.)
  const std::vector<std::string> out = frame_lines(game.output());
  ASSERT_EQ(out.size(), 7u) << ::testing::PrintToString(game.output());
  EXPECT_EQ(out[0], save_path_line(game));
  EXPECT_EQ(out[1], kRendererLine);
  EXPECT_EQ(out[2], "Desktop (X1xY1,X2xY2): 0x0," + std::to_string(c.desktop_w) + "x" + std::to_string(c.desktop_h));
  // With a start position of 0, rfind can match only at the very beginning, so this is a
  // starts-with test. The coordinates depend on where the window was put and are compared in the
  // separate rectangle test.
  EXPECT_EQ(out[3].rfind("Window  (X1xY1,X2xY2): ", 0), 0u) << out[3];
  EXPECT_EQ(out[4], "Desktop (WxH): " + std::to_string(c.desktop_w) + "x" + std::to_string(c.desktop_h));
  // The outer size is the 800 x 600 drawing area plus 16 for the side borders and 39 for title bar
  // and borders. It is the same for the desktops that end up with 600 x 450, since the larger
  // window is the one measured.
  EXPECT_EQ(out[5], "Window  (WxH): 816x639");
  EXPECT_EQ(out[6], c.verdict);
  // The renderer and window lines come last, together.
  const std::vector<std::string>& all = game.output();
  ASSERT_GE(all.size(), 6u);
  // Compares the unfiltered tail with the six filtered lines after the save folder. A profile
  // message between them would pass unseen through frame_lines, but it shifts this tail and fails
  // here. The size check above keeps end() - 6 inside the list.
  EXPECT_TRUE(std::equal(out.begin() + 1, out.end(), all.end() - 6));

  EXPECT_EQ(GraphicsWidth(), c.back_w);
  EXPECT_EQ(GraphicsHeight(), c.back_h);
  EXPECT_EQ(Display.real_width, c.back_w);
  EXPECT_EQ(Display.real_height, c.back_h);
  EXPECT_EQ(Display.screen_width, 1024);
  EXPECT_EQ(Display.screen_height, 768);
  EXPECT_EQ(VirtualWidth(), 1024.0f);
  EXPECT_EQ(VirtualHeight(), 768.0f);
  EXPECT_EQ(Display.hwnd, GetActiveWindow());
  // The stored mode is never below the best one, in the window too.
  EXPECT_EQ(Settings.screen_mode, Display.best_mode);
}

// The limit lies at the outer height of 639: a desktop 639 high keeps the 800 x 600 window, one of
// 638 shrinks it to 600 x 450. The netbook's 600 rows are too few although its 1024 columns would
// hold the 816 needed.
INSTANTIATE_TEST_SUITE_P(
    Desktops, StartupWindow,
    ::testing::Values(WindowStart{"wide", 1366, 768, 800, 600, "Window Size ok"},
                      WindowStart{"exactly_fits", 1280, 639, 800, 600, "Window Size ok"},
                      WindowStart{"one_short", 1280, 638, 600, 450, "Reset Window size to 600x450"},
                      WindowStart{"netbook", 1024, 600, 600, 450, "Reset Window size to 600x450"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Startup, WindowLineGivesTheWindowsOuterRectangle) {
  Harness game;
  game.fake_desktop(1366, 768, kAllModes);
  game.write_settings({"0", "1", "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
  WindowRect r{};
  GetWindowRect(Display.hwnd, r);
  const std::vector<std::string> out = frame_lines(game.output());
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[3], "Window  (X1xY1,X2xY2): " + rect_text(r));
}

// ---------------------------------------------------------------------------
// Single instance: the real executable while this process holds the lock.

// The game executable: $TOLVARO_EXE, else "tolvaro" beside this test.
std::string game_exe() {
  const char* env = std::getenv("TOLVARO_EXE");
  if (env && *env) return env;
  const fs::path beside = ExecutablePath().parent_path() / "tolvaro";
  return fs::exists(beside) ? beside.string() : std::string();
}

TEST(SingleInstance, SecondCopyEndsSilentlyAndTouchesNothing) {
  const std::string exe_path = game_exe();
  if (exe_path.empty()) GTEST_SKIP() << "no game executable (TOLVARO_EXE)";
  const char* exe = exe_path.c_str();
  Harness game(Harness::Options{false});  // folders and environment only
  ASSERT_EQ(AcquireNamedLock(U"QZM"), 1);
  ASSERT_TRUE(fs::exists(game.lock_folder() / "QZM.lock"));

  int code = -1;
  std::string out;
  const bool ended = RunProcess(exe, {}, std::chrono::seconds(30), code, out);
  ReleaseNamedLock();

  ASSERT_TRUE(ended) << "the second copy kept running";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(Harness::list_files(game.save_root()).empty());
  EXPECT_TRUE(fs::is_empty(game.save_root()));
}

TEST(SingleInstance, WithoutTheLockTheGameStarts) {
  // The control for the test above: the same environment does reach the save folder.
  const std::string exe_path = game_exe();
  if (exe_path.empty()) GTEST_SKIP() << "no game executable (TOLVARO_EXE)";
  const char* exe = exe_path.c_str();
  Harness game(Harness::Options{false});
  ChildProcess child;
  ASSERT_TRUE(StartProcess(exe, {}, child));
  const fs::path settings = game.save_folder() / "settings.txt";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(settings) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool started = fs::exists(settings);
  // Once the game holds the lock, this process cannot take it.
  const int lock_free = AcquireNamedLock(U"QZM");
  KillProcess(child);
  const std::string out = ReadProcessOutput(child);
  ReleaseNamedLock();
  EXPECT_TRUE(started);
  EXPECT_EQ(lock_free, 0);
  EXPECT_EQ(out.rfind(save_path_line(game) + "\n", 0), 0u) << out;
}

// ---------------------------------------------------------------------------
// Mouse conversion

struct MouseCase {
  int config;  // 0 window, 1 shrunk window, 4 mode 4, 5 mode 5, 3 mode 3
  int px, py;  // back-buffer pixels
  int x, y;    // layout units read
};

void PrintTo(const MouseCase& c, std::ostream* os) {
  *os << "config " << c.config << " (" << c.px << "," << c.py << ")";
}

// Configurations 0 and 1 are windowed starts that differ in the desktop: 1366 x 768 leaves an 800
// x 600 window, 1024 x 600 shrinks it to 600 x 450. Other numbers go into the settings file as the
// mode of a full-screen start, so 3 gives 1024 x 768.
void start_in(Harness& game, int config) {
  switch (config) {
    case 0:
      game.fake_desktop(1366, 768, kAllModes);
      game.write_settings({"0", "1", "280", "280", "-1", "1", "-1"});
      break;
    case 1:
      game.fake_desktop(1024, 600, kAllModes);
      game.write_settings({"0", "1", "280", "280", "-1", "1", "-1"});
      break;
    default:
      game.fake_desktop(1366, 768, kAllModes);
      game.write_settings({"1", std::to_string(config), "280", "280", "-1", "1", "-1"});
      break;
  }
  // A failing ASSERT returns from this helper only; the calling test carries on with its next
  // statement.
  ASSERT_TRUE(game.start());
  // The frame's own behaviour, without the splash pages reacting to the keys.
  game.to_startup_screen();
}

class MouseConversion : public ::testing::TestWithParam<std::vector<MouseCase>> {};

TEST_P(MouseConversion, ReadsLayoutUnits) {
  const std::vector<MouseCase>& cases = GetParam();
  Harness game;
  // The game is started once for the whole list, in the configuration of its first entry, so the
  // entries of one list must all share that configuration.
  start_in(game, cases.front().config);
  // The input poll does nothing while this is 0, as start-up leaves it, and the positions below
  // would never be read.
  InputState.input_enabled = 1;
  for (const MouseCase& c : cases) {
    game.mouse_backbuffer(c.px, c.py);
    game.step(1);
    ASSERT_EQ(MouseX(), c.px) << "the platform moved the pointer elsewhere";
    ASSERT_EQ(MouseY(), c.py);
    // The layout position is the pixel times layout size over back-buffer size with the fraction
    // dropped: 401 x 1.28 = 513.28 reads as 513. Checking the raw pointer first separates a wrong
    // conversion from a pointer that was not where the test put it.
    EXPECT_EQ(InputState.mouse_x, c.x) << "config " << c.config << " at " << c.px << "," << c.py;
    EXPECT_EQ(InputState.mouse_y, c.y) << "config " << c.config << " at " << c.px << "," << c.py;
  }
}

// The telling cases are those whose exact product is a whole number. 25 x 1.28 would be 32, but
// the stored factor lies a little lower, so 31 is read; likewise 512 x 1.33398 = 682.998 gives
// 682. Rounding or a more exact factor would break these rows.
INSTANTIATE_TEST_SUITE_P(
    Displays, MouseConversion,
    ::testing::Values(
        // 800 x 600 window: 1.28 is stored just below 1.28.
        std::vector<MouseCase>{{0, 400, 300, 511, 383}, {0, 401, 301, 513, 385}, {0, 0, 0, 0, 0},
                               {0, 1, 1, 1, 1}, {0, 799, 599, 1022, 766}, {0, 25, 25, 31, 31}},
        // 600 x 450 window.
        std::vector<MouseCase>{{1, 300, 225, 512, 384}, {1, 0, 0, 0, 0}, {1, 599, 449, 1022, 766},
                               {1, 3, 3, 5, 5}},
        // Mode 4: 1024 x 600 into 1366 x 768, x by 1.33398.
        std::vector<MouseCase>{{4, 512, 300, 682, 383}, {4, 1023, 599, 1364, 766}, {4, 3, 3, 4, 3}},
        // Mode 5: 800 x 600 into 1024 x 768.
        std::vector<MouseCase>{{5, 400, 300, 511, 383}, {5, 401, 301, 513, 385}},
        // Mode 3: back buffer and layout agree.
        std::vector<MouseCase>{{3, 400, 300, 400, 300}, {3, 1023, 767, 1023, 767}}),
    [](const auto& info) { return "config" + std::to_string(info.param.front().config); });

TEST(Mouse, DisabledInputKeepsThePositionAndLeavesPressesForLater) {
  Harness game;
  start_in(game, 3);
  InputState.input_enabled = 1;
  game.mouse_backbuffer(100, 200);
  game.step(1);
  ASSERT_EQ(InputState.mouse_x, 100);
  InputState.input_enabled = 0;
  game.mouse_backbuffer(300, 400);
  // A click is a press with its release, and the next call presses again and holds. Two presses
  // are thus waiting while one button is down.
  game.click();
  game.button(1, true);
  game.step(2);
  EXPECT_EQ(InputState.mouse_x, 100);
  EXPECT_EQ(InputState.mouse_y, 200);
  EXPECT_EQ(InputState.mouse_hit_1, 0);
  EXPECT_EQ(InputState.mouse_down_1, 0);
  // The presses made meanwhile are reported by the first poll after enabling.
  InputState.input_enabled = 1;
  game.step(1);
  EXPECT_EQ(InputState.mouse_x, 300);
  // Two hits, one from the click and one from the press still held. The held count starts at 1
  // although the button was down for the two disabled frames too, because it counts the polls that
  // saw the button, not the time.
  EXPECT_EQ(InputState.mouse_hit_1, 2);
  EXPECT_EQ(InputState.mouse_down_1, 1);
  EXPECT_EQ(InputState.mouse_held_1, 1);
}

TEST(Mouse, HeldCountsFramesAndClicksActOnce) {
  Harness game;
  start_in(game, 3);
  InputState.input_enabled = 1;
  struct Frame { bool press, release; int hit, down, held; };
  // One row per frame: the hit shows only in the frame of the press, down lasts until the release,
  // and held counts 1, 2, 3 and falls to 0 in the frame of the release.
  const Frame frames[] = {{true, false, 1, 1, 1}, {false, false, 0, 1, 2}, {false, false, 0, 1, 3},
                          {false, true, 0, 0, 0}, {false, false, 0, 0, 0}};
  int n = 0;
  for (const Frame& f : frames) {
    ++n;
    if (f.press) game.button(1, true);
    if (f.release) game.button(1, false);
    game.step(1);
    EXPECT_EQ(InputState.mouse_hit_1, f.hit) << "frame " << n;
    EXPECT_EQ(InputState.mouse_down_1, f.down) << "frame " << n;
    EXPECT_EQ(InputState.mouse_held_1, f.held) << "frame " << n;
  }
  // Press and release both fall between two polls. The hit must still be reported, so a click
  // shorter than a frame is not lost, and it must not appear on the other button.
  game.button(2, true);
  game.button(2, false);
  game.step(1);
  EXPECT_EQ(InputState.mouse_hit_2, 1);
  EXPECT_EQ(InputState.mouse_hit_1, 0);
}

// ---------------------------------------------------------------------------
// Keys

TEST(Keys, EscHeldFor65FramesIsAcceptedInFrames1_31_61) {
  Harness game;
  start_in(game, 3);
  std::vector<int> accepted;
  game.key(27, true);
  for (int frame = 1; frame <= 65; ++frame) {
    game.step(1);
    EXPECT_EQ(InputState.key_esc, 1) << "frame " << frame;
    // An accepted press loads the counter with 30 and each later frame takes one off, so a value
    // of exactly 30 after a frame marks acceptance in that frame. Loaded in frame 1, it reads 1
    // after frame 30 and is loaded anew in frame 31.
    if (InputState.key_esc == 1 && InputState.esc_delay == 30) accepted.push_back(frame);
  }
  EXPECT_EQ(accepted, (std::vector<int>{1, 31, 61}));
  game.key(27, false);
  game.step(1);
  EXPECT_EQ(InputState.key_esc, 0);
  // Frame 61 loaded the counter with 30 and the five frames 62 to 66 each took one off. Letting go
  // of the key does not reset it.
  EXPECT_EQ(InputState.esc_delay, 25);
}

TEST(Keys, ANewPressWithin30FramesWaitsForTheCounter) {
  Harness game;
  start_in(game, 3);
  // frame -> key change before it (1 down, -1 up, 0 none)
  std::vector<int> change(46, 0);
  // The index is the frame number and entry 0 is unused. The second press lasts from frame 10 to
  // 19, while the counter from frame 1 runs until frame 31, so it is never accepted. The third, in
  // frame 40, finds the counter run out and counts at once.
  change[1] = 1;
  change[5] = -1;
  change[10] = 1;
  change[20] = -1;
  change[40] = 1;
  std::vector<int> accepted;
  for (int frame = 1; frame <= 45; ++frame) {
    if (change[frame] == 1) game.key(27, true);
    if (change[frame] == -1) game.key(27, false);
    game.step(1);
    if (InputState.key_esc == 1 && InputState.esc_delay == 30) accepted.push_back(frame);
  }
  // The press in frame 10 falls inside the 30 frames of frame 1's press.
  EXPECT_EQ(accepted, (std::vector<int>{1, 40}));
}

TEST(Keys, FunctionKeysAreReadEveryFrame) {
  Harness game;
  start_in(game, 3);
  // Pairs a key code with the field the poll writes for it. The pointer to member lets one loop
  // check different fields of the same record.
  struct K { int vk; int InputStateRecord::*field; };
  const K keys[] = {{113, &InputStateRecord::key_f2}, {114, &InputStateRecord::key_f3},
                    {115, &InputStateRecord::key_f4}, {118, &InputStateRecord::key_f7}};
  for (const K& k : keys) {
    game.key(k.vk, true);
    game.step(1);
    EXPECT_EQ(InputState.*k.field, 1) << k.vk;
    game.step(1);
    EXPECT_EQ(InputState.*k.field, 1) << k.vk << " while held";
    game.key(k.vk, false);
    game.step(1);
    EXPECT_EQ(InputState.*k.field, 0) << k.vk;
  }
}

// Replaces the linked texts folder by a copy the test may edit.
fs::path own_texts(const Harness& game) {
  const fs::path texts = game.program_folder() / "data" / "texts";
  const fs::path target = harness::shared_sample_data() / "data" / "texts";
  fs::remove_all(texts);
  fs::copy(target, texts, fs::copy_options::recursive);
  return texts / "menutexts.txt";
}

// Changes the first occurrence only and fails the test when there is none, leaving the file
// untouched. Binary mode keeps the line ends as they are.
void replace_first(const fs::path& file, const std::string& from, const std::string& to) {
  std::string bytes = Harness::bytes_of(file);
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(Keys, F7HeldReloadsTheTextTablesEveryFrame) {
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  start_in(game, 3);
  const fs::path menu = own_texts(game);
  // Kept as a copy, because the reloads below replace the table entry this text comes from.
  const Text before = menu_text(10, 1);
  ASSERT_FALSE(before.empty());
  const std::string old_word = ToLatin1(before);
  // Stored lines are upper-cased on load; the file may hold either case.
  std::string bytes = Harness::bytes_of(menu);
  std::string upper = bytes;
  // Upper-casing works byte by byte and keeps the length, so a position found in this copy is
  // valid in the unchanged bytes too. The cast is needed because toupper is undefined for negative
  // char values, which letters outside ASCII can have.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const size_t at = upper.find(old_word);
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, old_word.size(), std::string(old_word.size(), 'Q'));
  std::ofstream(menu, std::ios::binary | std::ios::trunc) << bytes;

  game.step(1);
  EXPECT_EQ(menu_text(10, 1), before) << "read again without F7";
  game.key(118, true);
  game.step(1);
  EXPECT_EQ(menu_text(10, 1), Text(before.size(), U'Q'));
  // The file changes again with the key still down. A reload tied to the moment of the press would
  // go on showing the Q text.
  replace_first(menu, std::string(old_word.size(), 'Q'), std::string(old_word.size(), 'Z'));
  game.step(1);
  EXPECT_EQ(menu_text(10, 1), Text(before.size(), U'Z')) << "every frame while held";
  game.key(118, false);
  // The old word is back in the file, but the key is up, so the table must keep the Z text from
  // the last reload.
  replace_first(menu, std::string(old_word.size(), 'Z'), old_word);
  game.step(1);
  EXPECT_EQ(menu_text(10, 1), Text(before.size(), U'Z'));
}

// ---------------------------------------------------------------------------
// Close request and suspend

TEST(Close, CloseRequestOpensTheQuitDialogAndWritesTheSettings) {
  Harness game;
  start_in(game, 3);
  // With the file gone, its presence after the frame proves that it was written. The volume of 123
  // shows that the live settings were stored and not the ones read at start-up.
  fs::remove(game.save_folder() / "settings.txt");
  Settings.music_volume = 123;
  game.close_request();
  game.step(1);
  EXPECT_EQ(PopupState.id, 99);
  EXPECT_EQ(PopupState.level, 1);  // nothing on the start-up screen shows popups
  EXPECT_EQ(Harness::bytes_of(game.save_folder() / "settings.txt"),
            "1\r\n3\r\n123\r\n280\r\n-1\r\n1\r\n-1\r\n");
  // Only once per request.
  PopupState = PopupStateRecord{};
  game.step(1);
  EXPECT_EQ(PopupState.id, 0);
}

struct SuspendCase {
  int screen;
  bool saves_player;
};

void PrintTo(const SuspendCase& c, std::ostream* os) { *os << "screen " << c.screen; }

class Suspend : public ::testing::TestWithParam<SuspendCase> {};

// Sets the screen id directly, without entering the screen, since only the id decides whether the
// profile is saved. The settings are written on each screen of the list, the profile only on those
// marked for it.
TEST_P(Suspend, FocusLossSavesPausesAndMinimisesOnce) {
  const SuspendCase& c = GetParam();
  Harness game;
  start_in(game, 0);
  ASSERT_EQ(Settings.first_run, 0);
  ScreenState.screen_id = c.screen;
  Settings.current_player = 3;
  const fs::path profile = game.save_folder() / "players3.ppp";
  const fs::path settings = game.save_folder() / "settings.txt";
  fs::remove(profile);
  fs::remove(settings);
  // Only the difference to this count is compared, so windows minimised earlier do not matter.
  const int minimised = WindowMinimizeCount();

  game.focus(false);
  game.step(1);
  // The field has three states here: 0 with the focus, 1 when a loss has been noted but not yet
  // acted on, and 2 once saving, pausing and minimising are done. State 2 is what keeps a repeated
  // loss from doing it all again.
  EXPECT_EQ(AppState.app_suspended, 2);
  EXPECT_EQ(AppState.pause_state, 1);
  EXPECT_EQ(WindowMinimizeCount(), minimised + 1);
  EXPECT_EQ(fs::exists(profile), c.saves_player);
  EXPECT_EQ(Harness::bytes_of(settings), "0\r\n1\r\n280\r\n280\r\n3\r\n1\r\n-1\r\n");

  // Losing the focus again before the overlay was clicked does nothing more.
  fs::remove(profile);
  fs::remove(settings);
  game.focus(false);
  game.step(3);
  EXPECT_EQ(WindowMinimizeCount(), minimised + 1);
  EXPECT_FALSE(fs::exists(profile));
  EXPECT_FALSE(fs::exists(settings));
  EXPECT_EQ(AppState.pause_state, 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, Suspend,
                         ::testing::Values(SuspendCase{SCREEN_STARTUP, true}, SuspendCase{SCREEN_SPLASH, true},
                                           SuspendCase{SCREEN_MENU, true}, SuspendCase{SCREEN_GAME, true},
                                           SuspendCase{SCREEN_MAP, false}, SuspendCase{SCREEN_TENT, false},
                                           SuspendCase{SCREEN_STORY, false}),
                         [](const auto& info) {
                           // Test names may not contain a minus sign, so a negative id is turned
                           // into a positive number a thousand times as large: -1 becomes
                           // screen1000 and cannot clash with screen1.
                           return "screen" + std::to_string(info.param.screen < 0 ? -info.param.screen * 1000
                                                                                  : info.param.screen);
                         });

TEST(Suspend, NoPlayerChosenSavesOnlyTheSettings) {
  Harness game;
  start_in(game, 0);
  const auto before = Harness::list_files(game.save_root());
  // The list above still holds this file. Finding the same list after the loss therefore shows
  // that the settings were written again and that no profile was added.
  fs::remove(game.save_folder() / "settings.txt");
  game.focus(false);
  game.step(1);
  EXPECT_EQ(Harness::list_files(game.save_root()), before);
  EXPECT_EQ(AppState.app_suspended, 2);
}

TEST(Suspend, ResumeThenOverlayClickEndsThePauseAndTheNextLossCountsAgain) {
  Harness game;
  start_in(game, 0);
  InputState.input_enabled = 1;
  const int minimised = WindowMinimizeCount();
  game.focus(false);
  game.step(1);
  ASSERT_EQ(AppState.pause_state, 1);
  // While suspended the overlay does not take clicks.
  game.click();
  game.step(1);
  EXPECT_EQ(AppState.pause_state, 1);
  // Getting the focus back clears the suspended state but not the pause; that takes a click on the
  // overlay.
  game.focus(true);
  game.step(1);
  EXPECT_EQ(AppState.app_suspended, 0);
  EXPECT_EQ(AppState.pause_state, 1);
  game.click();
  game.step(1);
  EXPECT_EQ(AppState.pause_state, -1);
  game.focus(false);
  game.step(1);
  // One for each of the two losses. The second counts because the resume had set app_suspended to
  // 0 and the click had ended the pause.
  EXPECT_EQ(WindowMinimizeCount(), minimised + 2);
}

TEST(Suspend, ALossWhilePausedWaitsUntilTheGameRuns) {
  Harness game;
  start_in(game, 0);
  Settings.current_player = 3;
  const fs::path profile = game.save_folder() / "players3.ppp";
  fs::remove(profile);
  const int minimised = WindowMinimizeCount();
  AppState.pause_state = 1;  // as a display change leaves it
  game.focus(false);
  game.step(2);
  // The loss is noted but held back while a pause is on: nothing is saved or minimised until
  // pause_state is -1 again.
  EXPECT_EQ(AppState.app_suspended, 1);
  EXPECT_EQ(WindowMinimizeCount(), minimised);
  EXPECT_FALSE(fs::exists(profile));
  AppState.pause_state = -1;  // as the menu's inst routine does
  game.step(1);
  EXPECT_EQ(AppState.app_suspended, 2);
  EXPECT_EQ(WindowMinimizeCount(), minimised + 1);
  EXPECT_TRUE(fs::exists(profile));

  // A resume that comes first cancels it: nothing saved, not minimised.
  game.focus(true);
  game.step(1);
  AppState.pause_state = 1;
  game.focus(false);
  game.step(1);
  game.focus(true);
  game.step(1);
  AppState.pause_state = -1;
  game.step(1);
  EXPECT_EQ(AppState.app_suspended, 0);
  EXPECT_EQ(WindowMinimizeCount(), minimised + 1);
}

// Mixes the audio by hand for the life of a test, so channels play without a device.
struct ManualMix {
  // Manual mixing is switched off by the destructor, so it does not leak into later tests even
  // when a failing ASSERT leaves this one early.
  ManualMix() { SetManualMix(true); }
  ~ManualMix() { SetManualMix(false); }
};

TEST(Suspend, FocusLossPausesTheMusicUntilTheOverlayIsClicked) {
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  // Stands before start_in so that manual mixing is already on when the game starts, and after the
  // harness so that it is switched off before the harness is taken down.
  ManualMix mix;
  start_in(game, 0);
  InputState.input_enabled = 1;
  playmusic(U"/music/title.ogg");
  ASSERT_TRUE(SoundBank.music_sound != nullptr);
  game.step(31);  // the music step starts the cued track in frame 31
  ASSERT_EQ(ChannelPlaying(SoundBank.music_channel), 1);

  game.focus(false);
  game.step(1);
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0) << "paused in the frame of the loss";
  game.step(3);
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0);
  game.focus(true);
  game.step(1);
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0) << "back in the focus the game stays paused";
  game.click();
  game.step(1);
  ASSERT_EQ(AppState.pause_state, -1);
  // The click ends the pause after this frame's music step; the next one resumes.
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0);
  game.step(1);
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 1);
}

// ---------------------------------------------------------------------------
// doall

struct LayoutCase {
  int config;
  int width, height, cx, cy, offset;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "config " << c.config; }

class LayoutOffsets : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutOffsets, SetEveryFrame) {
  const LayoutCase& c = GetParam();
  Harness game;
  start_in(game, c.config);
  // A value that no configuration produces: these fields can pass only if the frame itself
  // computes them again.
  Display.center_x = Display.center_y = Display.layout_x_offset = 12345;
  game.step(1);
  EXPECT_EQ(Display.screen_width, c.width);
  EXPECT_EQ(Display.screen_height, c.height);
  EXPECT_EQ(Display.center_x, c.cx);
  EXPECT_EQ(Display.center_y, c.cy);
  EXPECT_EQ(Display.layout_x_offset, c.offset);
}

INSTANTIATE_TEST_SUITE_P(Displays, LayoutOffsets,
                         ::testing::Values(LayoutCase{0, 1024, 768, 512, 384, -171},
                                           LayoutCase{1, 1024, 768, 512, 384, -171},
                                           LayoutCase{2, 1280, 768, 640, 384, -43},
                                           LayoutCase{3, 1024, 768, 512, 384, -171},
                                           LayoutCase{4, 1366, 768, 683, 384, 0},
                                           LayoutCase{5, 1024, 768, 512, 384, -171},
                                           LayoutCase{6, 640, 480, 320, 240, 0}),
                         params::Printed());

TEST(Doall, UpdatemusicRunsFromFrame31) {
  Harness game;
  start_in(game, 3);
  SoundBank.music_current_volume = 0;
  for (int frame = 1; frame <= 33; ++frame) {
    // Set before each frame as a marker: the music step clears it, so a 1 left after the frame
    // shows that the step did not run.
    SoundBank.played[5] = 1;
    game.step(1);
    ASSERT_EQ(FrameClock.frame_count, frame);
    if (frame <= 30) {
      EXPECT_EQ(SoundBank.played[5], 1) << "frame " << frame;
      EXPECT_EQ(SoundBank.music_current_volume, 0) << "frame " << frame;
    } else {
      EXPECT_EQ(SoundBank.played[5], 0) << "frame " << frame;
      // Starting from 0, each run of the music step raises the volume by 5 towards the stored one:
      // 5 in frame 31, 10 in frame 32, 15 in frame 33.
      EXPECT_EQ(SoundBank.music_current_volume, 5 * (frame - 30)) << "frame " << frame;
    }
  }
}

TEST(Doall, FrameCountAndFpsFollowTheClock) {
  Harness game;
  start_in(game, 3);
  // The manual clock moves 20 ms per frame; the 1 Hz tick comes with frame 51.
  game.step(50);
  EXPECT_EQ(FrameClock.frame_count, 50);
  EXPECT_EQ(FrameClock.fps, 0);
  EXPECT_EQ(FrameClock.frames_this_second, 50);
  game.step(1);
  EXPECT_EQ(FrameClock.fps, 51);  // counted since start-up
  EXPECT_EQ(FrameClock.last_tick, 1);
  EXPECT_EQ(FrameClock.frames_this_second, 0);
  game.step(50);
  // The count was cleared at the tick in frame 51, so the next second covers frames 52 to 101,
  // which makes 50.
  EXPECT_EQ(FrameClock.fps, 50);
  EXPECT_EQ(FrameClock.last_tick, 2);
  // A long stall: the next frame sees three ticks at once and is not made up for.
  AdvanceClock(3'000'000);
  game.step(1);
  // The tick number jumps from 2 to 5, but only one frame was counted since the last tick, so fps
  // is 1. The frame count goes from 101 to 102, with no extra frames run for the lost time.
  EXPECT_EQ(FrameClock.last_tick, 5);
  EXPECT_EQ(FrameClock.fps, 1);
  EXPECT_EQ(FrameClock.frame_count, 102);
}

TEST(Doall, StattimeCountsOnlyNewTicks) {
  Harness game;
  start_in(game, 3);
  FrameClock.frames_this_second = 7;
  // With the last tick equal to the timer's, the call only counts the frame, from 7 to 8.
  FrameClock.last_tick = TimerTicks(FrameClock.fps_timer);
  stattime();
  EXPECT_EQ(FrameClock.frames_this_second, 8);
  EXPECT_EQ(FrameClock.fps, 0);
  // Now the ticks differ. The frame is counted before the total is published, so fps becomes 9 and
  // not 8, and counting starts again at 0.
  FrameClock.last_tick = -1;
  stattime();
  EXPECT_EQ(FrameClock.fps, 9);
  EXPECT_EQ(FrameClock.frames_this_second, 0);
}

struct PauseCase {
  int screen;
  bool overlay;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << "screen " << c.screen; }

class PauseOverlay : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseOverlay, DrawnAndClickedAwayExceptOnSplashAndLoading) {
  const PauseCase& c = GetParam();
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  start_in(game, 3);
  UiImages.popup_background = LoadIm(U"data\\UI\\popup.png");
  InputState.input_enabled = 1;
  // The brightness has to stand still before pixels are counted, or the fade alone would change
  // the number between the running and the paused frame.
  game.step(20);  // the start-up fade-in reaches full brightness
  ScreenState.screen_id = c.screen;
  game.step(1);
  const int running = game.lit_pixels();
  AppState.pause_state = 1;
  game.step(1);
  const int paused = game.lit_pixels();
  if (c.overlay)
    EXPECT_GT(paused, running + 10000) << "the overlay is drawn";
  else
    EXPECT_EQ(paused, running);
  game.step(1);
  EXPECT_EQ(AppState.pause_state, 1) << "no click, still paused";
  game.click();
  game.step(1);
  // On the splash and loading screens the overlay is neither drawn nor clickable, so the pause
  // must outlast the click there.
  EXPECT_EQ(AppState.pause_state, c.overlay ? -1 : 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, PauseOverlay,
                         ::testing::Values(PauseCase{SCREEN_STARTUP, true}, PauseCase{SCREEN_MENU, true},
                                           PauseCase{SCREEN_MAP, true}, PauseCase{SCREEN_SPLASH, false},
                                           PauseCase{SCREEN_LOADING, false}),
                         params::ByScreen());

// Colour channels of a back-buffer pixel.
struct Rgb {
  // A negative red in an expected colour means that red is not compared.
  int r, g, b;
};
Rgb rgb_at(const std::vector<uint32_t>& px, int w, int x, int y) {
  // Rows follow each other without gaps, so a pixel lies at y x w + x. The cast widens the product
  // before it is used as an index.
  const uint32_t p = px[static_cast<size_t>(y) * w + x];
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

TEST(PauseOverlay, PlateAndBothTextsAtTheirPlaces) {
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  start_in(game, 3);  // back buffer = layout; the system pointer, so no game cursor
  // Block fonts (every glyph a solid block at a known place) and a plain
  // 600 x 560 plate in place of the sample pictures.
  testpics::TempDir pictures;
  ASSERT_TRUE(text_sheets::load_block_fonts(pictures.path()));
  ASSERT_TRUE(testpics::write_png_rgba(pictures.path() / "data" / "plate.png", 600, 560,
                                       testpics::filled(600, 560, testpics::argb(96, 160, 224))));
  const fs::path program = ProgramFolder();
  // LoadIm looks below the program folder, so the folder is moved to the temporary pictures for
  // this one load and put back straight afterwards for whatever the game loads next.
  SetProgramFolder(pictures.path());
  UiImages.popup_background = LoadIm(U"data\\plate.png");
  SetProgramFolder(program);
  ASSERT_TRUE(UiImages.popup_background != nullptr);
  // 10.1 one letter; 10.2 four words of eleven letters: three fit in 350.
  TextTables.menu_texts[TextTables.menu_sections[10] + 1] = U"H";
  TextTables.menu_texts[TextTables.menu_sections[10] + 2] = U"aaaaaaaaaaa aaaaaaaaaaa aaaaaaaaaaa aaaaaaaaaaa";
  // These two widths decide the line break. A word takes 11 x 9 = 99, so three words with three
  // spaces make 3 x 99 + 3 x 5 = 312 and fit into 350, while a fourth word would reach 411.
  ASSERT_EQ(FontSet.glyph_advance[2]['a'], 9);
  ASSERT_EQ(FontSet.glyph_advance[2][' '], 5);

  // Lets the start-up fade finish; the plate is compared without tolerance, so a picture still
  // dimmed would fail.
  game.step(20);
  AppState.pause_state = 1;
  SetViewport(0, 0, 10, 10);  // as a screen's frame may leave it: doall sets the whole layout
  game.step(1);
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(game.back_buffer(px, w, h));
  ASSERT_EQ(w, 1024);

  struct Probe {
    const char* what;
    int x, y;
    Rgb want;
    int tolerance;
  };
  // Centred on (512, 384), the 600 x 560 plate covers x 212 to 812 and y 104 to 664. The edge
  // probes come in pairs just inside and outside, such as 214 and 209 on the left, so a shift of a
  // few pixels either way is noticed.
  const Rgb plate{96, 160, 224}, black{0, 0, 0};
  // Font 1 at 0.5 x 0.7 in (0.4, 0.2, 0.1): green 128 x 51 / 255, blue 25.
  // Font 2 at 1 in (0.15, 0.11, 0.1): green 128 x 28 / 255, blue 25. Red
  // carries the cell number, so it is not probed.
  const Rgb title{-1, 26, 25}, body{-1, 14, 25};
  // The title: H centred at (512, 344), its block 8.4 wide from
  // 512 - 3.5 - w / 2 (w its even width), rows 328.25 to 351.35.
  int tw = static_cast<int>(FontSet.glyph_advance[1]['H'] * 0.35f);
  // An odd width is raised to the next even one, so 7 becomes 8 and 8 stays.
  tw += tw % 2;
  // Four units in from the left edge of the 8.4 wide block, near its middle, so a rounding
  // difference of a pixel does not move the probe off the letter.
  const int title_x = static_cast<int>(512 - 3.5f - tw / 2.0f + 4);
  // The paragraph: line 1 (three words and a space, 312 wide) from x 346,
  // rows 394 to 430; line 2 (one word, 99 -> 100 wide) from x 452 to 570,
  // rows 444 to 480.
  const Probe probes[] = {
      {"plate, left edge", 214, 384, plate, 0},     {"left of the plate", 209, 384, black, 0},
      {"plate, right edge", 809, 384, plate, 0},    {"right of the plate", 814, 384, black, 0},
      {"plate, top edge", 300, 106, plate, 0},      {"above the plate", 300, 101, black, 0},
      {"plate, bottom edge", 300, 661, plate, 0},   {"below the plate", 300, 666, black, 0},
      {"title, top", title_x, 331, title, 2},       {"above the title", title_x, 325, plate, 0},
      {"title, bottom", title_x, 349, title, 2},    {"below the title", title_x, 354, plate, 0},
      {"line 1, first word", 350, 396, body, 2},    {"line 1, third word", 640, 428, body, 2},
      {"left of line 1", 342, 410, plate, 0},       {"above line 1", 400, 391, plate, 0},
      {"between the lines", 500, 437, plate, 0},    {"line 2", 456, 446, body, 2},
      {"line 2, end", 566, 478, body, 2},           {"right of line 2", 575, 460, plate, 0},
      {"below line 2", 500, 483, plate, 0},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.what << " at " << p.x << "," << p.y);
    const Rgb got = rgb_at(px, w, p.x, p.y);
    if (p.want.r >= 0) {
      EXPECT_NEAR(got.r, p.want.r, p.tolerance);
    }
    EXPECT_NEAR(got.g, p.want.g, p.tolerance);
    EXPECT_NEAR(got.b, p.want.b, p.tolerance);
  }
}

// ---------------------------------------------------------------------------
// Cursor

TEST(Cursor, DrawnAtThePointerUnlessTheSystemPointerIsChosen) {
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  start_in(game, 3);
  InputState.input_enabled = 1;
  // Only the cursor: the screens draw nothing of their own here.
  for (int id : {SCREEN_MENU, SCREEN_SPLASH, SCREEN_LOADING}) screen_routine(id)->show = nullptr;
  game.step(20);
  struct C { int mode, screen; bool drawn; };
  // Modes 1 and 0 draw the game's own cursor and -1 leaves it to the system pointer. On the splash
  // and loading screens nothing is drawn even in mode 1.
  const C cases[] = {{1, SCREEN_STARTUP, true}, {0, SCREEN_MENU, true},   {-1, SCREEN_MENU, false},
                     {1, SCREEN_SPLASH, false}, {1, SCREEN_LOADING, false}};
  for (const C& c : cases) {
    Settings.cursor_mode = c.mode;
    ScreenState.screen_id = c.screen;
    game.mouse_backbuffer(300, 200);
    game.step(1);
    // The picture's top-left corner is the pointer: lit just right and below it.
    bool lit = false;
    // The cursor's shape is not known here, so one lit pixel in the 16 x 16 square is enough. The
    // mask drops the top byte, which is not colour.
    for (int dy = 0; dy < 16 && !lit; ++dy)
      for (int dx = 0; dx < 16 && !lit; ++dx) lit = (game.pixel(300 + dx, 200 + dy) & 0xFFFFFF) != 0;
    EXPECT_EQ(lit, c.drawn) << "mode " << c.mode << " screen " << c.screen;
    bool above = false;
    // Looks along a row five pixels above the pointer. A cursor held by its middle instead of its
    // corner would light pixels there.
    for (int dx = -16; dx < 16; ++dx) above = above || (game.pixel(300 + dx, 195) & 0xFFFFFF) != 0;
    EXPECT_FALSE(above) << "nothing above the hot spot";
  }
}

TEST(Cursor, VisibleLatchesOnAPopupOrALongWin) {
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  // shown: the system pointer is shown by the latch (only with the system pointer chosen).
  struct C { int popup_level, won, cursor_mode; int visible; bool shown; };
  // The long-win limit lies between 290 and 291. The latch is set whichever cursor is chosen, but
  // the system pointer is shown only with mode -1, so the last two rows expect visible without
  // shown.
  const C cases[] = {{0, 0, -1, 0, false}, {1, 0, -1, 1, true},  {0, 290, -1, 0, false},
                     {0, 291, -1, 1, true}, {1, 0, 1, 1, false}, {0, 291, 0, 1, false}};
  for (const C& c : cases) {
    // Each case needs a fresh game, because the latch never goes back to 0 and would carry over
    // into the next one.
    Harness game;
    start_in(game, 3);
    Settings.cursor_mode = c.cursor_mode;
    // Hides the system pointer first, so that finding it shown after the frame can only come from
    // that frame. SDL_QUERY below reads the state without changing it.
    HideMouse();
    PopupState.level = c.popup_level;
    GameSession.won_counter = c.won;
    game.step(1);
    EXPECT_EQ(InputState.cursor_visible, c.visible) << c.popup_level << " " << c.won;
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE, c.shown)
        << c.popup_level << " " << c.won << " mode " << c.cursor_mode;
    PopupState.level = 0;
    GameSession.won_counter = 0;
    // Hidden once more by hand while the latch is already 1. If the frame showed the pointer on
    // the state instead of on the change, it would reappear here.
    HideMouse();
    game.step(1);
    EXPECT_EQ(InputState.cursor_visible, c.visible) << "it never returns to 0";
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "shown only on the change";
  }
}

TEST(Cursor, FadesInBelowTheCentreAfterTheLoadingScreen) {
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  start_in(game, 0);  // the 800 x 600 window
  InputState.input_enabled = 1;
  // The menu's own frame would count menu_frame on; the cases set it.
  screen_routine(SCREEN_MENU)->show = nullptr;
  ScreenState.screen_id = SCREEN_MENU;
  ScreenState.previous_screen = SCREEN_LOADING;
  struct C { int menu_frame; float alpha; bool placed; };
  // The alpha is menu_frame / 20, so 10 gives 0.5 and 19 gives 0.95. Below 20 the pointer is also
  // held at its place; at 20 the fade is over and the pointer follows the mouse again.
  const C cases[] = {{0, 0.0f, true}, {10, 0.5f, true}, {19, 0.95f, true}, {20, 1.0f, false}};
  for (const C& c : cases) {
    ScreenState.menu_frame = c.menu_frame;
    // Moves the pointer away before each frame, so a match with the expected place shows that this
    // frame put it there and not an earlier one.
    game.mouse_backbuffer(10, 10);
    game.step(1);
    EXPECT_FLOAT_EQ(GetAlpha(), c.alpha) << c.menu_frame;
    if (c.placed) {
      EXPECT_EQ(InputState.mouse_x, 512);
      EXPECT_EQ(InputState.mouse_y, 668);
      // The pointer goes to the layout point in window pixels: 512 / 1.28, 668 / 1.28.
      EXPECT_EQ(MouseX(), 400);
      // 668 / 1.28 is 521.875 and the fraction is dropped, as in the conversion the other way.
      EXPECT_EQ(MouseY(), 521);
    } else {
      EXPECT_EQ(InputState.mouse_x, 12);  // 10 x 1.28
      EXPECT_EQ(MouseX(), 10);
    }
  }
}

TEST(Cursor, WithoutThePictureTheWholeStepIsSkipped) {
  Harness game(Harness::Options{false});
  game.fake_desktop(1366, 768, kAllModes);
  game.write_settings({"1", "3", "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
  EXPECT_TRUE(UiImages.cursor == nullptr);
  EXPECT_NE(std::find(game.output().begin(), game.output().end(), "error LoadIm data\\UI\\cursor.png"),
            game.output().end())
      << ::testing::PrintToString(game.output());
  // The popup level would set the visible latch, and the menu coming after the loading screen
  // would move the pointer. With both in place, unchanged values show that the whole cursor step
  // was left out.
  PopupState.level = 5;
  ScreenState.screen_id = SCREEN_MENU;
  ScreenState.previous_screen = SCREEN_LOADING;
  // Start-up leaves input disabled, so the poll does not overwrite this value; the cursor step
  // would have replaced it with 512.
  InputState.mouse_x = 7;
  game.step(1);
  EXPECT_EQ(InputState.cursor_visible, 0);
  EXPECT_EQ(InputState.mouse_x, 7);
}

}  // namespace
