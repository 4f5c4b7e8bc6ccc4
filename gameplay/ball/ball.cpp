/*
 * Runs a minigame with rows of stones that the player drags sideways above a swinging bowl.
 * instball builds the rows and sets the number of catches needed, and playball then runs one frame
 * per call. In a frame the rows are moved before they are drawn, and the bowl is placed before
 * update_balls, so both are current when the balls are handled. Offsets, bowl position and catch
 * counters are shared through BallGame, and reaching the target ends in MinigameState.done.
 */
#include "gameplay/ball/ball.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "gameplay/minigame.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "platform/text.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/sound.h"
#include "services/spawners.h"

BallImagesRecord BallImages;
BallGameRecord BallGame;

namespace {

constexpr int STEP = 70;          // one stone
constexpr float ROW_REACH = 700;  // a row spans this far to each side of its centre
constexpr float TARGET_LIMIT = 350;
constexpr int MOUSE_STEP_LIMIT = 100;
constexpr int MAX_GLOW = 5;
constexpr int WIN_DELAY = 100;

// Floor division, so the 70-pixel grid has no seam at 0.
int grid_cell(int x) { return (x >= 0 ? x : x - (STEP - 1)) / STEP; }

void draw_flames() {
  const float cx = static_cast<float>(Display.center_x);
  const float f = static_cast<float>(FrameClock.frame_count);
  for (int i = 1; i <= 20; ++i) {
    const float sx = Rand(1, 2) == 1 ? -1.0f : 1.0f;
    const float sy = 0.9f + 0.2f * SinDeg(20.0f * f + 30.0f * static_cast<float>(i)) +
                     0.0005f * static_cast<float>(Rand(-100, 100));
    SetScale(sx, sy);
    draw_im(EffectImages.fire, cx - 360 + 36.0f * static_cast<float>(i), 690);
  }
  SetScale(1, 1);
}

// Rows 2..7 follow a held mouse in whole stones; the top row never moves.
void drag_rows() {
  const float cx = static_cast<float>(Display.center_x);
  const int mx = InputState.mouse_x, my = InputState.mouse_y;
  const float fmx = static_cast<float>(mx), fmy = static_cast<float>(my);
  for (int i = 2; i <= BALL_ROWS; ++i) {
    float& offset = BallGame.row_offset[i];
    float& target = BallGame.row_target[i];
    int& glow = BallGame.row_glow[i];
    const float r = cx + offset;
    const float y = BallGame.row_y[i] + 10;
    // The band is 70 pixels high and rows are 72 apart, so the mouse is over one row at most: row
    // 2 covers 119..189 and row 3 covers 191..261, edges excluded.
    const bool under = fmx > r - ROW_REACH && fmx < r + ROW_REACH && fmy > y - 35 && fmy < y + 35 &&
                       MinigameState.running == 1;
    if (under) {
      if (glow < MAX_GLOW) glow += 1;
      // A value of exactly 1 takes hold of the row, while any value above 0 keeps the drag going.
      // A held mouse that later slides onto another row therefore does not grab that one.
      if (InputState.mouse_held_1 == 1) {
        // Taken from the target, not the eased offset: a row grabbed on its
        // way still settles on the stone grid.
        BallGame.row_grab[i] = static_cast<float>(grid_cell(mx) * STEP + 35) - (cx + target);
        BallGame.dragged_row = i;
        BallGame.drag_last_x = mx;
      }
    } else if (glow > 0) {
      glow -= 1;
    }
    if (InputState.mouse_down_1 == 0) BallGame.dragged_row = 0;
    if (InputState.mouse_held_1 > 0 && BallGame.dragged_row == i) {
      // Limits the movement to 100 pixels per frame: from 500 to 700 the row follows only to 600.
      // The true position is stored afterwards, so the next frame catches up.
      int w = mx;
      const int last = BallGame.drag_last_x;
      if (w > last + MOUSE_STEP_LIMIT) w = last + MOUSE_STEP_LIMIT;
      if (w < last - MOUSE_STEP_LIMIT) w = last - MOUSE_STEP_LIMIT;
      BallGame.drag_last_x = mx;
      // The grab distance cancels out, so the target shifts by 70 for each grid cell crossed. A
      // grab at 500 lies in the cell centred on 525; at 600 the centre is 595, and the target
      // rises by 70.
      target = static_cast<float>(grid_cell(w) * STEP + 35) - BallGame.row_grab[i] - cx;
    }
    // The limit is five stones of 70, so a clamped row still rests on the grid.
    if (target > TARGET_LIMIT) target = TARGET_LIMIT;
    if (target < -TARGET_LIMIT) target = -TARGET_LIMIT;
    // Covers a fifth of the remaining distance each frame. That alone would only creep towards the
    // target, so the 0.1 step closes the last bit.
    offset = offset - 0.2f * (offset - target);
    if (offset < target) offset += 0.1f;
    else if (offset > target) offset -= 0.1f;
  }
}

// Stone 10 sits on the row's centre, since 70 * 10 equals the 700 subtracted here.
void draw_row_stones(int i, const TImage& image) {
  const float base = static_cast<float>(Display.center_x) + BallGame.row_offset[i] - ROW_REACH;
  const float y = BallGame.row_y[i] + 10;
  for (int j = 1; j <= BALL_ROW_STONES; ++j)
    if (BallGame.stone[i][j] == 1) draw_im(image, base + static_cast<float>(STEP * j), y);
}

// A hovered row lights up over its stones.
void draw_row_glow(int i, const TImage& image) {
  if (BallGame.row_glow[i] <= 0) return;
  const float a = MinigameState.board_alpha;
  SetBlend(LIGHTBLEND);
  // row_glow stops at 5, so the light has at most a quarter of the board's alpha.
  SetAlpha(clamp_max1(0.05f * static_cast<float>(BallGame.row_glow[i])) * a);
  draw_row_stones(i, image);
  SetBlend(ALPHABLEND);
  SetAlpha(a);
}

// The lines first, then the stones over them; the top row is tinted red.
void draw_rows() {
  int r0, g0, b0;
  GetColor(r0, g0, b0);
  const int f = ScreenState.fade_level;
  const int f8 = static_cast<int>(0.8f * static_cast<float>(f));
  const float cx = static_cast<float>(Display.center_x);
  // Two passes, so the line of a lower row cannot cover the stones of the row above it.
  for (int i = 1; i <= BALL_ROWS; ++i) {
    if (i == 1) SetColor(f, 0, 0);
    else SetColor(f, f, f);
    const float r = cx + BallGame.row_offset[i], y = BallGame.row_y[i] + 10;
    draw_im(BallImages.shift_line, r, y);
    // Three copies 630 pixels apart extend the line to both sides of the row's centre.
    draw_im(BallImages.shift_line, r + 630, y);
    draw_im(BallImages.shift_line, r - 630, y);
    draw_row_glow(i, BallImages.shift_stone_light);
  }
  for (int i = 1; i <= BALL_ROWS; ++i) {
    if (i == 1) SetColor(f, f8, f8);
    else SetColor(f, f, f);
    draw_row_stones(i, BallImages.shift_stone);
    draw_row_glow(i, BallImages.shift_stone);
  }
  SetColor(r0, g0, b0);
}

// The bowl's lights after a catch, fading over its last frames.
void catch_glow() {
  float& glow = BallGame.catch_glow;
  // 0 means no catch is being shown; a value above 0 starts the count that runs here.
  if (glow <= 0) return;
  const float a = MinigameState.board_alpha;
  const float bx = BallGame.bowl_x;
  glow += 1;
  if (glow == 2) spawn_sparkle_fountain(static_cast<int>(bx), 630, 1);
  // The fade is read before the counter wraps to 0, so the lights end dark
  // instead of flashing up for one frame.
  const float shown = glow;
  if (glow >= 90) glow = 0;
  float alpha = a;
  // The fade covers the last frames: 0.8 of the board's alpha at 86, and 0 at 90.
  if (shown > 85) alpha = clamp_min0((90 - shown) * 0.2f) * a;
  SetAlpha(alpha);
  draw_im(EffectImages.glb[1], bx - 30, 627);
  draw_im(EffectImages.glb[1], bx + 30, 627);
  if (Rand(1, 3) == 1) spawn_glow(static_cast<int>(bx - 30), 627, 200, 1);
  if (Rand(1, 3) == 1) spawn_glow(static_cast<int>(bx + 30), 627, 200, 1);
  SetAlpha(a);
}

void win_step() {
  // The test for 0 lets the timer start and the sound play once, although caught stays at or above
  // needed.
  if (BallGame.caught >= BallGame.needed && BallGame.win_timer == 0) {
    BallGame.win_timer = 1;
    playsfx(65, static_cast<float>(Display.center_x));
  }
  if (BallGame.win_timer > 0) {
    BallGame.win_timer += 1;
    // The timer goes from 1 to 2 in the winning frame and passes 100 another 99 frames later. done
    // is raised only from 0, so a value already set is kept.
    if (BallGame.win_timer > WIN_DELAY && MinigameState.done == 0) MinigameState.done = 1;
  }
}

}  // namespace

