// The adventure map through the real frame loop: the page on entry, which
// levels open and how their chains burst, clicks on levels and on the
// bottom buttons with the files they write, the new-star animation with the
// stage turn, the preview and the developer shortcut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/map.h"
#include "platform/audio.h"
#include "platform/image.h"
#include "platform/text.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tests/support/harness.h"
#include "tests/support/mapsounds.h"
#include "tests/support/pictures.h"
#include "tests/support/params.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

const std::vector<FakeMode> kModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32}};
constexpr int kSlot = 1;
constexpr int kF3 = 114;

using mapsounds::frames_of;

class MapScreen : public ::testing::Test {
 protected:
  // The faked desktop and the settings file must be in place before start(), which brings the game
  // up with them. Sound recording begins after it, so start-up sounds are not in the lists that
  // frames_of gives.
  void SetUp() override {
    game.fake_desktop(1366, 768, kModes);
    // Display mode 3: a 1024 x 768 layout.
    game.write_settings({"1", "3", "280", "280", std::to_string(kSlot), "1", "-1"});
    ASSERT_TRUE(game.start());
    mapsounds::record();
    // Keep the other screens still, so a requested change only shows as its target.
    screen_routine(SCREEN_GAME)->inst = nullptr;
    screen_routine(SCREEN_STORY)->inst = nullptr;
    screen_routine(SCREEN_TENT)->inst = nullptr;
    screen_routine(SCREEN_MENU)->inst = nullptr;
    PlayerProfile.name[kSlot] = U"ANNA";
    PlayerProfile.play_mode[kSlot] = 1;
  }

  // The profile's progress: levels 1..highest - 1 won and open, the highest open.
  void progress(int highest, int current) {
    PlayerProfile.highest_level[kSlot] = highest;
    PlayerProfile.current_level[kSlot] = current;
    // An unlock value of 0 is locked, 1 to 90 counts the chain's burst and 201 is open with no
    // chain left. Starting at 201 keeps chain sounds out of the tests that do not ask for them.
    for (int k = 1; k <= 200; ++k) PlayerProfile.level_unlock[kSlot][k] = k <= highest ? 201 : 0;
  }

  // Requests the map and runs the 17 frames of the fade-out; the last one
  // enters the map and draws its first frame.
  void enter_map(int from_screen = SCREEN_MENU) {
    // The map takes account of where the player comes from, for example in its music, so the
    // screen being left is set by hand.
    ScreenState.screen_id = from_screen;
    game.call([] { goto_screen(SCREEN_MAP, 0); });
    game.step(17);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MAP);
    ASSERT_EQ(MapState.map_frame, 1);
  }

  // Steps until the map has drawn the given frame (a map that stands still
  // fails in a few thousand frames instead of hanging).
  void run_to_map_frame(int frame) {
    for (int limit = frame + 5000; MapState.map_frame < frame && !game.ended() && limit > 0; --limit) game.step(1);
    EXPECT_GE(MapState.map_frame, frame) << "the map stood still at frame " << MapState.map_frame;
  }

  // Where level k's button is drawn in the frame to come (the strip eases
  // by a tenth per frame).
  static std::pair<int, int> level_position(int k) {
    // A click is handled in the next frame, when the strip has moved once more, so the position is
    // worked out for that frame. With the strip at rest at 0 and level_x 360 the button lies at 0
    // + 360 - 25 = 335.
    const float next = MapState.scroll_x - (MapState.scroll_x - MapState.scroll_target) * 0.1f;
    return {static_cast<int>(std::lround(next + MapState.level_x[k] - 25)),
            static_cast<int>(MapState.level_y[k])};
  }

  // The mouse is placed before the press, and the one step lets the map act on both. A click after
  // run_to_map_frame(60) therefore lands in map frame 61, the number the sound checks expect.
  void click_at(int x, int y) {
    game.mouse_layout(x, y);
    game.click();
    game.step(1);
  }

  void click_level(int k) {
    const auto [x, y] = level_position(k);
    click_at(x, y);
  }

  bool change_requested() const { return ScreenState.fade_state == 2; }

  Harness game;
};

// ---------------------------------------------------------------------------
// Entering

struct PageCase {
  int running_level;
  std::vector<int> open_first_levels;  // first levels of stages with an unlock value
  int page;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << "running level " << c.running_level << " page " << c.page; }

