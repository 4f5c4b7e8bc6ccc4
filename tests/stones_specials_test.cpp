// Bombs, colourers, granite and supergems with their fire bows, through the
// board step and the fire-bow pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/records.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/firebows.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/step.h"
#include "services/effects.h"
#include "services/profiles.h"
#include "tests/support/stonerig.h"

namespace {

using stonerig::column_x;
using stonerig::Lines;
using stonerig::Rig;
using stonerig::row_y;

// The sounds of the last frame logged, as ids.
std::vector<int> sounds(const Lines& lines, int frame) {
  std::vector<int> ids;
  // The space after the frame number keeps frame 2 from also matching the lines of frame 20.
  const std::string tag = "f" + std::to_string(frame) + " sfx ";
  for (const std::string& l : lines)
    if (l.rfind(tag, 0) == 0) ids.push_back(std::stoi(l.substr(tag.size())));
  return ids;
}

// Counts over the whole pool, so effects left from earlier steps are included unless the pool was
// cleared first.
int effects_of_kind(int kind) {
  int n = 0;
  for (int e = 1; e <= EFFECT_SLOTS; ++e) n += EffectPool.kind[e] == kind;
  return n;
}

// The shot joins the chained stone and the bomb, type 12 being a bomb of colour 2, into a group of
// three. The blast takes stones up to 144 away, two columns or two rows, and stops short of the
// diagonal at 160.
TEST(StoneSpecials, ABombInAVanishingGroupClearsItsRadiusButNotTheGroup) {
  Rig rig;
  const int chained = rig.place(3, 1, 2, 1);  // a group member that keeps its place
  const int bomb = rig.place(4, 1, 12);
  const int on_bomb = rig.place(4, 2, 5);     // 72 away
  const int two_up = rig.place(4, 3, 9);      // 144
  const int right = rig.place(6, 1, 6);       // 144
  const int right_up = rig.place(6, 2, 8);    // 160
  const int far = rig.place(7, 1, 7);         // 216
  const int granite = rig.place(2, 1, 71);    // 144
  const int supergem = rig.place(3, 2, 21);   // 101
  const int on_granite = rig.place(2, 2, 4);  // 160
  // Row 1 is at 152, so a stone dropped at 164 lands within the two steps that follow.
  const int shot = rig.drop(5, 164, 2);
  rig.steps(2);

  for (int s : {bomb, on_bomb, two_up, right, granite, shot}) EXPECT_EQ(rig.type(s), 0) << "entry " << s;
  // This stone is 72 from the bomb, well in reach. It loses its chain as a member of the group and
  // must not be destroyed by the blast as well.
  EXPECT_EQ(rig.type(chained), 2) << "group members are not touched by the blast";
  EXPECT_EQ(rig.chains(chained), 0);
  EXPECT_EQ(rig.type(right_up), 8);
  EXPECT_EQ(rig.type(far), 7);
  EXPECT_EQ(rig.type(supergem), 21) << "supergems stay";
  EXPECT_EQ(rig.type(on_granite), 4);
  EXPECT_EQ(sounds(rig.events(), 2), (std::vector<int>{2, 15, 19, 23, 57}));
  EXPECT_EQ(effects_of_kind(868), 0) << "granite goes without chips";
  EXPECT_EQ(effects_of_kind(9999), 1) << "one explosion";
  // Entries 1 to 10 are the floor stones, so the shake also reaches stones outside the blast.
  for (int s = 1; s <= 10; ++s) EXPECT_EQ(rig.shake(s), 40) << "an explosion shakes everything";
  EXPECT_EQ(GameSession.timebar, 130);
}

// Only the first bomb belongs to the group; the others go off because a blast reaches them, all
// within the same two steps. Column 8 is 144 from the third bomb and goes, column 9 is 216 away
// and stays.
TEST(StoneSpecials, BombsInReachSetEachOtherOff) {
  Rig rig;
  rig.place(1, 1, 1);
  const int first = rig.place(2, 1, 11);
  const int second = rig.place(4, 1, 15);  // 144 from the first
  const int third = rig.place(6, 1, 17);   // 144 from the second, 288 from the first
  const int near_third = rig.place(7, 1, 3);
  const int two_from_third = rig.place(8, 1, 5);
  const int out_of_reach = rig.place(9, 1, 6);
  rig.drop(0, 164, 1);
  rig.steps(2);
  for (int s : {first, second, third, near_third, two_from_third}) EXPECT_EQ(rig.type(s), 0) << "entry " << s;
  EXPECT_EQ(rig.type(out_of_reach), 6);
  EXPECT_EQ(effects_of_kind(9999), 3);
  // A flag and not a count: it is 1 although three bombs went off.
  EXPECT_EQ(StoneBoard.explosion, 1);
}

// A colourer reaches further than a bomb: the stones at 160 are painted, while those at 203 and
// 216 are not. A painted bomb stays a bomb, its type being 10 plus the colour, so 19 becomes 14.
TEST(StoneSpecials, AColourerPaintsItsFiveByFiveWithoutTheCorners) {
  Rig rig;
  rig.place(3, 1, 4);
  const int colourer = rig.place(4, 1, 64);
  struct Around {
    int col, row, type, after;
  } around[] = {
      {4, 2, 1, 4},    // 72
      {3, 2, 2, 4},    // 101
      {6, 1, 19, 14},  // a bomb of colour 9 becomes one of colour 4
      {6, 2, 3, 4},    // 160
      {2, 1, 5, 4},    // 144
      {2, 2, 6, 4},    // 160
      {2, 3, 7, 7},    // a corner: 203
      {4, 3, 8, 4},    // 144
      {7, 1, 8, 8},    // 216
      {3, 3, 71, 71},  // granite is not painted
  };
  std::vector<int> entries;
  for (const Around& a : around) entries.push_back(rig.place(a.col, a.row, a.type));
  rig.drop(5, 164, 4);
  rig.steps(2);
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(rig.type(entries[i]), around[i].after) << "column " << around[i].col << " row " << around[i].row;
  EXPECT_EQ(rig.type(colourer), 0);
  // Seven of the ten stones change; the corner, the one three columns away and the granite get no
  // flash.
  EXPECT_EQ(effects_of_kind(814), 7) << "one hit flash per painted stone";
  const std::vector<int> ids = sounds(rig.events(), 2);
  EXPECT_TRUE(std::count(ids.begin(), ids.end(), 17) == 1 && std::count(ids.begin(), ids.end(), 57) == 1);
}

// A colourer's blast is drawn in its colour and passes like a bomb's: its
// particles belong to the families of that colour and leave the pool.
TEST(StoneSpecials, AColourersBlastShowsItsColourAndLeavesThePool) {
  for (int m = 1; m <= 9; ++m) {
    SCOPED_TRACE(testing::Message() << "colour " << m);
    Rig rig;
    rig.place(3, 1, m);
    rig.place(4, 1, 60 + m);
    rig.drop(5, 164, m);
    // Emptied just before the steps, so that what is counted afterwards comes from the landing and
    // the blast.
    clear_effects();
    rig.steps(2);
    ASSERT_EQ(StoneBoard.explosion, 1);
    EXPECT_EQ(effects_of_kind(980 + m), 1) << "the coloured ring";
    FrameClock.fps = 50;
    // Only the effects are advanced here, not the board, so no new blast can refill the pool while
    // it drains.
    for (int f = 0; f < 200; ++f) {
      FrameClock.frame_count += 1;
      draweff();
    }
    int left = 0;
    for (int e = 1; e <= EFFECT_SLOTS; ++e) left += EffectPool.kind[e] != 0;
    EXPECT_EQ(left, 0) << "every particle of the blast has run its course";
  }
}

// Each impact raises the granite's type by one, and one more after 73 removes it: 71 goes to 72,
// then 73, then 0. Starting from a later type just needs fewer impacts.
TEST(StoneSpecials, GraniteCracksUnderEachImpactAndBreaks) {
  struct Case {
    int type, impacts;
  } cases[] = {{71, 3}, {72, 2}, {73, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Rig rig;
    const int granite = rig.place(3, 1, c.type);
    for (int i = 1; i <= c.impacts; ++i) {
      SCOPED_TRACE(i);
      const int s = rig.drop(3, 296, 5);
      rig.steps(7);  // 296 reaches the landing window above the granite in step 7
      const std::vector<int> ids = sounds(rig.events(), rig.frame());
      const bool breaks = i == c.impacts;
      // Sound 69 comes with each impact, and 70 is added only when the granite breaks.
      EXPECT_EQ(ids, breaks ? (std::vector<int>{23, 69, 70}) : (std::vector<int>{23, 69}));
      EXPECT_EQ(rig.type(granite), breaks ? 0 : c.type + i);
      EXPECT_EQ(rig.y(s), row_y(2));
      PlayerProfile.stone_type[1][s] = 0;  // clear the way for the next impact
    }
    EXPECT_GE(effects_of_kind(868), 30) << "the break throws the large chips";
  }
}

// A supergem fires only from the floor row. At rest on another stone it keeps its type and sends
// no bow.
TEST(StoneSpecials, ASupergemLandingOnAStoneDoesNothing) {
  Rig rig;
  const int below = rig.place(4, 1, 3);
  const int gem = rig.drop(4, 236, 25);
  rig.steps(2);
  EXPECT_EQ(rig.type(gem), 25);
  EXPECT_EQ(rig.y(gem), row_y(2));
  EXPECT_EQ(rig.type(below), 3);
  for (int i = 1; i <= FIREBOW_SLOTS; ++i) EXPECT_EQ(FireBowPool.timer[i], FIREBOW_FREE);
  // Once the stone below is gone it falls onto the floor row and fires.
  PlayerProfile.stone_type[1][below] = 0;
  // The gem has one row to fall, from 224 to 152. The timer still reads -12 afterwards because
  // these steps do not advance the bows.
  rig.steps(8);
  EXPECT_EQ(rig.type(gem), 0);
  EXPECT_EQ(FireBowPool.timer[1], -12);
}

// Fills row 1 except for column 4 and lets a supergem drop into the gap. Entry numbers are kept in
// row by column, with 0 left for the gem's own column.
class FireRow : public ::testing::Test {
 protected:
  void fire(int difficulty) {
    PlayerProfile.difficulty[1] = difficulty;
    for (int col = 0; col < 10; ++col)
      if (col != 4) row[col] = rig.place(col, 1, col == 7 ? 71 : 1 + col % 3 * 2);
    rig.place(0, 2, 9);  // above the row: not linked
    gem = rig.drop(4, 164, 23);
    rig.steps(2);
  }
  Rig rig;
  int row[10] = {};
  int gem = 0;
};

// Columns 4 and 5 start at -1, and each column further out waits 3 frames more, but never longer
// than 12: the outermost would be at -13 and is held at -12.
TEST_F(FireRow, ASupergemOnTheFloorRowSendsOneBowPerColumnFromItsColumnOutward) {
  fire(3);
  EXPECT_EQ(rig.type(gem), 0);
  EXPECT_EQ(GameSession.timebar, 380);
  const int timers[10] = {-12, -10, -7, -4, -1, -1, -4, -7, -10, -12};
  for (int j = 0; j < 10; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(FireBowPool.timer[j + 1], timers[j]);
    EXPECT_EQ(FireBowPool.x[j + 1], 150 + 36 + 72 * j);
    // Board heights grow upwards and screen heights downwards, so the bow's y is taken from 768.
    EXPECT_EQ(FireBowPool.y[j + 1], 768 - row_y(1));
    EXPECT_EQ(FireBowPool.link_cell[j + 1], j == 4 ? 0 : row[j]);
  }
  EXPECT_EQ(FireBowPool.timer[11], FIREBOW_FREE);
  const std::vector<int> ids = sounds(rig.events(), 2);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 18), ids.end());

