// The story screens through the real frame loop: the chapter's line clock
// and timeline, skipping lines, the continue and main-menu buttons, the leave
// after the last line, the end card of chapter 8, the tent scene of chapter 5,
// the music, and a dialog over a chapter holding it still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "frontend/story.h"
#include "platform/audio.h"
#include "services/artifacts.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/texts.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tools/sampledata/picture.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

const std::vector<FakeMode> kModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32}};
constexpr int kSlot = 1;
// Button centres in the 1024 x 768 layout.
constexpr int kMenuX = 100, kContinueX = 1024 - 100, kButtonY = 768 - 40;
// The quit dialog's buttons.
constexpr int kQuitNoX = 512 - 110, kQuitYesX = 512 + 110, kQuitY = 384 + 200;
const int kChapterLines[9] = {0, 12, 9, 5, 5, 4, 4, 4, 7};

class StoryScreen : public ::testing::Test {
 protected:
  // Display mode 3 gives the 1024 x 768 layout.
  virtual std::string display_mode() const { return "3"; }

  void SetUp() override {
    game.fake_desktop(1366, 768, kModes);
    game.write_settings({"1", display_mode(), "280", "280", std::to_string(kSlot), "1", "-1"});
    ASSERT_TRUE(game.start());
    // The screens the story leads to stay still, so a request shows as its target.
    for (int id : {SCREEN_GAME, SCREEN_MAP, SCREEN_MENU}) screen_routine(id)->inst = nullptr;
    PlayerProfile.name[kSlot] = U"ANNA";
  }

  void enter_story(int chapter, int from_screen = SCREEN_MAP) {
    // The menu and the map, which lead here, turn the mouse on.
    InputState.input_enabled = 1;
    ScreenState.screen_id = from_screen;
    game.call([chapter] { goto_screen(SCREEN_STORY, chapter); });
    game.step(17);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_STORY);
    ASSERT_EQ(StoryState.story_frame, 1);
  }

  void click_at(int x, int y) {
    game.mouse_layout(x, y);
    game.click();
    game.step(1);
  }

  bool change_requested() const { return ScreenState.fade_state == 2; }

  Harness game;
};

TEST_F(StoryScreen, EachChapterBuildsItsTimelineFromItsLines) {
  for (int chapter = 1; chapter <= 8; ++chapter) {
    SCOPED_TRACE(chapter);
    game.clear_output();
    enter_story(chapter);
    EXPECT_EQ(StoryState.chapter, chapter);
    EXPECT_NE(std::find(game.output().begin(), game.output().end(),
                        "preparestory(a:" + std::to_string(chapter) + ")"),
              game.output().end());
    EXPECT_EQ(StoryState.timeline[0], 170);
    for (int k = 1; k <= 20; ++k) {
      const int length = static_cast<int>(story_text(chapter, k).size());
      EXPECT_EQ(StoryState.timeline[k] - StoryState.timeline[k - 1], 150 + 4 * length) << "line " << k;
      // The chapter's own lines have text; the next section's marker line has none.
      if (k <= kChapterLines[chapter]) {
        EXPECT_GT(length, 0) << "line " << k;
      } else if (k == kChapterLines[chapter] + 1) {
        EXPECT_EQ(length, 0) << "line " << k;
      }
    }
    EXPECT_TRUE(StoryImages.dialog_panel);
    EXPECT_TRUE(StoryImages.speaker_marker);
  }
  // "The river splits here. Which way?" has 33 characters.
  EXPECT_EQ(story_text(3, 1).size(), 33u);
  enter_story(3);
  EXPECT_EQ(StoryState.timeline[1], 170 + 150 + 4 * 33);
}

TEST_F(StoryScreen, TheFirstLevelOfEachStageEntersItsChapter) {
  PlayerProfile.current_level[kSlot] = 1;
  for (int chapter = 1; chapter <= 7; ++chapter) {
    const int level = 15 * (chapter - 1) + 1;
    SCOPED_TRACE(level);
    ScreenState.screen_id = SCREEN_MAP;
    game.call([level] { start_level(level); });
    game.step(17);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_STORY);
    EXPECT_EQ(StoryState.chapter, chapter);
    EXPECT_EQ(StoryState.story_frame, 1);
    EXPECT_EQ(StoryState.line_timer, 1);
    EXPECT_EQ(StoryState.leave_timer, 0);
  }
}

