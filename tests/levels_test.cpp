// The level catalogue, the level start and the level clock.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "platform/timer.h"
#include "services/levels.h"
#include "services/profiles.h"
#include "tests/support/params.h"

namespace {

class Catalogue : public ::testing::Test {
 protected:
  // Runs once per suite rather than per test, so the tests share one catalogue and only read it,
  // apart from the one that builds it again.
  static void SetUpTestSuite() { init_levels(); }
};

// Level kinds and ordinals, worked out per level from the stage layout:
// 5th puzzle, 10th match-3, 15th ball, the rest main mode.
class CatalogueLevel : public Catalogue, public ::testing::WithParamInterface<int> {};

// Works out the expected kind and ordinal by arithmetic instead of from a copied table. Level 20
// has stage 1 and pos 5, so it must be kind 11 with ordinal 2, the second puzzle.
TEST_P(CatalogueLevel, KindAndOrdinal) {
  const int level = GetParam();
  const int stage = (level - 1) / 15;  // stages before this one
  const int pos = (level - 1) % 15 + 1;
  int kind = 8, ordinal = 0;
  if (pos == 5) {
    kind = 11;
    ordinal = stage + 1;
  } else if (pos == 10) {
    kind = 3;
    ordinal = stage + 1;
  } else if (pos == 15) {
    kind = 10;
    ordinal = stage + 1;
  } else {
    // Each full stage holds 12 main levels, and the two comparisons take off the special levels
    // already passed in this one. Level 104 has stage 6 and pos 14, which gives 72 + 14 - 1 - 1 =
    // 84.
    ordinal = stage * 12 + pos - (pos > 5) - (pos > 10);
  }
  EXPECT_EQ(LevelCatalogue.level_kind[level], kind);
  EXPECT_EQ(LevelCatalogue.level_ordinal[level], ordinal);
}

INSTANTIATE_TEST_SUITE_P(Levels1To200, CatalogueLevel, ::testing::Range(1, 201),
                         [](const auto& info) { return "level_" + std::to_string(info.param); });

TEST_F(Catalogue, OrdinalsNamedForTheMap) {
  const struct { int level, ordinal; } cases[] = {
      {1, 1}, {4, 4}, {6, 5}, {16, 13}, {104, 84}, {105, 7}, {106, 85},
      {5, 1}, {95, 7}, {10, 1}, {100, 7}, {15, 1}, {30, 2}};
  for (auto c : cases) EXPECT_EQ(LevelCatalogue.level_ordinal[c.level], c.ordinal) << c.level;
  EXPECT_EQ(LevelCatalogue.level_kind[200], LevelKind.tile_puzzle);
  for (int i = 201; i <= 300; i++) EXPECT_EQ(LevelCatalogue.level_kind[i], 0) << i;
  EXPECT_EQ(LevelCatalogue.level_kind[0], 0);
}

TEST_F(Catalogue, TimeLimitSpotChecks) {
  const struct { int level, first, second; } cases[] = {
      {1, 25, 35}, {14, 90, 120}, {28, 270, 300}, {44, 80, 120}, {49, 290, 320},
      {67, 220, 250}, {84, 30, 45}, {102, 240, 270}, {105, 140, 170}, {106, 90, 120},
      {150, 90, 120}, {200, 90, 120}};
  for (auto c : cases) {
    EXPECT_EQ(LevelCatalogue.level_times[c.level][1], c.first) << c.level;
    EXPECT_EQ(LevelCatalogue.level_times[c.level][2], c.second) << c.level;
  }
}

// The balance table as the designers wrote it, one stage per line.
const char* const kTimeTable[7] = {
    "25/35 30/50 30/45 40/60 30/45 55/70 20/40 45/60 45/60 60/80 70/90 30/40 50/70 90/120 70/100",
    "70/90 80/110 110/140 60/90 60/90 70/100 50/70 80/110 130/160 60/90 140/170 150/180 270/300 110/140 90/120",
    "60/90 50/70 90/120 60/90 60/90 140/170 35/50 35/50 70/90 70/100 110/140 85/120 90/120 80/120 100/130",
    "70/90 110/140 100/130 290/320 120/150 40/60 80/110 45/60 140/170 100/130 140/170 90/120 100/130 70/100 110/140",
    "140/170 150/180 180/210 55/70 120/150 50/70 220/250 110/140 200/230 110/140 220/250 55/70 100/130 60/90 120/150",
    "70/100 60/90 80/110 120/150 120/150 65/90 130/160 65/90 30/45 120/150 160/190 90/120 180/210 95/120 130/160",
    "60/90 45/60 90/120 70/100 130/160 40/70 200/230 55/70 60/90 130/160 110/140 240/270 90/120 75/100 140/170",
};

TEST_F(Catalogue, WholeTimeTable) {
  for (int stage = 1; stage <= 7; stage++) {
    std::istringstream row(kTimeTable[stage - 1]);
    std::string cell;
    int pos = 0;
    while (row >> cell) {
      pos++;
      // Positions count from 1, so the fifth cell of the third line is level 15 * 2 + 5 = 35.
      const int level = 15 * (stage - 1) + pos;
      const size_t slash = cell.find('/');
      EXPECT_EQ(LevelCatalogue.level_times[level][1], std::stoi(cell.substr(0, slash))) << level;
      EXPECT_EQ(LevelCatalogue.level_times[level][2], std::stoi(cell.substr(slash + 1))) << level;
    }
    EXPECT_EQ(pos, 15);
  }
  for (int level = 106; level <= 200; level++) {
    EXPECT_EQ(LevelCatalogue.level_times[level][1], 90) << level;
    EXPECT_EQ(LevelCatalogue.level_times[level][2], 120) << level;
  }
  // The second limit lies 10 to 40 above the first; both ends occur, at level 12 with 30/40 and at
  // level 44 with 80/120.
  for (int level = 1; level <= 200; level++) {
    const int gap = LevelCatalogue.level_times[level][2] - LevelCatalogue.level_times[level][1];
    EXPECT_GE(gap, 10) << level;
    EXPECT_LE(gap, 40) << level;
  }
}

// The suite has already built the catalogue once. Ordinals that counted on from the earlier build
// would come out too high here.
TEST_F(Catalogue, SecondInitGivesTheSameCatalogue) {
  init_levels();
  EXPECT_EQ(LevelCatalogue.level_ordinal[1], 1);
  EXPECT_EQ(LevelCatalogue.level_ordinal[104], 84);
  EXPECT_EQ(LevelCatalogue.level_ordinal[105], 7);
  EXPECT_EQ(LevelCatalogue.level_ordinal[200], 14);
}

class StartLevel : public ::testing::Test {
 protected:
  // The value -1234 is no screen or argument the tests expect, so a call that requests nothing
  // shows. Player 3 has levels above 0 and so counts as one who already played.
  void SetUp() override {
    init_levels();
    ScreenState = ScreenStateRecord{};
    ScreenState.target_screen = -1234;
    ScreenState.target_arg = -1234;
    GameSession = GameSessionRecord{};
    Settings.current_player = 3;
    PlayerProfile.current_level[3] = 7;
    PlayerProfile.highest_level[3] = 9;
  }
};

TEST_F(StartLevel, StoryChapterBeforeEachStageElseTheGameScreen) {
  // The first levels of the seven stages go to screen 18 with the stage number as argument, the
  // others to screen 12 with 0. Level 106 would open an eighth stage, yet goes straight to the
  // game.
  const struct { int level, target, arg; } cases[] = {
      {1, 18, 1},  {16, 18, 2}, {31, 18, 3}, {46, 18, 4}, {61, 18, 5},  {76, 18, 6}, {91, 18, 7},
      {2, 12, 0},  {15, 12, 0}, {17, 12, 0}, {30, 12, 0}, {92, 12, 0},  {105, 12, 0},
      {106, 12, 0}};
  for (auto c : cases) {
    // Put back for each case, since a target left by the case before could pass for this one.
    ScreenState.target_screen = -1234;
    ScreenState.target_arg = -1234;
    start_level(c.level);
    EXPECT_EQ(ScreenState.target_screen, c.target) << c.level;
    EXPECT_EQ(ScreenState.target_arg, c.arg) << c.level;
  }
  // A player who already played keeps their levels.
  EXPECT_EQ(PlayerProfile.current_level[3], 7);
  EXPECT_EQ(PlayerProfile.highest_level[3], 9);
  EXPECT_EQ(GameSession.play_started, 0);
}

TEST_F(StartLevel, NewPlayerIsSetUpForLevelOne) {
  // Level 0 in both fields marks a player who has not begun; the call must then fill them in.
  PlayerProfile.current_level[3] = 0;
  PlayerProfile.highest_level[3] = 0;
  GameSession.selected_level = 0;
  start_level(1);
  EXPECT_EQ(GameSession.play_started, 1);
  EXPECT_EQ(PlayerProfile.current_level[3], 1);
  EXPECT_EQ(PlayerProfile.highest_level[3], 1);
  EXPECT_EQ(GameSession.selected_level, 1);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_STORY);
  EXPECT_EQ(ScreenState.target_arg, 1);
}

