/*
 * Runs the difficulty dialog and the win and lose sequences of a level. makewin and makelose are
 * called every frame; each moves its own counter off 0 when its condition is met and then uses it
 * as the clock for everything it draws. Each start requires both counters to be 0, so a win and a
 * loss cannot run together. A win finishes through end_win, which records the stars before
 * winreset unlocks and saves, while a retry after a loss goes through losereset.
 */
#include "gameplay/outcome.h"

#include <algorithm>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/game.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/level.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "services/button.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/spawners.h"
#include "services/textdraw.h"
#include "services/texts.h"

namespace {

constexpr int kCloseButton = 11, kMapButton = 5, kRetryButton = 6;
constexpr int kPopupButtonStyle = 3, kPanelButtonStyle = 10;
// The win ends by itself here; a click ends it only after the first frames.
constexpr int kWinEndFrame = 700, kWinClickAfter = 50;
// Entry j is the frame in which text line j begins to slide in. Entry 0 is padding, so that lines
// count from 1 here and in kLineY.
constexpr int kLineStart[5] = {0, 150, 170, 190, 210};
constexpr float kLineY[5] = {0, 280, 350, 420, 490};
// Sideways offset from which star s flies in: star 1 starts 100 px to the left of its place, star
// 5 the same to the right.
constexpr float kStarFlightDx[6] = {0, -100, -50, 0, 50, 100};

float cx() { return static_cast<float>(Display.center_x); }
float cy() { return static_cast<float>(Display.center_y); }

// Guards the profile's per-level tables; the catalogue has its own bound, LEVEL_COUNT, in
// level_limit.
bool valid_level(int level) { return level >= 1 && level <= PROFILE_LEVELS; }

// A level outside the catalogue gets a limit of 0, so any time above 0 seconds rates 1.
int level_limit(int level, int which) {
  return level >= 1 && level <= LEVEL_COUNT ? LevelCatalogue.level_times[level][which] : 0;
}

// 3 within the first limit, 2 within the second, else 1.
int time_rating(int level, int seconds) {
  // Limits are inclusive, and the first has to be the tighter one. With limits of 90 and 150
  // seconds, 90 gives 3, 91 gives 2 and 151 gives 1.
  if (seconds <= level_limit(level, 1)) return 3;
  if (seconds <= level_limit(level, 2)) return 2;
  return 1;
}

// The frame window is wide open, so a line that is not due yet is hidden by its x of -1000, not by
// its timing.
void slam(const Text& text, float x, float y, int align, int frame) {
  drawtext_slam(FONT_EFFECT, text, x, y, align, 0.4f, frame, 0, 999999, 0, 1, 1, 1);
}

// The first star stands one step of 52 px right of x0. A filled count of 0 or less draws only
// empty stars, and the scale is left at 1.
void small_stars(float x0, float y, int count, int filled) {
  SetScale(0.7f, 0.7f);
  for (int s = 1; s <= count; ++s) {
    const TImage* star = s <= filled ? GameBorrowedImages.game_star : GameBorrowedImages.game_star_empty;
    draw_im(lent(star), x0 + 52.0f * static_cast<float>(s), y);
  }
  SetScale(1, 1);
}

void draw_win_lines(int won, int difficulty, int rating) {
  const int level = GameSession.running_level;
  const float rest = cx() - 400;
  for (int j = 1; j <= 4; ++j) {
    float& x = GameSession.win_line_x[j];
    if (won == kLineStart[j]) playsfx(5, 200);
    // Each frame covers a tenth of the remaining way, fast at first and then settling. With a rest
    // of 112, the first step goes from -1000 to -888.8.
    if (won > kLineStart[j]) x -= (x - rest) * 0.1f;
  }
  const float* lx = GameSession.win_line_x;
  // Uses the same text numbers as the rows of the difficulty dialog, and likewise one star fewer
  // than the difficulty number.
  slam(game_text(4, 7 + difficulty), lx[1], kLineY[1], ALIGN_LEFT, won);
  small_stars(lx[1] + 510, 260, 5, difficulty - 1);
  slam(game_text(1, 4), lx[2], kLineY[2], ALIGN_LEFT, won);
  // The looser limit is printed first, the tighter one after the slash.
  slam(format_mss(level_limit(level, 2)) + U"/" + format_mss(level_limit(level, 1)), lx[2] + 800, kLineY[2],
       ALIGN_RIGHT, won);
  slam(game_text(1, 5), lx[3], kLineY[3], ALIGN_LEFT, won);
  slam(format_mss(GameSession.time_taken), lx[3] + 800, kLineY[3], ALIGN_RIGHT, won);
  slam(game_text(1, 6), lx[4], kLineY[4], ALIGN_LEFT, won);
  small_stars(lx[4] + 614, 470, 3, rating);
}

// The number of filled stars is win_rating - 1, at most the five drawn; a rating of 7 adds the
// gold star on top. The caller's alpha is put back at the end.
void draw_big_stars(int won) {
  const float alpha = GetAlpha();
  for (int s = 1; s <= 5; ++s) {
    const int sx = Display.center_x - 240 + 80 * s;
    SetScale(1, 1);
    SetAlpha(std::min(1.0f, static_cast<float>(won) * 0.05f));
    draw_im(lent(GameBorrowedImages.game_star_empty), static_cast<float>(sx), 590);
    if (s >= GameSession.win_rating) continue;
    // Star 1 sets off at frame 275 and star 5 at 375, each landing 20 frames later, when k reaches
    // 1.
    const int t0 = 250 + 25 * s;
    const float k = std::min(1.0f, static_cast<float>(won - t0) * 0.05f);
    if (k > 0) {
      // Shrinks from triple size to normal as k goes from 0 to 1, while the star drops 100 px into
      // place.
      SetScale(3 - 2 * k, 3 - 2 * k);
      SetAlpha(k);
      draw_im(lent(GameBorrowedImages.game_star), static_cast<float>(sx) + kStarFlightDx[s] * (1 - k), 590 - 100 * (1 - k));
    }
    // The landing frame, hit once because won grows by one a frame. The sounds run from 59 to 63
    // with the star.
    if (won == t0 + 20) {
      spawn_sparkle_fountain(sx, 590, 4);
      playsfx(58 + s, static_cast<float>(sx));
    }
  }
  if (GameSession.win_rating == 7) {
    // Starts after star 5 has landed at 395 and is complete at 440, when its own sparkles and
    // sound follow.
    const float k = std::min(1.0f, static_cast<float>(won - 420) * 0.05f);
    if (k > 0) {
      SetScale(0.72f + 0.28f * k, 0.72f + 0.28f * k);
      SetAlpha(k);
      draw_im(lent(GameBorrowedImages.game_star_gold), cx(), 590 - 7 * k);
    }
    if (won == 440) {
      spawn_sparkle_fountain(Display.center_x, 590, 1);
      playsfx(64, cx());
    }
  }
  SetScale(1, 1);
  SetAlpha(alpha);
}

// The banner pair: the emblem and a slam text on the counter k.
void draw_banner(float x, float y, int from, int to, int k, const Text& text, float r, float g, float b) {
  // Both ends are exclusive, so with from at 0 nothing shows while the counter is still 0.
  if (!(from < k && k < to)) return;
  const float a0 = GetAlpha();
  // Takes 34 frames to reach 1, with the emblem shrinking from double to normal size on the way.
  const float t = std::min(1.0f, static_cast<float>(k - from) * 0.03f);
  float a = a0 * t;
  if (k > to - 25) a = a0 * static_cast<float>(to - k) * 0.025f;
  SetAlpha(a);
  SetScale(2 - t, 2 - t);
  draw_im(lent(GameBorrowedImages.emblem), x + ScreenShake.x, y + ScreenShake.y);
  SetScale(1, 1);
  // Moves the shake on, so the text below and whatever the caller draws afterwards with
  // ScreenShake use the new offset.
  update_screen_shake();
  drawtext_slam(FONT_EFFECT, text, x + ScreenShake.x, y + ScreenShake.y + 20, ALIGN_CENTRE, 1.0f, k, from + 25,
                to - 25, 0, r, g, b);
  SetAlpha(a0);
}

void end_win() {
  const int slot = current_slot();
  const int level = GameSession.running_level;
  // Keeps the best result only: a rating of 5 stores 4 stars, and a later, weaker win leaves them
  // alone.
  if (valid_level(level) && GameSession.win_rating - 1 > PlayerProfile.level_stars[slot][level]) {
    PlayerProfile.level_stars[slot][level] = GameSession.win_rating - 1;
    GameSession.stars_anim_level = level;
  }
  // Stops makewin from ending the same win again if it is called before the screen changes.
  GameSession.win_finished = 1;
  // Comes after the stars are written, because it saves the profile.
  winreset();
  // Each fifth level leads to the tent, the others to the map.
  goto_screen(level % 5 == 0 ? SCREEN_TENT : SCREEN_MAP, 0);
}

}  // namespace