class MapEntryPage : public MapScreen, public ::testing::WithParamInterface<PageCase> {};

TEST_P(MapEntryPage, OpensOnThePageOfTheLevelPlayedOrTheFurthestStage) {
  const PageCase& c = GetParam();
  progress(1, 1);
  // One nonzero value on a stage's first level is enough to make the stage count as reached. With
  // 16 and 31 set and no level played, page 3 opens; level 7 played opens page 1 instead.
  for (int first : c.open_first_levels) PlayerProfile.level_unlock[kSlot][first] = 1;
  GameSession.running_level = c.running_level;
  enter_map();
  EXPECT_EQ(MapState.page, c.page);
  // The strip starts 100 to the right of the page and has eased a tenth of the way.
  const float rest = -1366.0f * static_cast<float>(c.page - 1);
  EXPECT_FLOAT_EQ(MapState.scroll_target, rest);
  // The distance to the rest position shrinks to nine tenths per frame: 100, 90, 81. After 82
  // frames less than 0.02 is left.
  EXPECT_NEAR(MapState.scroll_x, rest + 90, 0.01);
  game.step(1);
  EXPECT_NEAR(MapState.scroll_x, rest + 81, 0.01);
  game.step(80);
  EXPECT_NEAR(MapState.scroll_x, rest, 0.05);
}

// Levels 105 and 150 mark the edge: 105 is the last on page 7, while 150 lies past the pages and
// opens page 1, not the furthest stage.
INSTANTIATE_TEST_SUITE_P(Cases, MapEntryPage,
                         ::testing::Values(PageCase{0, {16, 31}, 3}, PageCase{7, {16, 31}, 1},
                                           PageCase{16, {16, 31}, 2}, PageCase{105, {16, 31}, 7},
                                           PageCase{0, {}, 1}, PageCase{0, {91}, 7},
                                           PageCase{150, {16, 31}, 1}),
                         params::Printed());

TEST_F(MapScreen, EnteringOpensTheLockedLevelsBelowTheHighestAndLaysOutThePages) {
  progress(8, 8);
  PlayerProfile.level_unlock[kSlot][3] = 0;
  PlayerProfile.level_unlock[kSlot][5] = 0;
  PlayerProfile.level_unlock[kSlot][8] = 1;  // just unlocked: keeps its chain animation
  game.clear_output();
  enter_map();
  for (const std::string& line : game.output())
    EXPECT_EQ(line.find("data\\map"), std::string::npos) << "a map picture is missing: " << line;
  EXPECT_TRUE(MapImages.chain && MapImages.page_marker && MapImages.preview_background && MapImages.preview_door);
  // 101 opens a level without a chain burst, since it lies above the count that ends at 90.
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][3], 101);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][5], 101);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][8], 2) << "counted once in the first frame";
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][9], 0);
  EXPECT_EQ(PopupState.help_page, 1);
  EXPECT_EQ(InputState.input_enabled, 1);

  struct Spot {
    int level;
    float x, y;
  };
  // Five levels stand in a row 180 apart, three rows to a page, and each page lies 1366 further
  // right. Level 16 is the first of page 2, so its x is 180 + 1366 = 1546.
  for (const Spot& s : {Spot{1, 180, 180}, Spot{5, 900, 180}, Spot{6, 180, 360}, Spot{15, 900, 540},
                        Spot{16, 1546, 180}, Spot{105, 900 + 6 * 1366, 540}}) {
    EXPECT_FLOAT_EQ(MapState.level_x[s.level], s.x) << s.level;
    EXPECT_FLOAT_EQ(MapState.level_y[s.level], s.y) << s.level;
    EXPECT_EQ(MapState.level_shown[s.level], 1);
  }
  EXPECT_EQ(MapState.level_shown[106], 0);
  EXPECT_EQ(MapState.level_shown[200], 0);
}

// ---------------------------------------------------------------------------
// Chains

