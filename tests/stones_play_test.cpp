// Sample levels played to the end through the mode's frame: a simple player
// aims and clicks as a person would, and every stone goes, so the generated
// levels can be won by the rules of the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/body.h"
#include "frame/display.h"
#include "gameplay/levels.h"
#include "gameplay/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/cannon.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/level.h"
#include "platform/file.h"
#include "services/profiles.h"
#include "tests/support/harness.h"
#include "tests/support/stonerig.h"

namespace {

using stonerig::column_x;
using stonerig::Rig;

// A player who looks at the settled board before each shot.
class Player {
 public:
  // The column to shoot the held colour into and whether to swap first.
  struct Choice {
    int column = 0;
    bool swap = false;
  };

  Choice choose() const {
    const int held = StoneBoard.cannon_stone;
    const int c = PlayerProfile.stone_type[1][held], n = StoneBoard.next_colour;
    int best_col = 0, best = -1000, best_next = -1000;
    for (int col = 0; col < 10; ++col) {
      const int v = value(col, c);
      if (v > best) best = v, best_col = col;
      best_next = std::max(best_next, value(col, n));
    }
    // Swap when the preview colour would clear a group and the held one not.
    if (best < 300 && best_next >= 300 && n != c) return {best_col, true};
    return {best_col, false};
  }

 private:
  static int type(int s) { return PlayerProfile.stone_type[1][s]; }
  static int x(int s) { return PlayerProfile.stone_x[1][s]; }
  static int y(int s) { return PlayerProfile.stone_y[1][s]; }
  static bool is_board_stone(int s) { return type(s) > 0 && s != StoneBoard.cannon_stone; }

  static int at(int bx, int h) {
    for (int s = 1; s <= STONE_ENTRIES; ++s)
      if (is_board_stone(s) && x(s) == bx && y(s) == h) return s;
    return 0;
  }

  // Stones of colour c touching (bx, h) and their own touching stones.
  static int group_with(int bx, int h, int c) {
    std::vector<int> seen;
    std::vector<std::pair<int, int>> todo = {{bx - 72, h}, {bx + 72, h}, {bx, h - 72}};
    while (!todo.empty()) {
      auto [px, py] = todo.back();
      todo.pop_back();
      const int s = at(px, py);
      if (s == 0 || stone_colour(type(s)) != c) continue;
      bool known = false;
      for (int k : seen) known |= k == s;
      if (known) continue;
      seen.push_back(s);
      todo.push_back({px - 72, py});
      todo.push_back({px + 72, py});
      todo.push_back({px, py - 72});
      todo.push_back({px, py + 72});
    }
    return 1 + static_cast<int>(seen.size());
  }

  static int value(int col, int c) {
    if (c < 1 || c > 9) return -1000;
    const int bx = column_x(col);
    int top = 0;
    for (int s = 1; s <= STONE_ENTRIES; ++s)
      if (is_board_stone(s) && x(s) == bx && (top == 0 || y(s) > y(top))) top = s;
    const int landing = (top ? y(top) : StoneBoard.base_line) + 72;
    if (landing > 620) return -900;  // too close to the cannon
    const int size = group_with(bx, landing, c);
    int v = size >= 3 ? 300 + size : 100 * (size - 1);
    if (top && type(top) >= 71 && type(top) <= 73) v += 150;  // crack the granite
    if (top && type(top) >= 21 && type(top) <= 29) v -= 50;   // do not bury a supergem
    return v - (landing - StoneBoard.base_line) / 72;        // keep the stacks low
  }
};

class PlayedLevels : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    const std::filesystem::path folder = harness::shared_sample_data();
    ASSERT_FALSE(folder.empty());
    SetProgramFolder(folder);
    LevelCatalogue = LevelCatalogueRecord{};
    init_levels();
  }
  void TearDown() override { SetProgramFolder({}); }
};

TEST_P(PlayedLevels, EveryStoneGoes) {
  int level = 0;
  for (int l = 1; l <= 105 && level == 0; ++l)
    if (LevelCatalogue.level_kind[l] == LevelKind.stone && LevelCatalogue.level_ordinal[l] == GetParam()) level = l;
  ASSERT_GT(level, 0);
  Rig rig(false);
  GameSession.selected_level = level;
  load_kalder_level();
  clear_firebows();
  StoneBoard.glint_x = -317;
  GameSession.game_frame = 0;
  const Player player;
  int shots = 0, frame = 0;
  for (; frame < 60000 && !(StoneBoard.stones_left == 0 && GameSession.game_frame > 100); ++frame) {
    const bool ready = GameSession.game_frame > 150 && StoneBoard.cannon_stone > 0 && StoneBoard.cooldown <= 1 &&
                       StoneBoard.settled == 1 && StoneBoard.scroll_left == 0;
    if (ready) {
      const Player::Choice choice = player.choose();
      InputState.mouse_x = StoneBoard.board_x + column_x(choice.column);
      if (choice.swap) {
        InputState.mouse_hit_2 = 1;
      } else {
        InputState.mouse_hit_1 = 1;
        ++shots;
      }
    }
    rig.frames(1);
  }
  EXPECT_EQ(StoneBoard.stones_left, 0) << "after " << frame << " frames and " << shots << " shots";
  RecordProperty("shots", shots);
}

// By level file: the first, the first with chains, supergems, granite and
// colourers, three with tall columns, the longest ones and the last.
INSTANTIATE_TEST_SUITE_P(SampleLevels, PlayedLevels, ::testing::Values(1, 5, 9, 13, 17, 24, 31, 45, 61, 66, 74, 84));

}  // namespace
