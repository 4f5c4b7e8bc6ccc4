/*
 * Runs the main menu: instmenu resets the shared popup, input and session state on entry, and
 * showmenu then draws and handles one frame at a time. Most buttons only open a popup, which
 * show_popup draws last, on top of the rest. Slot 0 stands for no chosen player, and then both the
 * play button and the change-player button lead to the name entry for a free slot, or to the
 * player list if all are named.
 */
#include "frontend/menu.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/logo.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/nameentry.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"

namespace {

constexpr int kSoundClick = 13;
constexpr int kListSlots = 8;  // the menus make players in slots 1..8 only

bool popup_visible() { return PopupState.level > 0; }

// The first of slots 1..8 that holds no named player, or 0.
int first_free_slot() {
  // A name made only of blanks counts as free.
  for (int slot = 1; slot <= kListSlots; ++slot)
    if (Trim(PlayerProfile.name[slot]).empty()) return slot;
  return 0;
}

// Starts the name entry for the very first player; false when every slot
// the menus use is named already.
bool begin_first_player() {
  const int slot = first_free_slot();
  if (slot == 0) return false;
  // The slot becomes current before a name is typed, so the name entry works on a cleared slot
  // that is already chosen.
  Settings.current_player = slot;
  // A free slot may still hold an old player's progress.
  clearplayer(slot);
  PlayerProfile.name[slot].clear();
  PlayerNameEntry.name_length = 0;
  PlayerNameEntry.first_player = 1;
  return true;
}

// A player without a current level goes straight into level 1; one who has played is asked how to
// go on.
void play_pressed() {
  const int slot = current_slot();
  if (slot == 0) {
    create_first_player();
    return;
  }
  PlayerProfile.play_mode[slot] = 1;
  if (PlayerProfile.current_level[slot] == 0)
    start_level(1);
  else
    open_popup(POPUP_PLAY_CHOICE);
}

}  // namespace

void loadmenustuff() {
  loaduistuff();
  loadbuttonstyles();
}

void loadmenustuff_dynamic() {
  SetAutoMidHandle(1);
  UiImages.welcome_plate = LoadIm(U"data\\ui\\welcome.png");
}

void deletemenustuff_dynamic() { UiImages.welcome_plate = nullptr; }

// previous_screen is taken before screen_id changes at the end, since the background, music and
// fade depend on it.
void instmenu() {
  ScreenState.previous_screen = ScreenState.screen_id;
  const int previous = ScreenState.previous_screen;
  if (Settings.cursor_mode == -1) ShowMouse();

  release_other_screens(SCREEN_MENU);
  loadmenustuff_dynamic();
  reset_button_hover();

  // With 0 here the map opens at the furthest open stage instead of the page of the last level
  // played.
  GameSession.running_level = 0;
  PopupState.help_page = 1;
  if (InputState.input_enabled == 0) {
    // Clicks made on the splash pages and the loading screen are not for the menu.
    MouseHit(1);
    MouseHit(2);
    InputState.mouse_hit_1 = 0;
    InputState.mouse_hit_2 = 0;
  }
  InputState.input_enabled = 1;
  PopupState.level = 0;
  AppState.pause_state = -1;
  ScreenState.menu_frame = 0;

  if (previous == SCREEN_GAME || previous == SCREEN_STORY) {
    deletegamebg_dynamic();
    loadgamebg_dynamic(0);
  }
  if (previous == SCREEN_GAME || previous == SCREEN_MAP) {
    SoundBank.music_current_volume = 0;
    playmusic(U"/music/title.ogg");
  }
  GameSession.won_counter = 0;
  // Coming from the loading screen there is no fade, so the logo assembled there stays in view.
  if (previous != SCREEN_LOADING) fade_in_start();
  ScreenState.screen_id = SCREEN_MENU;
}

void showmenu() {
  const int fade = ScreenState.fade_level;
  SetColor(fade, fade, fade);
  EffectPool.layer_alpha = 1;
  SetBlend(ALPHABLEND);
  SetAlpha(1);

  draw_gamebg(static_cast<float>(InputState.mouse_x));
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
  SetAlpha(1);
  draw_title_logo();
  // The logo sets its own drawing state, so blend, alpha and scale are put back before the plate
  // and buttons.
  SetBlend(ALPHABLEND);
  SetAlpha(1);
  SetScale(1, 1);

  // After a lost level the ranking shows once; closing it clears the loss.
  const int slot = current_slot();
  // The check for an open popup keeps the ranking from being opened again on every frame while the
  // loss is still counted.
  if (slot > 0 && GameSession.lost_counter > 0 && GameSession.play_started == 1 && !popup_visible()) {
    open_popup(POPUP_RANKING);
    saveplayer(slot);
  }

  const int cx = Display.center_x, cy = Display.center_y;
  draw_player_greeting(cx, cy);

  ScreenState.menu_frame += 1;
  // Set before the buttons below, which belong to layer 1 and rest while a popup holds layer 2.
  ButtonWidgets.active_layer = popup_visible() ? 2 : 1;

  // The buttons fade in over 50 frames, as 50 * 0.02 = 1; the plate takes 40 at its 0.025.
  SetAlpha(clamp_max1(static_cast<float>(ScreenState.menu_frame) * 0.02f));
  const float x = static_cast<float>(cx);
  if (button(1, x, static_cast<float>(cy + 80), 6, 1, menu_text(12, 5)) == BUTTON_CLICKED) play_pressed();
  if (button(2, x, static_cast<float>(cy + 160), 7, 1, menu_text(12, 3)) == BUTTON_CLICKED)
    open_popup(POPUP_RANKING);
  if (button(3, x, static_cast<float>(cy + 240), 8, 1, menu_text(12, 2)) == BUTTON_CLICKED)
    open_popup(POPUP_OPTIONS);
  if (button(4, x, static_cast<float>(cy + 320), 9, 1, menu_text(12, 1)) == BUTTON_CLICKED)
    open_popup(POPUP_QUIT);

  SetAlpha(1);
  draweff();
  show_popup();
}

void draw_player_greeting(int x, int y) {
  SetAlpha(clamp_max1(static_cast<float>(ScreenState.menu_frame) * 0.025f));
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  draw_im(UiImages.welcome_plate, fx, fy);
  const int slot = current_slot();
  // Without a player a text line stands in for the name, so name[0] is not shown.
  const Text who = slot > 0 ? PlayerProfile.name[slot] : menu_text(8, 3);
  drawtext(1, menu_text(8, 2) + U" " + who, fx, fy + 8, ALIGN_CENTRE, 0.4f, 1, 1, 1);
  // The button is not even made while a popup is open, so it vanishes then, unlike the four menu
  // buttons.
  if (!popup_visible() && button(9, fx, fy + 20, 11, 1, menu_text(8, 1)) == BUTTON_CLICKED) change_player();
  SetAlpha(1);
}

void change_player() {
  if (current_slot() > 0) {
    open_popup(POPUP_PLAYER_LIST);
    return;
  }
  if (!begin_first_player()) {
    // Every slot is named but none is chosen: let the player pick one.
    open_popup(POPUP_PLAYER_LIST);
    return;
  }
  playsfx(kSoundClick, static_cast<float>(Display.center_x));
  open_popup(POPUP_PLAYER_NAME);
}

// The play button's way in; it differs from change_player in playing no sound and not checking for
// a chosen player, which play_pressed has done.
void create_first_player() {
  if (!begin_first_player()) {
    open_popup(POPUP_PLAYER_LIST);
    return;
  }
  open_popup(POPUP_PLAYER_NAME);
}