// Tells whether a position is a gap by the row's own spacing; other rows have none. Among the
// positions 6..14 that instball asks about, row 4 has gaps at 8, 11 and 14, and row 6 at 6, 10 and
// 14.
bool ball_row_rule_gap(int row, int position) {
  const int j = position;
  switch (row) {
    case 1: case 5: return j % 2 == 0;
    case 2: return j % 2 == 1;
    case 3: return j % 4 == 0;
    case 4: return j % 3 == 2;
    case 6: return j % 4 == 2;
    case 7: return j % 3 == 0;
    default: return false;
  }
}

void loadballstuff() {
  BallImages.shift_stone = LoadIm(U"data\\minigames\\ball\\shiftstone.png");
  BallImages.shift_stone_light = LoadIm(U"data\\minigames\\ball\\shiftstonelight.png");
  BallImages.shift_line = LoadIm(U"data\\minigames\\ball\\shiftline.png");
  BallImages.ball = LoadIm(U"data\\minigames\\ball\\ball.png");
  BallImages.bowl_head = LoadIm(U"data\\minigames\\ball\\bowlhead.png");
  BallImages.bowl_mouth = LoadIm(U"data\\minigames\\ball\\bowlmouth.png");
  BallImages.bowl_shadow = LoadIm(U"data\\minigames\\ball\\bowlshadow.png");
}