TEST_F(StoryScreen, TheFirstAndLastChaptersShowTheirOwnScenes) {
  for (int chapter : {1, 8}) {
    game.clear_output();
    enter_story(chapter);
    EXPECT_TRUE(StoryImages.background);
    EXPECT_FALSE(StoryImages.tent_picture);
    for (const std::string& line : game.output())
      EXPECT_EQ(line.find("error"), std::string::npos) << "chapter " << chapter << ": " << line;
  }
}

TEST_F(StoryScreen, TheLineClockStartsWithTheChapterAndThePanelRisesAfterFrame150) {
  enter_story(2);
  const float start = 768 + 100;
  EXPECT_FLOAT_EQ(StoryState.panel_y, start);
  EXPECT_EQ(StoryState.line_timer, 1);
  game.step(149);
  EXPECT_EQ(StoryState.line_timer, 150);
  EXPECT_FLOAT_EQ(StoryState.panel_y, start);
  game.step(1);
  EXPECT_FLOAT_EQ(StoryState.panel_y, start - (start - 678) * 0.1f);
  game.step(200);
  EXPECT_NEAR(StoryState.panel_y, 678, 0.01);
}

struct SkipCase {
  int into_line;  // the line clock's frame within line 1 when the click comes
  bool skips;
};

TEST_F(StoryScreen, AClickSkipsToTheLinesFadeOutOnlyBetweenItsFirst50AndLast20Frames) {
  enter_story(1);
  const int t1 = StoryState.timeline[0], t2 = StoryState.timeline[1];
  const int length = t2 - t1;
  for (const SkipCase& c : {SkipCase{0, false}, SkipCase{49, false}, SkipCase{50, true},
                            SkipCase{length - 21, true}, SkipCase{length - 20, false},
                            SkipCase{length - 1, false}}) {
    SCOPED_TRACE(c.into_line);
    // The clock moves on by one before the line looks at the click.
    StoryState.line_timer = t1 + c.into_line - 1;
    click_at(512, 300);
    EXPECT_EQ(StoryState.line_timer, c.skips ? t2 - 20 : t1 + c.into_line);
    EXPECT_FALSE(change_requested());
  }
}

TEST_F(StoryScreen, ContinueLeavesForTheGameInTheSameFrame) {
  for (int chapter = 1; chapter <= 7; ++chapter) {
    SCOPED_TRACE(chapter);
    enter_story(chapter);
    game.step(5);
    click_at(kContinueX, kButtonY);
    EXPECT_EQ(StoryState.leave_timer, 20);
    ASSERT_TRUE(change_requested());
    EXPECT_EQ(ScreenState.target_screen, SCREEN_GAME);
  }
}

TEST_F(StoryScreen, TheMainMenuButtonLeavesForTheMenu) {
  enter_story(4);
  game.step(5);
  click_at(kMenuX, kButtonY);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MENU);
}

TEST_F(StoryScreen, AfterTheLastLineTheScreenIsLeft18FramesLaterAndTheButtonsRest) {
  enter_story(6);
  const int end = StoryState.timeline[kChapterLines[6]];
  StoryState.line_timer = end - 2;
  game.step(1);
  EXPECT_EQ(StoryState.leave_timer, 0);
  game.step(1);
  EXPECT_EQ(StoryState.line_timer, end);
  EXPECT_EQ(StoryState.leave_timer, 2) << "started and counted in the frame the last line ends";
  // While the leave timer runs neither button reacts.
  click_at(kMenuX, kButtonY);
  click_at(kContinueX, kButtonY);
  EXPECT_EQ(StoryState.leave_timer, 4);
  EXPECT_FALSE(change_requested());
  game.step(15);
  EXPECT_EQ(StoryState.leave_timer, 19);
  EXPECT_FALSE(change_requested());
  game.step(1);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, SCREEN_GAME);
  // It is requested once: the fade-out is not started again.
  game.step(3);
  EXPECT_EQ(ScreenState.fade_level, 256 - 3 * 16);
}

uint32_t rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

bool near(uint32_t pixel, int r, int g, int b, int tolerance = 24) {
  return std::abs(static_cast<int>((pixel >> 16) & 255) - r) <= tolerance &&
         std::abs(static_cast<int>((pixel >> 8) & 255) - g) <= tolerance &&
         std::abs(static_cast<int>(pixel & 255) - b) <= tolerance;
}

