/*
 * Keeps the one popup that can show at a time and fades it in and out. open_popup sets the id and
 * level in PopupState; show_popup, meant to be called once a frame, moves the level a step and
 * calls the handler with that id. The quit dialog may cover another one, which
 * restore_replaced_popup brings back.
 */
#include "services/popups.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "platform/graphics.h"
#include "services/images.h"
#include "services/nameentry.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/textdraw.h"

PopupStateRecord PopupState;

// constinit sets the entries to zero before any dynamic initialiser runs, so handlers filled in at
// start-up are not wiped.
constinit PopupHandler PopupHandlers[POPUP_HANDLER_COUNT] = {};

int help_page_for_level(int level) {
  switch (level) {
    case 1: return 1;
    case 3: return 4;
    case 5: return 9;
    case 6: return 5;
    case 10: return 11;
    case 11: return 6;
    case 15: return 10;
    case 16: return 7;
    case 21: return 8;
    default: return 0;
  }
}

void open_popup(int id) {
  if (id == POPUP_PLAYER_LIST) sortplayers();
  if (id == POPUP_QUIT) {
    // Must run before the id changes, because settled_player reads PopupState to tell whether a
    // name entry is open.
    save_settled(ScreenState.screen_id > 0);
    // The window's close button may come over another dialog; a refused quit
    // gives that one back. One closing anyway is not kept.
    const bool shown = PopupState.level > 0 && PopupState.direction == 1;
    // Quit over open options keeps 100; asked for again while it is open, quit leaves that 100
    // alone.
    if (PopupState.id != POPUP_QUIT) PopupState.replaced_id = shown ? PopupState.id : 0;
    else if (!shown) PopupState.replaced_id = 0;
  }
  PopupState.music_slider_drag = 0;
  PopupState.sound_slider_drag = 0;
  InputState.key_esc = 0;
  if (id == POPUP_HELP) {
    PopupState.help_page = help_page_for_level(GameSession.running_level);
    PopupState.help_anim = 0;
    if (PopupState.help_page == 0) return;
  }
  playsfx(5, static_cast<float>(Display.center_x));
  // Starts at 1 because show_popup drops the id when it finds level 0.
  PopupState.level = 1;
  PopupState.direction = 1;
  PopupState.id = id;
}

bool restore_replaced_popup() {
  const int id = PopupState.replaced_id;
  PopupState.replaced_id = 0;
  if (id == 0 || PopupState.id != POPUP_QUIT) return false;
  PopupState.id = id;
  PopupState.level = 16;
  PopupState.direction = 1;
  InputState.key_esc = 0;
  return true;
}

void show_popup() {
  const float alpha = GetAlpha();
  if (PopupState.level == 0) PopupState.id = 0;
  if (PopupState.level > 0) {
    if (PopupState.direction == 1) {
      if (PopupState.level < 16) ++PopupState.level;
    } else {
      --PopupState.level;
    }
    // A sixteenth of the caller's alpha per level: level 8 gives half.
    SetAlpha(alpha * static_cast<float>(PopupState.level) * 0.0625f);
    // The id is read afresh for each entry, so when a handler switches popups, a later entry can
    // show the new one in the same frame.
    for (const PopupHandler& entry : PopupHandlers)
      if (PopupState.id == entry.id && entry.handler) entry.handler();
  }
  SetAlpha(alpha);
}

void draw_popup_frame(int x, int y, float scale, const Text& title) {
  const float alpha = GetAlpha();
  SetScale(scale, scale);
  draw_im(UiImages.popup_background, static_cast<float>(x), static_cast<float>(y));
  SetScale(1, 1);
  const float width = textwidth(1, title, 1);
  // An empty title has no width to fit.
  float fit = width > 0 ? 366.0f / width : 1.0f;
  if (fit > 1) fit = 1;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  SetAlpha(alpha * 0.7f);
  // The shadow goes first so the white title covers it. A title 732 wide gets a fit of 366 / 732 =
  // 0.5.
  drawtext(1, title, fx, fy - 238 * scale + 4, 3, scale * fit * 0.95f, 0, 0, 0);
  SetAlpha(alpha);
  drawtext(1, title, fx, fy - 238 * scale, 3, scale * fit, 1, 1, 1);
}
