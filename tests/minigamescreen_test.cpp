// The minigame levels on the real game screen: the host's running rule
// under the level's opening, its dialogs, a pause and a loss; the time bar
// and the clock with the puzzle's clicks and after a solved minigame; the
// resume rules of the three minigames through the in-game menu and the map;
// the reveal leading through the minigame-info dialog to the win and the
// tent; the match-3 board's frame-2 clean-up and its mark sound; the
// ordinals, the developer keys and the release of the minigame pictures.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "frontend/map.h"
#include "gameplay/ball/ball.h"
#include "gameplay/game.h"
#include "gameplay/match3/board.h"
#include "gameplay/minigame.h"
#include "gameplay/puzzle/puzzle.h"
#include "platform/image.h"
#include "platform/text.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"
#include "tests/support/match3grid.h"
#include "tests/support/pictures.h"
#include "tests/support/params.h"

namespace fs = std::filesystem;
using gamelevel::cx;
using gamelevel::cy;
using gamelevel::height;
using harness::Harness;
using match3grid::cell_of;
using match3grid::cx_of;
using match3grid::cy_of;
using match3grid::filler;
using match3grid::item_at;
using match3grid::runs_on_board;

namespace {

constexpr int kSlot = 1;
constexpr int kF3 = 114, kF4 = 115;
constexpr int kPuzzle = 20, kMatch3 = 25, kBall = 30;  // the second stage's minigames, without help pages

// Centre of puzzle tile i on the screen.
int tile_x(int i) { return cx() - 320 + TilePuzzle.tile_x[i] - TilePuzzle.tile_width / 2; }
int tile_y(int i) { return TilePuzzle.tile_y[i] + 50 - TilePuzzle.tile_height / 2; }
int& angle(int i) { return PlayerProfile.tile_angle[kSlot][i + 1]; }

// Every tile upright but tile 0, which one left click turns upright.
void all_but_one_tile_upright() {
  for (int i = 0; i < TilePuzzle.tiles_across * TilePuzzle.tiles_down; ++i) angle(i) = TilePuzzle.tile_target[i] = 0;
  angle(0) = TilePuzzle.tile_target[0] = 90;
}

class MinigameScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    game.full_screen(3, kSlot);
    ASSERT_TRUE(game.start());
    Settings.layered_background = 0;
  }

  // Runs until the level's own frame counter reaches n.
  void run_to_frame(int n) {
    level.run_until([n] { return GameSession.game_frame >= n; }, 2000);
    ASSERT_EQ(GameSession.game_frame, n);
  }

  // A level entered and its difficulty dialog closed; frame n reached.
  void play(int l, int n, int difficulty = 3) {
    level.enter(l, difficulty);
    level.close_difficulty();
    run_to_frame(n);
  }

  // Solves the running minigame by its own rule.
  void solve() {
    const int kind = kind_of_level(GameSession.running_level);
    if (kind == LevelKind.tile_puzzle) {
      all_but_one_tile_upright();
      level.click_at(tile_x(0), tile_y(0));
    } else if (kind == LevelKind.match3) {
      for (int c = 1; c <= 81; ++c) Match3Board.cell_mark[c] = 0;
    } else if (kind == LevelKind.ball) {
      BallGame.caught = BallGame.needed;
    }
    level.run_until([] { return MinigameState.done > 0; }, 200);
  }

  Harness game;
  gamelevel::GameLevel level{game};
};

// ---------------------------------------------------------------------------
// The running rule on the game screen.

