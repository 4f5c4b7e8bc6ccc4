// Screen switching behind the fade and the popup core, driven by the real
// frame loop with test routines plugged into the screen and popup tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/body.h"
#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/splash.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tests/support/pictures.h"
#include "tests/text_sheets.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};

// The pixel tests further down index rows as 1024 pixels wide, so they depend on the display this
// setup gives. The fifth settings line is the current player, -1 for none. A failed ASSERT leaves
// just this helper; the calling test carries on with the failure recorded.
void start_mode3(Harness& game) {
  game.fake_desktop(1366, 768, kAllModes);
  game.write_settings({"1", "3", "280", "280", "-1", "1", "-1"});
  ASSERT_TRUE(game.start());
}

// What the plugged routines saw.
struct Seen {
  // Taken from the frame clock inside the routine, so a row can be placed relative to the frame
  // that made the request.
  int frame;
  int screen;  // whose routine ran
  int fade_level;
  int fade_state;
  int colour;  // red component of the drawing colour
};
// One row per run of a recording show routine, in frame order. These logs are globals because the
// plugged routines are plain functions with no room for captured state.
std::vector<Seen> g_shows;
struct Entered {
  int frame, screen, arg;
};
std::vector<Entered> g_insts;
// The frame in which record_show asks for a switch. Frame numbers are positive once the loop runs,
// so -1 means no request.
int g_request_frame = -1;
int g_request_target = 0;

// Logs first and requests second, so the row of the requesting frame still holds the fade as it
// was before goto_screen changed it. Red stands for the whole drawing colour.
void record_show(int screen) {
  int r, g, b;
  GetColor(r, g, b);
  g_shows.push_back({FrameClock.frame_count, screen, ScreenState.fade_level, ScreenState.fade_state, r});
  if (FrameClock.frame_count == g_request_frame) goto_screen(g_request_target, 0);
}

// Does the least an inst routine must do: take over screen_id and, when asked, start the fade-in.
// Without the fade-in the level stays where the fade-out left it, which the tent test relies on.
void inst_screen(int screen, int arg, bool fade) {
  g_insts.push_back({FrameClock.frame_count, screen, arg});
  ScreenState.screen_id = screen;
  if (fade) fade_in_start();
}

// Empties both logs and disarms the request, then plugs the recorders. The lambdas capture
// nothing, so they convert to the plain function pointers the table holds. The tent gets an inst
// routine here but its show routine is left alone, so tent frames add no rows to g_shows.
void plug_screens() {
  g_shows.clear();
  g_insts.clear();
  g_request_frame = -1;
  screen_routine(SCREEN_MENU)->inst = [](int a) { inst_screen(SCREEN_MENU, a, true); };
  screen_routine(SCREEN_MENU)->show = [] { record_show(SCREEN_MENU); };
  screen_routine(SCREEN_MAP)->inst = [](int a) { inst_screen(SCREEN_MAP, a, true); };
  screen_routine(SCREEN_MAP)->show = [] { record_show(SCREEN_MAP); };
  screen_routine(SCREEN_STORY)->inst = [](int a) { inst_screen(SCREEN_STORY, a, true); };
  screen_routine(SCREEN_STORY)->show = [] { record_show(SCREEN_STORY); };
  // The tent's inst routine forgets its fade-in: the switch must not call it again.
  screen_routine(SCREEN_TENT)->inst = [](int a) { inst_screen(SCREEN_TENT, a, false); };
}

// A steady main menu.
void enter_menu(Harness& game) {
  // Setting screen_id by hand bypasses the switch, so no inst routine runs and g_insts is still
  // empty when a test begins to count entries.
  plug_screens();
  ScreenState.screen_id = SCREEN_MENU;
  game.step(17);
  ASSERT_EQ(ScreenState.fade_level, 256);
  // Drops the rows of the warm-up frames, so a test's first row belongs to its own first step.
  g_shows.clear();
}

// ---------------------------------------------------------------------------
// Screens

