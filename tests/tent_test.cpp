// The artifact tent through the real frame loop: which artifacts stand in it
// by their state, the fade-in of new finds with its sound and glows, the
// tooltip and where it is held, the back button's target, the music, and the
// pictures it loads and releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/story.h"
#include "frontend/tent.h"
#include "platform/audio.h"
#include "platform/image.h"
#include "services/artifacts.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tools/sampledata/picture.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

const std::vector<FakeMode> kModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32}};
constexpr int kSlot = 3;
constexpr int kSoundAppear = 47;

// Sounds played in each tent frame, recorded right after the tent's show
// routine (the music step clears them later in the frame).
std::vector<std::pair<int, int>> g_sounds;  // tent frame, sound id

void show_tent_recording() {
  showartifacts();
  for (int id = 1; id <= 70; ++id)
    if (SoundBank.played[id] == 1) g_sounds.emplace_back(TentState.frame, id);
}

bool near(uint32_t pixel, int r, int g, int b, int tolerance = 12) {
  return std::abs(static_cast<int>((pixel >> 16) & 255) - r) <= tolerance &&
         std::abs(static_cast<int>((pixel >> 8) & 255) - g) <= tolerance &&
         std::abs(static_cast<int>(pixel & 255) - b) <= tolerance;
}

sampledata::Shader flat(float r, float g, float b) {
  return [=](float, float) { return sampledata::Colour{r, g, b, 1}; };
}

class Tent : public ::testing::Test {
 protected:
  // Display mode 3 gives the 1024 x 768 layout; the own pictures replace the
  // sample data's so each can be told by its colour.
  void start(const std::string& mode = "3", bool own_pictures = true) {
    g_sounds.clear();
    game.fake_desktop(1366, 768, kModes);
    game.write_settings({"1", mode, "280", "280", std::to_string(kSlot), "1", "-1"});
    if (own_pictures) write_pictures();
    ASSERT_TRUE(game.start());
    screen_routine(SCREEN_TENT)->show = show_tent_recording;
    // The screens the tent leads to stay still, so a request shows as its target.
    for (int id : {SCREEN_MAP, SCREEN_STORY, SCREEN_MENU, SCREEN_GAME}) screen_routine(id)->inst = nullptr;
    PlayerProfile.name[kSlot] = U"CLARA";
  }

  void write_pictures() {
    const fs::path folder = game.program_folder() / "data" / "artifacts";
    fs::remove_all(folder);
    fs::create_directories(folder);
    sampledata::Picture view(700, 820);
    sampledata::paint(view, flat(0.2f, 0.2f, 0.2f));
    ASSERT_TRUE(sampledata::write_png(folder / "tent1366.jpg", view));  // the type is told by the content
    sampledata::Picture overlay(1366, 1024);  // clear but for a corner
    sampledata::paint(overlay, 0, 0, 40, 40, flat(0, 1, 0));
    ASSERT_TRUE(sampledata::write_png(folder / "tent1366.png", overlay));
    sampledata::Picture item(24, 24);
    sampledata::paint(item, flat(1, 0, 1));
    for (int i = 1; i <= 21; ++i)
      ASSERT_TRUE(sampledata::write_png(folder / ("sh" + std::to_string(i) + ".png"), item));
    sampledata::Picture hat(40, 40);
    sampledata::paint(hat, flat(0, 0, 1));
    ASSERT_TRUE(sampledata::write_png(folder / "hat.png", hat));
  }

