// The sample data's screens stay composed at the three layouts a newcomer
// meets (1024 x 768 full screen, the 800 x 600 window, 1366 x 768 full
// screen), measured from the back buffer: what a picture covers is told by
// drawing the screen with and without it.
//   - the options sliders: the knob stands at the track's start at volume 0,
//     in its middle at half volume and at its end at full volume, and the
//     fill runs from the track's start to under the knob;
//   - the main menu's greeting: its line is not covered by the change-player
//     button, and the line, the button and the plate keep clear of the play
//     button below;
//   - the story: every line of every chapter is written inside the dialog
//     panel, clear of its rim, and the panel is not much taller than its
//     longest line;
//   - the star limits' labels: tall enough to read at their half size;
//   - the portraits beside the dialogs: the help page's stands clear of the
//     dialog's rim, the found artifact's clear of the dialog and of the
//     clock's sign below it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/records.h"
#include "frame/display.h"
#include "services/popups.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "frontend/logo.h"
#include "frontend/menu.h"
#include "frontend/help.h"
#include "frontend/story.h"
#include "frame/session.h"
#include "gameplay/game.h"
#include "gameplay/match3/board.h"
#include "gameplay/minigame.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/firebows.h"
#include "platform/rand.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/fonts.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/profiles.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"

using harness::Harness;

namespace {

const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};

struct Layout {
  const char* name;
  const char* fullscreen;
  const char* mode;
  int layout_width;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

const Layout kLayouts[] = {
    {"1024x768_full_screen", "1", "3", 1024},
    {"800x600_window", "0", "3", 1024},
    {"1366x768_full_screen", "1", "1", 1366},
};

struct Box {
  int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;  // inclusive
  bool empty() const { return x1 < 0; }
  void add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  int mid_x() const { return (x0 + x1) / 2; }
  bool meets(const Box& o) const { return !empty() && !o.empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.x0 << ".." << b.x1 << " x " << b.y0 << ".." << b.y1 << "]";
}

struct Frame {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

bool differs(uint32_t a, uint32_t b) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 6) return true;
  return false;
}

// Where two frames differ, within back-buffer rows y0..y1 and columns x0..x1.
Box difference(const Frame& a, const Frame& b, int y0 = 0, int y1 = INT_MAX, int x0 = 0, int x1 = INT_MAX) {
  Box box;
  for (int y = std::max(0, y0); y <= std::min(a.h - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(a.w - 1, x1); ++x)
      if (differs(a.at(x, y), b.at(x, y))) box.add(x, y);
  return box;
}

class Composition : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
    const Layout& l = GetParam();
    game.fake_desktop(1366, 768, kAllModes);
    // One full background picture: no creature moves between two drawings.
    game.write_settings({l.fullscreen, l.mode, "280", "280", "-1", "0", "-1"});
    ASSERT_TRUE(game.start());
    ASSERT_EQ(Display.screen_width, l.layout_width);
    clearplayer(1);
    PlayerProfile.name[1] = U"MAXIMILIAN";
    Settings.current_player = 1;
    game.mouse_layout(2, 2);
  }

  // Back-buffer pixels per layout unit.
  static float scale() { return static_cast<float>(Display.real_width) / static_cast<float>(Display.screen_width); }
  static int px(float layout) { return static_cast<int>(layout * scale() + 0.5f); }

  Frame frame() {
    game.step(1);
    Frame f;
    EXPECT_TRUE(game.back_buffer(f.px, f.w, f.h));
    return f;
  }

  // The menu as the loading screen hands over to it, faded in, its logo at rest.
  void to_menu() {
    init_title_logo();
    for (int i = 1; i <= LOGO_PARTS; ++i) {
      TitleLogo.timer[i] = 400;
      TitleLogo.scale[i] = 1;
      TitleLogo.landed[i] = 1;
    }
    ScreenState.screen_id = SCREEN_LOADING;
    game.call([] { instmenu(); });
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MENU);
    game.step(250);  // the logo has eased into its menu place
    clear_effects();
  }

  Harness game;
};

