// The map's small picture of a ball level, the same for every one of them.
#include "gameplay/ball/ball.h"
#include "platform/graphics.h"
#include "services/effects.h"
#include "services/images.h"

// Drawn at scale 0.4, so the game's 70 px stone step becomes 28 px. Positions 1 to 9 are shown,
// with position 5 on fx: -140 + 28 * 5 = 0. Only the rule's gaps appear.
void draw_preview_ball(int x, int y, int) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  SetScale(0.4f, 0.4f);
  for (int i = 1; i <= BALL_ROWS; ++i) {
    const float line_y = static_cast<float>(y - 110 + 28 * i);
    draw_im(BallImages.shift_line, fx, line_y);
    for (int j = 1; j <= 9; ++j)
      if (!ball_row_rule_gap(i, j)) draw_im(BallImages.shift_stone, fx - 140 + 28.0f * static_cast<float>(j), line_y);
  }
  SetScale(0.5f, 0.4f);
  for (int i = -8; i <= 8; ++i) draw_im(EffectImages.fire, fx + 14.7f * static_cast<float>(i), fy + 154);
  SetScale(0.4f, 0.4f);
  draw_im(BallImages.ball, fx, fy - 50);
  draw_im(BallImages.bowl_shadow, fx, fy + 136);
  draw_im(BallImages.bowl_head, fx, fy + 133);
  draw_im(BallImages.bowl_mouth, fx, fy + 148);
  // The scale is shared drawing state, so it goes back to 1 for whatever is drawn next.
  SetScale(1, 1);
}