void show_difficulty() {
  const int slot = current_slot();
  // Holds the level clock while the dialog is up. Both the stone win, which needs more than 100,
  // and minigame input, which needs 180, stay shut meanwhile.
  GameSession.game_frame = 36;
  const float x = cx(), y0 = cy();
  const float a = GetAlpha();
  draw_popup_frame(Display.center_x, Display.center_y, 1.0f, game_text(4, 1));
  drawtext(FONT_SMALL, game_text(4, 2), x, y0 - 115, ALIGN_CENTRE, 1.0f, 0.4f, 0.2f, 0.1f);

  const float mx = static_cast<float>(InputState.mouse_x), my = static_cast<float>(InputState.mouse_y);
  for (int i = 1; i <= 4; ++i) {
    // Rows are stacked upwards: row 1 lies 132 px below the centre and row 4 lies 57 px above it.
    const float y = y0 + 195 - 63.0f * static_cast<float>(i);
    // Rows are 63 px apart and the hit area is less than 40 px high, so no two rows can be hovered
    // at once.
    const bool hovered = x - 220 < mx && mx < x + 220 && y - 20 < my && my < y + 20;
    if (hovered) {
      SetBlend(LIGHTBLEND);
      draw_im(UiImages.select_bar, x, y);
      SetBlend(ALPHABLEND);
    }
    draw_im(UiImages.check_box, x, y);
    if (hovered) {
      SetBlend(LIGHTBLEND);
      SetAlpha(0.4f * a);
      draw_im(UiImages.check_box, x, y);
      SetAlpha(a);
      SetBlend(ALPHABLEND);
    }
    drawtext(FONT_SMALL, game_text(4, 7 + i), x - 40, y + 1, ALIGN_RIGHT, 1.0f, 0.15f, 0.11f, 0.1f);
    for (int s = 1; s <= 5; ++s) {
      const float sx = x + 26 + 28.0f * static_cast<float>(s);
      draw_im(lent(GameBorrowedImages.star_empty), sx, y - 2);
      if (s < i) draw_im(lent(GameBorrowedImages.star), sx, y - 2);
    }
    // The choice takes effect on the click itself; closing the dialog confirms nothing further.
    // The tick is drawn after this, so it moves in the same frame.
    if (hovered && InputState.mouse_hit_1 == 1) PlayerProfile.difficulty[slot] = i;
    if (PlayerProfile.difficulty[slot] == i) draw_im(UiImages.tick, x, y);
  }

  // The button stands first in the condition because a true Esc test before it would skip the call
  // in that frame.
  const bool closed =
      button(kCloseButton, x, y0 + 218, kPopupButtonStyle, 2, menu_text(4, 13)) == BUTTON_CLICKED ||
      InputState.key_esc == 1;
  if (closed) {
    PopupState.direction = 2;
    int& saved = PlayerProfile.saved_timebar[slot];
    // If either bar is under the floor, both are set to it, so the saved and the live value agree.
    // Otherwise neither is touched.
    if (saved < TIMEBAR_FLOOR || GameSession.timebar < TIMEBAR_FLOOR) {
      saved = TIMEBAR_FLOOR;
      GameSession.timebar = TIMEBAR_FLOOR;
    }
  }
}