  void enter_tent(int from_screen = SCREEN_MAP) {
    InputState.input_enabled = 1;
    ScreenState.screen_id = from_screen;
    game.call([] { goto_screen(SCREEN_TENT, 0); });
    game.step(17);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_TENT);
    ASSERT_EQ(TentState.frame, 1);
  }

  // Runs frames until the tent has drawn the given frame (a tent that stands
  // still fails in a few thousand frames instead of hanging).
  void run_to_frame(int frame) {
    for (int limit = frame + 5000; TentState.frame < frame && !game.ended() && limit > 0; --limit) game.step(1);
    EXPECT_GE(TentState.frame, frame) << "the tent stood still at frame " << TentState.frame;
  }

  static float scale() {
    switch (Display.screen_width) {
      case 1366: return 1.0f;
      case 1280: return 0.93704f;
      default: return 0.74963f;
    }
  }
  static float offset() {
    switch (Display.screen_width) {
      case 1366: return -256;
      case 1280: return -192;
      default: return 0;
    }
  }
  static std::pair<int, int> artifact_at(int i) {
    return {static_cast<int>(TENT_ARTIFACT_X[i] * scale()), static_cast<int>(TENT_ARTIFACT_Y[i] * scale() + offset())};
  }
  uint32_t artifact_pixel(int i) const {
    const auto [x, y] = artifact_at(i);
    return game.pixel(x, y);
  }
  // The rising glows pass over an artifact in light blend; one of a few
  // points of it shows its own colour unless it is not fully there.
  bool artifact_opaque(int i) const {
    const auto [x, y] = artifact_at(i);
    for (const auto& d : {std::pair{0, 0}, {-6, -6}, {6, -6}, {-6, 6}, {6, 6}})
      if (near(game.pixel(x + d.first, y + d.second), 255, 0, 255, 2)) return true;
    return false;
  }

  void click_at(int x, int y) {
    game.mouse_layout(x, y);
    game.click();
    game.step(1);
  }

  bool change_requested() const { return ScreenState.fade_state == 2; }

  int& state(int i) { return PlayerProfile.artifact_state[kSlot][i]; }

  Harness game;
};

// ---------------------------------------------------------------------------
// What stands in the tent

class TentLayouts : public Tent, public ::testing::WithParamInterface<std::string> {};

TEST_P(TentLayouts, NotFoundIsAbsentSeenIsShownAtOnceAndNewFindsWaitFor50Frames) {
  start(GetParam());
  state(1) = 0;    // not found
  state(6) = 301;  // found in the level just won
  state(12) = 302; // seen on an earlier visit
  state(21) = 150; // its reveal still counting
  enter_tent();
  EXPECT_EQ(TentState.appear[1], 0);
  EXPECT_EQ(TentState.appear[6], 1);
  EXPECT_EQ(TentState.appear[12], 20);
  EXPECT_EQ(TentState.appear[21], 1);
  // Seen from now on; a reveal still counting keeps its state.
  EXPECT_EQ(state(6), 302);
  EXPECT_EQ(state(12), 302);
  EXPECT_EQ(state(21), 150);
  EXPECT_EQ(state(1), 0);

  run_to_frame(40);  // full brightness since frame 17
  EXPECT_TRUE(near(artifact_pixel(12), 255, 0, 255)) << std::hex << artifact_pixel(12);
  for (int i : {1, 6, 21}) EXPECT_FALSE(near(artifact_pixel(i), 255, 0, 255, 60)) << "artifact " << i;
  // The overlay hangs from its top-left corner at twice the scene offset:
  // its green corner is above the screen where that offset is negative.
  EXPECT_EQ(near(game.pixel(10, 10), 0, 255, 0), offset() == 0) << std::hex << game.pixel(10, 10);
}

INSTANTIATE_TEST_SUITE_P(Widths, TentLayouts, ::testing::Values("1", "2", "3"),
                         [](const auto& info) { return "mode" + info.param; });