TEST_F(MapScreen, ChainsCountToNinetyAndBurstOnceWithTheirSound) {
  progress(3, 3);
  // The count rises by one per frame. Level 2 goes from 50 to 90 in 40 frames and level 3 from 1
  // to 90 in 89, which gives the two sound frames 40 and 89.
  PlayerProfile.level_unlock[kSlot][3] = 1;   // a new furthest level
  PlayerProfile.level_unlock[kSlot][2] = 50;  // opened below it by the same win
  enter_map();
  run_to_map_frame(39);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][2], 89);
  EXPECT_EQ(frames_of(68), std::vector<int>{});
  game.step(1);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][2], 90);
  int parts = 0;
  for (int i = 1; i <= EFFECT_SLOTS; ++i) parts += EffectPool.kind[i] == 830;
  EXPECT_EQ(parts, 20) << "the chain's four arms of five links fly off";
  run_to_map_frame(120);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][3], 90);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][2], 90) << "a burst chain stays open";
  EXPECT_EQ(frames_of(68), (std::vector<int>{40, 89}));
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][1], 201);
}

TEST_F(MapScreen, AChainIsDrawnOverALockedLevelAndNotOverAnOpenOne) {
  progress(3, 3);
  PlayerProfile.level_unlock[kSlot][3] = 101;
  enter_map();
  // By frame 80 the strip is within 0.03 of its rest, so the probe points hit the drawn chains.
  run_to_map_frame(80);
  // A point on the chain's diagonal just outside the round button.
  auto probe = [&](int k) {
    const auto [x, y] = level_position(k);
    return game.pixel(x - 22, y - 22);
  };
  auto greyish = [](uint32_t p) {
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return std::abs(r - g) < 20 && std::abs(b - g) < 30 && g > 30;
  };
  // Levels 4 and 9 are locked and lie in different rows; 3, at 101, and 1, at 201, are open by
  // different values and must both be bare.
  EXPECT_TRUE(greyish(probe(4))) << std::hex << probe(4);
  EXPECT_TRUE(greyish(probe(9))) << std::hex << probe(9);
  EXPECT_FALSE(greyish(probe(3))) << std::hex << probe(3);
  EXPECT_FALSE(greyish(probe(1))) << std::hex << probe(1);
}

// ---------------------------------------------------------------------------
// Level buttons

TEST_F(MapScreen, AClickOnALockedLevelOnlySounds) {
  progress(3, 3);
  enter_map();
  run_to_map_frame(60);
  click_level(4);
  EXPECT_FALSE(change_requested());
  EXPECT_EQ(GameSession.selected_level, 0);
  EXPECT_EQ(PlayerProfile.current_level[kSlot], 3);
  EXPECT_EQ(frames_of(10), std::vector<int>{61});
  // Resting on it shows no preview.
  game.step(60);
  // The wait ends at frame 121, past frame 100 after which previews fade in, so a preview would
  // have shown by now.
  EXPECT_EQ(MapState.hovered_level, 0);
  EXPECT_EQ(MapState.preview_fade, 0);
}

struct StartCase {
  int level;
  int target;
  int argument;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << "level " << c.level; }

class MapLevelStart : public MapScreen, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MapLevelStart, AClickOnAnOpenLevelStartsItsStoryOrTheGame) {
  const StartCase& c = GetParam();
  // Highest 40 opens each level in the cases, so only the place within the stage decides between
  // story and game. Levels 1, 16 and 31 begin a stage and give chapters 1, 2 and 3.
  progress(40, 40);
  GameSession.running_level = c.level;  // the map opens on its page
  enter_map();
  run_to_map_frame(60);
  click_level(c.level);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, c.target);
  EXPECT_EQ(ScreenState.target_arg, c.argument);
  EXPECT_EQ(GameSession.selected_level, c.level);
  EXPECT_EQ(PlayerProfile.current_level[kSlot], c.level);
  EXPECT_EQ(frames_of(32), std::vector<int>{61});
}

INSTANTIATE_TEST_SUITE_P(Cases, MapLevelStart,
                         ::testing::Values(StartCase{1, SCREEN_STORY, 1}, StartCase{2, SCREEN_GAME, 0},
                                           StartCase{16, SCREEN_STORY, 2}, StartCase{17, SCREEN_GAME, 0},
                                           StartCase{31, SCREEN_STORY, 3}, StartCase{35, SCREEN_GAME, 0}),
                         params::Printed());