TEST(SwitchScreen, ARequestInFrameFEntersInF17AndIsBrightInF33) {
  Harness game;
  start_mode3(game);
  enter_menu(game);
  // The next frame to run. A step of 35 therefore covers F to F+34, one frame beyond the point
  // where the new screen reaches full brightness.
  const int F = FrameClock.frame_count + 1;
  g_request_frame = F;
  g_request_target = SCREEN_MAP;
  game.step(35);

  ASSERT_EQ(g_insts.size(), 1u);
  EXPECT_EQ(g_insts[0].frame, F + 17);
  EXPECT_EQ(g_insts[0].screen, SCREEN_MAP);
  EXPECT_EQ(g_insts[0].arg, 0);

  ASSERT_EQ(g_shows.size(), 35u);
  for (const Seen& s : g_shows) {
    const int k = s.frame - F;
    int level, state, screen;
    if (k == 0) {
      level = 256, state = 1, screen = SCREEN_MENU;  // recorded before the request
    } else if (k <= 16) {
      // Frame F+1 shows 240 and F+16 shows 0, still drawn by the old screen.
      level = 256 - 16 * k, state = 2, screen = SCREEN_MENU;
    } else if (k <= 33) {
      // The new screen's first frame, F+17, is also at level 0, so black lasts two frames. F+33
      // gives 16 * 16 = 256.
      level = 16 * (k - 17), state = 1, screen = SCREEN_MAP;
    } else {
      level = 256, state = 1, screen = SCREEN_MAP;
    }
    EXPECT_EQ(s.fade_level, level) << "frame F+" << k;
    EXPECT_EQ(s.fade_state, state) << "frame F+" << k;
    EXPECT_EQ(s.screen, screen) << "frame F+" << k;
    // The level runs to 256 but a colour component stops at 255, hence the clamp.
    EXPECT_EQ(s.colour, std::clamp(level, 0, 255)) << "frame F+" << k;
  }
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MAP);
}

TEST(SwitchScreen, TheArgumentReachesTheInstRoutine) {
  Harness game;
  start_mode3(game);
  enter_menu(game);
  goto_screen(SCREEN_STORY, 7);
  EXPECT_EQ(ScreenState.target_arg, 7);
  // A request made between frames takes effect just like one made inside the last frame run: the
  // 17th frame after it enters the screen.
  game.step(17);
  ASSERT_EQ(g_insts.size(), 1u);
  EXPECT_EQ(g_insts[0].screen, SCREEN_STORY);
  EXPECT_EQ(g_insts[0].arg, 7);
}

TEST(SwitchScreen, ANewRequestDuringTheFadeStartsItAgain) {
  Harness game;
  start_mode3(game);
  enter_menu(game);
  const int F = FrameClock.frame_count + 1;
  g_request_frame = F;
  g_request_target = SCREEN_MAP;
  game.step(5);
  // The five frames are F to F+4. F itself is still at 256, so four steps of 16 have been taken,
  // leaving 192.
  ASSERT_EQ(ScreenState.fade_level, 256 - 16 * 4);
  goto_screen(SCREEN_STORY, 2);
  EXPECT_EQ(ScreenState.fade_level, 256);
  // Long enough for the first request to have come due at F+17 as well. A single entry, for the
  // story screen, shows that the second request replaced the first rather than queueing behind it.
  game.step(40);
  ASSERT_EQ(g_insts.size(), 1u);
  EXPECT_EQ(g_insts[0].screen, SCREEN_STORY);
  // The second request came after frame F+4, and the full 17 frames count from there, which gives
  // F+21.
  EXPECT_EQ(g_insts[0].frame, F + 4 + 17);
  EXPECT_EQ(g_insts[0].arg, 2);
}

TEST(SwitchScreen, TheInstRoutineRunsOncePerRequest) {
  Harness game;
  start_mode3(game);
  enter_menu(game);
  goto_screen(SCREEN_TENT, 0);
  // The entry falls in frame 17. The other 43 frames are there to catch a second call while the
  // level sits below zero and the state still says fading out.
  game.step(60);
  // Without its fade-in the screen stays black at -16, entered once.
  ASSERT_EQ(g_insts.size(), 1u);
  EXPECT_EQ(ScreenState.fade_level, -16);
  EXPECT_EQ(ScreenState.fade_state, 2);
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 0);
  // A target with no routine at all: the same, and nothing runs.
  screen_routine(SCREEN_GAME)->inst = nullptr;
  goto_screen(SCREEN_GAME, 0);
  game.step(30);
  EXPECT_EQ(g_insts.size(), 1u);
  EXPECT_EQ(ScreenState.fade_level, -16);
  EXPECT_EQ(AppState.quit_requested, 0);
}

