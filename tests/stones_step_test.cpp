// The main mode's board step through the real routines: falling and landing,
// groups, bombs made from groups, chains, shake, scrolling and the floor code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/step.h"
#include "services/effects.h"
#include "services/profiles.h"
#include "tests/support/stonerig.h"

namespace {

using stonerig::column_x;
using stonerig::Lines;
using stonerig::Rig;
using stonerig::row_y;

// Only the lines of one frame.
Lines of_frame(const Lines& lines, int frame) {
  Lines out;
  const std::string tag = "f" + std::to_string(frame) + " ";
  for (const std::string& l : lines)
    if (l.rfind(tag, 0) == 0) out.push_back(l);
  return out;
}

TEST(StoneStep, AShotStoneFallsTwelveAFrameAndLandsOnTheFloor) {
  Rig rig;
  rig.place(0, 1, 2);  // a colour for the cannon
  rig.aim(5);
  ASSERT_TRUE(rig.ready());
  ASSERT_EQ(StoneBoard.cannon_x, 150 + column_x(5));
  rig.clear_log();
  const int shot = rig.shoot(2, 5);
  ASSERT_EQ(shot, 12);
  const int f = rig.frame();
  EXPECT_EQ(rig.y(shot), 680 - 12);  // from the cannon's hold, one step down
  EXPECT_EQ(rig.x(shot), column_x(5));
  rig.frames(1);
  EXPECT_EQ(rig.y(shot), 680 - 24);
  rig.frames(44);
  // 44 steps after the shot the height is 152, inside [128, 164).
  EXPECT_EQ(rig.events(), (Lines{
                              "f" + std::to_string(f) + " e12 falls",
                              "f" + std::to_string(f) + " sfx 8",
                              "f" + std::to_string(f + 1) + " e13 new 2 at 396,680",
                              "f" + std::to_string(f + 44) + " e12 lands 396,152",
                              "f" + std::to_string(f + 44) + " sfx 23",
                          }));
  EXPECT_EQ(rig.falling(shot), 0);
  EXPECT_EQ(StoneBoard.fall_time[shot], 0);
}

TEST(StoneStep, ThreeOfAColourVanishWithTheirBarAndShake) {
  Rig rig;
  rig.place(4, 1, 3);  // e11
  rig.place(5, 1, 3);  // e12
  rig.place(9, 1, 5);  // e13, far away
  const int falling = rig.drop(6, 224, 3);  // e14
  rig.steps(7);
  // Lands in step 7 (224 - 6 x 12 = 152), the group of three goes at once.
  EXPECT_EQ(of_frame(rig.events(), 7), (Lines{
                                           "f7 bar +30",
                                           "f7 e11 gone",
                                           "f7 e12 gone",
                                           "f7 e14 gone",
                                           "f7 sfx 2",
                                           "f7 sfx 19",
                                           "f7 sfx 23",
                                       }));
  EXPECT_EQ(GameSession.timebar, 130);
  EXPECT_EQ(rig.type(falling), 0);
  // Centre (546, 152): the floor under it is 72 away, the far stone 216.
  EXPECT_EQ(rig.shake(6), 20);           // floor of column 5, d = 72: trunc(128 x 0.2) capped at 20
  EXPECT_EQ(rig.shake(7), 19);           // floor of column 6, d = 101
  EXPECT_EQ(rig.shake(8), 8);            // floor of column 7, d = 160
  EXPECT_EQ(rig.shake(1), 0);            // floor of column 0, far away
  EXPECT_EQ(rig.shake(13), 0);           // d = 288
  EXPECT_EQ(StoneBoard.stones_left, 4);  // counted before the removal
  rig.steps(1);
  EXPECT_EQ(StoneBoard.stones_left, 1);
}

TEST(StoneStep, TwoStonesAreNoGroup) {
  Rig rig;
  rig.place(4, 1, 3);
  const int s = rig.drop(5, 152 + 12, 3);
  rig.steps(3);
  EXPECT_EQ(rig.events(), (Lines{"f2 e12 lands 396,152", "f2 sfx 23"}));
  EXPECT_EQ(rig.type(s), 3);
  EXPECT_EQ(GameSession.timebar, 100);
}

TEST(StoneStep, FiveInARowMakeABombFromTheFirstMemberInTheShotColumn) {
  Rig rig;
  for (int col = 0; col <= 4; ++col) rig.place(col, 1, 3);  // e11..e15
  ASSERT_TRUE(rig.ready());                                 // e16 held
  rig.clear_log();
  const int shot = rig.shoot(3, 4);                          // lands on e15
  ASSERT_EQ(shot, 16);
  rig.frames(45);
  const Lines log = rig.events();
  Lines landing;
  for (const std::string& l : log)
    if (l.find("gone") != std::string::npos || l.find("type") != std::string::npos ||
        l.find("bar") != std::string::npos || l.find("sfx 33") != std::string::npos)
      landing.push_back(l.substr(l.find(' ') + 1));
  // Six members; e15 stands in the shot column before the shot stone does.
  EXPECT_EQ(landing, (Lines{"bar +60", "e11 gone", "e12 gone", "e13 gone", "e14 gone", "e15 type 3>13", "e16 gone",
                            "sfx 33"}));
  EXPECT_EQ(rig.type(15), 13);
  // Its flame follows it.
  int flames = 0;
  for (int e = 1; e <= EFFECT_SLOTS; ++e)
    if (EffectPool.kind[e] == 883 && EffectPool.follow_cell[e] == 15) ++flames;
  EXPECT_EQ(flames, 1);
}

TEST(StoneStep, GroupsOfFiveOrSixMakeABombOnlyInTheShotColumn) {
  struct Case {
    int members;
    bool in_shot_column;
    bool bomb;
  } cases[] = {{3, true, false}, {4, true, false}, {5, true, true}, {6, true, true}, {5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.members << " members, shot column " << c.in_shot_column);
    Rig rig;
    for (int col = 0; col < c.members - 1; ++col) rig.place(col, 1, 4);
    StoneBoard.shot_x = c.in_shot_column ? column_x(c.members - 1) : column_x(9);
    const int s = rig.drop(c.members - 1, 164, 4);
    rig.steps(2);
    int bombs = 0, colour = 0;
    for (int e = 11; e <= s; ++e) {
      bombs += rig.type(e) == 14;
      colour += rig.type(e) == 4;
    }
    EXPECT_EQ(bombs, c.bomb ? 1 : 0);
    EXPECT_EQ(colour, 0);
    EXPECT_EQ(rig.type(s), c.bomb ? 14 : 0) << "the landed stone stands in the chosen column";
  }
}

TEST(StoneStep, AChainedStoneLosesOneChainAndStays) {
  Rig rig;
  const int one = rig.place(4, 1, 3, 1);    // one chain
  const int two = rig.place(5, 1, 3, 2);    // two chains
  rig.drop(6, 164, 3);
  rig.steps(2);
  EXPECT_EQ(rig.type(one), 3);
  EXPECT_EQ(rig.chains(one), 0);
  EXPECT_EQ(rig.type(two), 3);
  EXPECT_EQ(rig.chains(two), 1);
  Lines f2 = of_frame(rig.events(), 2);
  EXPECT_NE(std::find(f2.begin(), f2.end(), "f2 sfx 15"), f2.end()) << "the chain sound";
  EXPECT_NE(std::find(f2.begin(), f2.end(), "f2 bar +30"), f2.end());
  EXPECT_NE(std::find(f2.begin(), f2.end(), "f2 e13 gone"), f2.end());

  // The next group takes the last chain of one and the second of the other.
  rig.drop(6, 164, 3);
  rig.steps(2);
  EXPECT_EQ(rig.type(one), 0);
  EXPECT_EQ(rig.type(two), 3);
  EXPECT_EQ(rig.chains(two), 0);
  rig.place(7, 1, 3);
  rig.drop(6, 164, 3);
  rig.steps(2);
  EXPECT_EQ(rig.type(two), 0) << "two chains take three groups";
}

TEST(StoneStep, BreakChainSaysWhetherAChainCameOff) {
  Rig rig;
  const int plain = rig.place(0, 1, 1);
  const int chained = rig.place(1, 1, 1, 3);  // chains value 3 sets flags 1 and 2
  EXPECT_EQ(break_chain(plain), 1);
  EXPECT_EQ(break_chain(chained), 0);
  EXPECT_EQ(rig.chains(chained), 1);
  EXPECT_EQ(break_chain(chained), 0);
  EXPECT_EQ(break_chain(chained), 1);
}

TEST(StoneStep, AGroupOfSevenShakesEveryStone) {
  Rig rig;
  for (int col = 0; col <= 5; ++col) rig.place(col, 1, 4);
  const int far = rig.place(9, 1, 6);
  rig.drop(6, 164, 4);
  rig.steps(2);
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(rig.shake(s), 30) << "floor " << s;
  EXPECT_EQ(rig.shake(far), 30);
}

TEST(StoneStep, ACascadeRemovesTheGroupThatTheFallingStoneCompletes) {
  Rig rig;
  rig.place(0, 1, 2);  // e11
  rig.place(1, 1, 2);  // e12
  rig.place(2, 1, 1);  // e13
  rig.place(3, 1, 1);  // e14
  rig.place(2, 2, 2);  // e15, on e13
  rig.drop(4, 164, 1); // e16
  rig.steps(12);
  Lines removals;
  for (const std::string& l : rig.events())
    if (l.find("gone") != std::string::npos || l.find("bar") != std::string::npos ||
        l.find("falls") != std::string::npos || l.find("lands") != std::string::npos)
      removals.push_back(l);
  EXPECT_EQ(removals, (Lines{
                          "f2 bar +30", "f2 e13 gone", "f2 e14 gone", "f2 e16 gone",
                          "f3 e15 falls",
                          // 224 down to 152 in six steps.
                          "f9 bar +30", "f9 e11 gone", "f9 e12 gone", "f9 e15 gone",
                      }));
}

TEST(StoneStep, StonesFallOneAfterTheOtherFromTheBottomUp) {
  Rig rig;
  const int bottom = rig.place(3, 1, 1);
  const int middle = rig.place(3, 2, 2);
  const int top = rig.place(3, 3, 3);
  rig.steps(1);
  PlayerProfile.stone_type[1][bottom] = 0;
  rig.clear_log();
  rig.steps(1);
  EXPECT_EQ(rig.falling(middle), 1);
  EXPECT_EQ(rig.falling(top), 0) << "the stone below it was still there at the support test";
  rig.steps(1);
  EXPECT_EQ(rig.falling(top), 1);
  rig.steps(12);
  EXPECT_EQ(rig.y(middle), row_y(1));
  EXPECT_EQ(rig.y(top), row_y(2));
  EXPECT_EQ(rig.falling(top), 0);
}

TEST(StoneStep, LandingOnAStillFallingStonePausesOneStep) {
  Rig rig;
  // The upper stone comes first in entry order and lands on the lower one
  // before that one moves on.
  const int upper = rig.drop(3, 380, 2);
  const int lower = rig.drop(3, 300, 1);
  rig.steps(1);
  EXPECT_EQ(rig.falling(upper), 0);
  EXPECT_EQ(rig.y(upper), 372);
  EXPECT_EQ(rig.y(lower), 288);
  rig.steps(1);
  EXPECT_EQ(rig.falling(upper), 1) << "the stone below it had moved on";
  EXPECT_EQ(rig.y(upper), 360);
  EXPECT_EQ(rig.falling(lower), 1);
}

TEST(StoneStep, EveryFallingStoneSettlesOnTheGridABombOfColourTwoToo) {
  struct Case {
    int type, start;
    int height_after;
  } cases[] = {
      {13, 206, 152},  // snapped onto the floor row
      {12, 206, 152},
      {3, 170, 224},   // pushed out of the stone at 152, then lands on it
      {12, 170, 224},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << c.start);
    Rig rig;
    if (c.start == 170) rig.place(3, 1, 5);
    const int s = rig.drop(3, c.start, c.type);
    rig.steps(8);
    EXPECT_EQ(rig.y(s), c.height_after);
    rig.steps(1);
    EXPECT_EQ(StoneBoard.settled, 1) << "it rests where it landed";
  }
}