TEST_F(MapScreen, ASavedRunningLevelResumesOnItsOwnButtonAndIsDroppedByAnother) {
  progress(13, 12);
  // Level 12 is the running level, with a saved game, 42 seconds played and a time bar of 200. A
  // click on its own button must leave the save and the seconds alone.
  PlayerProfile.saved_game[kSlot] = 1;
  PlayerProfile.level_seconds[kSlot] = 42;
  PlayerProfile.saved_timebar[kSlot] = 200;
  enter_map();
  run_to_map_frame(60);
  click_level(12);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_GAME);
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 1);
  EXPECT_EQ(PlayerProfile.level_seconds[kSlot], 42);
  EXPECT_EQ(std::count(game.output().begin(), game.output().end(), "reset_player_data_for_new_level()"), 0);

  enter_map(SCREEN_GAME);
  run_to_map_frame(60);
  game.clear_output();
  click_level(13);
  EXPECT_EQ(GameSession.selected_level, 13);
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 0);
  EXPECT_EQ(PlayerProfile.level_seconds[kSlot], 0);
  EXPECT_EQ(PlayerProfile.saved_timebar[kSlot], 380);
  EXPECT_EQ(std::count(game.output().begin(), game.output().end(), "reset_player_data_for_new_level()"), 1);
}

// ---------------------------------------------------------------------------
// Page controls

TEST_F(MapScreen, ArrowsAndPageDotsTurnThePageButTheEndArrowsDoNot) {
  progress(1, 1);
  enter_map();
  run_to_map_frame(40);
  const int bottom = 768 - 50;
  click_at(512 - 250, bottom);  // left arrow on page 1
  EXPECT_EQ(MapState.page, 1);
  click_at(512 + 250, bottom);
  EXPECT_EQ(MapState.page, 2);
  // Dot n lies at 512 - 256 + 64 * n, so dot 7 is at 704, left of the right arrow at 762.
  click_at(512 - 256 + 64 * 7, bottom);
  EXPECT_EQ(MapState.page, 7);
  click_at(512 + 250, bottom);  // right arrow on page 7
  EXPECT_EQ(MapState.page, 7);
  click_at(512 - 250, bottom);
  EXPECT_EQ(MapState.page, 6);
  // The strip eases a tenth of the remaining way each frame.
  const float before = MapState.scroll_x;
  game.step(1);
  // Page 6 rests at -5 * 1366 = -6830, so the distance left is before + 6830 and one frame takes
  // off a tenth of it.
  EXPECT_NEAR(MapState.scroll_x, before - (before + 5 * 1366.0f) * 0.1f, 0.01);
  EXPECT_FALSE(change_requested());
}

// ---------------------------------------------------------------------------
// Bottom buttons

TEST_F(MapScreen, TentAndMainMenuButtonsSaveThePlayerFirst) {
  const fs::path file = game.save_folder() / "players1.ppp";
  for (const auto& [y, target] : {std::pair{768 - 110, SCREEN_TENT}, std::pair{768 - 50, SCREEN_MENU}}) {
    progress(4, 4);
    PlayerProfile.level_stars[kSlot][2] = 3;
    enter_map();
    run_to_map_frame(40);
    // Removed just before the click, so the file read below can only come from the save that this
    // button makes.
    fs::remove(file);
    click_at(120, y);
    ASSERT_TRUE(change_requested());
    EXPECT_EQ(ScreenState.target_screen, target);
    const std::string bytes = Harness::bytes_of(file);
    // Stops here on a wrong size, since substr would throw on a file too short for its offset.
    ASSERT_EQ(bytes.size(), 29104u);
    // The file ends with the name: its length 4 as a little-endian 32-bit number, then the
    // letters. The literal needs the explicit length 8 because a plain C string would end at the
    // first zero.
    EXPECT_EQ(bytes.substr(29096), std::string("\x04\0\0\0ANNA", 8));
    // Level 2's star value, at the start of its pair.
    EXPECT_EQ(static_cast<unsigned char>(bytes[296 + 8]), 3);
  }
}

struct PlayCase {
  int highest, current, saved_game;
  int target, argument;
  bool resets;
};

void PrintTo(const PlayCase& c, std::ostream* os) {
  *os << "highest " << c.highest << " current " << c.current << (c.saved_game ? " saved" : "");
}