TEST(SwitchScreen, QuitEndsTheLoop17FramesLater) {
  Harness game;
  start_mode3(game);
  enter_menu(game);
  goto_screen(SCREEN_QUIT, 0);
  // step returns the number of frames that really ran, so asking for 100 and getting 17 shows that
  // the loop stopped by itself.
  EXPECT_EQ(game.step(100), 17);
  EXPECT_EQ(AppState.quit_requested, 1);
  EXPECT_EQ(ScreenState.fade_level, -16);
  // The last frame still ran the menu's show routine, drawn black.
  ASSERT_FALSE(g_shows.empty());
  EXPECT_EQ(g_shows.back().colour, 0);
  EXPECT_EQ(g_shows.back().frame, FrameClock.frame_count);
}

// Holds the page number seen in frame 1, not a count of pages. It stays 0 if the splash routine
// did not run in that frame.
int g_splash_pages = 0;

TEST(Root, RunsStartUpTheLoopAndEndsAfterTheQuitFrame) {
  Harness game;
  game.fake_desktop(1366, 768, kAllModes);
  plug_screens();
  g_splash_pages = 0;
  // A splash page that asks to quit in its first frame.
  screen_routine(SCREEN_SPLASH)->show = [] {
    // The frame check matters: a request in every frame would restart the fade each time, and the
    // loop would not reach the quit.
    if (FrameClock.frame_count == 1) {
      g_splash_pages = SplashPages.page;
      goto_screen(SCREEN_QUIT, 0);
    }
  };
  bool ended = false;
  {
    harness::StdoutCapture capture;
    // root does not return normally under the harness; the end of the program arrives as an
    // exception, and the flag records that it did.
    try {
      root();
    } catch (const harness::ProgramEnded&) {
      ended = true;
    }
    const std::vector<std::string> lines = harness::split_lines(capture.take());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), game.save_folder_line());
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(g_splash_pages, 1) << "start-up enters splash page 1 directly";
  // The request falls in frame 1, and the quit takes effect 17 frames later, in frame 18.
  EXPECT_EQ(FrameClock.frame_count, 1 + 17);
  EXPECT_EQ(AppState.quit_requested, 1);
}

