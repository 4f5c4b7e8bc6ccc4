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
//     longest line.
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
#include "frontend/story.h"
#include "platform/rand.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/fonts.h"
#include "services/images.h"
#include "services/profiles.h"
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

// Where two frames differ, within back-buffer rows y0..y1.
Box difference(const Frame& a, const Frame& b, int y0 = 0, int y1 = INT_MAX) {
  Box box;
  for (int y = std::max(0, y0); y <= std::min(a.h - 1, y1); ++y)
    for (int x = 0; x < a.w; ++x)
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

INSTANTIATE_TEST_SUITE_P(Layouts, Composition, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