class MapPlayButton : public MapScreen, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(MapPlayButton, StartsTheHighestLevelOrTheClosingStory) {
  const PlayCase& c = GetParam();
  progress(c.highest, c.current);
  PlayerProfile.saved_game[kSlot] = c.saved_game;
  PlayerProfile.level_seconds[kSlot] = 42;
  enter_map();
  run_to_map_frame(40);
  game.clear_output();
  click_at(1024 - 120, 768 - 50);
  ASSERT_TRUE(change_requested());
  EXPECT_EQ(ScreenState.target_screen, c.target);
  EXPECT_EQ(ScreenState.target_arg, c.argument);
  EXPECT_EQ(std::count(game.output().begin(), game.output().end(), "reset_player_data_for_new_level()"),
            c.resets ? 1 : 0);
  EXPECT_EQ(PlayerProfile.level_seconds[kSlot], c.resets ? 0 : 42);
  // Past 105 there is no further level to select, so the current level stays as it was.
  if (c.highest <= 105) {
    EXPECT_EQ(PlayerProfile.current_level[kSlot], c.highest);
    EXPECT_EQ(GameSession.selected_level, c.highest);
  } else {
    EXPECT_EQ(PlayerProfile.current_level[kSlot], c.current);
  }
  EXPECT_EQ(frames_of(32), std::vector<int>{41});
}

// A reset needs both a saved game and a current level other than the highest: 13/12 with a save
// resets, 13/13 with a save and 13/12 without one do not. Highest 106 opens the closing story, and
// no reset happens even with a save.
INSTANTIATE_TEST_SUITE_P(Cases, MapPlayButton,
                         ::testing::Values(PlayCase{13, 12, 1, SCREEN_GAME, 0, true},
                                           PlayCase{13, 13, 1, SCREEN_GAME, 0, false},
                                           PlayCase{13, 12, 0, SCREEN_GAME, 0, false},
                                           PlayCase{16, 16, 0, SCREEN_STORY, 2, false},
                                           PlayCase{105, 104, 0, SCREEN_GAME, 0, false},
                                           PlayCase{106, 105, 1, SCREEN_STORY, 8, false}),
                         params::Printed());

TEST_F(MapScreen, BottomButtonsRestWhileAPopupIsVisible) {
  progress(4, 4);
  enter_map();
  run_to_map_frame(40);
  // Without a popup both clicks below would start a level, as level 2 is open and the play button
  // works from frame 40. The step in between lets the popup take the active layer first.
  game.call([] { open_popup(111); });
  game.step(1);
  click_at(1024 - 120, 768 - 50);
  click_level(2);
  EXPECT_FALSE(change_requested());
  EXPECT_EQ(ButtonWidgets.active_layer, 2);
}

// ---------------------------------------------------------------------------
// New stars and the stage turn

TEST_F(MapScreen, NewStarsGrowInWithFiveSoundsThenTheWonStageTurnsThePage) {
  // Level 30 won as the furthest level: 31 unlocked with 1.
  progress(31, 31);
  PlayerProfile.level_unlock[kSlot][31] = 1;
  PlayerProfile.level_stars[kSlot][30] = 2;
  GameSession.stars_anim_level = 30;
  GameSession.running_level = 30;
  enter_map(SCREEN_TENT);
  // Level 30 was the one played, so the map opens on page 2, where the new stars are shown,
  // although level 31 on page 3 is already unlocked.
  EXPECT_EQ(MapState.page, 2);
  run_to_map_frame(87);
  EXPECT_EQ(MapState.page, 2);
  game.step(1);
  EXPECT_EQ(MapState.page, 3);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][31], 2) << "set back to 1 and counted in the same frame";
  run_to_map_frame(99);
  EXPECT_EQ(GameSession.stars_anim_level, 30);
  game.step(1);
  EXPECT_EQ(GameSession.stars_anim_level, 0);
  run_to_map_frame(200);
  EXPECT_EQ(frames_of(21), (std::vector<int>{48, 56, 64, 72, 80})) << "one for each slot, filled or not";
  // The restarted count stands at 2 in frame 88 and gains one per frame, so it reaches 90 in frame
  // 88 + 88 = 176. Counting on from entry it would have got there in frame 89, just after the page
  // turned.
  EXPECT_EQ(frames_of(68), std::vector<int>{176});
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][31], 90);
}

TEST_F(MapScreen, AWinThatDidNotFinishTheStageKeepsThePage) {
  progress(32, 30);  // level 30 won again, the next stage already open
  PlayerProfile.level_stars[kSlot][30] = 4;
  GameSession.stars_anim_level = 30;
  GameSession.running_level = 30;
  enter_map(SCREEN_TENT);
  run_to_map_frame(120);
  // The difference lies in level 31's unlock value: 201 instead of 1 means it was open before this
  // win, so frame 88 passes without a page turn.
  EXPECT_EQ(MapState.page, 2);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][31], 201);
}