TEST(GotoScreen, UsesUpTheClickAndForgetsTheKeys) {
  Harness game;
  start_mode3(game);
  enter_menu(game);
  InputState.input_enabled = 1;
  game.key(27, true);
  game.type("ab");
  game.click();
  // One frame is needed to carry the queued key and click into InputState. The two asserts make
  // sure there is something for goto_screen to clear.
  game.step(1);
  ASSERT_EQ(InputState.key_esc, 1);
  ASSERT_EQ(InputState.mouse_hit_1, 1);
  goto_screen(SCREEN_MAP, 0);
  EXPECT_EQ(InputState.mouse_hit_1, 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(KeyDown(27), 0);
  game.step(1);
  // The key has not been released since before the switch, so a held Esc cannot act on the next
  // screen. It takes a release and a new press, as below, to be seen again.
  EXPECT_EQ(InputState.key_esc, 0) << "still held, but forgotten";
  game.key(27, false);
  game.key(27, true);
  game.step(1);
  EXPECT_EQ(InputState.key_esc, 1);
}

// ---------------------------------------------------------------------------
// open_popup

TEST(OpenPopup, HelpOpensOnlyForLevelsWithAPage) {
  Harness game;
  start_mode3(game);
  // Pairs of running level and expected help page. Page 0 means there is none, as for levels 2, 0
  // and 105, and then the popup must stay shut.
  const struct { int level, page; } cases[] = {{1, 1},  {3, 4},  {5, 9}, {6, 5},  {10, 11}, {11, 6},
                                               {15, 10}, {16, 7}, {21, 8}, {2, 0}, {0, 0},   {105, 0}};
  // Plays are counted only where the sound was loaded, so the test also holds without it.
  const bool sound5 = SoundBank.sounds[5] != nullptr;
  for (const auto& c : cases) {
    PopupState = PopupStateRecord{};
    // Stale values that no case expects. They prove that open_popup writes the page and restarts
    // the animation even when it ends up opening nothing.
    PopupState.help_page = 99;
    PopupState.help_anim = 33;
    SoundBank.played[5] = 0;
    GameSession.running_level = c.level;
    open_popup(102);
    EXPECT_EQ(PopupState.help_page, c.page) << "level " << c.level;
    EXPECT_EQ(PopupState.help_anim, 0);
    EXPECT_EQ(PopupState.level, c.page ? 1 : 0) << "level " << c.level;
    EXPECT_EQ(PopupState.id, c.page ? 102 : 0) << "level " << c.level;
    EXPECT_EQ(PopupState.direction, 1);
    if (sound5) {
      EXPECT_EQ(SoundBank.played[5], c.page ? 1 : 0) << "level " << c.level;
    }
  }
}

TEST(OpenPopup, ClearsTheSlidersAndEscAndReplacesAnOpenPopup) {
  Harness game;
  start_mode3(game);
  open_popup(100);
  // A popup caught in the middle of closing, with both sliders held. Opening another must start
  // from level 1 in the opening direction instead of taking over any of this.
  PopupState.level = 12;
  PopupState.direction = 2;
  PopupState.music_slider_drag = PopupState.sound_slider_drag = 1;
  InputState.key_esc = 1;
  open_popup(111);
  EXPECT_EQ(PopupState.id, 111);
  EXPECT_EQ(PopupState.level, 1);
  EXPECT_EQ(PopupState.direction, 1);
  EXPECT_EQ(PopupState.music_slider_drag, 0);
  EXPECT_EQ(PopupState.sound_slider_drag, 0);
  EXPECT_EQ(InputState.key_esc, 0);
}

struct QuitCase {
  int screen;
  bool saves_player;
};

// Found by gtest through the parameter's own namespace, so it has to stand beside QuitCase.
// Failures then name the screen instead of dumping bytes.
void PrintTo(const QuitCase& c, std::ostream* os) { *os << "screen " << c.screen; }

class OpenQuit : public ::testing::TestWithParam<QuitCase> {};

TEST_P(OpenQuit, WritesTheSettingsAndOnPlayScreensThePlayer) {
  const QuitCase& c = GetParam();
  Harness game;
  start_mode3(game);
  ScreenState.screen_id = c.screen;
  Settings.current_player = 2;
  const fs::path profile = game.save_folder() / "players2.ppp";
  const fs::path settings = game.save_folder() / "settings.txt";
  // Both files are deleted first, so finding one afterwards shows that open_popup wrote it.
  fs::remove(profile);
  fs::remove(settings);
  open_popup(99);
  EXPECT_EQ(fs::exists(profile), c.saves_player);
  // Compared as raw bytes, because the line ends must be CR LF. The fifth line now holds player 2
  // in place of the -1 written at the start.
  EXPECT_EQ(Harness::bytes_of(settings), "1\r\n3\r\n280\r\n280\r\n2\r\n1\r\n-1\r\n");
  EXPECT_EQ(PopupState.id, 99);
  // Without a player only the settings are written.
  Settings.current_player = -1;
  fs::remove(profile);
  fs::remove(settings);
  open_popup(99);
  EXPECT_FALSE(fs::exists(profile));
  EXPECT_TRUE(fs::exists(settings));
}

INSTANTIATE_TEST_SUITE_P(Screens, OpenQuit,
                         ::testing::Values(QuitCase{SCREEN_SPLASH, false}, QuitCase{SCREEN_MENU, false},
                                           QuitCase{SCREEN_GAME, true}, QuitCase{SCREEN_MAP, true},
                                           QuitCase{SCREEN_TENT, true}, QuitCase{SCREEN_STORY, true}),
                         params::ByScreen());

// ---------------------------------------------------------------------------
// show_popup

struct Call {
  int frame, id, level;
  float alpha;
};
std::vector<Call> g_calls;
// Counts calls from 1: the handler's n-th call starts the closing. A value of -1 matches no call.
int g_close_on_call = -1;
float g_screen_alpha = 1;
float g_alpha_after = -1;

// The row is stored before the direction changes, so the call that starts the closing still logs
// its open level, and the first lower level shows up in the next call. GetAlpha gives the alpha
// that show_popup set up for the handler.
void record_call(int id) {
  g_calls.push_back({FrameClock.frame_count, id, PopupState.level, GetAlpha()});
  if (static_cast<int>(g_calls.size()) == g_close_on_call) PopupState.direction = 2;
}

// Replaces the handler in the table rows with this id. An id that is not in the table changes
// nothing and gives no error.
void set_handler(int id, void (*handler)()) {
  for (PopupHandler& h : PopupHandlers)
    if (h.id == id) h.handler = handler;
}

// A menu whose frame draws at the given alpha and then shows the popup.
void plug_popup_screen() {
  g_calls.clear();
  g_close_on_call = -1;
  // Reads the alpha on both sides of show_popup, so a test can tell whether the popup's own alpha
  // leaks into what the screen draws next. g_screen_alpha is not reset here; each test sets the
  // value it needs.
  screen_routine(SCREEN_MENU)->show = [] {
    SetAlpha(g_screen_alpha);
    show_popup();
    g_alpha_after = GetAlpha();
  };
  ScreenState.screen_id = SCREEN_MENU;
}

class PopupFade : public ::testing::TestWithParam<float> {};

TEST_P(PopupFade, SixteenFramesInAndSixteenMoreWhileClosing) {
  Harness game;
  start_mode3(game);
  plug_popup_screen();
  g_screen_alpha = GetParam();
  set_handler(100, [] { record_call(100); });
  g_close_on_call = 20;
  open_popup(100);
  const int F = FrameClock.frame_count;
  game.step(40);

  // Calls 1..15 open at levels 2..16, 16..20 stay open, 21..36 close to 0.
  ASSERT_EQ(g_calls.size(), 36u);
  for (size_t i = 0; i < g_calls.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    // open_popup leaves the level at 1 and each frame moves it before calling the handler, so call
    // 1 sees 2 and call 15 sees 16. Call 20 turns the direction, call 21 sees 36 - 21 = 15, and
    // call 36 sees 0.
    const int level = n <= 15 ? n + 1 : (n <= 20 ? 16 : 36 - n);
    EXPECT_EQ(g_calls[i].frame, F + n);
    EXPECT_EQ(g_calls[i].level, level) << "call " << n;
    // The popup's alpha is the screen's alpha times level / 16: at a screen alpha of 0.5, level 8
    // gives 0.25.
    EXPECT_FLOAT_EQ(g_calls[i].alpha, g_screen_alpha * level * 0.0625f) << "call " << n;
  }
  EXPECT_FLOAT_EQ(g_calls.back().alpha, 0.0f);
  // The frame after the last one clears the id.
  EXPECT_EQ(PopupState.level, 0);
  EXPECT_EQ(PopupState.id, 0);
  EXPECT_FLOAT_EQ(g_alpha_after, g_screen_alpha) << "the screen's alpha comes back";
}

// gtest allows letters, digits and underscores in test names, so the alpha is written as a whole
// percentage: 0.5 becomes alpha_50.
INSTANTIATE_TEST_SUITE_P(ScreenAlpha, PopupFade, ::testing::Values(1.0f, 0.5f),
                         [](const auto& info) { return "alpha_" + std::to_string(static_cast<int>(info.param * 100)); });

TEST(PopupFade, ClosingOnTheThirdFrameStillRunsTheHandlerToZero) {
  Harness game;
  start_mode3(game);
  plug_popup_screen();
  g_screen_alpha = 1;
  set_handler(777, [] { record_call(777); });
  g_close_on_call = 3;
  open_popup(777);
  game.step(10);
  // Levels 2, 3, 4, then closing 3, 2, 1, 0.
  std::vector<int> levels;
  for (const Call& c : g_calls) levels.push_back(c.level);
  EXPECT_EQ(levels, (std::vector<int>{2, 3, 4, 3, 2, 1, 0}));
  EXPECT_EQ(PopupState.id, 0);
}

TEST(PopupDispatch, ASwitchDownTheOrderDrawsInTheSameFrameOneUpTheOrderNextFrame) {
  Harness game;
  start_mode3(game);
  plug_popup_screen();
  g_screen_alpha = 1;
  // The in-game menu switches to the options (further down the order).
  set_handler(298, [] {
    record_call(298);
    PopupState.id = 100;
  });
  set_handler(100, [] { record_call(100); });
  // The new-game dialog switches back to the play choice (further up).
  set_handler(432, [] {
    record_call(432);
    PopupState.id = 107;
  });
  set_handler(107, [] { record_call(107); });

  open_popup(298);
  const int F = FrameClock.frame_count;
  game.step(2);
  // Two frames give three calls: 298 and 100 in the first, both at level 2, then 100 alone in the
  // second at level 3.
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].id, 298);
  EXPECT_EQ(g_calls[1].id, 100);
  EXPECT_EQ(g_calls[1].frame, F + 1) << "same frame";
  EXPECT_EQ(g_calls[2].id, 100);
  EXPECT_EQ(g_calls[2].level, 3) << "the fade goes on from its level";

  g_calls.clear();
  open_popup(432);
  const int G = FrameClock.frame_count;
  game.step(2);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].id, 432);
  EXPECT_EQ(g_calls[0].frame, G + 1);
  EXPECT_EQ(g_calls[1].id, 107);
  EXPECT_EQ(g_calls[1].frame, G + 2) << "next frame";
}

