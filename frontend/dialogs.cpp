/*
 * Draws the dialog popups and acts on their buttons in the same call, frame by frame. A dialog
 * moves on by writing another PopupState.id, by setting direction to 2 so that it fades out, or by
 * changing the screen. Quitting, restarting a level and leaving a running one save the current
 * player before the screen changes. The ranking is rebuilt from the profiles each time it is
 * drawn.
 */
#include "frontend/dialogs.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/map.h"
#include "platform/graphics.h"
#include "services/button.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/nameentry.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"

namespace {

constexpr int kPopupButton = 3;
constexpr int kPopupLayer = 2;
constexpr float kBodyR = 0.15f, kBodyG = 0.11f, kBodyB = 0.1f;
constexpr float kHeadR = 0.4f, kHeadG = 0.2f, kHeadB = 0.1f;
// The highest highest_level the ranking looks for. The list shows one less, so 121 appears as
// level 120, and a profile above 121 would not be listed at all.
constexpr int kRankedLevelTop = 121;

float cx() { return static_cast<float>(Display.center_x); }
float cy() { return static_cast<float>(Display.center_y); }

// Starts the fade-out and does not remove the dialog. Its function still runs in the frames that
// follow, so an action that may happen only once has to check direction, as show_minigame_info
// does.
void close_popup() { PopupState.direction = 2; }

bool esc_held() { return InputState.key_esc == 1; }
// The first frame of a press.
bool esc_pressed() { return InputState.key_esc == 1 && InputState.esc_delay == 30; }

// Without a usable player current_slot gives 0 and nothing is written, so callers need no check of
// their own.
void save_current_player() {
  if (current_slot() > 0) saveplayer(current_slot());
}

// The frame with its title line 1, and lines 2 and 3 of the section as the body.
void common_form(int section) {
  draw_popup_frame(Display.center_x, Display.center_y, 1.0f, menu_text(section, 1));
  drawtext(2, menu_text(section, 2), cx(), cy() - 5, ALIGN_CENTRE, 1.0f, kBodyR, kBodyG, kBodyB);
  drawtext(2, menu_text(section, 3), cx(), cy() + 45, ALIGN_CENTRE, 1.0f, kBodyR, kBodyG, kBodyB);
}

bool popup_button(int id, float x, float y, const Text& label) {
  return button(id, x, y, kPopupButton, kPopupLayer, label) == BUTTON_CLICKED;
}

}  // namespace

void show_quit() {
  common_form(1);
  const bool refused = popup_button(11, cx() - 110, cy() + 200, menu_text(1, 4));
  if (popup_button(12, cx() + 110, cy() + 200, menu_text(1, 5))) {
    // A player still being named is not one: the settings keep the one before.
    if (PopupState.replaced_id == POPUP_PLAYER_NAME) {
      abandon_name_entry();
      savesettings(0);
    }
    save_current_player();
    stopmusic();
    goto_screen(SCREEN_QUIT, 0);
  }
  // restore_replaced_popup runs only after a refusal or Esc, and this dialog fades out only when
  // nothing was put back in its place.
  if ((refused || esc_held()) && !restore_replaced_popup()) close_popup();
}

void show_play_choice() {
  common_form(2);
  // Writing id alone swaps the dialog: direction is not touched, so no fade-out starts.
  if (popup_button(11, cx() - 180, cy() + 210, menu_text(2, 6))) PopupState.id = POPUP_NEW_GAME;
  if (popup_button(12, cx() + 180, cy() + 210, menu_text(2, 4))) {
    GameSession.play_started = 1;
    GameSession.selected_level = PlayerProfile.current_level[current_slot()];
    goto_screen(SCREEN_MAP, 0);
  }
  if (popup_button(13, cx(), cy() + 210, menu_text(2, 5))) close_popup();
  if (esc_held()) close_popup();
}

void show_new_game() {
  common_form(3);
  if (popup_button(11, cx() - 110, cy() + 200, menu_text(3, 4))) {
    GameSession.play_started = 1;
    if (current_slot() > 0) restartplayer(current_slot());
    start_level(1);
  }
  if (popup_button(12, cx() + 110, cy() + 200, menu_text(3, 5))) PopupState.id = POPUP_PLAY_CHOICE;
}

void show_restart_level() {
  common_form(24);
  if (popup_button(12, cx() - 110, cy() + 210, menu_text(24, 4))) {
    // Saved before the reset, so the save holds the player's data as they stood and not the values
    // for the new attempt.
    save_current_player();
    reset_player_data_for_new_level();
    goto_screen(SCREEN_GAME, 0);
  }
  if (popup_button(13, cx() + 110, cy() + 210, menu_text(24, 5))) close_popup();
  if (esc_held()) close_popup();
}

void show_game_menu() {
  draw_popup_frame(Display.center_x, Display.center_y, 1.0f, menu_text(13, 1));
  drawtext(1, menu_text(13, 2), cx(), cy() - 60, ALIGN_CENTRE, 0.4f, kHeadR, kHeadG, kHeadB);
  const float left = cx() - 110, right = cx() + 110;
  if (popup_button(11, left, cy() + 60, menu_text(13, 7))) {
    // Lets help turn through all its pages. With 0 it would offer only pages 1 to 3 as a chain and
    // hold the level at its waiting frame.
    PopupState.help_all_pages = 1;
    PopupState.id = POPUP_HELP;
  }
  if (popup_button(12, left, cy() + 130, menu_text(13, 6))) PopupState.id = POPUP_OPTIONS;
  if (popup_button(13, left, cy() + 200, menu_text(13, 5))) PopupState.id = POPUP_RESTART;
  // Saving on the game screen keeps the running level for resuming.
  if (popup_button(14, right, cy() + 60, menu_text(13, 4))) {
    save_current_player();
    goto_screen(SCREEN_MENU, 0);
  }
  if (popup_button(15, right, cy() + 130, menu_text(13, 3))) {
    save_current_player();
    goto_screen(SCREEN_MAP, 0);
  }
  // Only the first frame of a press counts, so an Esc still held from a dialog opened from this
  // menu does not close the menu too. The button stands first in the condition so that it is
  // called on that frame as well.
  if (popup_button(16, right, cy() + 200, menu_text(13, 8)) || esc_pressed()) {
    close_popup();
    AppState.pause_state = -1;
  }
}