// ---------------------------------------------------------------------------
// Preview

// The stars' size: a level's stars stand at 0.8 of their picture on the map,
// new ones shrink into that size, and the preview shows them at full size. Plain pictures of their own (20 px, the gold one in green) show
// each star's width where the tables place it.
TEST_F(MapScreen, StarsStandAtFourFifthsOnTheMapAndWholeInThePreview) {
  const fs::path dir = game.program_folder() / "data" / "plain";
  fs::create_directories(dir);
  constexpr int kSide = 20;
  ASSERT_TRUE(testpics::write_png_rgba(dir / "star.png", kSide, kSide, testpics::filled(kSide, kSide, testpics::argb(255, 0, 255))));
  ASSERT_TRUE(testpics::write_png_rgba(dir / "gold.png", kSide, kSide, testpics::filled(kSide, kSide, testpics::argb(0, 255, 0))));
  // Pictures loaded from here on have their handle in the middle, so a star's table position is
  // its centre.
  SetAutoMidHandle(1);
  MapImages.star = LoadIm(U"data\\plain\\star.png");
  MapImages.star_gold = LoadIm(U"data\\plain\\gold.png");
  ASSERT_TRUE(MapImages.star && MapImages.star_gold);
  progress(8, 1);
  for (int k = 1; k <= 7; ++k) PlayerProfile.level_stars[kSlot][k] = k - 1;  // values 0..6
  GameSession.stars_anim_level = 6;  // value 5, just won
  game.mouse_layout(512, 450);       // over no level
  // The width of the star picture's run through (x, y), 0 when none is there.
  auto width_at = [&](float fx, float fy, bool gold) {
    const int x = static_cast<int>(std::lround(fx)), y = static_cast<int>(fy);
    const uint32_t want = gold ? 0x00FF00u : 0xFF00FFu;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(game.back_buffer(pixels, w, h));
    auto is_star = [&](int px) {
      return px >= 0 && px < w && (pixels[static_cast<size_t>(y) * w + px] & 0xFFFFFF) == want;
    };
    // A point off the star gives 0, which fails the size check, so place and width are tested
    // together.
    if (!is_star(x)) return 0;
    int left = x, right = x;
    while (is_star(left - 1)) --left;
    while (is_star(right + 1)) ++right;
    return right - left + 1;
  };
  // Indexed by star value; row 0 stays empty and value 6 is five stars with the gold one in the
  // middle. Neighbours stand at least 20 apart, so stars 16 wide leave a gap and a run never joins
  // two.
  const float slots[7][5] = {{}, {0}, {-12, 12}, {-24, 0, 24}, {-33, -11, 11, 33}, {-44, -22, 0, 22, 44},
                             {-44, -24, 0, 24, 44}};
  auto level_x = [](int k) {
    return MapState.scroll_x + MapState.level_x[k] + static_cast<float>(map_offset());
  };
  enter_map();
  run_to_map_frame(85);  // the new stars have shrunk into place
  // Frame 85 falls after the fifth star sound at 80 and before the animation ends at 100, so this
  // measures the new stars while their level is still marked.
  ASSERT_EQ(GameSession.stars_anim_level, 6);
  for (int s = 1; s <= 5; ++s)
    EXPECT_NEAR(width_at(level_x(6) + slots[5][s - 1], MapState.level_y[6] + 37, false), kSide * 0.8f, 1.0f)
        << "new star " << s;
  run_to_map_frame(150);
  for (int k = 1; k <= 7; ++k) {
    const int value = k - 1;
    for (int s = 1; s <= std::min(value, 5); ++s) {
      const bool gold = value == 6 && s == 3;
      const float y = MapState.level_y[k] + (gold ? 33 : 37);
      EXPECT_NEAR(width_at(level_x(k) + slots[value][s - 1], y, gold), kSide * 0.8f, 1.0f)
          << "level " << k << " star " << s;
    }
  }
  // The preview of the level with the gold star.
  const float pv[5] = {-54, -28, 0, 28, 54};
  game.mouse_layout(static_cast<int>(level_x(7)), static_cast<int>(MapState.level_y[7]));
  // The preview gains one step per frame and stops at 20, so 30 frames fill it.
  game.step(30);
  ASSERT_EQ(MapState.hovered_level, 7);
  ASSERT_EQ(MapState.preview_fade, 20);
  for (int s = 1; s <= 5; ++s) {
    const bool gold = s == 3;
    // Stars are 20 wide here against 16 on the map; 512 and 384 are the middle of the 1024 x 768
    // layout.
    EXPECT_NEAR(width_at(512 + pv[s - 1], gold ? 384 - 155 : 384 - 150, gold), kSide, 1.0f) << "preview star " << s;
  }
}