TEST(PopupDispatch, EveryIdReachesItsHandlerAndOnlyIt) {
  Harness game;
  start_mode3(game);
  plug_popup_screen();
  // Static so that the lambda can use it without a capture; a capturing lambda would not convert
  // to the handler's pointer type.
  static int ran = 0;
  const int ids[] = {298, 99, 107, 105, 106, 103, 111, 101, 100, 554, 432, 112, 102, 777, 779, 780};
  for (int id : ids) {
    for (PopupHandler& h : PopupHandlers) h.handler = [] { ran = PopupState.id; };
    ran = 0;
    // The state is written directly and show_popup called without a frame, so each id starts from
    // the same freshly opened popup.
    PopupState.level = 1;
    PopupState.direction = 1;
    PopupState.id = id;
    show_popup();
    EXPECT_EQ(ran, id);
  }
  // An id without a handler fades without drawing anything.
  ran = 0;
  PopupState.id = 555;
  show_popup();
  EXPECT_EQ(ran, 0);
  // The level was 1 for the last id of the loop, its call raised it to 2, and this call raised it
  // to 3: the fade runs whether or not a handler is found.
  EXPECT_EQ(PopupState.level, 3);
}

// ---------------------------------------------------------------------------
// draw_popup_frame

struct Box {
  // Starts inside out, so the first lit pixel sets all four sides through min and max. The far
  // corner stays at -1 while nothing has been lit.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool empty() const { return x1 < 0; }
};

