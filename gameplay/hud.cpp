// The game screen's HUD: score and clock, the pause button, the star-limit
// indicators, the start banner, and combo scoring.
#include <algorithm>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/game.h"
#include "platform/graphics.h"
#include "services/button.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/spawners.h"
#include "services/textdraw.h"
#include "services/texts.h"

namespace {

constexpr int kPauseButton = 11, kPauseStyle = 16;

int fade() { return std::max(ScreenState.fade_level, 0); }

// Shared by the main mode and the minigames. While a popup is up or the level has ended, the
// button gets layer -1, which matches neither of the layers 1 and 2 that showgame makes active.
void pause_button() {
  const bool ended = GameSession.won_counter > 0 || GameSession.lost_counter > 0;
  const bool popup = PopupState.level > 0;
  const float cx = static_cast<float>(Display.center_x), h = static_cast<float>(Display.screen_height);
  const int layer = ended || popup ? -1 : 1;
  if (button(kPauseButton, cx - 437, h - 50, kPauseStyle, layer, U"") == BUTTON_CLICKED) open_popup(POPUP_GAME_MENU);
  // The key bypasses the button's layer, so the same conditions are tested here. The popup level
  // is read afresh, to take in a menu opened by the click just above.
  if (InputState.key_esc == 1 && PopupState.level == 0 && !ended) open_popup(POPUP_GAME_MENU);
}

// The two references point into GameSession, so the counts outlive this temporary, which is built
// anew for each draw.
struct LimitIndicator {
  int limit;
  float y;
  int& pulse;
  int& fade_counter;
  int stars;
};

// With a limit of 60 the stars pulse red from second 56 and fade from second 61, reaching alpha 0
// on the tenth fading frame. The counters advance per drawn frame, not per second, so they also
// run while the level is paused.
void draw_limit(const LimitIndicator& ind, float x, int seconds) {
  const int f = fade();
  float g = 1;
  if (seconds + 5 > ind.limit) {
    ind.pulse += 1;
    g = 0.7f + 0.3f * CosDeg(static_cast<float>(10 * (ind.pulse % 36)));
  }
  float a = 1;
  if (seconds > ind.limit) {
    ind.fade_counter += 1;
    a = std::max(0.0f, 1.0f - std::max(0.0f, 0.1f * static_cast<float>(ind.fade_counter)));
    // The counter passes 1 once per set-up, since instgame zeroes it; that gives a single burst of
    // sparks.
    if (ind.fade_counter == 1) spawn_spark_glows(x, ind.y);
  }
  SetAlpha(a);
  const int gb = static_cast<int>(static_cast<float>(f) * g);
  SetColor(f, gb, gb);
  SetScale(0.5f, 0.5f);
  const float y = ind.y;
  if (ind.stars == 3) {
    draw_im(lent(GameBorrowedImages.game_star), x - 15, y - 30);
    draw_im(lent(GameBorrowedImages.game_star), x, y - 34);
    draw_im(lent(GameBorrowedImages.game_star), x + 15, y - 30);
  } else {
    draw_im(lent(GameBorrowedImages.game_star), x - 10, y - 30);
    draw_im(lent(GameBorrowedImages.game_star), x + 10, y - 30);
  }
  SetScale(1, 1);
  static Text limit_text;  // drawn every frame: its room is reused
  format_mss_into(limit_text, ind.limit);
  drawtext(FONT_SMALL, limit_text, x + 9, y + 8, ALIGN_CENTRE, 0.5f, 1, 1, 1);
  SetColor(f, f, f);
  SetScale(1, 1);
}

}  // namespace

void draw_star_limits() {
  const int level = GameSession.running_level;
  // The level indexes the table of times, so levels outside it show no indicators.
  if (level < 1 || level > LEVEL_COUNT) return;
  const float alpha = GetAlpha();
  const float x = static_cast<float>(Display.center_x - 445);
  const float h = static_cast<float>(Display.screen_height);
  const int seconds = PlayerProfile.level_seconds[current_slot()];
  // Column 1 holds the limit for three stars, column 2 the one for two.
  draw_limit({LevelCatalogue.level_times[level][1], h - 380, GameSession.limit1_pulse, GameSession.limit1_fade, 3},
             x, seconds);
  draw_limit({LevelCatalogue.level_times[level][2], h - 280, GameSession.limit2_pulse, GameSession.limit2_fade, 2},
             x, seconds);
  SetAlpha(alpha);
}

// Visible strictly between the two frames. With 50 and 180 the emblem shrinks from double size and
// is fully faded in by frame 84, starts fading at 131 with 0.96, and is at 0 from 155. A window
// under about 84 frames would cut the fade-in short.
void draw_start_banner(int from, int to) {
  const int k = GameSession.game_frame;
  if (!(from < k && k < to)) return;
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  const float a0 = GetAlpha();
  const float t = std::min(1.0f, static_cast<float>(k - from) * 0.03f);
  float a = a0 * t;
  if (k > to - 50) a = a0 * static_cast<float>(to - k - 25) * 0.04f;
  SetAlpha(std::max(a, 0.0f));
  SetScale(2 - t, 2 - t);
  draw_im(lent(GameBorrowedImages.emblem), cx + ScreenShake.x, cy + ScreenShake.y);
  SetScale(1, 1);
  // The emblem above used the old shake offset; the text below uses the one this call leaves.
  update_screen_shake();
  drawtext_slam(FONT_EFFECT, game_text(3, 3), cx + ScreenShake.x, cy + ScreenShake.y + 20, ALIGN_CENTRE, 1.0f, k,
                from + 25, to - 25, 0, 1, 1, 0.5f);
  SetAlpha(a0);
}

void draw_gameui_and_buttons_and_texts() {
  const float cx = static_cast<float>(Display.center_x), h = static_cast<float>(Display.screen_height);
  const int slot = current_slot();
  draw_im(GameHudImages.points_sign, cx + 438, h - 190);
  draw_im(GameHudImages.time_sign, cx - 438, h - 195);
  draw_im(GameHudImages.back, cx, h - 90);
  draw_hud_number(cx + 416, h - 177, PlayerProfile.score[slot]);
  draw_hud_time(cx - 438, h - 181, PlayerProfile.level_seconds[slot]);
  pause_button();
}

void draw_minigame_pause_button() { pause_button(); }

void reset_combo() {
  GameSession.combo_timer = 0;
  // 1 is the neutral value: add_points multiplies by it, so 0 would wipe out every score.
  GameSession.combo_multiplier = 1;
}

// Each score sets the timer to 50, so the multiplier survives as long as another score comes
// within 50 calls.
void do_combo() {
  if (GameSession.game_frame == 1) reset_combo();
  if (GameSession.combo_timer > 0) {
    GameSession.combo_timer -= 1;
    if (GameSession.combo_timer == 0) reset_combo();
  }
}

// The multiplier grows after it is used: 10 points at multiplier 3 with chain 1 score 30, and the
// next score counts four times. A chain other than 1 renews the timer but leaves the multiplier
// alone.
void add_points(int points, int x, int y, int kind, int chain) {
  if (kind_of_level(GameSession.running_level) == LevelKind.stone && kind >= 51 && kind <= 59) points *= 2;
  const int value = points * GameSession.combo_multiplier;
  GameSession.combo_timer = 50;
  if (chain == 1) GameSession.combo_multiplier += 1;
  add_to_count(PlayerProfile.score[current_slot()], value);
  // Kinds above 9 share the look of 9, among them the doubled kinds 51..59.
  add_floating_number(value, x, static_cast<float>(y), std::clamp(kind, 1, 9));
}