// A stone that falls while the stack scrolls lands 4 px at a time off the
// heights it started from; it still comes to rest on the grid, the board
// scrolls back once it is settled, and stones landing on it group with it.
TEST(StoneStep, ABombOfColourTwoFallingDuringAScrollRestsOnTheGridAndGroups) {
  Rig rig;
  const int colours[8] = {0, 1, 3, 1, 3, 1, 3, 1};
  for (int row = 1; row <= 7; ++row) rig.place(0, row, colours[row]);  // top at 584
  rig.steps(1);
  ASSERT_EQ(StoneBoard.scroll_left, 68);
  const int bomb = rig.drop(7, 400, 12);
  rig.steps(30);
  const int floor = rig.at(7, StoneBoard.base_line);
  ASSERT_GT(floor, 0);
  EXPECT_EQ(rig.falling(bomb), 0);
  EXPECT_EQ(rig.y(bomb), rig.y(floor) + 72) << "on the row above the moved floor";
  EXPECT_EQ(StoneBoard.settled, 1);

  // Two stones of colour 2 on top: the three vanish together.
  const int a = rig.drop(7, rig.y(bomb) + 150, 2);
  rig.steps(8);
  const int b = rig.drop(7, rig.y(a) + 150, 2);
  rig.steps(8);
  EXPECT_EQ(rig.type(a), 0);
  EXPECT_EQ(rig.type(b), 0);
  EXPECT_EQ(rig.type(bomb), 0) << "the bomb went with its group";
}