// Clears the buffer and resets colour, alpha and scale before drawing, so one case cannot affect
// the next. The pixels are read straight from the back buffer, without a frame of the loop.
std::vector<uint32_t> render(const Harness& game, const std::function<void()>& draw) {
  Cls();
  SetColor(255, 255, 255);
  SetAlpha(1);
  SetScale(1, 1);
  draw();
  std::vector<uint32_t> px;
  int w, h;
  game.back_buffer(px, w, h);
  return px;
}

Box lit_box(const std::vector<uint32_t>& px, int w) {
  Box b;
  for (size_t i = 0; i < px.size(); ++i) {
    // The top byte is masked off: a pixel counts as lit by its colour alone.
    if (!(px[i] & 0xFFFFFF)) continue;
    const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
  }
  return b;
}

// Block fonts (every glyph a solid block at a known place) and a plain
// 600 x 560 plate in place of the sample pictures.
struct PlainPictures {
  // Kept as a member, so the folder object lives as long as the pictures loaded from it are in
  // use.
  testpics::TempDir dir;
  bool load() {
    if (!text_sheets::load_block_fonts(dir.path())) return false;
    if (!testpics::write_png_rgba(dir.path() / "data" / "plate.png", 600, 560,
                                  testpics::filled(600, 560, testpics::argb(96, 160, 224))))
      return false;
    // LoadIm is given a path relative to the program folder, so that folder is pointed at the
    // temporary one for this single load and put back before the result is checked.
    const fs::path program = ProgramFolder();
    SetProgramFolder(dir.path());
    UiImages.popup_background = LoadIm(U"data\\plate.png");
    SetProgramFolder(program);
    return UiImages.popup_background != nullptr;
  }
};