TEST_F(StartLevel, WithoutAPlayerOnlyTheScreenIsRequested) {
  // Player -1 means none is chosen. Slot 0 is watched because its zero looks like a new player's,
  // which must not be set up in place of the missing one.
  Settings.current_player = -1;
  PlayerProfile.current_level[0] = 0;
  start_level(2);
  EXPECT_EQ(ScreenState.target_screen, SCREEN_GAME);
  EXPECT_EQ(GameSession.play_started, 0);
  EXPECT_EQ(PlayerProfile.current_level[0], 0);
}

class LevelClock : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual clock comes first, so the timer is created on it and only advance_ms moves the
    // time.
    SetManualClock(true);
    ResetTimers();
    FrameClock.level_timer = CreateTimer(1);
    FrameClock.level_timer_last_tick = 0;
    GameSession = GameSessionRecord{};
    Settings.current_player = 4;
    PlayerProfile.level_seconds[4] = 0;
  }
  void TearDown() override {
    ResetTimers();
    SetManualClock(false);
  }
  // The clock takes microseconds. Widening before the multiplication keeps the product in 64 bits.
  static void advance_ms(int ms) { AdvanceClock(static_cast<int64_t>(ms) * 1000); }
  static int seconds() { return PlayerProfile.level_seconds[4]; }
};