// The ball pictures stay for the whole run.
void loadballstuff_dynamic() {}
void deleteballstuff_dynamic() {}

void instball() {
  loadballstuff_dynamic();
  MinigameState.done = 0;
  // The fresh record clears the previous game's timers, offsets and catches, so everything set
  // below has to come after it.
  BallGame = BallGameRecord{};
  // An ordinal of 1 asks for 4 catches.
  BallGame.needed = MinigameState.ordinal + 3;
  BallGame.dragged_row = 0;
  BallGame.row_count = BALL_ROWS;
  for (int i = 1; i <= BALL_ROWS; ++i) {
    BallGame.row_y[i] = static_cast<float>(72 * i);
    for (int j = 1; j <= BALL_ROW_STONES; ++j) {
      // The first and last five positions always hold a stone.
      const bool gap = j >= 6 && j <= 14 && ball_row_rule_gap(i, j);
      BallGame.stone[i][j] = gap ? 0 : 1;
    }
  }
  BallGame.bowl_x = static_cast<float>(Display.center_x);
}

void playball() {
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  MinigameState.board_alpha = 1;
  SetAlpha(1);
  SetBlend(SOLIDBLEND);
  draw_im(MinigameFrameImages.door_background, cx, cy);
  SetBlend(ALPHABLEND);

  play_door_ending();
  draw_minigame_door();

  // Read after the door functions, so a change they make to board_alpha applies in this frame.
  const float a = MinigameState.board_alpha;
  SetAlpha(a);
  draw_flames();
  drag_rows();
  draw_rows();

  // Half a degree per frame gives a full swing in 720 frames, 270 pixels to each side, starting
  // from the centre where instball put the bowl. While the game is not running the bowl keeps its
  // place.
  if (MinigameState.running == 1)
    BallGame.bowl_x = cx + 270 * SinDeg(0.5f * static_cast<float>(MinigameState.running_frames));
  draw_im(BallImages.bowl_shadow, BallGame.bowl_x, 648);
  draw_im(BallImages.bowl_head, BallGame.bowl_x, 630);

  // Sits between the bowl's head and its mouth, so whatever it draws lies behind the rim.
  update_balls();
  catch_glow();

  // The rim bobs after a catch.
  draw_im(BallImages.bowl_mouth, BallGame.bowl_x, 675 + 5 * SinDeg(20 * BallGame.catch_glow));
  SetAlpha(1);
  draw_minigame_hud();

  // Checked after update_balls, so a catch counted in this frame can win in it.
  win_step();
}