TEST_P(Composition, TheSliderKnobsStandOnTheirTracksAndTheFillReachesThem) {
  to_menu();
  game.call([] { open_popup(POPUP_OPTIONS); });
  game.step(20);
  ASSERT_EQ(PopupState.id, POPUP_OPTIONS);
  const TImage knob = ButtonWidgets.style_images[5], fill = UiImages.options_track_fill,
               track = UiImages.options_track;
  ASSERT_TRUE(knob && fill && track);
  const int near = px(25), close = px(6);
  for (const bool music : {true, false}) {
    const int row = px(static_cast<float>(Display.center_y + (music ? -115 : -55)));
    int& volume = music ? Settings.music_volume : Settings.sfx_volume;
    for (const int v : {0, 175, 350}) {
      SCOPED_TRACE(std::string(music ? "music" : "effects") + " at " + std::to_string(v));
      volume = v;
      const Frame all = frame();
      ButtonWidgets.style_images[5] = nullptr;
      const Frame no_knob = frame();
      UiImages.options_track_fill = nullptr;
      const Frame no_fill = frame();
      UiImages.options_track = nullptr;
      const Frame no_track = frame();
      ButtonWidgets.style_images[5] = knob;
      UiImages.options_track_fill = fill;
      UiImages.options_track = track;

      const int band = px(30);
      const Box k = difference(all, no_knob, row - band, row + band);
      const Box f = difference(no_knob, no_fill, row - band, row + band);
      const Box t = difference(no_fill, no_track, row - band, row + band);
      ASSERT_FALSE(k.empty());
      ASSERT_FALSE(t.empty());
      const int kc = k.mid_x();
      EXPECT_GE(kc, t.x0) << "knob " << k << " track " << t;
      EXPECT_LE(kc, t.x1) << "knob " << k << " track " << t;
      if (v == 0) {
        EXPECT_LE(kc - t.x0, near) << "at 0 the knob stands at the track's start: knob " << k << " track " << t;
        EXPECT_TRUE(f.empty() || f.x1 - f.x0 <= px(3)) << "no fill at 0: " << f;
      } else {
        ASSERT_FALSE(f.empty());
        EXPECT_LE(std::abs(f.x1 - kc), close) << "the fill ends under the knob: fill " << f << " knob " << k;
        EXPECT_LE(std::abs(f.x0 - t.x0), near) << "the fill starts at the track's start: fill " << f << " track " << t;
      }
      if (v == 175) {
        EXPECT_LE(std::abs(kc - (t.x0 + t.x1) / 2), px(8)) << "knob " << k << " track " << t;
      }
      if (v == 350) {
        EXPECT_LE(t.x1 - kc, near) << "at full the knob stands at the track's end: knob " << k << " track " << t;
      }
    }
  }
}

TEST_P(Composition, TheGreetingIsNotCoveredAndKeepsClearOfThePlayButton) {
  to_menu();
  const TImage change = ButtonWidgets.style_images[11], play = ButtonWidgets.style_images[6];
  const TImage plate = UiImages.welcome_plate, big_font = FontSet.fonts[1];
  ASSERT_TRUE(change && play && plate && big_font);
  const Frame all = frame();
  ButtonWidgets.style_images[11] = nullptr;
  const Frame no_button = frame();
  FontSet.fonts[1] = nullptr;
  const Frame no_line = frame();
  UiImages.welcome_plate = nullptr;
  const Frame no_plate = frame();
  ButtonWidgets.style_images[6] = nullptr;
  const Frame no_play = frame();
  ButtonWidgets.style_images[11] = change;
  ButtonWidgets.style_images[6] = play;
  UiImages.welcome_plate = plate;
  FontSet.fonts[1] = big_font;

  const Box line = difference(no_button, no_line);
  const Box button = difference(all, no_button);
  const Box board = difference(no_line, no_plate);
  const Box play_button = difference(no_plate, no_play);
  ASSERT_FALSE(line.empty());
  ASSERT_FALSE(button.empty());
  ASSERT_FALSE(board.empty());
  ASSERT_FALSE(play_button.empty());
  // Not one pixel of the greeting's line is drawn over by the button.
  int covered = 0;
  for (int y = line.y0; y <= line.y1; ++y)
    for (int x = line.x0; x <= line.x1; ++x)
      covered += differs(no_button.at(x, y), no_line.at(x, y)) && differs(all.at(x, y), no_button.at(x, y));
  EXPECT_EQ(covered, 0) << "line " << line << " button " << button;
  for (const Box* b : {&line, &button}) {
    EXPECT_GE(b->x0, board.x0) << *b << " on the plate " << board;
    EXPECT_LE(b->x1, board.x1) << *b << " on the plate " << board;
    EXPECT_GE(b->y0, board.y0) << *b << " on the plate " << board;
    EXPECT_LE(b->y1, board.y1) << *b << " on the plate " << board;
  }
  EXPECT_LT(board.y1, play_button.y0) << "the plate " << board << " over the play button " << play_button;
}

