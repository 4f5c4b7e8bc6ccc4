// The ball game through its real routines, on the game screen's frames run
// headless: set-up, the spawn scan, the ball's fall, bounces and rest, rows
// dragged from under it and against it, the drag's grid, limit and clamp,
// the hover bands, the bowl, catches, burns, the win's timing, the drawn
// rows and the map preview.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "gameplay/ball/ball.h"
#include "gameplay/minigame.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "tests/support/harness.h"
#include "tests/support/minigames.h"

namespace {

using harness::Harness;

bool played(int id) {
  const std::vector<int>& s = minigames::sounds_of_last_frame();
  return std::find(s.begin(), s.end(), id) != s.end();
}

int balls_in_use() {
  int n = 0;
  for (int s = 1; s <= BALL_SLOTS; ++s) n += BallGame.ball_state[s];
  return n;
}

int red(uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int green(uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int blue(uint32_t p) { return static_cast<int>(p & 0xFF); }
int brightness(uint32_t p) { return red(p) + green(p) + blue(p); }

class Ball : public ::testing::Test {
 protected:
  void SetUp() override {
    if (harness::shared_sample_data().empty()) GTEST_SKIP() << "no sample data";
    ASSERT_TRUE(minigames::start(game));
    cx = Display.center_x;
  }

  // A new ball level whose next frame is the first that runs.
  void level(int number = 15) {
    minigames::enter_level(number);
    GameSession.game_frame = 179;
    GameSession.ball_done = 0;
    EffectPool = EffectPoolRecord{};
    clear_glows();
  }

  // The level stays in its opening: frames are drawn, nothing runs.
  void hold_opening() { GameSession.game_frame = 100; }

  // A ball of the test's own in slot 1, at row coordinates, as if spawned.
  void place_ball(float x, float y, float vy = 0, int row = 7) {
    BallGame.ball_state[1] = 1;
    BallGame.ball_x[1] = x;
    BallGame.ball_y[1] = y;
    BallGame.ball_vx[1] = 0;
    BallGame.ball_vy[1] = vy;
    BallGame.ball_row[1] = row;
    BallGame.current_ball = 1;
    BallGame.ball_in_play = 1;
  }

  // Row coordinates of a screen x.
  float row_u(float screen_x) const { return screen_x - static_cast<float>(cx) + 700; }

  void set_row(int row, float offset) { BallGame.row_offset[row] = BallGame.row_target[row] = offset; }

  // Presses on (x0, y) for one frame, then moves the held mouse through xs,
  // one frame each; the row's target after each move.
  std::vector<float> drag(int row, int x0, int y, const std::vector<int>& xs) {
    game.mouse_layout(x0, y);
    game.button(1, true);
    game.step(1);
    std::vector<float> targets;
    for (int x : xs) {
      game.mouse_layout(x, y);
      game.step(1);
      targets.push_back(BallGame.row_target[row]);
    }
    return targets;
  }

  void release() {
    game.button(1, false);
    game.step(1);
  }

  Harness game;
  int cx = 512;
};

// ---------------------------------------------------------------------------
// Set-up

TEST_F(Ball, TheSetUpBuildsTheSevenRowsAndNeedsThreeMoreBallsThanTheOrdinal) {
  struct C {
    int level, ordinal, needed;
  };
  const C cases[] = {{15, 1, 4}, {30, 2, 5}, {60, 4, 7}, {105, 7, 10}};
  // The gaps of each row; every other position holds a stone.
  const std::vector<int> gaps[8] = {{},           {6, 8, 10, 12, 14}, {7, 9, 11, 13}, {8, 12},
                                    {8, 11, 14},  {6, 8, 10, 12, 14}, {6, 10, 14},    {6, 9, 12}};
  for (const C& c : cases) {
    SCOPED_TRACE(c.level);
    // Left-overs of a previous level.
    BallGame.caught = 3;
    BallGame.win_timer = 40;
    BallGame.catch_glow = 12;
    BallGame.dragged_row = 4;
    BallGame.ball_state[2] = 1;
    BallGame.ball_in_play = 1;
    set_row(3, 210);
    BallGame.row_glow[5] = 4;
    MinigameState.done = 30;
    minigames::enter_level(c.level);
    EXPECT_EQ(MinigameState.ordinal, c.ordinal);
    EXPECT_EQ(BallGame.needed, c.needed);
    EXPECT_EQ(BallGame.caught, 0);
    EXPECT_EQ(BallGame.row_count, 7);
    EXPECT_EQ(BallGame.win_timer, 0);
    EXPECT_EQ(BallGame.catch_glow, 0);
    EXPECT_EQ(BallGame.dragged_row, 0);
    EXPECT_EQ(BallGame.ball_in_play, 0);
    EXPECT_EQ(BallGame.push_sound_timer, 0);
    EXPECT_EQ(balls_in_use(), 0);
    EXPECT_EQ(BallGame.bowl_x, static_cast<float>(cx));
    EXPECT_EQ(MinigameState.done, 0);
    for (int i = 1; i <= 7; ++i) {
      EXPECT_EQ(BallGame.row_y[i], 72.0f * i);
      EXPECT_EQ(BallGame.row_offset[i], 0);
      EXPECT_EQ(BallGame.row_target[i], 0);
      EXPECT_EQ(BallGame.row_glow[i], 0);
      for (int j = 1; j <= 19; ++j) {
        const bool gap = std::find(gaps[i].begin(), gaps[i].end(), j) != gaps[i].end();
        EXPECT_EQ(BallGame.stone[i][j], gap ? 0 : 1) << "row " << i << " position " << j;
      }
    }
  }
  // The pictures come from start-up.
  for (const TImage* image : {&BallImages.shift_stone, &BallImages.shift_stone_light, &BallImages.shift_line,
                              &BallImages.ball, &BallImages.bowl_head, &BallImages.bowl_mouth,
                              &BallImages.bowl_shadow})
    EXPECT_TRUE(*image);
  EXPECT_EQ(ImageWidth(BallImages.shift_stone), 70);
  EXPECT_EQ(ImageWidth(BallImages.ball), 40);
}

// ---------------------------------------------------------------------------
// Spawning

TEST_F(Ball, TheFirstRunningFrameSpawnsABallInTheGapWhoseDrawComesUpFirst) {
  // One frame drawn first, which sets the layout's offset.
  level();
  hold_opening();
  game.step(1);
  std::set<int> seen;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    // The scan replayed: each gap of the top row from the left draws 1..30
    // until one draws a 1.
    SeedRand(seed);
    int expected = 0;
    while (expected == 0)
      for (int j : {6, 8, 10, 12, 14})
        if (Rand(1, 30) == 1) {
          expected = j;
          break;
        }
    seen.insert(expected);

    level();
    MinigameState.running = 1;
    SoundBank.played[67] = 0;
    SeedRand(seed);
    game.call([] { update_balls(); });
    ASSERT_EQ(balls_in_use(), 1);
    EXPECT_EQ(BallGame.ball_state[1], 1);
    EXPECT_EQ(BallGame.current_ball, 1);
    EXPECT_EQ(BallGame.ball_in_play, 1);
    EXPECT_EQ(BallGame.ball_x[1], 70.0f * expected);
    EXPECT_EQ(BallGame.ball_row[1], 1);
    // Its first frame of falling is taken at once.
    EXPECT_EQ(BallGame.ball_vy[1], 0.2f);
    EXPECT_EQ(BallGame.ball_y[1], 72.0f + 0.2f);
    EXPECT_EQ(SoundBank.played[67], 1);
    // The sparkle fountain in colour 7, at the ball's row x plus the
    // layout's offset (-171 on the 1024 layout).
    const int fx = 70 * expected + Display.layout_x_offset;
    int sparkles = 0, falls = 0;
    for (int s = 1; s <= EFFECT_SLOTS; ++s) {
      if (EffectPool.kind[s] == 0) continue;
      sparkles += EffectPool.kind[s] == 907;
      falls += EffectPool.kind[s] == 107;
      EXPECT_GE(EffectPool.x[s], fx - 20.0f);
      EXPECT_LE(EffectPool.x[s], fx + 20.0f);
      EXPECT_GE(EffectPool.y[s], 52.0f);
      EXPECT_LE(EffectPool.y[s], 78.0f);
    }
    EXPECT_EQ(sparkles, 5);
    EXPECT_EQ(falls, 20);
  }
  EXPECT_EQ(Display.layout_x_offset, -171);
  EXPECT_TRUE(seen.count(6)) << "the leftmost gap wins when its first draw does";
  EXPECT_GE(seen.size(), 4u);
}

TEST_F(Ball, NoBallSpawnsBeforeTheLevelRunsNorBesideOneOnItsWay) {
  level();
  hold_opening();
  game.step(5);
  EXPECT_EQ(balls_in_use(), 0);
  EXPECT_EQ(BallGame.ball_in_play, 0);
  GameSession.game_frame = 179;
  game.step(1);
  EXPECT_EQ(balls_in_use(), 1);
  EXPECT_TRUE(played(67));
  game.step(30);
  EXPECT_EQ(balls_in_use(), 1) << "one ball at a time";
  // Paused, the ball hangs where it is.
  const float y = BallGame.ball_y[1];
  AppState.pause_state = 1;
  game.step(5);
  EXPECT_EQ(BallGame.ball_y[1], y);
  EXPECT_EQ(MinigameState.running, 0);
}

// ---------------------------------------------------------------------------
// Falling, bouncing, resting

TEST_F(Ball, ABallSpawnedOverAStoneBouncesFourTimesAndRestsOnIt) {
  level();
  // Top gap 10 lies over a stone of row 2 (at y 144).
  game.call([] { spawn_ball(700, 72, 1); });
  std::vector<int> bounces;
  std::vector<float> ys, vys;
  for (int frame = 1; frame <= 60; ++frame) {
    game.step(1);
    if (played(49)) bounces.push_back(frame);
    ys.push_back(BallGame.ball_y[1]);
    vys.push_back(BallGame.ball_vy[1]);
    ASSERT_EQ(BallGame.ball_x[1], 700.0f) << frame;
  }
  // Falling from 72 at 0.2 more per frame it reaches the stone's top in
  // frame 14 at 2.6 px per frame; each bounce sends it up at half the speed
  // it came down with, and the fifth landing, at 0.3875, is slow enough to
  // stop it in frame 45.
  EXPECT_EQ(bounces, (std::vector<int>{14, 28, 36, 41}));
  EXPECT_FLOAT_EQ(vys[12], 2.6f);
  EXPECT_FLOAT_EQ(vys[13], -1.3f);
  EXPECT_FLOAT_EQ(ys[13], 89 - 1.3f);
  EXPECT_FLOAT_EQ(vys[43], 0.3875f);
  for (int frame = 45; frame <= 60; ++frame) {
    EXPECT_EQ(ys[frame - 1], 89.0f) << frame;  // 55 above the stone's centre
    EXPECT_EQ(vys[frame - 1], 0.0f) << frame;
  }
  EXPECT_EQ(BallGame.ball_row[1], 1) << "the row above the stone it rests on";
  EXPECT_EQ(BallGame.ball_in_play, 1);
}

TEST_F(Ball, ABallLandingAtExactlyPointFourComesToRestWithoutABounce) {
  level();
  // From 88.4 it falls 0.2 and then 0.4, landing with a speed of 0.4 in
  // 32-bit floats: not faster than the limit, so no bounce.
  game.call([] { spawn_ball(700, 88.4f, 1); });
  for (int frame = 1; frame <= 6; ++frame) {
    game.step(1);
    EXPECT_FALSE(played(49)) << frame;
  }
  EXPECT_EQ(BallGame.ball_y[1], 89.0f);
  EXPECT_EQ(BallGame.ball_vy[1], 0.0f);
}

TEST_F(Ball, ARowDraggedFromUnderARestingBallLetsItFallToTheNextRow) {
  level();
  game.call([] { spawn_ball(700, 89, 1); });
  game.step(1);
  ASSERT_EQ(BallGame.ball_y[1], 89.0f);
  // Row 2 one stone to the right: its gap 9 comes under the ball.
  drag(2, 300, 154, {370});
  ASSERT_EQ(BallGame.row_target[2], 70.0f);
  float offset_when_falling = -1;
  for (int frame = 1; frame <= 120; ++frame) {
    game.step(1);
    if (offset_when_falling < 0 && BallGame.ball_y[1] > 89.0f) offset_when_falling = BallGame.row_offset[2];
  }
  // Stone 10 carries it until 47 px have slid by; stone 8 would from 93 on.
  EXPECT_GT(offset_when_falling, 47.0f);
  EXPECT_LT(offset_when_falling, 93.0f);
  EXPECT_EQ(BallGame.ball_x[1], 700.0f);
  EXPECT_EQ(BallGame.ball_y[1], 161.0f) << "at rest on row 3 (y 216)";
  EXPECT_EQ(BallGame.ball_vy[1], 0.0f);
  EXPECT_EQ(BallGame.ball_row[1], 2);
}

TEST_F(Ball, AGapOfTheRowUnderTheBallLetsItThroughWithin23PxOfItsCentre) {
  level();
  place_ball(700, 161, 0, 2);
  set_row(2, 70);  // the ball sits in row 2's gap
  game.step(1);
  ASSERT_EQ(BallGame.ball_y[1], 161.0f);
  // Row 3 two stones to the left: its gap 12 (840) slides under the ball.
  drag(3, 300, 226, {230, 160});
  release();
  ASSERT_EQ(BallGame.row_target[3], -140.0f);
  float gap_when_falling = 0;
  for (int frame = 1; frame <= 120 && gap_when_falling == 0; ++frame) {
    game.step(1);
    if (BallGame.ball_y[1] > 161.0f) gap_when_falling = 840 + BallGame.row_offset[3];
  }
  EXPECT_NE(gap_when_falling, 0);
  EXPECT_LT(std::fabs(gap_when_falling - 700), 23.0f);
  game.step(120);
  EXPECT_EQ(BallGame.ball_y[1], 233.0f) << "at rest on row 4";
  EXPECT_EQ(BallGame.ball_row[1], 3);
}

// A ball resting on row 3 in a gap of row 2: row 2's stones push it along
// when row 2 is dragged against it, from either side.
TEST_F(Ball, TheRowAboveTheStoneItRestsOnPushesTheBallSideways) {
  struct C {
    const char* what;
    int to_x;        // the drag from 300, one stone either way
    int stone;       // row 2's stone that meets the ball
    float side;      // +1 pushed right, -1 left
  };
  const C cases[] = {{"from the left", 370, 8, 1}, {"from the right", 230, 10, -1}};
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    level();
    place_ball(700, 161, 0, 2);
    set_row(2, 70);
    game.step(20);  // the push sound is free again after 10 frames
    ASSERT_EQ(BallGame.ball_x[1], 700.0f) << "no push while the row stands";
    // Held on: the row moves on in the frames that follow.
    drag(2, 300, 154, {c.to_x});
    int first_push = 0;
    float offset_at_push = 0, vx_at_push = 0;
    for (int frame = 1; frame <= 80; ++frame) {
      game.step(1);
      const float sx = 70.0f * c.stone + BallGame.row_offset[2];
      if (first_push == 0 && BallGame.ball_x[1] != 700.0f) {
        first_push = frame;
        offset_at_push = BallGame.row_offset[2];
        vx_at_push = BallGame.ball_vx[1];
        EXPECT_TRUE(played(48));
      }
      // Once met, the ball stays clear of the stone that pushes it.
      if (first_push > 0) {
        EXPECT_GE(c.side * (BallGame.ball_x[1] - sx), 55.0f) << frame;
      }
      ASSERT_EQ(BallGame.ball_y[1], 161.0f) << frame;
    }
    ASSERT_GT(first_push, 0);
    EXPECT_GT(c.side * vx_at_push, 0.0f);
    // The ball's edge meets the stone's when the row has gone 15 px of its 70.
    if (c.side > 0) EXPECT_GT(offset_at_push, 85.0f);
    else EXPECT_LT(offset_at_push, 55.0f);
    // Pushed about one stone, still carried by row 3 (whose gaps 8 and 12
    // lie 140 away).
    EXPECT_GE(c.side * (BallGame.ball_x[1] - 700), 57.0f);
    EXPECT_LT(c.side * (BallGame.ball_x[1] - 700), 117.0f);
    EXPECT_EQ(BallGame.ball_row[1], 2);
    release();
  }
}

// ---------------------------------------------------------------------------
// Dragging

TEST_F(Ball, TheDraggedRowsTargetMovesInWholeStonesWithinItsLimits) {
  struct C {
    const char* what;
    float offset, target;  // of row 4 before the press
    int x0;
    std::vector<int> xs;
    std::vector<float> targets;
    int move_y = 298;  // row 4's band
  };
  const C cases[] = {
      // The target steps when the mouse crosses a multiple of 70.
      {"whole stones", 0, 0, 300, {339, 350, 419, 420, 350, 279}, {0, 70, 70, 140, 70, -70}},
      // More than 100 px in a frame counts as 100 in that frame only.
      {"fast right", 0, 0, 300, {600, 600}, {70, 280}},
      {"fast left", 0, 0, 600, {300, 300}, {-70, -280}},
      // Five stones each way; the mouse has to come back into range.
      {"clamp right", 0, 0, 300, {400, 500, 600, 700, 630, 560}, {70, 210, 280, 350, 350, 280}},
      {"clamp left", 0, 0, 720, {620, 520, 420, 320, 250}, {-140, -210, -280, -350, -350}},
      // A row grabbed on its way keeps to the grid of its target.
      {"grab while easing", 60.5f, 140, 300, {300, 370, 440}, {140, 210, 280}},
      // Off the row's band the drag goes on.
      {"off the band", 0, 0, 300, {370, 440}, {70, 140}, 600},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    level();
    game.step(1);
    BallGame.row_offset[4] = c.offset;
    BallGame.row_target[4] = c.target;
    const int y = 298;
    game.mouse_layout(c.x0, y);
    game.button(1, true);
    game.step(1);
    EXPECT_EQ(BallGame.dragged_row, 4);
    EXPECT_EQ(BallGame.row_target[4], c.target) << "the press itself moves nothing";
    std::vector<float> targets;
    for (size_t i = 0; i < c.xs.size(); ++i) {
      game.mouse_layout(c.xs[i], c.move_y);
      game.step(1);
      targets.push_back(BallGame.row_target[4]);
    }
    EXPECT_EQ(targets, c.targets);
    for (int i : {2, 3, 5, 6, 7}) EXPECT_EQ(BallGame.row_target[i], 0) << "row " << i;
    release();
    EXPECT_EQ(BallGame.dragged_row, 0);
    // Released, the mouse moves the row no more; it settles on its target.
    game.mouse_layout(c.xs.back() + 140, y);
    game.step(60);
    EXPECT_EQ(BallGame.row_target[4], c.targets.back());
    EXPECT_LE(std::fabs(BallGame.row_offset[4] - c.targets.back()), 0.1f);
  }
}

TEST_F(Ball, TheRowEasesAFifthOfTheWayAndATenthOfAPixelMore) {
  level();
  game.step(1);
  BallGame.row_offset[6] = 0;
  BallGame.row_target[6] = 70;
  game.mouse_layout(5, 700);
  game.step(1);
  EXPECT_FLOAT_EQ(BallGame.row_offset[6], 14.1f);
  game.step(1);
  EXPECT_FLOAT_EQ(BallGame.row_offset[6], 14.1f - 0.2f * (14.1f - 70) + 0.1f);
  // A row left past its limits by hand comes back within them.
  BallGame.row_target[6] = 420;
  game.step(1);
  EXPECT_EQ(BallGame.row_target[6], 350);
}

TEST_F(Ball, PressesOnTheTopRowDoNothing) {
  level();
  game.step(1);
  // Row 1's band (47..117), where a row would glow and be grabbed.
  drag(1, 300, 82, {370, 440, 540});
  EXPECT_EQ(BallGame.dragged_row, 0);
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(BallGame.row_target[i], 0) << "row " << i;
    EXPECT_EQ(BallGame.row_offset[i], 0) << "row " << i;
    EXPECT_EQ(BallGame.row_glow[i], 0) << "row " << i;
  }
  release();
}