TEST_F(StoryScreen, ChapterOneShowsTheRightSpeaker25FramesBeforeItsFirstLine) {
  enter_story(1);
  game.step(30);
  const int t0 = StoryState.timeline[3] - 25;
  // The middle of portrait 1's face (scale 0.62 at (912, 544)), 48 picture
  // pixels above the picture's middle.
  const int fx = 912, fy = 516;
  StoryState.line_timer = t0 - 1;
  game.step(1);
  EXPECT_FALSE(near(game.pixel(fx, fy), 237, 199, 158)) << std::hex << game.pixel(fx, fy);
  game.step(25);
  EXPECT_EQ(StoryState.line_timer, t0 + 25);
  EXPECT_TRUE(near(game.pixel(fx, fy), 237, 199, 158)) << std::hex << game.pixel(fx, fy);
}

TEST_F(StoryScreen, ChapterEightEndsWithThe300FrameEndCardAndThenTheMap) {
  enter_story(8);
  game.step(30);
  const uint32_t scene = rgb(game.pixel(5, 5));
  EXPECT_NE(scene, 0u) << "the sanctum is drawn";
  click_at(kContinueX, kButtonY);
  EXPECT_EQ(StoryState.endcard_frame, 2) << "started and counted in the same frame";
  EXPECT_FALSE(change_requested());
  game.step(20);
  EXPECT_EQ(rgb(game.pixel(5, 5)), 0u) << "the scene has gone black";
  // The continue button no longer reacts.
  click_at(kContinueX, kButtonY);
  EXPECT_EQ(StoryState.leave_timer, 41);
  game.step(298 - 22);
  EXPECT_EQ(StoryState.endcard_frame, 299);
  EXPECT_FALSE(change_requested());
  game.step(1);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MAP);
  game.step(3);
  EXPECT_EQ(ScreenState.fade_level, 256 - 3 * 16) << "requested once";
}

// A dialog over the chapter holds it: the line clock stops, a click on the
// dialog skips nothing, and no leave can override what the dialog asked for.
TEST_F(StoryScreen, TheQuitDialogHoldsTheChapterAndAClickOnItSkipsNoLine) {
  enter_story(1);
  game.step(20);
  StoryState.line_timer = StoryState.timeline[0] + 80;  // inside line 1, past its first 50 frames
  const int held_at = StoryState.line_timer;
  game.close_request();
  game.step(1);
  ASSERT_EQ(PopupState.id, 99);
  game.step(20);
  EXPECT_EQ(StoryState.line_timer, held_at);
  click_at(kQuitNoX, kQuitY);
  EXPECT_EQ(PopupState.direction, 2);
  EXPECT_EQ(StoryState.line_timer, held_at) << "the click was the dialog's";
  game.step(16);
  EXPECT_EQ(PopupState.level, 0);
  EXPECT_EQ(StoryState.line_timer, held_at);
  game.step(1);
  EXPECT_EQ(StoryState.line_timer, held_at + 1);

  // The chapter's end does not start the leave while a dialog is open.
  StoryState.line_timer = StoryState.timeline[kChapterLines[1]] - 1;
  game.call([] { open_popup(99); });
  game.step(30);
  EXPECT_EQ(StoryState.leave_timer, 0);
  EXPECT_FALSE(change_requested());
}

struct QuitCase {
  int chapter;
  int leave_timer;
  int endcard_frame;
};

void PrintTo(const QuitCase& c, std::ostream* os) {
  *os << "chapter " << c.chapter;
  if (c.endcard_frame > 0) *os << " end card " << c.endcard_frame;
}

class StoryQuit : public StoryScreen, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(StoryQuit, ConfirmingQuitWhileTheChapterIsLeavingEndsTheProgram) {
  const QuitCase& c = GetParam();
  enter_story(c.chapter);
  game.step(20);
  StoryState.line_timer = StoryState.timeline[kChapterLines[c.chapter]] + 5;
  StoryState.leave_timer = c.leave_timer;
  StoryState.endcard_frame = c.endcard_frame;
  game.call([] { open_popup(99); });
  game.step(1);
  const fs::path file = game.save_folder() / "players1.ppp";
  fs::remove(file);
  click_at(kQuitYesX, kQuitY);
  ASSERT_EQ(ScreenState.target_screen, SCREEN_QUIT);
  EXPECT_EQ(Harness::bytes_of(file).size(), 29104u);
  game.step(16);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_QUIT);
  EXPECT_EQ(AppState.quit_requested, 0);
  game.step(1);
  EXPECT_EQ(AppState.quit_requested, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoryQuit,
                         ::testing::Values(QuitCase{2, 10, 0}, QuitCase{7, 19, 0}, QuitCase{8, 25, 290},
                                           QuitCase{8, 25, 299}),
                         params::Printed());