TEST_F(Tent, ANewFindFadesInFromFrame51WithOneSoundAndAGlowEachFrame) {
  start();
  state(6) = 301;
  state(9) = 301;
  enter_tent();
  run_to_frame(50);
  EXPECT_EQ(TentState.appear[6], 1);
  EXPECT_TRUE(g_sounds.empty());
  int glows_before = 0;
  for (int s = 1; s <= GLOW_SLOTS; ++s) glows_before += GlowPool.image[s] != 0;
  EXPECT_EQ(glows_before, 0);

  run_to_frame(51);
  EXPECT_EQ(TentState.appear[6], 2);
  const uint32_t faint = artifact_pixel(6);
  EXPECT_FALSE(near(faint, 255, 0, 255, 60)) << std::hex << faint;
  EXPECT_GT((faint >> 16) & 255, 5u) << "a tenth of the way in";

  run_to_frame(68);
  EXPECT_EQ(TentState.appear[6], 19);
  EXPECT_FALSE(near(artifact_pixel(6), 255, 0, 255, 6));
  run_to_frame(69);
  EXPECT_EQ(TentState.appear[6], 20);
  EXPECT_TRUE(artifact_opaque(6)) << std::hex << artifact_pixel(6);
  // Both finds started together: one sound in that frame, one glow a frame each.
  const std::vector<std::pair<int, int>> sounds = {{51, kSoundAppear}};
  EXPECT_EQ(g_sounds, sounds);
  int glows = 0;
  for (int s = 1; s <= GLOW_SLOTS; ++s) glows += GlowPool.image[s] == 7;
  EXPECT_EQ(glows, 2 * 19);
  run_to_frame(80);
  EXPECT_EQ(TentState.appear[6], 20);
  EXPECT_EQ(g_sounds.size(), 1u);

  // The next visit shows both at once.
  ScreenState.screen_id = SCREEN_MAP;
  enter_tent();
  EXPECT_EQ(TentState.appear[6], 20);
  EXPECT_EQ(TentState.appear[9], 20);
}

TEST_F(Tent, WithoutAPlayerTheTentStandsEmpty) {
  start();
  Settings.current_player = -1;
  for (int i = 1; i <= 21; ++i) PlayerProfile.artifact_state[0][i] = 302;
  enter_tent();
  for (int i = 1; i <= 21; ++i) EXPECT_EQ(TentState.appear[i], 0) << i;
  click_at(120, 768 - 50);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MAP);
}

// ---------------------------------------------------------------------------
// The tooltip

struct TooltipCase {
  int artifact;
  int x, y;  // where the tooltip plate stands in the 1024 x 768 layout
};

void PrintTo(const TooltipCase& c, std::ostream* os) { *os << "artifact " << c.artifact; }

class Tooltip : public Tent, public ::testing::WithParamInterface<TooltipCase> {};

TEST_P(Tooltip, FollowsTheHoveredArtifactAndStaysOnTheScreen) {
  const TooltipCase& c = GetParam();
  start();
  state(c.artifact) = 302;
  enter_tent();
  run_to_frame(20);
  // A plate of its own colour, 200 x 200, so its place shows.
  sampledata::Picture plate(200, 200);
  sampledata::paint(plate, flat(0, 1, 1));
  ASSERT_TRUE(sampledata::write_png(game.program_folder() / "data" / "plate.png", plate));
  UiImages.popup_background = LoadIm(U"data\\plate.png");
  ASSERT_TRUE(UiImages.popup_background);

  const auto [ax, ay] = artifact_at(c.artifact);
  game.mouse_layout(ax, ay);
  game.step(1);
  EXPECT_EQ(TentState.hovered, c.artifact);
  EXPECT_EQ(TentState.tooltip_fade, 1);
  game.step(19);
  EXPECT_EQ(TentState.tooltip_fade, 20);
  // The plate's lower part, below the texts: inside and just outside its edges.
  EXPECT_TRUE(near(game.pixel(c.x - 95, c.y + 95), 0, 255, 255)) << std::hex << game.pixel(c.x - 95, c.y + 95);
  EXPECT_TRUE(near(game.pixel(c.x + 95, c.y + 95), 0, 255, 255));
  EXPECT_FALSE(near(game.pixel(c.x - 105, c.y + 95), 0, 255, 255));
  EXPECT_FALSE(near(game.pixel(c.x + 105, c.y + 95), 0, 255, 255));
  EXPECT_FALSE(near(game.pixel(c.x, c.y + 105), 0, 255, 255));

  // Off the artifact the tooltip goes at once.
  game.mouse_layout(5, 760);
  game.step(1);
  EXPECT_EQ(TentState.hovered, 0);
  EXPECT_EQ(TentState.tooltip_fade, 0);
  EXPECT_FALSE(near(game.pixel(c.x - 95, c.y + 95), 0, 255, 255));
}