TEST_F(LevelClock, CountsOneSecondPerTick) {
  count_level_time();
  EXPECT_EQ(seconds(), 0);
  advance_ms(999);
  count_level_time();
  EXPECT_EQ(seconds(), 0);
  advance_ms(1);
  count_level_time();
  EXPECT_EQ(seconds(), 1);
  count_level_time();  // same tick again
  EXPECT_EQ(seconds(), 1);
  for (int i = 0; i < 50; i++) {  // a second of frames
    advance_ms(20);
    count_level_time();
  }
  EXPECT_EQ(seconds(), 2);
}

// Thirty ticks pass before the first call, yet one second is counted and the last tick jumps to
// 30, so the other 29 are dropped and not paid out later.
TEST_F(LevelClock, AtMostOneSecondPerCallAfterAPause) {
  advance_ms(30000);
  count_level_time();
  EXPECT_EQ(seconds(), 1);
  count_level_time();
  EXPECT_EQ(seconds(), 1);
  EXPECT_EQ(FrameClock.level_timer_last_tick, 30);
  advance_ms(1000);
  count_level_time();
  EXPECT_EQ(seconds(), 2);
}

TEST_F(LevelClock, StandsStillWhileWonOrLost) {
  // Round 0 sets the won counter and round 1 the lost one, so each is shown to stop the clock on
  // its own.
  for (int which : {0, 1}) {
    SCOPED_TRACE(which);
    PlayerProfile.level_seconds[4] = 10;
    GameSession.won_counter = which == 0 ? 1 : 0;
    GameSession.lost_counter = which == 1 ? 5 : 0;
    advance_ms(1000);
    count_level_time();
    EXPECT_EQ(seconds(), 10);
    // The tick was seen, so clearing the flags does not make it up later.
    GameSession.won_counter = 0;
    GameSession.lost_counter = 0;
    count_level_time();
    EXPECT_EQ(seconds(), 10);
  }
}

TEST_F(LevelClock, NoPlayerNoCount) {
  Settings.current_player = -1;
  PlayerProfile.level_seconds[0] = 0;
  advance_ms(1000);
  count_level_time();
  EXPECT_EQ(PlayerProfile.level_seconds[0], 0);
  // The tick is taken as seen even with no player, so a player chosen later does not get that
  // second.
  EXPECT_EQ(FrameClock.level_timer_last_tick, 1);
}

}  // namespace