TEST_F(Ball, NoRowIsGrabbedBeforeTheLevelRuns) {
  level();
  hold_opening();
  drag(3, 300, 226, {370, 440});
  EXPECT_EQ(BallGame.dragged_row, 0);
  EXPECT_EQ(BallGame.row_target[3], 0);
  EXPECT_EQ(BallGame.row_glow[3], 0);
  release();
}

TEST_F(Ball, TheHoverBandsOfTheRowsExcludeTheirEdges) {
  struct C {
    int x, y;
    int row;        // the row that glows, 0 none
    float offset;   // of that row (or of row 4 for the cases without one)
  };
  // Row i takes 72 i - 25 < y < 72 i + 45, and x strictly within 700 of its
  // centre (512 + offset).
  const C cases[] = {
      {400, 119, 0, 0},   {400, 120, 2, 0},   {400, 188, 2, 0}, {400, 189, 0, 0}, {400, 190, 0, 0},
      {400, 191, 0, 0},   {400, 192, 3, 0},   {400, 82, 0, 0},    {400, 548, 7, 0}, {400, 549, 0, 0}, {400, 300, 4, 0},
      {163, 300, 4, 350}, {162, 300, 0, 350}, {861, 300, 4, -350}, {862, 300, 0, -350},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    level();
    set_row(c.row == 0 ? 4 : c.row, c.offset);
    game.mouse_layout(c.x, c.y);
    game.step(1);
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(BallGame.row_glow[i], i == c.row ? 1 : 0) << "row " << i;
  }
  // Held over a row the glow rises to 5 and fades a step a frame once the
  // mouse leaves.
  level();
  game.mouse_layout(400, 370);
  game.step(8);
  EXPECT_EQ(BallGame.row_glow[5], 5);
  game.mouse_layout(400, 700);
  game.step(2);
  EXPECT_EQ(BallGame.row_glow[5], 3);
  // Not before the level runs.
  level();
  hold_opening();
  game.mouse_layout(400, 370);
  game.step(3);
  EXPECT_EQ(BallGame.row_glow[5], 0);
}