// Artifact 16 stands near the top (anchor (391, 275)): the plate is held at
// y 315 and, being left of the centre, put 340 to the right, at most 340 from
// the right edge. Artifact 6 (anchor (609, 459)) goes 340 to the left, held at
// x 340, and is lifted to at most 768 - 315. Artifact 13 (anchor (123, 356))
// needs no holding.
INSTANTIATE_TEST_SUITE_P(Places, Tooltip,
                         ::testing::Values(TooltipCase{16, 684, 315}, TooltipCase{6, 340, 453},
                                           TooltipCase{13, 463, 356}),
                         params::Printed());

TEST_F(Tent, AFindNotYetAppearingAlreadyHasItsTooltip) {
  start();
  state(13) = 301;
  enter_tent();
  run_to_frame(30);
  const auto [ax, ay] = artifact_at(13);
  game.mouse_layout(ax, ay);
  game.step(1);
  EXPECT_EQ(TentState.appear[13], 1);
  EXPECT_EQ(TentState.hovered, 13);
  EXPECT_EQ(TentState.anchor_x, ax);
  EXPECT_EQ(TentState.anchor_y, ay);
}

// ---------------------------------------------------------------------------
// The back button

struct BackCase {
  const char* name;
  int from;
  int highest;
  int running;
  int target;
  int argument;
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class BackButton : public Tent, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackButton, LeadsToTheEndingOnlyAfterTheLastLevelsWin) {
  const BackCase& c = GetParam();
  start();
  PlayerProfile.highest_level[kSlot] = c.highest;
  GameSession.running_level = c.running;
  enter_tent(c.from);
  game.step(20);
  fs::remove(game.save_folder() / ("players" + std::to_string(kSlot) + ".ppp"));
  click_at(120, 768 - 50);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, c.target);
  EXPECT_EQ(ScreenState.target_arg, c.argument);
}