TEST_F(StoryScreen, ChaptersOneAndEightPlayTheOceanOthersTheTitleAfterTheGame) {
  auto frames_of = [](const char32_t* path) { return SoundFrames(LoadSound(path)); };
  const int ocean = frames_of(U"data\\music\\ocean.ogg"), title = frames_of(U"data\\music\\title.ogg");
  ASSERT_NE(ocean, title);
  enter_story(1);
  EXPECT_EQ(SoundFrames(SoundBank.music_sound), ocean);
  enter_story(2, SCREEN_GAME);
  EXPECT_EQ(SoundFrames(SoundBank.music_sound), title);
  const TSound playing = SoundBank.music_sound;
  // The map entered after a game remembers the game as the screen before it.
  ScreenState.previous_screen = SCREEN_GAME;
  enter_story(3, SCREEN_MAP);
  EXPECT_EQ(SoundBank.music_sound, playing) << "the music goes on";
  enter_story(8, SCREEN_GAME);
  EXPECT_EQ(SoundFrames(SoundBank.music_sound), ocean);
}

// Chapter 5 plays in the tent: the overlay hangs from its top-left corner
// and the first twelve artifacts stand in it, found or not, where the tent
// screen shows them on each layout.
struct TentPlace {
  const char* name;
  const char* mode;
  int width;
  float s, artifact_offset;
};

void PrintTo(const TentPlace& c, std::ostream* os) { *os << c.name; }

class StoryTent : public StoryScreen, public ::testing::WithParamInterface<TentPlace> {
 protected:
  std::string display_mode() const override { return GetParam().mode; }
};

TEST_P(StoryTent, ChapterFiveShowsTheFirstTwelveArtifactsWhereTheTentHasThem) {
  const TentPlace& c = GetParam();
  ASSERT_EQ(Display.screen_width, c.width);
  // Pictures of this test's own, in place of any the sample data links in.
  const fs::path folder = game.program_folder() / "data" / "artifacts";
  fs::remove_all(folder);
  fs::create_directories(folder);
  sampledata::Picture overlay(1366, 1024);  // clear but for a square
  sampledata::paint(overlay, 0, 300, 40, 340, [](float, float) { return sampledata::Colour{0, 1, 0, 1}; });
  ASSERT_TRUE(sampledata::write_png(folder / "tent1366.png", overlay));
  sampledata::Picture item(24, 24);
  sampledata::paint(item, [](float, float) { return sampledata::Colour{1, 0, 1, 1}; });
  for (int i = 1; i <= 21; ++i) ASSERT_TRUE(sampledata::write_png(folder / ("sh" + std::to_string(i) + ".png"), item));

  enter_story(5);
  game.step(25);
  // The overlay stands at the scene offset, half the artifacts' offset.
  const int ox = static_cast<int>(20 * c.s), oy = static_cast<int>(320 * c.s + c.artifact_offset / 2);
  EXPECT_TRUE(near(game.pixel(ox, oy), 0, 255, 0)) << std::hex << game.pixel(ox, oy);
  for (int i : {1, 2, 6, 10, 12, 13, 21}) {
    const int x = static_cast<int>(TENT_ARTIFACT_X[i] * c.s);
    const int y = static_cast<int>(TENT_ARTIFACT_Y[i] * c.s + c.artifact_offset);
    const uint32_t p = game.pixel(x, y);
    EXPECT_EQ(near(p, 255, 0, 255), i <= 12) << "artifact " << i << " " << std::hex << p;
  }
  EXPECT_TRUE(ArtifactImages.tent_items[1]);
  game.call([] { deletestorystuff_dynamic(); });
  EXPECT_FALSE(ArtifactImages.tent_items[1]);
  EXPECT_FALSE(StoryImages.background);
}

INSTANTIATE_TEST_SUITE_P(Layouts, StoryTent,
                         ::testing::Values(TentPlace{"w1366", "1", 1366, 1.0f, -256},
                                           TentPlace{"w1280", "2", 1280, 0.93704f, -192},
                                           TentPlace{"w1024", "3", 1024, 0.74963f, 0}),
                         [](const ::testing::TestParamInfo<TentPlace>& info) { return std::string(info.param.name); });

}  // namespace