// ---------------------------------------------------------------------------
// The bowl, catches and burns

TEST_F(Ball, TheBowlSwingsByTheRunningFrames) {
  struct C {
    int running_frame;
    float dx;
  };
  const C cases[] = {{1, 270 * std::sin(0.5f * 3.14159265f / 180)}, {60, 135}, {180, 270}, {360, 0},
                     {540, -270}, {720, 0}, {900, 270}};
  for (const C& c : cases) {
    SCOPED_TRACE(c.running_frame);
    level();
    MinigameState.running_frames = c.running_frame - 1;
    game.step(1);
    EXPECT_EQ(MinigameState.running_frames, c.running_frame);
    EXPECT_NEAR(BallGame.bowl_x, cx + c.dx, 1e-3);
  }
  // Standing still while the level does not run.
  hold_opening();
  game.step(3);
  EXPECT_NEAR(BallGame.bowl_x, cx + 270, 1e-3);
  // The bowl is drawn where it stands: its dark inside at its x, and not
  // across the pit.
  const uint32_t at_bowl = game.pixel(cx + 270, 630);
  const uint32_t across = game.pixel(cx - 270, 630);
  EXPECT_LT(brightness(at_bowl), 150);
  EXPECT_NE(at_bowl, across);
}

TEST_F(Ball, ABallIsCaughtStrictlyInsideTheBowlsWindowAndBelow650) {
  struct C {
    float dx, y;
    bool caught;
  };
  const C cases[] = {{-60, 655, false}, {-59.5f, 655, true}, {0, 655, true},   {59.5f, 655, true},
                     {60, 655, false},  {0, 650, false},     {0, 650.5f, true}};
  for (const C& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << " " << c.y);
    level();
    hold_opening();  // the ball and bowl stand still; the catch still counts
    place_ball(row_u(static_cast<float>(cx) + c.dx), c.y);
    game.step(1);
    EXPECT_EQ(BallGame.caught, c.caught ? 1 : 0);
    EXPECT_EQ(BallGame.ball_state[1], c.caught ? 0 : 1);
    EXPECT_EQ(played(19), c.caught);
    EXPECT_EQ(played(66), c.caught);
  }
}