// Walking the levels downward, and the slots in order within each, sorts without a separate step.
// With slots 2 and 5 at highest_level 9 and slot 3 at 12, the rows become 3, 2, 5.
void build_ranking() {
  for (int row = 1; row <= RANKING_ROWS; ++row) {
    PopupState.ranking_name[row].clear();
    PopupState.ranking_level[row] = -1;
    PopupState.ranking_score[row] = 0;
  }
  // Higher levels first, equal levels by slot; the score does not order.
  int row = 0;
  for (int h = kRankedLevelTop; h >= 0; --h)
    for (int s = 1; s <= RANKING_SLOTS; ++s) {
      // help_page serves here as the play mode to list, not as a page number; profiles of another
      // mode are passed over.
      if (PlayerProfile.highest_level[s] != h || PlayerProfile.play_mode[s] != PopupState.help_page) continue;
      if (row >= RANKING_ROWS) continue;
      ++row;
      PopupState.ranking_name[row] = PlayerProfile.name[s];
      // highest_level is one past the last completed level: 13 is listed as 12, while 1 becomes 0,
      // which show_ranking draws as dashes.
      PopupState.ranking_level[row] = h - 1;
      PopupState.ranking_score[row] = PlayerProfile.score[s];
    }
}

void show_ranking() {
  draw_popup_frame(Display.center_x, Display.center_y, 1.0f, menu_text(19, 1));
  build_ranking();
  const float x = cx(), y = cy();
  const float head = y - 145;
  drawtext(2, menu_text(19, 4), x - 190, head, ALIGN_CENTRE, 1.0f, kHeadR, kHeadG, kHeadB);
  drawtext(2, menu_text(19, 5), x - 58, head, ALIGN_CENTRE, 1.0f, kHeadR, kHeadG, kHeadB);
  drawtext(2, menu_text(19, 6), x + 100, head, ALIGN_CENTRE, 1.0f, kHeadR, kHeadG, kHeadB);
  drawtext(2, menu_text(19, 7), x + 190, head, ALIGN_CENTRE, 1.0f, kHeadR, kHeadG, kHeadB);
  for (int i = 1; i <= RANKING_ROWS_SHOWN; ++i) {
    const float b = y - 70 + 40.0f * static_cast<float>(i - 1);
    const float ty = b - 15;
    draw_im(UiImages.row_line, x, b + 5);
    // Each row draws the line below itself, so row 1 adds the top one, where a row 0 would have
    // drawn its own.
    if (i == 1) draw_im(UiImages.row_line, x, b - 35);
    drawtext(2, IntToString(i), x - 190, ty, ALIGN_CENTRE, 0.9f, kBodyR, kBodyG, kBodyB);
    // An empty row, and a player who has not completed a level, show dashes.
    const bool listed = PopupState.ranking_level[i] > 0;
    const Text dashes = U"---";
    drawtext(2, listed ? PopupState.ranking_name[i] : dashes, x - 140, ty, ALIGN_LEFT, 1.0f, kBodyR, kBodyG, kBodyB);
    drawtext(2, listed ? format_thousands(PopupState.ranking_score[i]) : dashes, x + 120, ty, ALIGN_RIGHT, 1.0f,
             kBodyR, kBodyG, kBodyB);
    drawtext(2, listed ? IntToString(PopupState.ranking_level[i]) : dashes, x + 200, ty, ALIGN_RIGHT, 1.0f, kBodyR,
             kBodyG, kBodyB);
  }
  if (popup_button(11, x, y + 210, menu_text(19, 10)) || esc_held()) {
    // Closing ends the ranking the main menu shows after a loss.
    GameSession.win_rating = 0;
    GameSession.lost_counter = 0;
    close_popup();
  }
}

void show_minigame_info() {
  const float x = cx(), y = cy();
  const int n = GameSession.running_level / 5;
  draw_popup_frame(Display.center_x, Display.center_y, 1.0f, game_text(14, 1));
  // Only these widths show the portrait. At 1024 it is shrunk, and the scale goes back to 1 before
  // the text is drawn.
  if (Display.screen_width == 1366 || Display.screen_width == 1280) {
    draw_im(UiImages.portraits[2], x - 500, y + 30);
  } else if (Display.screen_width == 1024) {
    SetScale(0.8f, 0.8f);
    draw_im(UiImages.portraits[2], x - 420, y + 100);
    SetScale(1, 1);
  }
  drawtext(2, game_text(14, 2 * n + 1), x, y - 110, ALIGN_CENTRE, 1.0f, kHeadR, kHeadG, kHeadB);
  drawtext_wrapped(2, game_text(14, 2 * n + 2), x, y - 60, 450, 30, ALIGN_CENTRE, 1.0f, kBodyR, kBodyG, kBodyB);
  // The dialog stays live while it fades out; the win starts only once.
  if ((popup_button(11, x, y + 218, game_text(14, 2)) || esc_held()) && PopupState.direction != 2) {
    close_popup();
    GameSession.won_counter = 1;
  }
}