TEST_P(Composition, EveryStoryLineIsWrittenInsideTheDialogPanel) {
  const int chapter_lines[9] = {0, 12, 9, 5, 5, 4, 4, 4, 7};
  // The speakers and the pointer do not change what is measured; without
  // them nothing but the line differs from one line to the next.
  UiImages.portraits[1] = nullptr;
  UiImages.portraits[2] = nullptr;
  const TImage small_font = FontSet.fonts[2];
  ASSERT_TRUE(small_font);
  // Clear of the panel's rim, and no wide empty band left under the lines.
  const int margin = px(14), band = px(60);
  for (int chapter = 1; chapter <= 8; ++chapter) {
    SCOPED_TRACE("chapter " + std::to_string(chapter));
    game.call([chapter] { goto_screen(SCREEN_STORY, chapter); });
    game.step(17 + 300);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_STORY);
    ASSERT_EQ(StoryState.chapter, chapter);
    StoryImages.speaker_marker = nullptr;
    const TImage panel = StoryImages.dialog_panel;
    ASSERT_TRUE(panel);
    // Each drawing from the same state: the tent's butterflies of chapter 5
    // come up alike.
    auto draw = [&](int line) {
      StoryState.line_timer = StoryState.timeline[line - 1] + 25;
      StoryState.leave_timer = 0;
      clear_butterflies();
      SeedRand(7);
      return frame();
    };
    FontSet.fonts[2] = nullptr;
    const Frame board_alone = draw(1);
    StoryImages.dialog_panel = nullptr;
    const Frame scene = draw(1);
    const Box board = difference(board_alone, scene);
    ASSERT_FALSE(board.empty());
    FontSet.fonts[2] = small_font;
    int lowest = -1;
    for (int k = 1; k <= chapter_lines[chapter]; ++k) {
      SCOPED_TRACE("line " + std::to_string(k));
      // The line's glyphs, above the buttons in the bottom corners.
      const Box text = difference(draw(k), scene, 0, px(static_cast<float>(Display.screen_height - 70)));
      ASSERT_FALSE(text.empty());
      EXPECT_GE(text.x0, board.x0 + margin) << "text " << text << " panel " << board;
      EXPECT_LE(text.x1, board.x1 - margin) << "text " << text << " panel " << board;
      EXPECT_GE(text.y0, board.y0 + margin) << "text " << text << " panel " << board;
      EXPECT_LE(text.y1, board.y1 - margin) << "text " << text << " panel " << board;
      lowest = std::max(lowest, text.y1);
    }
    EXPECT_GE(lowest, board.y1 - band) << "the lines end at " << lowest << " in the panel " << board;
    StoryImages.dialog_panel = panel;
  }
}

// One frame of a level's dialog drawn again and again from the same state,
// so that what differs between two drawings is only the picture taken away:
// the demonstrations, glows and boards move on from frame to frame.
class StillFrame {
 public:
  explicit StillFrame(Harness& game) : game_(game) {}
  void hold() {
    frame_clock_ = FrameClock, popup_ = PopupState, demo_ = HelpDemo, session_ = GameSession;
    minigame_ = MinigameState, match3_ = Match3Board, stones_ = StoneBoard;
    effects_ = EffectPool, glows_ = GlowPool, bows_ = FireBowPool;
  }
  Frame draw() {
    FrameClock = frame_clock_, PopupState = popup_, HelpDemo = demo_, GameSession = session_;
    MinigameState = minigame_, Match3Board = match3_, StoneBoard = stones_;
    EffectPool = effects_, GlowPool = glows_, FireBowPool = bows_;
    SeedRand(11);
    game_.step(1);
    Frame f;
    EXPECT_TRUE(game_.back_buffer(f.px, f.w, f.h));
    return f;
  }

 private:
  Harness& game_;
  FrameClockRecord frame_clock_;
  PopupStateRecord popup_;
  HelpDemoRecord demo_;
  GameSessionRecord session_;
  MinigameStateRecord minigame_;
  Match3BoardRecord match3_;
  StoneBoardRecord stones_;
  EffectPoolRecord effects_;
  GlowPoolRecord glows_;
  FireBowPoolRecord bows_;
};

// Where speaker i's portrait and the dialog's panel are drawn in the held
// frame, and the frame without either.
struct Speaker {
  Box portrait, dialog;
  Frame no_panel;
};