TEST_F(Ball, ACatchRefillsTheBarPlaysTwoSoundsAndLightsTheBowl) {
  level();
  GameSession.timebar = 200;
  // The bowl stands 2.4 px right of the centre in the first running frame;
  // the ball drops in from 645 at 6 px per frame.
  place_ball(700, 645, 6);
  game.step(1);
  EXPECT_EQ(BallGame.caught, 1);
  EXPECT_EQ(BallGame.ball_state[1], 0);
  EXPECT_EQ(BallGame.ball_in_play, 0);
  EXPECT_EQ(GameSession.ball_done, 0);
  EXPECT_EQ(GameSession.timebar, 300);
  EXPECT_TRUE(played(19));
  EXPECT_TRUE(played(66));
  EXPECT_FALSE(played(45)) << "not burnt";
  // The glow began at 1 and took its first step in the same frame, with a
  // sparkle fountain in colour 1 at the bowl.
  EXPECT_EQ(BallGame.catch_glow, 2);
  const int bx = static_cast<int>(BallGame.bowl_x);
  int sparkles = 0, falls = 0;
  for (int s = 1; s <= EFFECT_SLOTS; ++s) {
    if (EffectPool.kind[s] != 901 && EffectPool.kind[s] != 101) continue;
    sparkles += EffectPool.kind[s] == 901;
    falls += EffectPool.kind[s] == 101;
    EXPECT_LE(std::fabs(EffectPool.x[s] - bx), 20.0f);
    EXPECT_GE(EffectPool.y[s], 610.0f);
    EXPECT_LE(EffectPool.y[s], 636.0f);
  }
  EXPECT_EQ(sparkles, 5);
  EXPECT_EQ(falls, 20);
  // The next ball comes up in the next frame.
  game.step(1);
  EXPECT_EQ(BallGame.ball_in_play, 1);
  EXPECT_EQ(balls_in_use(), 1);
  // The glow runs to 89 and ends; light rises from both sides of the bowl.
  game.step(86);
  EXPECT_EQ(BallGame.catch_glow, 89);
  game.step(1);
  EXPECT_EQ(BallGame.catch_glow, 0);
  int glows = 0;
  for (int s = 1; s <= GLOW_SLOTS; ++s) {
    if (GlowPool.image[s] == 0) continue;
    ++glows;
    EXPECT_EQ(GlowPool.image[s], 1);
    EXPECT_EQ(GlowPool.y[s], 627.0f);
  }
  EXPECT_GT(glows, 20);
  clear_glows();
  game.step(10);
  for (int s = 1; s <= GLOW_SLOTS; ++s) EXPECT_EQ(GlowPool.image[s], 0) << "no light once it has ended";
}