TEST(StoneStep, StonesFallingOutOfTheBandAreDeleted) {
  struct Case {
    int height;
    bool kept;
  } cases[] = {{805, false}, {800, true}, {-395, true}, {-401, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    Rig rig(false);  // no floor, so nothing stops them
    const int s = rig.drop(2, c.height, 4);
    rig.steps(1);
    EXPECT_EQ(rig.type(s) != 0, c.kept);
  }
}

TEST(StoneStep, ATallStackScrollsDownAndBackUp) {
  Rig rig;
  const int colours[8] = {0, 1, 2, 1, 2, 1, 3, 3};
  for (int row = 1; row <= 7; ++row) rig.place(0, row, colours[row]);  // e11..e17, top at 584
  rig.steps(1);
  EXPECT_EQ(rig.events(), (Lines{"f1 scroll down"}));
  EXPECT_EQ(StoneBoard.base_line, 76);
  rig.steps(17);
  EXPECT_EQ(StoneBoard.scroll_left, 0);
  EXPECT_EQ(StoneBoard.base_line, 8);
  EXPECT_EQ(rig.y(1), 8) << "the floor row moves too";
  EXPECT_EQ(rig.y(17), 512);
  rig.steps(5);
  EXPECT_EQ(StoneBoard.base_line, 8) << "512 is not above the threshold";

  // A third stone of colour 3 clears the top; the stack then sits below 440.
  rig.clear_log();
  rig.drop(0, 700, 3);
  rig.steps(10);
  rig.steps(1);
  Lines scroll;
  for (const std::string& l : rig.events())
    if (l.find("scroll") != std::string::npos || l.find("bar") != std::string::npos) scroll.push_back(l);
  // 700 - 9 x 12 = 592 lands in the tenth step; the next one is settled.
  EXPECT_EQ(scroll, (Lines{"f33 bar +30", "f34 scroll up"}));
  rig.steps(17);
  EXPECT_EQ(StoneBoard.base_line, 80);
  EXPECT_EQ(rig.y(1), 80);
  EXPECT_EQ(rig.y(15), row_y(5));
}

TEST(StoneStep, AScrollWaitsForASettledBoardAndMovesOnlyRestingStones) {
  Rig rig;
  for (int row = 1; row <= 7; ++row) rig.place(0, row, row % 2 + 1);
  const int falling = rig.drop(5, 700, 4);
  rig.steps(1);
  EXPECT_EQ(StoneBoard.scroll_left, 0) << "something falls";
  // From 700 it reaches 160 in step 46 and lands; the scroll starts in the
  // step after.
  rig.steps(45);
  ASSERT_EQ(rig.falling(falling), 0);
  EXPECT_EQ(StoneBoard.scroll_left, 0);
  rig.steps(1);
  EXPECT_EQ(StoneBoard.scroll_left, 68);
  const int before = rig.drop(7, 400, 5);
  rig.steps(1);
  EXPECT_EQ(rig.y(before), 388) << "a falling stone moves by its fall alone";
  EXPECT_EQ(StoneBoard.scroll_left, 64) << "a started scroll runs on while stones fall";
}

TEST(StoneStep, FloorCodeStonesAboveTheFloorLineTakeTheHeldColour) {
  struct Case {
    int held_type;  // -1: no held stone
    int becomes;
  } cases[] = {{-1, 1}, {5, 5}, {0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held_type);
    Rig rig;
    rig.place(2, 1, 2);
    rig.place(2, 2, 3);
    const int code9 = rig.place(2, 3, STONE_FLOOR);
    const int on_floor = rig.place(4, 0, STONE_FLOOR);  // a second floor stone at floor height
    if (c.held_type >= 0) {
      StoneBoard.cannon_stone = rig.place(9, 8, c.held_type == 0 ? 7 : c.held_type);  // made at the cannon
      PlayerProfile.stone_type[1][StoneBoard.cannon_stone] = c.held_type;
    }
    rig.steps(1);
    EXPECT_EQ(rig.type(code9), c.becomes);
    EXPECT_EQ(rig.type(on_floor), STONE_FLOOR);
    EXPECT_EQ(StoneBoard.stones_left, 2) << "the floor-type stone was not counted yet";
  }
}

TEST(StoneStep, TheHeldStoneStaysAtTheCannonAndTheArrowsFollowTheAim) {
  Rig rig;
  const int held = rig.place(3, 4, 2);
  StoneBoard.cannon_stone = held;
  StoneBoard.cannon_x = 400;
  StoneBoard.target_x = 474;
  rig.steps(3);
  EXPECT_EQ(rig.x(held), 400 - 150);
  EXPECT_EQ(rig.y(held), StoneBoard.cannon_y - 18);
  EXPECT_EQ(rig.falling(held), 0);
  EXPECT_EQ(StoneBoard.aim_x, 474 - 150);
  EXPECT_EQ(StoneBoard.stones_left, 0) << "neither floor nor held stone counts";
}

}  // namespace