TEST_F(MapScreen, ThePreviewFadesInAfterFrameHundredAndVanishesAtOnce) {
  progress(5, 5);
  // The mouse rests there before the map opens, so the hover exists long before frame 100 and the
  // delay is due to the frame number alone.
  game.mouse_layout(335, 180);  // where level 2 settles on page 1
  enter_map();
  run_to_map_frame(60);
  EXPECT_EQ(MapState.hovered_level, 2);
  EXPECT_EQ(MapState.preview_fade, 0);
  run_to_map_frame(100);
  EXPECT_EQ(MapState.preview_fade, 0);
  game.step(1);
  EXPECT_EQ(MapState.preview_fade, 1);
  run_to_map_frame(130);
  EXPECT_EQ(MapState.preview_fade, 20);
  game.mouse_layout(512, 450);
  // One frame away from the level is enough; there is no fade-out.
  game.step(1);
  EXPECT_EQ(MapState.hovered_level, 0);
  EXPECT_EQ(MapState.preview_fade, 0);
}

// ---------------------------------------------------------------------------
// Developer shortcut

TEST_F(MapScreen, DeveloperF3OpensEveryLevelWithAStarAndTheChainsBurstTogether) {
  progress(1, 1);
  AppState.developer_mode = 1;
  enter_map();
  run_to_map_frame(10);
  game.key(kF3, true);
  // Held for frames 11 to 15. Each held frame sets the values back to 1 and counts them once, so
  // frame 16, after the release, shows 3.
  game.step(5);
  game.key(kF3, false);
  game.step(1);
  EXPECT_EQ(PlayerProfile.highest_level[kSlot], 105);
  for (int k = 1; k <= 105; ++k) {
    EXPECT_EQ(PlayerProfile.level_unlock[kSlot][k], 3) << k;
    // Level 105 is opened as the furthest but not won, so it gets no star.
    EXPECT_EQ(PlayerProfile.level_stars[kSlot][k], k <= 104 ? 1 : 0) << k;
  }
  // The release frame was the last one drawn, so the frame before it, 15, is the last held. The
  // value is 2 there and reaches 2 + 88 = 90 at frame 103.
  const int last_held = MapState.map_frame - 1;
  run_to_map_frame(last_held + 87);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][1], 89);
  game.step(1);
  for (int k = 1; k <= 105; ++k) EXPECT_EQ(PlayerProfile.level_unlock[kSlot][k], 90) << k;
  EXPECT_EQ(frames_of(68), std::vector<int>{last_held + 88});
}

TEST_F(MapScreen, F3DoesNothingWithoutTheDeveloperMode) {
  progress(1, 1);
  enter_map();
  game.key(kF3, true);
  game.step(5);
  EXPECT_EQ(PlayerProfile.highest_level[kSlot], 1);
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][2], 0);
}

// ---------------------------------------------------------------------------
// Music and the background

TEST_F(MapScreen, TheTitleMusicStartsAgainOnlyAfterTheGame) {
  progress(1, 1);
  // A piece that is not the title music, so a restart shows as a changed handle.
  game.call([] { playmusic(U"/music/ocean.ogg"); });
  const TSound ocean = SoundBank.music_sound;
  ASSERT_TRUE(ocean);
  enter_map(SCREEN_TENT);
  EXPECT_EQ(SoundBank.music_sound, ocean);
  enter_map(SCREEN_MENU);
  EXPECT_EQ(SoundBank.music_sound, ocean);
  enter_map(SCREEN_GAME);
  EXPECT_NE(SoundBank.music_sound, ocean);
  // Handles of two loads need not be equal, so the piece is recognised by its length in frames.
  EXPECT_EQ(SoundFrames(SoundBank.music_sound), SoundFrames(LoadSound(U"data\\music\\title.ogg")));
}

}  // namespace