// The bowl's lights fade over the glow's last frames and end dark; the
// counter's wrap to 0 does not flash them up at full strength.
TEST_F(Ball, TheBowlsLightsEndDarkInTheFrameTheGlowEnds) {
  level();
  hold_opening();
  const int x = cx - 30, y = 627;
  auto light_with = [&](float glow) {
    BallGame.catch_glow = glow;
    game.step(1);
    return brightness(game.pixel(x, y));
  };
  const int none = light_with(0);
  const int full = light_with(30);
  const int faint = light_with(88);  // shown at 89: a fifth
  const int last = light_with(89);   // shown at 90, then 0
  EXPECT_EQ(BallGame.catch_glow, 0);
  EXPECT_GT(full, none + 60);
  EXPECT_GT(faint, none);
  EXPECT_LT(faint, full);
  EXPECT_EQ(last, none);
}

TEST_F(Ball, ABallBelow660BurnsAndTheNextOneComesUp) {
  level();
  GameSession.timebar = 200;
  // Far from the bowl, which swings near the centre.
  const float screen_x = static_cast<float>(cx + 250);
  place_ball(row_u(screen_x), 661, 3);
  game.step(1);
  EXPECT_EQ(BallGame.ball_state[1], 0);
  EXPECT_EQ(BallGame.ball_row[1], -1);
  EXPECT_EQ(BallGame.ball_in_play, 0);
  EXPECT_FLOAT_EQ(BallGame.ball_y[1], 660 + 3.2f) << "held at 660, then its last step";
  EXPECT_TRUE(played(45));
  EXPECT_FALSE(played(19));
  EXPECT_EQ(BallGame.caught, 0);
  EXPECT_EQ(GameSession.timebar, 200);
  int smoke = 0;
  for (int s = 1; s <= EFFECT_SLOTS; ++s)
    if (EffectPool.kind[s] == 890) {
      ++smoke;
      EXPECT_EQ(EffectPool.x[s], screen_x);
      EXPECT_EQ(EffectPool.y[s], 670.0f);
    }
  EXPECT_EQ(smoke, 1);
  game.step(1);
  EXPECT_EQ(balls_in_use(), 1);
  EXPECT_EQ(BallGame.ball_row[1], 1) << "a new ball from the top row";
  EXPECT_LT(BallGame.ball_y[1], 100.0f);
}

