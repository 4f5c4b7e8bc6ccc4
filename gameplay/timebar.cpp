// The shared time bar and the level clock of the game screen.
#include <algorithm>
#include <cmath>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/game.h"
#include "gameplay/minigame.h"
#include "platform/graphics.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"

namespace {

// Frames per unit lost, by difficulty 2..5 (1 has no bar).
int loss_step(int difficulty) {
  // The result is used as a divisor, so it must not be 0. Difficulty 5 and unlisted values lose a
  // unit every frame.
  switch (difficulty) {
    case 2: return 5;
    case 3: return 4;
    case 4: return 2;
    default: return 1;
  }
}

bool level_running() {
  return GameSession.won_counter == 0 && GameSession.lost_counter == 0 &&
         GameSession.game_frame >= LEVEL_RUN_FRAME && PopupState.level == 0 && AppState.pause_state == -1 &&
         (kind_of_level(GameSession.running_level) == LevelKind.stone || MinigameState.done == 0);
}

}  // namespace

void tick_level_clock() {
  if (!level_running()) return;
  // Stops the clock only; draw_timebar checks level_running alone and keeps draining the bar.
  if (kind_of_level(GameSession.running_level) == LevelKind.ball && GameSession.ball_done == 1) return;
  count_level_time();
}

void draw_timebar() {
  // Drawing also advances the bar's state, so the number of calls sets its pace. At difficulty 1
  // nothing is drawn or changed.
  const int difficulty = player_difficulty();
  if (difficulty <= 1) return;
  const int slot = current_slot();

  GameSession.timebar_target_y = static_cast<float>(Display.screen_height - 37);
  GameSession.timebar_y -= (GameSession.timebar_y - GameSession.timebar_target_y) * 0.1f;
  GameSession.timebar_x = Display.center_x;
  const float x = static_cast<float>(GameSession.timebar_x), y = GameSession.timebar_y;
  draw_im(GameHudImages.timer, x, y);

  // The program's frame counter sets the pace, not the level's.
  if (level_running() && FrameClock.frame_count % loss_step(difficulty) == 0) GameSession.timebar -= 1;

  // Counted on every frame, paused or under a popup too.
  if (GameSession.timebar <= 0) {
    GameSession.timebar = 0;
    GameSession.empty_bar_frames += 1;
  } else {
    GameSession.empty_bar_frames = 0;
  }
  if (GameSession.timebar > TIMEBAR_FULL) GameSession.timebar = TIMEBAR_FULL;

  int& eased = PlayerProfile.saved_timebar[slot];
  // Moves the shown value a fifth of the way each call: 100 towards 200 gives 120. Truncation lets
  // a falling value reach the bar, while a rising one settles 4 short, as 196.8 becomes 196 again.
  eased = static_cast<int>(static_cast<float>(eased) -
                           static_cast<float>(eased - GameSession.timebar) * 0.2f);
  const int e = eased;
  const float left = x - 190;
  draw_im(GameHudImages.timer_fill_end, left, y);
  SetScale(-1, 1);
  draw_im(GameHudImages.timer_fill_end, left + static_cast<float>(e), y);
  SetScale(1, 1);
  // A value of 47 draws four tens, then singles at offsets 40 to 46.
  for (int i = 0; i < e / 10; ++i) draw_im(GameHudImages.timer_fill_10, left + static_cast<float>(10 * i), y);
  for (int i = (e / 10) * 10; i < e; ++i) draw_im(GameHudImages.timer_fill_1, left + static_cast<float>(i), y);

  if (e < TIMEBAR_WARNING) {
    // A 30-frame blink.
    const float blink = 0.25f * SinDeg(static_cast<float>(12 * (FrameClock.frame_count % 30)));
    // The negative half of the sine is cut to 0, so the warning swells and fades over frames 1 to
    // 14, peaking near 0.25, and is invisible for 15 to 29.
    SetAlpha(std::max(blink, 0.0f));
    draw_im(GameHudImages.timer_warn, x, y);
    SetAlpha(1);
  }
}