// Only the win of level 105 (after which the highest level lies beyond it)
// opens the ending. A finished game's tent, opened from the map with level
// 105 still the last one run, or entered after another minigame is won
// again, leads back to the map.
INSTANTIATE_TEST_SUITE_P(
    Progress, BackButton,
    ::testing::Values(BackCase{"fifth_level_won", SCREEN_GAME, 6, 5, SCREEN_MAP, 0},
                      BackCase{"last_level_won", SCREEN_GAME, 106, 105, SCREEN_STORY, 8},
                      BackCase{"last_level_reached_from_the_map", SCREEN_MAP, 105, 105, SCREEN_MAP, 0},
                      BackCase{"finished_from_the_map_after_the_last_level", SCREEN_MAP, 106, 105, SCREEN_MAP, 0},
                      BackCase{"finished_from_the_map", SCREEN_MAP, 106, 0, SCREEN_MAP, 0},
                      BackCase{"finished_and_a_fifth_level_won_again", SCREEN_GAME, 106, 50, SCREEN_MAP, 0}),
    [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

TEST_F(Tent, TheBackButtonRestsWhileADialogIsOpen) {
  start();
  enter_tent();
  game.step(20);
  game.call([] { open_popup(99); });
  game.step(16);
  click_at(120, 768 - 50);
  EXPECT_FALSE(change_requested());
  EXPECT_EQ(PopupState.id, 99);
}

// ---------------------------------------------------------------------------
// The hat, the music and the pictures

TEST_F(Tent, TheHatSwingsFor180FramesAndComesToRest) {
  start();
  enter_tent();
  TentState.hat_timer = 1;
  game.step(178);
  EXPECT_EQ(TentState.hat_timer, 179);
  game.step(1);
  // Back at rest; a new swing may start in the same frame, 1 in 800.
  EXPECT_LE(TentState.hat_timer, 1);
}

TEST_F(Tent, FromTheGameTheTitleMusicStartsFromTheMapItGoesOn) {
  start();
  const int title = SoundFrames(LoadSound(U"data\\music\\title.ogg"));
  game.call([] { playmusic(U"/music/ocean.ogg"); });
  const TSound playing = SoundBank.music_sound;
  enter_tent(SCREEN_MAP);
  EXPECT_EQ(SoundBank.music_sound, playing);
  ScreenState.screen_id = SCREEN_GAME;
  enter_tent(SCREEN_GAME);
  EXPECT_EQ(ScreenState.previous_screen, SCREEN_GAME);
  EXPECT_EQ(SoundFrames(SoundBank.music_sound), title);
}

TEST_F(Tent, TheSampleTentLoadsWholeAndLeavingReleasesIt) {
  start("3", false);
  state(7) = 302;
  game.clear_output();
  enter_tent();
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("error"), std::string::npos) << line;
  ASSERT_TRUE(ArtifactImages.tent);
  ASSERT_TRUE(ArtifactImages.tent_overlay);
  ASSERT_TRUE(ArtifactImages.hat);
  EXPECT_EQ(ImageHandleX(ArtifactImages.tent_overlay), 0);
  EXPECT_EQ(ImageHandleY(ArtifactImages.tent_overlay), 0);
  EXPECT_EQ(ImageHandleX(ArtifactImages.hat), 20);
  EXPECT_EQ(ImageHandleY(ArtifactImages.hat), 20);
  for (int i = 1; i <= 21; ++i) {
    ASSERT_TRUE(ArtifactImages.tent_items[i]) << i;
    EXPECT_EQ(ImageHandleX(ArtifactImages.tent_items[i]), ImageWidth(ArtifactImages.tent_items[i]) / 2);
  }
  // The sample artifact shows where it stands, and its tooltip under the mouse.
  run_to_frame(30);
  const auto [ax, ay] = artifact_at(7);
  game.mouse_layout(ax, ay);
  game.step(1);
  EXPECT_EQ(TentState.hovered, 7);

  const std::weak_ptr<PlatformImage> item = ArtifactImages.tent_items[7];
  const std::weak_ptr<PlatformImage> scene = ArtifactImages.tent;
  game.call(deleteartifactstuff_dynamic);
  EXPECT_TRUE(item.expired());
  EXPECT_TRUE(scene.expired());
  for (int i = 1; i <= 21; ++i) EXPECT_FALSE(ArtifactImages.tent_items[i]);
  EXPECT_FALSE(ArtifactImages.hat);
}

// Story chapter 5 and the tent fill the same slots; either release clears
// them, and the other one then finds nothing to free.
TEST_F(Tent, TheArtifactPicturesOfChapterFiveAreReleasedOnce) {
  start("3", false);
  game.call([] { loadstorystuff_dynamic(5); });
  ASSERT_TRUE(ArtifactImages.tent_items[1]);
  const std::weak_ptr<PlatformImage> item = ArtifactImages.tent_items[1];
  game.call(deleteartifactstuff_dynamic);
  EXPECT_TRUE(item.expired());
  EXPECT_FALSE(ArtifactImages.tent_items[1]);
  game.call(deletestorystuff_dynamic);
  EXPECT_FALSE(ArtifactImages.tent_items[1]);
  // Entering the tent after the story has its own pictures; the story's
  // release leaves them to the tent.
  enter_tent(SCREEN_STORY);
  ASSERT_TRUE(ArtifactImages.tent_items[1]);
  game.call(deletestorystuff_dynamic);
  EXPECT_TRUE(ArtifactImages.tent_items[1]);
  game.call(deleteartifactstuff_dynamic);
  game.call(deleteartifactstuff_dynamic);
  EXPECT_FALSE(ArtifactImages.tent_items[1]);
}

}  // namespace