// A ball below 660 over the bowl burns and is caught in the same frame;
// when it is the last one needed, no ball follows it.
TEST_F(Ball, TheLastBallBurntAndCaughtInOneFrameEndsTheBalls) {
  for (int caught_before : {0, 3}) {
    SCOPED_TRACE(caught_before);
    level();
    BallGame.caught = caught_before;
    place_ball(700, 661, 1);
    game.step(1);
    EXPECT_TRUE(played(45));
    EXPECT_TRUE(played(66));
    EXPECT_EQ(BallGame.caught, caught_before + 1);
    const bool last = caught_before + 1 == BallGame.needed;
    EXPECT_EQ(GameSession.ball_done, last ? 1 : 0);
    game.step(20);
    EXPECT_EQ(balls_in_use(), last ? 0 : 1);
  }
}

TEST_F(Ball, TheLastCatchMarksTheGameDone99FramesLater) {
  level();
  PlayerProfile.artifact_state[1][3] = 302;
  BallGame.caught = 3;  // of 4
  place_ball(700, 645, 6);
  game.step(1);
  ASSERT_EQ(BallGame.caught, 4);
  EXPECT_EQ(GameSession.ball_done, 1);
  EXPECT_TRUE(played(65));
  EXPECT_EQ(BallGame.win_timer, 2);
  for (int frame = 1; frame <= 98; ++frame) {
    game.step(1);
    ASSERT_EQ(MinigameState.done, 0) << frame;
    ASSERT_EQ(balls_in_use(), 0) << "no ball after the last one";
    ASSERT_FALSE(played(65));
  }
  game.step(1);
  EXPECT_EQ(MinigameState.done, 1);
  EXPECT_EQ(MinigameState.board_alpha, 1);
  // The host's ending: the door sounds and the board fades.
  game.step(1);
  EXPECT_EQ(MinigameState.done, 2);
  EXPECT_TRUE(played(46));
  EXPECT_EQ(MinigameState.running, 0);
  game.step(8);
  EXPECT_EQ(MinigameState.done, 10);
  EXPECT_EQ(MinigameState.board_alpha, 0);
  // From 101 artifact 3 (level 15) is revealed again.
  game.step(91);
  EXPECT_EQ(MinigameState.done, 101);
  EXPECT_EQ(PlayerProfile.artifact_state[1][3], 2) << "reset, then its first reveal step";
  EXPECT_EQ(BallGame.caught, 4);
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(Ball, TheRowsShowTheirStonesAndGapsTheTopRowRedAndAHoveredRowLit) {
  level();
  set_row(3, 140);
  game.mouse_layout(400, 440);  // over row 6
  game.step(6);
  auto stone_at = [&](int row, int j) {
    const int x = cx + static_cast<int>(BallGame.row_offset[row]) + 70 * j - 700;
    return game.pixel(x, 72 * row + 10 - 20);  // above the groove
  };
  // Slate stones are blue-grey, the wall behind is brown; only positions
  // inside the door's opening are looked at.
  for (int row : {2, 3, 5, 7}) {
    for (int j = 1; j <= 19; ++j) {
      const int x = cx + static_cast<int>(BallGame.row_offset[row]) + 70 * j - 700;
      if (x < 200 || x > 824) continue;
      const uint32_t p = stone_at(row, j);
      EXPECT_EQ(blue(p) > red(p), BallGame.stone[row][j] == 1) << "row " << row << " position " << j;
    }
  }
  // The top row is drawn with its green and blue at 0.8.
  const uint32_t top = stone_at(1, 7), second = stone_at(2, 6);
  ASSERT_GT(red(second), 0);
  EXPECT_NEAR(static_cast<float>(blue(top)) / red(top), 0.8f * blue(second) / red(second), 0.06f);
  EXPECT_NEAR(red(top), red(second), 2);
  // Row 6 glows under the mouse.
  EXPECT_EQ(BallGame.row_glow[6], 5);
  EXPECT_GT(brightness(stone_at(6, 7)), brightness(stone_at(7, 7)) + 40);
}

TEST_F(Ball, ThePreviewShowsTheRowRulesOnNinePositionsTheSameForEveryLevel) {
  static int ordinal = 1;
  screen_routine(SCREEN_GAME)->show = [] { draw_preview_ball(Display.center_x, Display.center_y, ordinal); };
  game.step(1);
  const int cy = Display.center_y;
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 9; ++j) {
      const uint32_t p = game.pixel(cx - 140 + 28 * j, cy - 110 + 28 * i - 6);
      EXPECT_EQ(blue(p) > 40, !ball_row_rule_gap(i, j)) << "row " << i << " position " << j;
    }
  // The ball above the rows, the bowl under them.
  EXPECT_GT(brightness(game.pixel(cx - 2, cy - 52)), 200);
  EXPECT_GT(red(game.pixel(cx, cy + 150)), 60);
  float sx = 0, sy = 0;
  GetScale(sx, sy);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 1);
  std::vector<uint32_t> first, last;
  int w = 0, h = 0;
  ASSERT_TRUE(game.back_buffer(first, w, h));
  ordinal = 7;
  game.step(1);
  ASSERT_TRUE(game.back_buffer(last, w, h));
  EXPECT_EQ(first, last);
}

}  // namespace