  // Each bow takes its stone at age 20, whatever the stone.
  auto standing = [&] {
    std::vector<int> cols;
    for (int j = 0; j < 10; ++j)
      if (j != 4 && rig.type(row[j]) != 0) cols.push_back(j);
    return cols;
  };
  // A bow starting at -1 reaches 20 after 21 draws, one at -4 after 24, and the outermost at -12
  // after 32. The draws add up from one check to the next.
  struct Check {
    int draws;
    std::vector<int> cols;
  } checks[] = {{20, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
                {21, {0, 1, 2, 3, 6, 7, 8, 9}},
                {24, {0, 1, 2, 7, 8, 9}},
                {27, {0, 1, 8, 9}},
                {30, {0, 9}},
                {32, {}}};
  int drawn = 0;
  for (const Check& c : checks) {
    while (drawn < c.draws) {
      draw_firebows(0);
      ++drawn;
    }
    EXPECT_EQ(standing(), c.cols) << "after " << c.draws << " frames";
  }
  EXPECT_NE(rig.at(0, row_y(2)), 0) << "the stone above the row stays";
  while (drawn < 51) {
    draw_firebows(0);
    ++drawn;
  }
  // -12 plus 51 draws is 39, the last age a bow has; the next draw frees its slot.
  EXPECT_EQ(FireBowPool.timer[1], 39);
  draw_firebows(0);
  EXPECT_EQ(FireBowPool.timer[1], FIREBOW_FREE);
}

// The same shot adds 280 to the bar at difficulty 3 and nothing here, yet the bows are sent all
// the same.
TEST_F(FireRow, AtDifficultyOneTheBarIsLeftAlone) {
  fire(1);
  EXPECT_EQ(GameSession.timebar, 100);
  EXPECT_EQ(FireBowPool.timer[1], -12);
}

// Bows remember their stone by entry number, and an entry can be given to another stone while the
// bow is still waiting. Two such cases are set up: the cannon's next stone and a stone added to
// the row's last column.
TEST_F(FireRow, ABowSparesTheStoneThatLaterTookItsEntry) {
  fire(3);
  // The supergem's own entry is free at once; the cannon's next stone takes it.
  rig.frames(1);
  ASSERT_EQ(StoneBoard.cannon_stone, gem);
  // A stone of the row removed meanwhile frees its entry for another stone.
  free_stone(row[9]);
  const int newcomer = add_stone(column_x(9), row_y(3), 5, 0);
  ASSERT_EQ(newcomer, row[9]);
  rig.clear_log();
  // The slowest bows need 32 draws to reach their stones, so 40 frames let all of them act.
  rig.frames(40);
  EXPECT_EQ(StoneBoard.cannon_stone, gem);
  const std::string gone = " e" + std::to_string(gem) + " gone";
  for (const std::string& l : rig.events())
    EXPECT_EQ(l.find(gone), std::string::npos) << "the held stone survives the bow of its entry: " << l;
  EXPECT_NE(rig.type(newcomer), 0);
  EXPECT_EQ(rig.type(row[0]), 0) << "the bows still take the stones they were sent for";
}

// The argument 1 draws bows as a mere show. This one passes age 20 with a stone linked to it and
// still leaves that stone alone.
TEST(StoneFireBows, HelpPageBowsDestroyNothing) {
  Rig rig;
  const int s = rig.place(2, 1, 3);
  const int slot = spawn_firebow(300, 300, 0);
  // Linked by hand, because a newly spawned bow has no stone.
  FireBowPool.link_cell[slot] = s;
  for (int i = 0; i < 39; ++i) draw_firebows(1);
  EXPECT_EQ(rig.type(s), 3);
  EXPECT_EQ(FireBowPool.timer[slot], 39);
  draw_firebows(1);
  EXPECT_EQ(FireBowPool.timer[slot], FIREBOW_FREE);
}

// When slots 1 to 99 are taken, spawning returns 100 without storing anything there, so a caller
// may write to that slot without starting a bow. A slot freed in the middle is used again first.
TEST(StoneFireBows, TheLastSlotIsNeverFilled) {
  Rig rig;
  for (int i = 1; i <= 99; ++i) ASSERT_EQ(spawn_firebow(i, 0, -5), i);
  EXPECT_EQ(spawn_firebow(1, 1, 0), 100);
  EXPECT_EQ(FireBowPool.timer[100], FIREBOW_FREE);
  FireBowPool.timer[50] = FIREBOW_FREE;
  EXPECT_EQ(spawn_firebow(7, 8, -3), 50);
  EXPECT_EQ(FireBowPool.link_cell[50], 0);
  clear_firebows();
  for (int i = 1; i <= FIREBOW_SLOTS; ++i) EXPECT_EQ(FireBowPool.timer[i], FIREBOW_FREE);
}

}  // namespace