// Components run from 0 to 255 but stay floats, so blended values are not rounded until they are
// compared.
struct Colour3 {
  float r, g, b;
};
Colour3 times(const Colour3& c, float f) { return {c.r * f, c.g * f, c.b * f}; }
Colour3 plus(const Colour3& a, const Colour3& b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// The frame of a plain plate and a title of N-tildes (a letter far down the
// glyph list, so its cell number shows in red): the plate centred at (x, y)
// at the scale, the title's blocks at y - 238 x scale, and 4 pixels lower a
// black shadow at 0.7 of the alpha and 0.95 of the size, seen as a strip
// under the title's blocks.
TEST(DrawPopupFrame, PlateShadowAndTitleAtKnownPixels) {
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  start_mode3(game);
  // No frame is stepped before drawing, so the fade is set to full by hand; the expected colours
  // below are unfaded.
  ScreenState.fade_level = 256;
  PlainPictures pictures;
  ASSERT_TRUE(pictures.load());
  const char32_t kLetter = U'\u00D1';
  const float adv = FontSet.glyph_advance[1][kLetter];
  ASSERT_GT(adv, 24);  // the blocks of neighbouring letters do not touch
  // Glyph frames count from 1 and the cells of the block sheet from 0.
  const int cell = FontSet.glyph_frame[1][kLetter] - 1;
  ASSERT_GT(cell, 80);
  const Colour3 plate{96, 160, 224}, letter{static_cast<float>(cell & 0xFF), 128, 255};
  // Letters enough to measure over 366 at scale 1, so the title is fitted.
  const int wide = static_cast<int>(366 / (adv * 0.7f)) + 3;

  const struct {
    int letters;
    float scale, alpha;
  } cases[] = {{1, 1, 1}, {1, 0.8f, 0.6f}, {1, 0.5f, 1}, {wide, 1, 1}, {wide, 0.9f, 0.5f}};
  const int x = 512, y = 420;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.letters << " letters, scale " << c.scale << " alpha " << c.alpha);
    const Text title(static_cast<size_t>(c.letters), kLetter);
    const float A = c.alpha;
    const auto px = render(game, [&] {
      SetAlpha(A);
      draw_popup_frame(x, y, c.scale, title);
      EXPECT_FLOAT_EQ(GetAlpha(), A);
    });
    auto at = [&](float fx, float fy) {
      // Rounds to the nearest pixel in rows of 1024.
      const uint32_t p = px[static_cast<size_t>(std::lround(fy)) * 1024 + std::lround(fx)];
      return Colour3{static_cast<float>((p >> 16) & 0xFF), static_cast<float>((p >> 8) & 0xFF),
                     static_cast<float>(p & 0xFF)};
    };
    auto expect = [&](const char* what, float fx, float fy, const Colour3& want) {
      const Colour3 got = at(fx, fy);
      // The tolerance of 3 leaves room for rounding in the two or three blends that can lie on top
      // of each other.
      EXPECT_NEAR(got.r, want.r, 3) << what << " at " << fx << "," << fy;
      EXPECT_NEAR(got.g, want.g, 3) << what << " at " << fx << "," << fy;
      EXPECT_NEAR(got.b, want.b, 3) << what << " at " << fx << "," << fy;
    };
    // The plate over black leaves plate * A, and the black shadow at alpha 0.7 * A then keeps 1 -
    // 0.7 * A of that. At A = 0.6 a red of 96 becomes 57.6, then about 33.4 under the shadow.
    const Colour3 black{0, 0, 0}, on_plate = times(plate, A), shadowed = times(plate, A * (1 - 0.7f * A));

    // The plate.
    const float half_w = 300 * c.scale, half_h = 280 * c.scale;
    // The side probes lie on the row through the plate's centre, well below the title, and keep
    // two or three pixels off the edge so that rounding cannot tip them over it.
    expect("plate, left edge", x - half_w + 2, y, on_plate);
    expect("left of the plate", x - half_w - 3, y, black);
    expect("plate, right edge", x + half_w - 3, y, on_plate);
    expect("right of the plate", x + half_w + 2, y, black);
    expect("plate, bottom edge", x - 200 * c.scale, y + half_h - 3, on_plate);
    expect("below the plate", x - 200 * c.scale, y + half_h + 2, black);

    // The title: font 1 at 0.7 of its scale, fitted into 366 x scale.
    const float fit = std::min(1.0f, 366 / (c.letters * adv * 0.7f));
    const float S = 0.7f * c.scale * fit, S2 = 0.95f * S;
    const float ty = y - 238 * c.scale;
    auto left_of = [&](float scale) {  // centred 10 x scale left of x, from the even width
      // The width is cut to a whole number and then raised to an even one. An advance of 31 at 0.7
      // measures 21.7, becomes 21, then 22, so one letter starts at 512 - 7 - 11 = 494.
      int w = static_cast<int>(c.letters * adv * scale);
      w += w % 2;
      return x - 10 * scale - w / 2.0f;
    };
    const float gx = left_of(S), gx2 = left_of(S2);
    const float first = gx + 12 * S;
    // Below a letter lies the plate or, where the smaller shadow is
    // centred under it, the shadow (which sits further right at the start
    // of a long title and further left at its end).
    auto under = [&](float fx, float fy) {
      const float top = ty + 4 - 45 * S2, bottom = ty + 4 + 21 * S2;
      bool covered = false;
      for (int k = 0; k < c.letters; ++k) {
        const float l = gx2 + k * adv * S2, r = l + 24 * S2;
        EXPECT_TRUE(std::fabs(fx - l) > 1.5f && std::fabs(fx - r) > 1.5f) << "probe on a shadow's edge";
        covered = covered || (fx > l && fx < r);
      }
      EXPECT_TRUE(fy > top + 1.5f && fy < bottom - 1.5f);
      return covered ? shadowed : on_plate;
    };
    // Ordinary alpha blending of the letter over what lies beneath. At A = 1 the lower layer drops
    // out, so only the translucent cases test what is under the letter.
    auto letter_over = [&](float fx, float fy) { return plus(times(letter, A), times(under(fx, fy), 1 - A)); };
    // A place inside letter k's block, away from the shadows' edges.
    auto inside_letter = [&](int k) {
      const float l = gx + k * adv * S;
      float best = l + 12 * S, room = -1;
      for (float fx = l + 2; fx <= l + 24 * S - 2; fx += 0.5f) {
        float d = 1e9f;
        for (int j = 0; j < c.letters; ++j) {
          const float sl = gx2 + j * adv * S2;
          d = std::min({d, std::fabs(fx - sl), std::fabs(fx - sl - 24 * S2)});
        }
        if (d > room) room = d, best = fx;
      }
      return best;
    };
    const float in_first = inside_letter(0), in_last = inside_letter(c.letters - 1);
    expect("first letter", in_first, ty - 10 * S, letter_over(in_first, ty - 10 * S));
    expect("last letter", in_last, ty - 10 * S, letter_over(in_last, ty - 10 * S));
    // Both probes beside the title expect bare plate: the shadow is smaller and nearly shares the
    // title's centre, so it does not stick out at either side.
    expect("left of the title", gx - 3, ty - 10 * S, on_plate);
    expect("right of the title", gx + (c.letters - 1) * adv * S + 24 * S + 3, ty - 10 * S, on_plate);
    expect("above the title", first, ty - 45 * S - 3, on_plate);
    // The shadow shows below the letters' bottom, ty + 21 S, down to its own.
    const float strip = (ty + 21 * S + ty + 4 + 21 * S2) / 2;
    expect("shadow under the first letter", gx2 + 12 * S2, strip, shadowed);
    expect("shadow under the last letter", gx2 + (c.letters - 1) * adv * S2 + 12 * S2, strip, shadowed);
    expect("below the shadow", gx2 + 12 * S2, ty + 4 + 21 * S2 + 3, on_plate);
  }

  // Without its picture the frame is left out; the title is drawn all the same.
  UiImages.popup_background = nullptr;
  const auto bare = render(game, [&] { draw_popup_frame(x, y, 1, Text(1, kLetter)); });
  // The black shadow does not show on the cleared buffer, so the box holds the letter's block
  // alone.
  const Box box = lit_box(bare, 1024);
  ASSERT_FALSE(box.empty());
  EXPECT_GT(box.y0, y - 238 - 45 * 0.7f - 2) << "nothing but the title";
  EXPECT_LT(box.y1, y - 238 + 4 + 21 * 0.665f + 2);
  // Row y - 238 - 7 is the same 10 units above the title's line as before, at scale 0.7. The
  // colour there is turned back into a cell number, which shows that the right glyph was drawn.
  EXPECT_EQ(text_sheets::cell_of(bare[static_cast<size_t>(y - 238 - 7) * 1024 + (box.x0 + 3)]), cell);
}