TEST_F(MinigameScreen, TheOpeningTheDialogsAndTheFirst180FramesTakeNoInput) {
  // Level 5, the first puzzle: its help page at frame 30, the difficulty
  // dialog at 35.
  level.enter(5);
  const int bar = GameSession.timebar;
  const int start_angle = angle(0);
  // A click on a tile while the level opens turns nothing.
  run_to_frame(20);
  level.click_at(tile_x(0), tile_y(0));
  EXPECT_EQ(TilePuzzle.turning_tile, -1);
  level.run_until([] { return PopupState.id != 0; }, 40);
  EXPECT_EQ(PopupState.id, POPUP_HELP);
  level.run_until([] { return PopupState.level == 16; }, 20);
  EXPECT_EQ(GameSession.game_frame, 31) << "the level waits under its help page, opened at frame 30";
  EXPECT_EQ(MinigameState.running, 0);
  level.click_at(cx(), cy() + 218);  // the page's close button
  level.run_until([] { return PopupState.id == POPUP_DIFFICULTY; }, 60);
  EXPECT_EQ(GameSession.game_frame, 36) << "opened at frame 35, which the dialog holds at 36";
  level.step(20);
  EXPECT_EQ(GameSession.game_frame, 36);
  EXPECT_EQ(MinigameState.running, 0);
  level.close_difficulty();
  std::vector<int> running_at;
  for (int guard = 0; guard < 300 && GameSession.game_frame < 185; ++guard) {
    if (GameSession.game_frame == 100) {
      game.mouse_layout(tile_x(0), tile_y(0));
      game.click();
    }
    level.step(1);
    if (MinigameState.running == 1) running_at.push_back(GameSession.game_frame);
  }
  ASSERT_FALSE(running_at.empty());
  EXPECT_EQ(running_at.front(), 180) << "the first frame that takes input";
  EXPECT_EQ(TilePuzzle.turning_tile, -1) << "the click at frame 100 was not taken";
  EXPECT_EQ(angle(0), start_angle);
  EXPECT_EQ(GameSession.timebar, bar);
  level.click_at(tile_x(0), tile_y(0));
  EXPECT_EQ(TilePuzzle.turning_tile, 0) << "from frame 180 a click turns the tile";
  EXPECT_EQ(GameSession.timebar, bar) << "a full bar stays full";
}

TEST_F(MinigameScreen, ALossOfFocusPausesTheMinigameUntilAClickOnTheOverlay) {
  GameSession.play_started = 1;
  play(kPuzzle, 240);
  ASSERT_EQ(MinigameState.running, 1);
  game.focus(false);
  level.step(1);
  ASSERT_EQ(AppState.pause_state, 1);
  EXPECT_EQ(MinigameState.running, 0);
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 1) << "the focus loss saved the running level";
  game.focus(true);
  const int frame = GameSession.game_frame, bar = GameSession.timebar, seconds = PlayerProfile.level_seconds[kSlot];
  level.step(100);
  EXPECT_EQ(AppState.pause_state, 1) << "back in the focus it stays paused";
  EXPECT_EQ(GameSession.game_frame, frame);
  EXPECT_EQ(GameSession.timebar, bar);
  EXPECT_EQ(PlayerProfile.level_seconds[kSlot], seconds);
  // The click that ends the pause does not turn the tile under it.
  level.click_at(tile_x(0), tile_y(0));
  EXPECT_EQ(AppState.pause_state, -1);
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 0);
  EXPECT_EQ(TilePuzzle.turning_tile, -1);
  level.step(1);
  EXPECT_EQ(MinigameState.running, 1);
  level.click_at(tile_x(0), tile_y(0));
  EXPECT_EQ(TilePuzzle.turning_tile, 0);
}

TEST_F(MinigameScreen, AtDifficulty4ABarEmptyFor100FramesLosesTheMinigame) {
  play(kPuzzle, 230, 4);
  GameSession.timebar = 12;
  level.clear_records();
  level.run_until([] { return GameSession.lost_counter > 0; }, 400);
  ASSERT_GT(GameSession.lost_counter, 0);
  int empty_from = 0, lost_at = 0;
  for (const gamelevel::FrameRecord& r : level.records()) {
    if (r.timebar == 0 && empty_from == 0) empty_from = r.game_frame;
    if (r.lost > 0 && lost_at == 0) lost_at = r.game_frame;
  }
  EXPECT_EQ(lost_at - empty_from, 99) << "the 100th empty frame starts the loss";
  // 12 units at one every second frame.
  EXPECT_NEAR(empty_from - 230, 24, 2);
  level.click_at(tile_x(0), tile_y(0));
  EXPECT_EQ(MinigameState.running, 0);
  EXPECT_EQ(TilePuzzle.turning_tile, -1) << "a lost puzzle takes no click";
}

