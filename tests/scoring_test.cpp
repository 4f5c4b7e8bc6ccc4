// The main stone-dropping mode on the real game screen: shots aimed and
// clicked through the frame loop, the board step scoring through the game
// screen's combo (groups, cascades, bombs, colourers, granite, supergems),
// the time-bar refills, the win of a played level, the F4 shortcut, and a
// board left through the in-game menu coming back in the same run and
// after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/game.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/level.h"
#include "platform/image.h"
#include "services/levels.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tests/support/stoneplayer.h"

namespace fs = std::filesystem;
using gamelevel::cx;
using gamelevel::cy;
using gamelevel::height;
using harness::Harness;

namespace {

constexpr int kSlot = 1;
constexpr int kF4 = 115;

int row_y(int row) { return 80 + 72 * row; }

// The level file of a main-mode ordinal as the sample data holds it.
struct LevelFile {
  std::vector<int32_t> code, chains;
};
LevelFile read_level_file(int ordinal) {
  const std::string bytes = Harness::bytes_of(harness::shared_sample_data() / "data" / "levelz" /
                                              ("lvla" + std::to_string(ordinal) + ".lvl"));
  LevelFile f;
  for (size_t k = 0; k + 8 <= bytes.size(); k += 8) {
    int32_t c, ch;
    std::memcpy(&c, bytes.data() + k, 4);
    std::memcpy(&ch, bytes.data() + k + 4, 4);
    f.code.push_back(c);
    f.chains.push_back(ch);
  }
  return f;
}

// A stone as the table holds it.
struct Stone {
  int x, y, type, chains;
  bool operator<(const Stone& o) const { return std::tie(x, y, type, chains) < std::tie(o.x, o.y, o.type, o.chains); }
  bool operator==(const Stone& o) const { return std::tie(x, y, type, chains) == std::tie(o.x, o.y, o.type, o.chains); }
};
void PrintTo(const Stone& s, std::ostream* os) {
  *os << "{" << s.x << "," << s.y << " type " << s.type << " chains " << s.chains << "}";
}

// The stones of the current player's table, the held one left out, sorted.
std::vector<Stone> board_stones() {
  std::vector<Stone> out;
  for (int s = 1; s <= STONE_ENTRIES; ++s) {
    if (PlayerProfile.stone_type[kSlot][s] == 0 || s == StoneBoard.cannon_stone) continue;
    const int* c = PlayerProfile.stone_chains[kSlot][s];
    out.push_back({PlayerProfile.stone_x[kSlot][s], PlayerProfile.stone_y[kSlot][s], PlayerProfile.stone_type[kSlot][s],
                   c[1] + c[2] + c[3]});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The board a level file gives before the first board step, sorted; the
// colourers of a random colour (code 61) all as type 61, the floor-type
// stones above the floor as colour 1 (the first step turns them so).
std::vector<Stone> fresh_board(int ordinal) {
  const LevelFile file = read_level_file(ordinal);
  std::vector<Stone> out;
  for (int j = 0; j < 10; ++j) out.push_back({column_x(j), 80, STONE_FLOOR, 0});
  for (size_t k = 0; k < file.code.size() && k < 201; ++k) {
    int code = file.code[k];
    if (code < 0) continue;
    if (code >= 10 && code <= 19) code = 20;
    if (code == 71) code = 70;
    int type = code + 1;
    if (type >= 61 && type <= 69) type = 61;
    const int y = 80 + 72 * static_cast<int>(k / 10);
    if (type == STONE_FLOOR && y > 80) type = 1;
    const int chains = file.chains[k] == 0 ? 1 : (file.chains[k] == 1 || file.chains[k] == 2) ? 2 : 0;
    out.push_back({column_x(static_cast<int>(k % 10)), y, type, chains});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A score the game screen added in one frame: its value and colour, as the
// floating number shows it.
using Scored = std::pair<int, int>;

class MainMode : public ::testing::Test {
 protected:
  void SetUp() override {
    game.full_screen(3, kSlot);
    ASSERT_TRUE(game.start());
    Settings.layered_background = 0;  // a plain picture keeps the frames quick
  }

  // A main-mode level entered as the front end enters it, its difficulty
  // dialog closed, and the intro run: the cannon is about to make its first
  // stone.
  void play(int l, int difficulty = 3) {
    level.enter(l, difficulty);
    level.close_difficulty();
    level.run_until([] { return GameSession.game_frame >= 150; }, 300);
    ASSERT_EQ(GameSession.game_frame, 150);
  }

  // The board of the test in place of the level's: the floor row and the
  // stones given, nothing held, a colour-9 stone in the right column so the
  // board is never cleared by the test's shot.
  void build(const std::vector<std::tuple<int, int, int>>& stones) {
    PlayerProfileRecord& p = PlayerProfile;
    for (int s = 1; s <= STONE_ENTRIES; ++s) {
      p.stone_type[kSlot][s] = p.stone_falling[kSlot][s] = p.stone_group[kSlot][s] = 0;
      p.stone_flash[kSlot][s] = p.stone_shake[kSlot][s] = 0;
      for (int c = 1; c <= 3; ++c) p.stone_chains[kSlot][s][c] = 0;
      StoneBoard.fall_time[s] = 0;
    }
    StoneBoard.cannon_stone = 0;
    StoneBoard.base_line = StoneBoard.floor_y;
    StoneBoard.scroll_left = 0;
    for (int j = 0; j < 10; ++j) add_stone(column_x(j), StoneBoard.floor_y, STONE_FLOOR, 0);
    for (const auto& [col, row, type] : stones) add_stone(column_x(col), row_y(row), type, 0);
    add_stone(column_x(9), row_y(1), 9, 0);
  }

  // Runs one frame and notes the scores it added.
  void frame() {
    game.step(1);
    for (int i = 1; i <= FLOATING_NUMBER_SLOTS; ++i)
      if (FloatingNumbers.value[i] > 0 && FloatingNumbers.age[i] == 1) {
        scored.push_back({FloatingNumbers.value[i], FloatingNumbers.kind[i]});
        last_score_frame = GameSession.game_frame;
      }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  // Aims at a column and, once the cannon is ready, shoots a stone of that
  // colour with a left click; returns the entry shot.
  int shoot(int colour, int col) {
    game.mouse_layout(StoneBoard.board_x + column_x(col), 300);
    for (int i = 0; i < 40 && !(StoneBoard.cannon_stone > 0 && StoneBoard.cooldown <= 1); ++i) frame();
    const int s = StoneBoard.cannon_stone;
    if (s == 0) return 0;
    PlayerProfile.stone_type[kSlot][s] = colour;
    StoneBoard.current_colour = colour;
    game.click();
    frame();
    return s;
  }

  Harness game;
  gamelevel::GameLevel level{game};
  std::vector<Scored> scored;
  int last_score_frame = 0;
};

// ---------------------------------------------------------------------------
// Scoring through the game screen's combo.

struct ScoreCase {
  const char* what;
  std::vector<std::tuple<int, int, int>> board;  // column, row, type
  int colour, column;          // the shot; column -1: no shot, a supergem drops into column 4
  std::vector<Scored> scored;  // in order
  int multiplier;              // after the last score
  int bar_after;               // from a bar of 200
};

void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.what; }

class Scoring : public MainMode, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(Scoring, TheBoardStepScoresThroughTheCombo) {
  const ScoreCase& c = GetParam();
  play(2);
  build(c.board);
  GameSession.timebar = 200;
  scored.clear();
  if (c.column >= 0) {
    ASSERT_GT(shoot(c.colour, c.column), 0);
  } else {
    const int gem = add_stone(column_x(4), row_y(4), 21, 0);
    PlayerProfile.stone_falling[kSlot][gem] = 1;
  }
  // Until everything has landed and every group of the shot is paid.
  frames(70);
  EXPECT_EQ(scored, c.scored);
  EXPECT_EQ(GameSession.combo_multiplier, c.multiplier);
  // The refills, seen in the last frame before the bar starts to fall.
  ASSERT_LT(last_score_frame, 220);
  int bar_at_219 = -1;
  for (const gamelevel::FrameRecord& r : level.records())
    if (r.game_frame == 219) bar_at_219 = r.timebar;
  EXPECT_EQ(bar_at_219, c.bar_after);
  // 50 frames without a score end the combo.
  frames(50);
  EXPECT_EQ(GameSession.combo_multiplier, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Scoring,
    ::testing::Values(
        ScoreCase{"a group of three pays 300 and raises the multiplier", {{3, 1, 2}, {4, 1, 2}}, 2, 5, {{300, 2}},
                  2, 230},
        ScoreCase{"the second group of a cascade counts double",
                  {{3, 1, 1}, {3, 2, 2}, {4, 1, 1}, {4, 2, 2}, {2, 1, 2}},
                  1,
                  5,
                  {{300, 1}, {600, 2}},
                  3,
                  260},
        ScoreCase{"a bomb pays 1000 on top of its group", {{3, 1, 2}, {4, 1, 12}}, 2, 5, {{1000, 2}, {300, 2}}, 2,
                  230},
        ScoreCase{"a colourer's 1000 count double", {{3, 1, 2}, {4, 1, 62}}, 2, 5, {{2000, 9}, {300, 2}}, 2, 230},
        ScoreCase{"granite that breaks pays 1000", {{5, 1, 73}}, 9, 5, {{1000, 8}}, 1, 200},
        ScoreCase{"granite a bomb takes pays nothing", {{2, 1, 2}, {3, 1, 12}, {3, 2, 71}}, 2, 4,
                  {{1000, 2}, {300, 2}}, 2, 230},
        ScoreCase{"a supergem firing its row pays 2000 and fills the bar", {{1, 1, 3}, {9, 2, 8}}, 0, -1,
                  {{2000, 7}}, 1, 380}),
                         params::Printed());

// A pause (a lost focus or a display change) holds the board: falling
// stones hang where they are, the cannon neither follows the mouse nor
// shoots, and the click on the pause overlay that resumes shoots nothing.
TEST_F(MainMode, WhilePausedTheBoardStandsStillAndNothingShoots) {
  play(2);
  build({});
  const int falling = add_stone(column_x(4), row_y(6), 3, 0);
  game.mouse_layout(StoneBoard.board_x + column_x(6), 300);
  for (int i = 0; i < 40 && !(StoneBoard.cannon_stone > 0 && StoneBoard.cooldown <= 1); ++i) frame();
  const int held = StoneBoard.cannon_stone;
  ASSERT_GT(held, 0);
  ASSERT_EQ(PlayerProfile.stone_falling[kSlot][falling], 1);

  AppState.pause_state = 1;
  const std::vector<Stone> before = board_stones();
  const int cannon_x = StoneBoard.cannon_x, game_frame = GameSession.game_frame;
  const int hanging_at = PlayerProfile.stone_y[kSlot][falling];
  game.mouse_layout(StoneBoard.board_x + column_x(1), 300);
  frames(30);
  EXPECT_EQ(board_stones(), before) << "nothing falls";
  EXPECT_EQ(StoneBoard.cannon_x, cannon_x) << "the cannon stays";
  EXPECT_EQ(StoneBoard.cannon_stone, held);
  EXPECT_EQ(GameSession.game_frame, game_frame);

  game.click();
  frame();
  EXPECT_EQ(AppState.pause_state, -1) << "the click resumes";
  EXPECT_EQ(StoneBoard.cannon_stone, held) << "and shoots nothing";
  EXPECT_EQ(board_stones(), before);
  frames(3);
  EXPECT_LT(PlayerProfile.stone_y[kSlot][falling], hanging_at) << "the board runs again";
  EXPECT_EQ(StoneBoard.cannon_stone, held);
  EXPECT_NE(StoneBoard.cannon_x, cannon_x) << "the cannon follows the mouse again";
}

TEST_F(MainMode, RefillsPastTheTopShowAsAFullBar) {
  play(2);
  build({{3, 1, 2}, {4, 1, 2}});
  GameSession.timebar = 375;
  ASSERT_GT(shoot(2, 5), 0);
  int top = 0;
  for (int i = 0; i < 60; ++i) {
    frame();
    top = std::max(top, GameSession.timebar);
  }
  EXPECT_EQ(top, 380) << "the group's 30 are cut back at the bar's update";
  EXPECT_EQ(scored, (std::vector<Scored>{{300, 2}}));
}

// ---------------------------------------------------------------------------
// The whole road of a main-mode level.

TEST_F(MainMode, TheLevelFileBecomesTheBoardTheCannonShootsInto) {
  const int l = 6;  // main-mode level file 5
  ASSERT_EQ(LevelCatalogue.level_ordinal[l], 5);
  level.enter(l);
  ASSERT_EQ(read_level_file(5).code.size(), 201u) << "a whole level file";
  std::vector<Stone> expected = fresh_board(5);
  std::vector<Stone> built = board_stones();
  for (Stone& s : built)
    if (s.type >= 61 && s.type <= 69) s.type = 61;
  std::sort(built.begin(), built.end());
  EXPECT_EQ(built, expected);
  EXPECT_EQ(StoneBoard.cannon_y, 80 + 618);
  EXPECT_EQ(StoneBoard.board_x, 150);

  level.close_difficulty();
  level.run_until([] { return GameSession.game_frame >= 151; }, 300);
  EXPECT_GT(StoneBoard.cannon_stone, 0) << "the first stone is made at frame 151";
  // A stone of the board is drawn at its place on the screen.
  const std::vector<Stone> now = board_stones();
  const Stone* top = nullptr;
  for (const Stone& s : now)
    if (s.type >= 1 && s.type <= 9 && (top == nullptr || s.y > top->y)) top = &s;
  ASSERT_NE(top, nullptr);
  const int px = StoneBoard.board_x + top->x, py = height() - top->y;
  level.step(1);
  const uint32_t with_stone = game.pixel(px, py);
  for (int s = 1; s <= STONE_ENTRIES; ++s)
    if (PlayerProfile.stone_x[kSlot][s] == top->x && PlayerProfile.stone_y[kSlot][s] == top->y)
      PlayerProfile.stone_flash[kSlot][s] = 0, PlayerProfile.stone_y[kSlot][s] = 2000;
  level.step(1);
  EXPECT_NE(game.pixel(px, py), with_stone);
}

TEST_F(MainMode, APlayedLevelIsWonOneStepAfterItsLastStoneWent) {
  const int l = 16;  // level file 13, one of the short ones
  ASSERT_EQ(LevelCatalogue.level_ordinal[l], 13);
  const LevelFile file = read_level_file(13);
  int colour_records = 0;
  for (int32_t c : file.code) colour_records += c >= 0 && c <= 8;
  PlayerProfile.items_removed[kSlot] = -1;
  play(l, 2);
  int shots = 0, cleared_at = 0;
  for (int i = 0; i < 20000 && GameSession.won_counter == 0; ++i) {
    if (stoneplayer::ready_to_shoot()) {
      const stoneplayer::Choice choice = stoneplayer::choose();
      game.mouse_layout(StoneBoard.board_x + column_x(choice.column), 300);
      game.click(choice.swap ? 2 : 1);
      shots += choice.swap ? 0 : 1;
    }
    level.step(1);
    if (StoneBoard.stones_left == 0 && cleared_at == 0) cleared_at = GameSession.game_frame;
  }
  ASSERT_EQ(GameSession.won_counter, 2) << shots << " shots";
  EXPECT_EQ(cleared_at, GameSession.game_frame) << "the step that counted no stone starts the win";
  EXPECT_EQ(PlayerProfile.items_removed[kSlot], colour_records) << "the colour stones of the level file";
  EXPECT_EQ(PlayerProfile.items_removed[kSlot], StonePreviews.colour_stones[13]);
  EXPECT_GT(PlayerProfile.score[kSlot], 0);
}

// ---------------------------------------------------------------------------
// The developer's F4 on a board in play.

TEST_F(MainMode, F4WinsABoardInPlayAndMovesThePlayerToTheEnd) {
  AppState.developer_mode = 1;
  play(2);
  level.step(20);
  const std::vector<Stone> board = board_stones();
  ASSERT_GT(board.size(), 10u);
  PlayerProfile.items_removed[kSlot] = 7;
  game.key(kF4, true);
  level.step(1);
  game.key(kF4, false);
  EXPECT_EQ(GameSession.won_counter, 2);
  EXPECT_EQ(PlayerProfile.highest_level[kSlot], 104);
  EXPECT_EQ(PlayerProfile.current_level[kSlot], 104);
  EXPECT_EQ(GameSession.selected_level, 104);
  for (int l = 1; l <= 103; ++l) ASSERT_EQ(PlayerProfile.level_stars[kSlot][l], 1) << l;
  EXPECT_EQ(PlayerProfile.level_stars[kSlot][104], 0);
  EXPECT_EQ(PlayerProfile.items_removed[kSlot], 7) << "not a cleared board";
  EXPECT_EQ(GameSession.running_level, 2);
  // The win runs over the board as it stands and ends on its own.
  level.run_until([] { return ScreenState.fade_state == 2; }, 800);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_MAP);
  EXPECT_EQ(PlayerProfile.level_stars[kSlot][2], 5) << "difficulty 3 within the first limit";
  EXPECT_EQ(PlayerProfile.highest_level[kSlot], 105) << "the win of the furthest level unlocks the next";
  EXPECT_EQ(PlayerProfile.level_unlock[kSlot][105], 1);
}

// ---------------------------------------------------------------------------
// A board left through the in-game menu.

struct LeftBoard {
  std::vector<Stone> stones;
  int seconds = 0, bar = 0, scroll = 0, base_line = 0;
  std::string profile;
};

// Plays level 2 for a while as a player who pressed play in the menu, then
// leaves through the in-game menu's main-menu button.
LeftBoard leave_level_2(Harness& game, gamelevel::GameLevel& level) {
  LeftBoard left;
  GameSession.play_started = 1;
  level.enter(2, 2);
  level.close_difficulty();
  for (int i = 0; i < 600 && GameSession.game_frame < 420; ++i) {
    if (stoneplayer::ready_to_shoot()) {
      game.mouse_layout(StoneBoard.board_x + column_x(stoneplayer::choose().column), 300);
      game.click();
    }
    level.step(1);
  }
  // A bar the shots have not filled, so that the resume shows it.
  GameSession.timebar = 260;
  // Wait for the board to settle so that the test's copy is the board that
  // is saved.
  level.run_until([] { return StoneBoard.settled == 1 && StoneBoard.cooldown == 0; }, 200);
  level.open_game_menu(true);
  left.stones = board_stones();
  left.seconds = PlayerProfile.level_seconds[kSlot];
  left.bar = GameSession.timebar;
  left.scroll = StoneBoard.scroll_left;
  left.base_line = StoneBoard.base_line;
  level.click_at(cx() + 110, cy() + 60);  // the main menu
  level.run_to_screen(SCREEN_MENU);
  left.profile = Harness::bytes_of(game.save_folder() / "players1.ppp");
  return left;
}

TEST(MainModeResume, ABoardLeftThroughTheMenuComesBackInTheSameRunAndAfterARestart) {
  LeftBoard left;
  {
    Harness game;
    game.full_screen(3, kSlot);
    ASSERT_TRUE(game.start());
    Settings.layered_background = 0;
    gamelevel::GameLevel level{game};
    left = leave_level_2(game, level);
    ASSERT_EQ(ScreenState.screen_id, SCREEN_MENU);
    ASSERT_GT(left.seconds, 2);
    ASSERT_LT(left.bar, 380);
    ASSERT_GT(left.stones.size(), 10u);
    // The shots have changed the board the level file gave.
    EXPECT_NE(left.stones, fresh_board(2));
    EXPECT_EQ(PlayerProfile.saved_game[kSlot], 1);
    ASSERT_EQ(left.profile.size(), 29100u + 3) << "the whole profile and the name \"Ana\"";
    EXPECT_EQ(left.profile[4 * 4], 1) << "the file marks the running level";

    // Back into the same level from the map: the board, the seconds and the
    // live bar go on.
    game.call([] { goto_screen(SCREEN_MAP, 0); });
    ASSERT_TRUE(level.run_to_screen(SCREEN_MAP));
    level.click_map_level(2);
    ASSERT_TRUE(level.run_to_screen(SCREEN_GAME));
    EXPECT_EQ(GameSession.running_level, 2);
    EXPECT_EQ(board_stones(), left.stones);
    EXPECT_EQ(StoneBoard.base_line, left.base_line);
    EXPECT_EQ(PlayerProfile.level_seconds[kSlot], left.seconds);
    EXPECT_EQ(GameSession.timebar, std::max(left.bar, 150));
    EXPECT_EQ(PlayerProfile.saved_game[kSlot], 0) << "the mark is used up";
  }
  {
    // The program started again with that profile.
    Harness game;
    game.full_screen(3, kSlot);
    game.write_save_file("players1.ppp", left.profile);
    ASSERT_TRUE(game.start());
    Settings.layered_background = 0;
    EXPECT_EQ(PlayerProfile.saved_game[kSlot], 1);
    EXPECT_EQ(PlayerProfile.current_level[kSlot], 2);
    gamelevel::GameLevel level{game};
    InputState.input_enabled = 1;
    GameSession.play_started = 1;  // Continue in the menu's play choice
    GameSession.selected_level = 2;
    level.reenter(false);
    EXPECT_EQ(board_stones(), left.stones);
    EXPECT_EQ(StoneBoard.base_line, left.base_line);
    EXPECT_EQ(PlayerProfile.level_seconds[kSlot], left.seconds);
    level.close_difficulty();
    EXPECT_EQ(GameSession.timebar, 150) << "after a restart the bar comes back at 150";
  }
}

TEST(MainModeResume, AQuitDialogInPlaceOfTheDifficultyDialogLeavesTheResumedLevelItsBar) {
  std::string profile;
  {
    Harness game;
    game.full_screen(3, kSlot);
    ASSERT_TRUE(game.start());
    Settings.layered_background = 0;
    gamelevel::GameLevel level{game};
    profile = leave_level_2(game, level).profile;
  }
  // The program started again, the level resumed from the map.
  Harness game;
  game.full_screen(3, kSlot);
  game.write_save_file("players1.ppp", profile);
  ASSERT_TRUE(game.start());
  Settings.layered_background = 0;
  gamelevel::GameLevel level{game};
  InputState.input_enabled = 1;
  GameSession.play_started = 1;
  game.call([] { goto_screen(SCREEN_MAP, 0); });
  ASSERT_TRUE(level.run_to_screen(SCREEN_MAP));
  level.click_map_level(2);
  ASSERT_TRUE(level.run_to_screen(SCREEN_GAME));
  ASSERT_GT(board_stones().size(), 10u) << "resumed";
  level.run_until([] { return PopupState.id == POPUP_DIFFICULTY; }, 60);
  // The window's close button: the quit dialog takes the difficulty
  // dialog's place, and the player stays; the difficulty dialog comes back
  // and is closed.
  game.close_request();
  level.step(1);
  ASSERT_EQ(PopupState.id, POPUP_QUIT);
  level.run_until([] { return PopupState.level == 16; }, 20);
  level.click_at(cx() - 110, cy() + 200);  // no
  ASSERT_EQ(PopupState.id, POPUP_DIFFICULTY);
  // An empty bar would lose the level under the open dialog.
  level.step(150);
  EXPECT_EQ(GameSession.lost_counter, 0) << "lost under the difficulty dialog";
  EXPECT_EQ(GameSession.timebar, 150);
  level.close_difficulty();
  level.run_until([] { return GameSession.game_frame >= 230 || GameSession.lost_counter > 0; }, 300);
  EXPECT_EQ(GameSession.lost_counter, 0) << "lost at frame " << GameSession.game_frame << ", before the bar ran";
  EXPECT_EQ(GameSession.game_frame, 230);
  EXPECT_NEAR(GameSession.timebar, 150, 3) << "the bar of a level resumed after a restart, run for 10 frames";
}

}  // namespace
