// Sample levels played to the end through the mode's frame: a simple player
// aims and clicks as a person would, and every stone goes, so the generated
// levels can be won by the rules of the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/cannon.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/level.h"
#include "platform/file.h"
#include "services/levels.h"
#include "services/profiles.h"
#include "tests/support/harness.h"
#include "tests/support/params.h"
#include "tests/support/stoneplayer.h"
#include "tests/support/stonerig.h"

namespace {

using stonerig::column_x;
using stonerig::Rig;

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
  int shots = 0, frame = 0;
  for (; frame < 60000 && !(StoneBoard.stones_left == 0 && GameSession.game_frame > 100); ++frame) {
    if (stoneplayer::ready_to_shoot()) {
      const stoneplayer::Choice choice = stoneplayer::choose();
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
INSTANTIATE_TEST_SUITE_P(SampleLevels, PlayedLevels, ::testing::Values(1, 5, 9, 13, 17, 24, 31, 45, 61, 66, 74, 84),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

}  // namespace