Speaker measure_speaker(StillFrame& still, int i) {
  Speaker m;
  const TImage speaker = UiImages.portraits[i], panel = UiImages.popup_background;
  EXPECT_TRUE(speaker && panel);
  still.hold();
  const Frame all = still.draw();
  EXPECT_TRUE(difference(all, still.draw()).empty()) << "the frame is not drawn alike twice";
  UiImages.portraits[i] = nullptr;
  const Frame no_speaker = still.draw();
  UiImages.popup_background = nullptr;
  m.no_panel = still.draw();
  UiImages.portraits[i] = speaker;
  UiImages.popup_background = panel;
  m.portrait = difference(all, no_speaker);
  m.dialog = difference(no_speaker, m.no_panel);
  return m;
}

TEST_P(Composition, ThePortraitsStandBesideTheDialogsAndClearOfTheClock) {
  gamelevel::GameLevel level{game};
  StillFrame still{game};
  const int gap = px(4);

  // Level 1 opens with its help page; the speaker stands right of it.
  level.enter(1, 3);
  level.run_until([] { return PopupState.id == POPUP_HELP && PopupState.level >= 16; }, 400);
  ASSERT_EQ(PopupState.id, POPUP_HELP);
  game.step(20);
  {
    SCOPED_TRACE("help page");
    const Speaker m = measure_speaker(still, 1);
    ASSERT_FALSE(m.portrait.empty());
    ASSERT_FALSE(m.dialog.empty());
    EXPECT_GE(m.portrait.x0, m.dialog.x1 + gap) << "the portrait " << m.portrait << " over the dialog's rim " << m.dialog;
  }

  // Level 10's found artifact: the other speaker beside the dialog, over the
  // minigame's bottom bar where the clock stands.
  level.enter(10, 3);
  level.close_difficulty();
  level.run_until([] { return GameSession.game_frame >= 240; }, 400);
  game.call([] { open_popup(POPUP_MINIGAME_INFO); });
  game.step(20);
  ASSERT_EQ(PopupState.id, POPUP_MINIGAME_INFO);
  {
    SCOPED_TRACE("found artifact");
    const Speaker m = measure_speaker(still, 2);
    ASSERT_FALSE(m.portrait.empty());
    ASSERT_FALSE(m.dialog.empty());
    // The clock's sign, under its digits, with nothing over it.
    const TImage sign = GameHudImages.time_sign, speaker = UiImages.portraits[2], panel = UiImages.popup_background;
    ASSERT_TRUE(sign);
    GameHudImages.time_sign = UiImages.portraits[2] = UiImages.popup_background = nullptr;
    const Frame no_clock = still.draw();
    GameHudImages.time_sign = sign;
    UiImages.portraits[2] = speaker;
    UiImages.popup_background = panel;
    const Box clock = difference(m.no_panel, no_clock);
    ASSERT_FALSE(clock.empty());
    EXPECT_LE(m.portrait.x1 + gap, m.dialog.x0) << "the portrait " << m.portrait << " over the dialog's rim " << m.dialog;
    EXPECT_FALSE(m.portrait.meets(clock)) << "the portrait " << m.portrait << " over the clock " << clock;
  }
}

// The star limits beside the board are written in the small font at half
// size; in the window that is under half the running text's size.
TEST_P(Composition, TheStarLimitsAreWrittenInGlyphsTallEnoughToRead) {
  gamelevel::GameLevel level{game};
  level.enter(2, 3);
  level.close_difficulty();
  level.run_until([] { return GameSession.game_frame >= 240; }, 400);
  const TImage small_font = FontSet.fonts[2];
  ASSERT_TRUE(small_font);
  const Frame all = frame();
  FontSet.fonts[2] = nullptr;
  const Frame no_text = frame();
  FontSet.fonts[2] = small_font;
  const int x = Display.center_x - 445, h = Display.screen_height;
  for (const int y : {h - 380, h - 280}) {
    SCOPED_TRACE("the limit at " + std::to_string(y));
    const Box label = difference(all, no_text, px(static_cast<float>(y - 10)), px(static_cast<float>(y + 30)),
                                 px(static_cast<float>(x - 50)), px(static_cast<float>(x + 70)));
    ASSERT_FALSE(label.empty());
    // Drawn at half size: at least 7 layout pixels are capitals of 14 at
    // full size, which the small font's 36 rows have room for.
    const float tall = static_cast<float>(label.y1 - label.y0 + 1) / scale();
    EXPECT_GE(tall, 7.0f) << "the label " << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, Composition, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