// ---------------------------------------------------------------------------
// The bar and the clock.

TEST_F(MinigameScreen, EachPuzzleClickAddsTenToTheBarUpToTheTop) {
  play(kPuzzle, 181);
  struct Click {
    int bar_before, bar_after, button;
  };
  // Before frame 220 the bar does not fall, so each click shows alone.
  for (const Click& c : {Click{375, 380, 1}, Click{300, 310, 2}}) {
    level.run_until([] { return TilePuzzle.turning_tile == -1; }, 30);
    ASSERT_LT(GameSession.game_frame, 219);
    GameSession.timebar = c.bar_before;
    game.mouse_layout(tile_x(6), tile_y(6));
    game.click(c.button);
    level.step(1);
    EXPECT_EQ(TilePuzzle.turning_tile, 6);
    EXPECT_EQ(GameSession.timebar, c.bar_after) << "from " << c.bar_before;
  }
}

class Solved : public MinigameScreen, public ::testing::WithParamInterface<int> {};

TEST_P(Solved, ASolvedMinigameStopsTheBarAndTheClock) {
  play(GetParam(), 300);
  const int bar = GameSession.timebar;
  ASSERT_LT(bar, 380) << "the bar was falling";
  solve();
  ASSERT_GT(MinigameState.done, 0);
  const int seconds = PlayerProfile.level_seconds[kSlot];
  const int after = GameSession.timebar;
  level.step(150);
  EXPECT_EQ(GameSession.timebar, after);
  EXPECT_EQ(PlayerProfile.level_seconds[kSlot], seconds);
  EXPECT_EQ(GameSession.lost_counter, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Solved, ::testing::Values(kPuzzle, kMatch3, kBall),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

// The temple door behind a solved match-3 or ball board: once the board has
// faded it shows, 46 below the centre at first, and rises 3 px a frame. A
// door picture of its own (plain, and no frame over it) shows its edge.
class TempleDoor : public MinigameScreen, public ::testing::WithParamInterface<int> {};

TEST_P(TempleDoor, RisesThreePixelsAFrameOnceTheBoardIsSolved) {
  play(GetParam(), 300);
  const fs::path dir = game.program_folder() / "data" / "plain";
  fs::create_directories(dir);
  constexpr int kW = 300, kH = 400;
  ASSERT_TRUE(testpics::write_png_rgba(dir / "door.png", kW, kH, testpics::filled(kW, kH, testpics::argb(255, 0, 255))));
  SetAutoMidHandle(1);
  MinigameFrameImages.door = LoadIm(U"data\\plain\\door.png");
  ASSERT_TRUE(MinigameFrameImages.door);
  MinigameFrameImages.door_front = nullptr;
  // The lowest door row in a column beside the middle, -1 when none shows.
  auto door_bottom = [&] {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(game.back_buffer(px, w, h));
    const int x = cx() + kW / 2 - 20;
    for (int y = height() - 1; y >= 0; --y) {
      const uint32_t p = px[static_cast<size_t>(y) * w + x];
      if (((p >> 16) & 255) > 200 && ((p >> 8) & 255) < 60 && (p & 255) > 200) return y;
    }
    return -1;
  };
  EXPECT_EQ(door_bottom(), -1) << "behind the board while it is played";
  solve();
  for (int done : {20, 60, 100}) {
    level.run_until([done] { return MinigameState.done >= done; }, 200);
    ASSERT_EQ(MinigameState.done, done);
    EXPECT_EQ(door_bottom(), cy() + 46 - 3 * done + kH / 2 - 1) << "done " << done;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TempleDoor, ::testing::Values(kMatch3, kBall));

// ---------------------------------------------------------------------------
// Leaving a minigame through the in-game menu and coming back from the map.

struct ResumeCase {
  int level;
  bool keeps_seconds_and_bar;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << "level " << c.level; }

class Resumed : public MinigameScreen, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(Resumed, MatchThreeAndPuzzleStartTheirClockAndBarAgain) {
  const ResumeCase& c = GetParam();
  GameSession.play_started = 1;
  play(c.level, 400, 2);
  // Something of the board to find again.
  if (c.level == kPuzzle) {
    game.mouse_layout(tile_x(3), tile_y(3));
    game.click(2);
    level.step(1);
    level.run_until([] { return TilePuzzle.turning_tile == -1; }, 30);
  }
  std::vector<int> angles, items;
  for (int i = 0; i < TilePuzzle.tiles_across * TilePuzzle.tiles_down; ++i) angles.push_back(angle(i));
  for (int i = 1; i <= MATCH3_SCANNED_ITEMS; ++i) items.push_back(Match3Board.item_type[i]);
  GameSession.timebar = 250;
  level.step(5);
  level.open_game_menu(false);
  const int seconds = PlayerProfile.level_seconds[kSlot];
  const int bar = GameSession.timebar;
  ASSERT_GT(seconds, 2);
  level.click_at(cx() + 110, cy() + 130);  // to the map
  ASSERT_TRUE(level.run_to_screen(SCREEN_MAP));
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 1);
  level.click_map_level(c.level);
  ASSERT_TRUE(level.run_to_screen(SCREEN_GAME));
  EXPECT_EQ(GameSession.running_level, c.level);
  EXPECT_EQ(PlayerProfile.saved_game[kSlot], 0);
  if (c.keeps_seconds_and_bar) {
    EXPECT_EQ(PlayerProfile.level_seconds[kSlot], seconds);
    EXPECT_EQ(GameSession.timebar, bar);
  } else {
    EXPECT_EQ(PlayerProfile.level_seconds[kSlot], 0);
    EXPECT_EQ(GameSession.timebar, 380);
    EXPECT_EQ(PlayerProfile.saved_timebar[kSlot], 380);
  }
  if (c.level == kPuzzle) {
    std::vector<int> now;
    for (int i = 0; i < TilePuzzle.tiles_across * TilePuzzle.tiles_down; ++i) now.push_back(angle(i));
    EXPECT_EQ(now, angles) << "the tiles come back as they were left";
  }
  if (c.level == kMatch3) {
    std::vector<int> now;
    for (int i = 1; i <= MATCH3_SCANNED_ITEMS; ++i) now.push_back(Match3Board.item_type[i]);
    EXPECT_EQ(now, items) << "the items come back as they were left";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Resumed,
                         ::testing::Values(ResumeCase{kPuzzle, false}, ResumeCase{kMatch3, false},
                                           ResumeCase{kBall, true}),
                         params::Printed());

// ---------------------------------------------------------------------------
// The reveal, the minigame-info dialog, the win and the tent.

class Reveal : public MinigameScreen, public ::testing::WithParamInterface<int> {};

TEST_P(Reveal, TheDialogOfTheFoundArtifactStartsTheWinThatLeadsToTheTent) {
  const int l = GetParam();
  const int artifact = l / 5;
  PlayerProfile.artifact_state[kSlot][artifact] = 302;  // seen before: revealed again
  play(l, 200);
  solve();
  level.run_until([] { return PopupState.id == POPUP_MINIGAME_INFO; }, 700);
  ASSERT_EQ(PopupState.id, POPUP_MINIGAME_INFO);
  EXPECT_EQ(PlayerProfile.artifact_state[kSlot][artifact], 301) << "found and not yet seen";
  EXPECT_EQ(GameSession.won_counter, 0);
  level.run_until([] { return PopupState.level == 16; }, 20);
  level.click_at(cx(), cy() + 218);
  EXPECT_EQ(GameSession.won_counter, 1);
  level.step(1);
  EXPECT_EQ(GameSession.won_counter, 2) << "the win sequence runs";
  // The reveal goes on under the win but never opens the dialog again.
  level.run_until([] { return GameSession.won_counter >= 60; }, 80);
  EXPECT_EQ(PopupState.id, 0);
  EXPECT_EQ(PopupState.level, 0);
  level.click_at(cx(), cy());
  EXPECT_EQ(ScreenState.fade_state, 2);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_TENT);
  EXPECT_EQ(PlayerProfile.level_stars[kSlot][l], 5);
  EXPECT_TRUE(level.run_to_screen(SCREEN_TENT)) << "the artifact tent follows";
  EXPECT_FALSE(MinigameFrameImages.door_background) << "released by the tent";
}

INSTANTIATE_TEST_SUITE_P(Kinds, Reveal, ::testing::Values(kPuzzle, kMatch3, kBall),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// The match-3 board on the game screen.

TEST_F(MinigameScreen, TheMatch3BoardIsClearedOfRunsAtFrame2AndScansAllItemSlots) {
  level.enter(kMatch3);
  ASSERT_EQ(GameSession.game_frame, 1);
  // A run put in before frame 2 is taken out by the frame-2 clean-up.
  for (int k = 1; k <= 3; ++k) Match3Board.item_type[item_at(k, 1)] = 4;
  Match3Board.item_count = 7;
  level.step(1);
  EXPECT_EQ(Match3Board.item_count, 150);
  EXPECT_TRUE(runs_on_board().empty());
  // One put in afterwards stays until play.
  for (int k = 1; k <= 3; ++k) Match3Board.item_type[item_at(k, 1)] = 4;
  level.step(5);
  EXPECT_EQ(runs_on_board().count({1, 1}) + runs_on_board().count({3, 1}), 2u);
}

TEST_F(MinigameScreen, ClearingAMarkedCellSoundsFromTheGameScreen) {
  play(kMatch3, 300);
  ASSERT_EQ(MinigameState.ordinal, 2);
  // Row 5 is marked on the second board; a swap of (5,5) with (5,6) makes a
  // run of three in it.
  for (int r = 1; r <= 9; ++r)
    for (int k = 1; k <= 9; ++k)
      Match3Board.item_type[item_at(k, r)] = (k == 3 && r == 5) || (k == 5 && r == 6) ? 3 : filler(k, r);
  ASSERT_EQ(Match3Board.cell_mark[cell_of(4, 5)], 1);
  const int cleared = PlayerProfile.marks_cleared[kSlot];
  level.clear_records();
  game.mouse_layout(cx_of(5), cy_of(5));
  game.button(1, true);
  level.step(1);
  game.mouse_layout(cx_of(5), cy_of(6));
  level.step(1);
  game.button(1, false);
  game.mouse_layout(10, 10);
  level.step(12);
  EXPECT_EQ(PlayerProfile.marks_cleared[kSlot], cleared + 3);
  const gamelevel::FrameRecord* moss = level.first_with_sound(40);
  ASSERT_NE(moss, nullptr) << "the game screen plays the board's sound request";
  for (int k = 3; k <= 5; ++k) EXPECT_EQ(Match3Board.cell_mark[cell_of(k, 5)], 0);
}

// ---------------------------------------------------------------------------
// Ordinals, developer keys, pictures.

struct OrdinalCase {
  int level, ordinal;
  int marks, tiles, balls;  // what the ordinal chooses for the level's kind
};

void PrintTo(const OrdinalCase& c, std::ostream* os) { *os << "level " << c.level; }

class Ordinals : public MinigameScreen, public ::testing::WithParamInterface<OrdinalCase> {};

TEST_P(Ordinals, TheCatalogueNumbersEachMinigameByItsStage) {
  const OrdinalCase& c = GetParam();
  level.enter(c.level);
  level.step(1);
  EXPECT_EQ(MinigameState.ordinal, c.ordinal);
  const int kind = kind_of_level(c.level);
  if (kind == LevelKind.match3) {
    EXPECT_EQ(Match3Board.marks_left, c.marks);
  } else if (kind == LevelKind.tile_puzzle) {
    EXPECT_EQ(TilePuzzle.tiles_across * TilePuzzle.tiles_down, c.tiles);
  } else {
    EXPECT_EQ(BallGame.needed, c.balls);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, Ordinals,
                         ::testing::Values(OrdinalCase{10, 1, 32, 0, 0}, OrdinalCase{25, 2, 25, 0, 0},
                                           OrdinalCase{40, 3, 36, 0, 0}, OrdinalCase{100, 7, 81, 0, 0},
                                           OrdinalCase{20, 2, 0, 25, 0}, OrdinalCase{50, 4, 0, 64, 0},
                                           OrdinalCase{30, 2, 0, 0, 5}, OrdinalCase{105, 7, 0, 0, 10}),
                         params::Printed());

class DeveloperKeys : public MinigameScreen, public ::testing::WithParamInterface<int> {};

TEST_P(DeveloperKeys, F3WinsAMinigameAndF4DoesNot) {
  AppState.developer_mode = 1;
  play(GetParam(), 200);
  game.key(kF4, true);
  level.step(3);
  game.key(kF4, false);
  EXPECT_EQ(GameSession.won_counter, 0) << "F4 is for the main mode";
  EXPECT_EQ(PlayerProfile.highest_level[kSlot], GetParam());
  game.key(kF3, true);
  level.step(1);
  game.key(kF3, false);
  EXPECT_EQ(GameSession.won_counter, 2);
  level.run_until([] { return GameSession.won_counter > 51; }, 60);
  level.click_at(cx(), cy());
  EXPECT_EQ(ScreenState.target_screen, SCREEN_TENT);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DeveloperKeys, ::testing::Values(kPuzzle, kMatch3, kBall),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

struct LeaveCase {
  const char* what;
  int button_x, button_y;  // of the in-game menu
  int screen;
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.what; }

class Leaving : public MinigameScreen, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(Leaving, TheScreenEnteredNextReleasesTheMinigamePictures) {
  const LeaveCase& c = GetParam();
  play(kPuzzle, 100);
  ASSERT_TRUE(MinigameFrameImages.door_background);
  ASSERT_TRUE(PuzzleImages.picture);
  EXPECT_FALSE(MinigameFrameImages.door) << "a puzzle has no door";
  const TImage picture = PuzzleImages.picture;
  level.open_game_menu(true);
  level.click_at(cx() + c.button_x, cy() + c.button_y);
  if (c.screen == SCREEN_GAME) level.click_at(cx() - 110, cy() + 210);  // the restart dialog's yes
  ASSERT_TRUE(level.run_to_screen(c.screen, 80));
  if (c.screen == SCREEN_GAME) {
    // Released and loaded again for the restarted level.
    EXPECT_TRUE(MinigameFrameImages.door_background);
    EXPECT_TRUE(PuzzleImages.picture);
    EXPECT_NE(PuzzleImages.picture, picture);
  } else {
    EXPECT_FALSE(MinigameFrameImages.door_background);
    EXPECT_FALSE(MinigameFrameImages.door_front);
    EXPECT_FALSE(MinigameFrameImages.bottom_bar);
    EXPECT_FALSE(PuzzleImages.picture);
  }
  // From there a match-3 level has its door.
  if (c.screen != SCREEN_GAME) {
    level.enter(kMatch3);
    EXPECT_TRUE(MinigameFrameImages.door);
    EXPECT_TRUE(MinigameFrameImages.door_front);
    EXPECT_FALSE(PuzzleImages.picture);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, Leaving,
                         ::testing::Values(LeaveCase{"the map", 110, 130, SCREEN_MAP},
                                           LeaveCase{"the main menu", 110, 60, SCREEN_MENU},
                                           LeaveCase{"a restart", -110, 200, SCREEN_GAME}),
                         params::Printed());

}  // namespace