void makewin() {
  const int slot = current_slot();
  // Only stone levels are detected as won here. For other kinds the sequence plays once
  // won_counter has been set elsewhere.
  if (kind_of_level(GameSession.selected_level) == LevelKind.stone && StoneBoard.stones_left <= 0 &&
      GameSession.game_frame > 100 && GameSession.won_counter == 0 && GameSession.lost_counter == 0) {
    // The clamp keeps the index inside the table, and the range test below does the same for the
    // preview table.
    const int ordinal = LevelCatalogue.level_ordinal[std::clamp(GameSession.selected_level, 0, LEVEL_COUNT)];
    if (ordinal >= 1 && ordinal <= STONE_LEVEL_FILES)
      PlayerProfile.items_removed[slot] = StonePreviews.colour_stones[ordinal];
    PlayerProfile.relics_collected[slot] = PlayerProfile.level_relics[slot];
    GameSession.won_counter = 1;
  }
  if (GameSession.won_counter == 0) return;
  // The counter is 1 in one frame only, so the music starts once.
  if (GameSession.won_counter == 1 && AppState.pause_state == -1) playmusic(U"/music/win.wav");
  GameSession.won_counter += 1;
  const int won = GameSession.won_counter;

  // The first frame that draws already has won at 2, so the starting positions are set here. The
  // time is copied so that the rating stays fixed during the sequence.
  if (won == 2) {
    GameSession.win_panel_y = cy();
    for (int j = 1; j <= 4; ++j) GameSession.win_line_x[j] = -1000;
    GameSession.time_taken = PlayerProfile.level_seconds[slot];
  }

  // The banner holds the centre until frame 150, then eases up to y 130 to make room for the
  // lines.
  if (won > 150) GameSession.win_panel_y -= (GameSession.win_panel_y - 130) * 0.1f;
  draw_win_banner(cx(), GameSession.win_panel_y, 0, 999999);

  const int difficulty = player_difficulty();
  const int rating = time_rating(GameSession.running_level, GameSession.time_taken);
  // For difficulties 1 to 4 this runs from 2 to 7; 7 takes the hardest setting and a time within
  // the tighter limit.
  GameSession.win_rating = difficulty + rating;
  draw_win_lines(won, difficulty, rating);
  draw_big_stars(won);

  SetAlpha(std::clamp(static_cast<float>(won - 500) * 0.1f, 0.0f, 1.0f));
  drawtext(FONT_SMALL, game_text(1, 7), cx(), 672, ALIGN_CENTRE, 1.0f, 1, 1, 1);
  SetAlpha(1);

  if ((InputState.mouse_hit_1 == 1 || won >= kWinEndFrame) && won > kWinClickAfter && GameSession.win_finished == 0)
    end_win();
}