TEST(DrawPopupFrame, AnEmptyTitleDrawsOnlyTheFrame) {
  Harness game;
  if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
  start_mode3(game);
  ScreenState.fade_level = 256;
  // With neither picture nor title the call must leave the buffer black, so whatever lights up in
  // the second half of the test comes from the picture.
  UiImages.popup_background = nullptr;
  const auto nothing = render(game, [] { draw_popup_frame(512, 400, 1.0f, Text()); });
  EXPECT_TRUE(lit_box(nothing, 1024).empty());
  UiImages.popup_background = LoadIm(U"data\\UI\\popup.png");
  ASSERT_TRUE(UiImages.popup_background != nullptr);
  const float alpha_before = 0.6f;
  const auto framed = render(game, [&] {
    SetAlpha(alpha_before);
    draw_popup_frame(512, 400, 0.5f, Text());
    EXPECT_FLOAT_EQ(GetAlpha(), alpha_before);
    float sx, sy;
    GetScale(sx, sy);
    // The frame was drawn at scale 0.5, so reading 1 here shows that the scale was put back as
    // well as the alpha.
    EXPECT_EQ(sx, 1.0f);
  });
  const Box box = lit_box(framed, 1024);
  ASSERT_FALSE(box.empty());
  // Centred at (512, 400) at half size.
  EXPECT_NEAR((box.x0 + box.x1) / 2.0, 512, 2);
  EXPECT_NEAR((box.y0 + box.y1) / 2.0, 400, 2);
  EXPECT_NEAR(box.x1 - box.x0 + 1, ImageWidth(UiImages.popup_background) / 2, 3);
}

}  // namespace
