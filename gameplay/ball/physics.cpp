// The ball's way down: spawning from the top row, gravity, bounces on the
// stones, pushes by the row above, the flames and the bowl. All in 32-bit
// floats, so the bounce threshold and the frame counts come out the same on
// every build.
#include <cmath>

#include "frame/display.h"
#include "frame/session.h"
#include "gameplay/ball/ball.h"
#include "gameplay/minigame.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/sound.h"
#include "services/spawners.h"

namespace {

constexpr float STONE_HALF = 35;
constexpr float BALL_RADIUS = 20;
constexpr float TOUCH = STONE_HALF + BALL_RADIUS;  // 55: centres of a stone and a ball that touch
constexpr float PUSHED_CLEAR = 57;                 // where a push leaves the ball, 2 px off the stone
constexpr float LANDING_HALF_WIDTH = 47;           // a gap's centre within 23 px lets the ball through
constexpr float BOUNCE_SPEED = 0.4f;
constexpr float GRAVITY = 0.2f;
constexpr float FRICTION = 0.9f;
constexpr float LOST_Y = 660;
constexpr float CATCH_Y = 650;
constexpr float BOWL_HALF_WIDTH = 60;
constexpr int SPAWN_CHANCE = 30;

float screen_x_of(float u) { return u - 700 + static_cast<float>(Display.center_x); }

// The top row's gaps each get a chance of 1 in 30 from the left, over and
// over until one comes up.
void spawn_from_top_row() {
  bool any_gap = false;
  for (int j = 1; j <= BALL_ROW_STONES; ++j) any_gap = any_gap || BallGame.stone[1][j] == 0;
  if (!any_gap) return;
  for (;;) {
    for (int j = 1; j <= BALL_ROW_STONES; ++j) {
      if (BallGame.stone[1][j] != 0) continue;
      if (Rand(1, SPAWN_CHANCE) != 1) continue;
      spawn_ball(static_cast<float>(70 * j) + BallGame.row_offset[1], BallGame.row_y[1], 1);
      return;
    }
  }
}

void push_sound(float stone_u) {
  if (BallGame.push_sound_timer <= 10) return;
  playsfx(48, screen_x_of(stone_u));
  BallGame.push_sound_timer = 0;
}

// The stones of the row the ball sits in push it sideways; any stone under
// it carries it, bouncing when it lands fast.
bool meet_stones(int s) {
  float& x = BallGame.ball_x[s];
  float& y = BallGame.ball_y[s];
  float& vx = BallGame.ball_vx[s];
  float& vy = BallGame.ball_vy[s];
  int& row = BallGame.ball_row[s];
  bool supported = false;
  for (int j = 1; j <= BALL_ROWS; ++j) {
    for (int k = 1; k <= BALL_ROW_STONES; ++k) {
      if (BallGame.stone[j][k] != 1) continue;
      const float sx = static_cast<float>(70 * k) + BallGame.row_offset[j];
      const float sy = BallGame.row_y[j];
      if (row == j && y > sy - TOUCH && y < sy + TOUCH) {
        if (x - BALL_RADIUS < sx + STONE_HALF && x > sx) {
          vx += 0.5f;
          x = sx + PUSHED_CLEAR;
          push_sound(sx);
        }
        if (x + BALL_RADIUS > sx - STONE_HALF && x < sx) {
          vx -= 0.5f;
          x = sx - PUSHED_CLEAR;
          push_sound(sx);
        }
      }
      if (y + BALL_RADIUS >= sy - STONE_HALF && y < sy && x > sx - LANDING_HALF_WIDTH &&
          x < sx + LANDING_HALF_WIDTH) {
        if (vy < -BOUNCE_SPEED || vy > BOUNCE_SPEED) {
          vy = -0.5f * std::fabs(vy);
          playsfx(49, screen_x_of(sx));
        } else {
          vy = 0;
        }
        y = sy - TOUCH;
        supported = true;
        row = j - 1;
      }
    }
  }
  return supported;
}

void catch_ball(int s, float screen_x) {
  BallGame.ball_state[s] = 0;
  BallGame.caught += 1;
  if (s == BallGame.current_ball) {
    if (BallGame.caught < BallGame.needed) {
      BallGame.ball_in_play = 0;
    } else {
      GameSession.ball_done = 1;
      // Held, so no ball follows the last one, even one that burned in the
      // same frame it was caught.
      BallGame.ball_in_play = 1;
    }
  }
  BallGame.catch_glow = 1;
  playsfx(19, screen_x);
  playsfx(66, screen_x);
  GameSession.timebar += 100;
}

}  // namespace

void spawn_ball(float x, float y, int row) {
  int s = 1;
  while (s <= BALL_SLOTS && BallGame.ball_state[s] != 0) ++s;
  if (s > BALL_SLOTS) return;
  BallGame.ball_state[s] = 1;
  BallGame.ball_x[s] = x;
  BallGame.ball_y[s] = y;
  BallGame.ball_row[s] = row;
  BallGame.ball_vx[s] = 0;
  BallGame.ball_vy[s] = 0;
  BallGame.current_ball = s;
  BallGame.ball_in_play = 1;
  spawn_sparkle_fountain(static_cast<int>(x + static_cast<float>(Display.layout_x_offset)), static_cast<int>(y), 7);
  playsfx(67, screen_x_of(x));
}

void update_balls() {
  if (BallGame.ball_in_play == 0 && MinigameState.running == 1) spawn_from_top_row();

  for (int s = 1; s <= BALL_SLOTS; ++s) {
    if (BallGame.ball_state[s] != 1) continue;
    const bool supported = meet_stones(s);
    float& x = BallGame.ball_x[s];
    float& y = BallGame.ball_y[s];

    if (y > LOST_Y) {
      y = LOST_Y;
      BallGame.ball_row[s] = -1;
      BallGame.ball_state[s] = 0;
      if (s == BallGame.current_ball) BallGame.ball_in_play = 0;
      const float burn_x = screen_x_of(x);
      addeff(burn_x, 670, EffectKind::smoke, 0, 0);
      playsfx(45, burn_x);
    }

    // A burning ball still moves, shows and may fall into the bowl this once.
    if (MinigameState.running == 1) {
      if (!supported) BallGame.ball_vy[s] += GRAVITY;
      y += BallGame.ball_vy[s];
      BallGame.ball_vx[s] = FRICTION * BallGame.ball_vx[s];
      x += BallGame.ball_vx[s];
    }

    const float screen_x = screen_x_of(x);
    draw_im(BallImages.ball, screen_x, y + 10);

    if (y > CATCH_Y && screen_x > BallGame.bowl_x - BOWL_HALF_WIDTH && screen_x < BallGame.bowl_x + BOWL_HALF_WIDTH)
      catch_ball(s, screen_x);
  }
  BallGame.push_sound_timer += 1;
}