void makelose() {
  const int slot = current_slot();
  if (GameSession.empty_bar_frames >= TIMEBAR_EMPTY_FRAMES && GameSession.won_counter == 0 &&
      GameSession.lost_counter == 0) {
    GameSession.lost_counter = 1;
    // A lost board is never resumed, even one marked when the quit dialog
    // opened during the level.
    PlayerProfile.saved_game[slot] = 0;
  }
  if (GameSession.lost_counter == 0) return;
  // Runs before the increment, so the sound, the music stop and the panel start happen once.
  if (GameSession.lost_counter == 1) {
    playsfx(27, cx());
    stopmusic();
    GameSession.lose_panel_y = cy();
  }
  GameSession.lost_counter += 1;
  const int lost = GameSession.lost_counter;

  if (lost > 100) GameSession.lose_panel_y -= (GameSession.lose_panel_y - 200) * 0.1f;
  draw_lose_banner(cx(), GameSession.lose_panel_y, 0, 99999);
  drawtext_slam(FONT_EFFECT, game_text(2, 2), cx() + ScreenShake.x, 390 + ScreenShake.y, ALIGN_CENTRE, 0.4f, lost,
                100, 99999, 0, 1, 1, 1);
  drawtext_slam(FONT_EFFECT, game_text(2, 3), cx() + ScreenShake.x, 490 + ScreenShake.y, ALIGN_CENTRE, 0.4f, lost,
                130, 99999, 0, 1, 1, 1);

  // The buttons fade in late but take clicks from the start.
  SetAlpha(std::clamp(static_cast<float>(lost - 150) * 0.1f, 0.0f, 1.0f));
  // Both buttons are called before either answer is acted on, so each gets its call in every
  // frame.
  const bool to_map =
      button(kMapButton, cx() - 150, 620, kPanelButtonStyle, 1, game_text(2, 5)) == BUTTON_CLICKED;
  const bool retry =
      button(kRetryButton, cx() + 150, 620, kPanelButtonStyle, 1, game_text(2, 4)) == BUTTON_CLICKED;
  SetAlpha(1);
  if (to_map) goto_screen(SCREEN_MAP, 0);
  if (retry) {
    losereset();
    goto_screen(SCREEN_GAME, 0);
  }
}

void winreset() {
  const int slot = current_slot();
  PlayerProfile.saved_game[slot] = 0;
  GameSession.level_points = 0;
  // Only a win on the furthest level reached opens a new one; replaying an earlier level does not.
  if (PlayerProfile.current_level[slot] == PlayerProfile.highest_level[slot]) unlock_next_level();
  // Saved last, so the unlock is included. Slot 0 is never written.
  if (slot > 0) saveplayer(slot);
}

void losereset() {
  const int slot = current_slot();
  PlayerProfile.saved_game[slot] = 0;
  GameSession.level_points = 0;
  if (slot > 0) saveplayer(slot);
}

void unlock_next_level() {
  const int slot = current_slot();
  const int highest = PlayerProfile.highest_level[slot];
  Print("unlock 1 new level");
  // The level tables end at level 200: nothing opens beyond it.
  if (highest < 0 || highest >= PROFILE_LEVELS) return;
  // The three level numbers advance together, while running_level stays on the level just won.
  PlayerProfile.highest_level[slot] += 1;
  GameSession.selected_level += 1;
  PlayerProfile.current_level[slot] += 1;
  // With a highest level of 7, level 8 is set to 1, and those of levels 1 to 7 that are still 0
  // become 50.
  PlayerProfile.level_unlock[slot][highest + 1] = 1;
  for (int level = 1; level <= highest; ++level)
    if (PlayerProfile.level_unlock[slot][level] == 0) PlayerProfile.level_unlock[slot][level] = 50;
}

// from and to are frames of won_counter, not of the game clock.
void draw_win_banner(float x, float y, int from, int to) {
  draw_banner(x, y, from, to, GameSession.won_counter, game_text(1, 1), 1, 1, 0.5f);
}

void draw_lose_banner(float x, float y, int from, int to) {
  draw_banner(x, y, from, to, GameSession.lost_counter, game_text(2, 1), 1, 0, 0);
}
