/*
 * Draws and runs the player list, the name entry and the delete dialog, each called again every
 * frame while it shows. The list leads to the other two through switch_to, and cancelling an entry
 * or deleting a player leads back to it while a named player remains. All three work on
 * Settings.current_player, so a new player is made current before it has a name, and
 * PlayerNameEntry remembers whom to return to. Files are written when a dialog is settled, not
 * while the player types.
 */
#include "services/playerdialogs.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/rand.h"
#include "services/button.h"
#include "services/images.h"
#include "services/nameentry.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"

namespace {

constexpr int kPopupOpen = 16;
constexpr int kStyle = 3, kLayer = 2;
constexpr int kListRows = 8;  // the list shows and makes players in slots 1..8
constexpr int kEnter = 13;
constexpr int kSoundConfirm = 50;

// A name of spaces counts as none, so its slot reads as free.
bool named(int slot) { return !Trim(PlayerProfile.name[slot]).empty(); }

bool closing() { return PopupState.direction == 2; }

// Only starts the fade: show_popup then lowers the level step by step and keeps calling the
// dialog, which is why the dialogs test closing() before they act.
void close_popup() { PopupState.direction = 2; }

// Another of these dialogs shows in place, fully open at once.
void switch_to(int id) {
  open_popup(id);
  // Has to follow open_popup, which sets the level to 1 for a fade-in.
  PopupState.level = kPopupOpen;
}

bool clicked(int id, float x, float y, const Text& label) {
  return button(id, x, y, kStyle, kLayer, label) == BUTTON_CLICKED;
}

void list_row(int slot, int row, float cx, float y0) {
  // With y0 at 150, row 1 has its text at 175 and answers to the mouse between 155 and 195; the
  // list draws its line at 195.
  const float y = y0 + 40.0f * static_cast<float>(row) - 15;
  const bool current = slot == Settings.current_player;
  if (current) draw_im(UiImages.select_bar, cx, y);
  const int mx = InputState.mouse_x, my = InputState.mouse_y;
  const float top = y0 + 40.0f * static_cast<float>(row) - 35, bottom = top + 40;
  const bool hovered = mx > cx - 250 && mx < cx + 250 && my > top && my < bottom;
  if (hovered && InputState.mouse_hit_1 == 1 && PopupState.level == kPopupOpen) {
    // Used up here, so the same click does not also reach something tested later in the frame.
    InputState.mouse_hit_1 = 0;
    Settings.current_player = slot;
  }
  const bool dark = hovered || current;
  const float r = dark ? 0 : 0.4f, g = dark ? 0 : 0.2f, b = dark ? 0 : 0.1f;
  drawtext(2, PlayerProfile.name[slot], cx - 250, y, ALIGN_LEFT, 1, r, g, b);
  drawtext(2, menu_text(4, 2) + U" " + IntToString(PlayerProfile.highest_level[slot]), cx - 37, y, ALIGN_LEFT, 1,
           r, g, b);
  drawtext(2, format_thousands(PlayerProfile.score[slot]) + U" " + menu_text(4, 7), cx + 245, y, ALIGN_RIGHT, 1,
           r, g, b);
}

void new_player() {
  int slot = 0;
  // Finds the lowest free slot; when all eight are named, nothing happens.
  for (int s = 1; s <= kListRows && slot == 0; ++s)
    if (!named(s)) slot = s;
  if (slot == 0) return;
  // Kept before the slot changes, because cancelling makes this player current again.
  PlayerNameEntry.previous_player = Settings.current_player;
  Settings.current_player = slot;
  // The slot may still hold the progress of a player whose name was lost.
  clearplayer(slot);
  PlayerProfile.name[slot].clear();
  PlayerNameEntry.name_length = 0;
  // clearplayer sets the id to -9999, so the new one must be drawn after it.
  PlayerProfile.player_id[slot] = Rand(0, 100000);
  switch_to(POPUP_PLAYER_NAME);
}

void cancel_name() {
  // Read first, because abandon_name_entry sets the flag back to 0.
  const bool first = PlayerNameEntry.first_player == 1;
  abandon_name_entry();
  if (first) {
    close_popup();
  } else {
    savesettings(0);
    switch_to(POPUP_PLAYER_LIST);
  }
  // switch_to has already cleared the key through open_popup, but close_popup leaves it set.
  InputState.key_esc = 0;
}

void confirm_name(float cx) {
  // Comes before the saves, since it replaces a blank name with the default one.
  confirm_playername();
  PlayerNameEntry.name_length = 0;
  savesettings(0);
  if (current_slot() > 0) saveplayer(current_slot());
  PlayerNameEntry.first_player = 0;
  close_popup();
  playsfx(kSoundConfirm, cx);
}

void delete_current() {
  const int slot = current_slot();
  if (slot > 0) {
    clearplayer(slot);
    saveplayer(slot);
  }
  int next = -1;
  // Runs after the slot is cleared, so the deleted player cannot be found. With 1 and 3 still
  // named, 1 becomes current; with nobody left, next stays -1 and the popup closes.
  for (int s = 1; s <= PROFILE_SLOTS && next == -1; ++s)
    if (named(s)) next = s;
  Settings.current_player = next;
  if (next == -1)
    close_popup();
  else
    switch_to(POPUP_PLAYER_LIST);
  savesettings(0);
}

}  // namespace

void show_playerlist() {
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  draw_popup_frame(Display.center_x, Display.center_y, 1, menu_text(4, 1));
  const float y0 = cy - 150;
  int row = 0;
  for (int j = 1; j <= kListRows; ++j) {
    draw_im(UiImages.row_line, cx, y0 + 40.0f * static_cast<float>(j) + 5);
    const int slot = PlayerNameEntry.player_order[j];
    // A skipped entry uses up no row: if entries 1 and 3 are named and 2 is not, they fill rows 1
    // and 2.
    if (slot < 1 || slot > PROFILE_SLOTS || !named(slot)) continue;
    list_row(slot, ++row, cx, y0);
  }

  const bool esc = InputState.key_esc == 1 && InputState.esc_delay == 30;
  if (clicked(11, cx, cy + 210, menu_text(4, 6)) || esc) {
    savesettings(0);
    close_popup();
  }
  if (clicked(12, cx - 180, cy + 210, menu_text(4, 4))) new_player();
  if (clicked(13, cx + 180, cy + 210, menu_text(4, 5))) switch_to(POPUP_DELETE_PLAYER);
}

void show_playername() {
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  draw_popup_frame(Display.center_x, Display.center_y, 1, menu_text(5, 1));
  drawtext(2, menu_text(5, 2), cx, cy - 55, ALIGN_CENTRE, 1, 0.15f, 0.11f, 0.1f);

  // Once the entry closes, what is typed or pressed is no longer for it.
  const int code = GetChar();
  if (!closing()) {
    if (code == kEnter)
      confirm_name(cx);
    else
      type_name_char(code);
  }

  SetScale(0.7f, 1);
  draw_im(UiImages.row_line, cx, cy + 60);
  SetScale(1, 1);

  const int slot = current_slot();
  if (slot > 0) {
    // The cursor shows for 6 frames in 12: frame 26 gives 2 and shows it, frame 32 gives 8 and
    // hides it.
    const bool blink_on = ScreenState.fade_state == 1 && FrameClock.frame_count % 12 < 6;
    drawtext(2, PlayerProfile.name[slot] + (blink_on ? U"_" : U" "), cx, cy + 45, ALIGN_CENTRE, 1, 0, 0, 0);
  }

  // One answer a frame, and none while the entry closes.
  bool answered = closing();
  // If Enter confirmed the name above, the entry is already closing, so answered starts true and
  // neither button acts.
  const bool cancel = clicked(11, cx - 110, cy + 200, menu_text(5, 4)) || InputState.key_esc == 1;
  if (cancel && !answered) {
    cancel_name();
    answered = true;
  }
  // After a cancel the current slot is no longer the new player's, so confirming as well would act
  // on the wrong one.
  if (clicked(12, cx + 110, cy + 200, menu_text(5, 3)) && !answered) confirm_name(cx);
}

void show_deleteplayer() {
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  draw_popup_frame(Display.center_x, Display.center_y, 1, menu_text(6, 1));
  drawtext_wrapped(2, menu_text(6, 2), cx, cy - 85, 450, 30, ALIGN_CENTRE, 1, 0.15f, 0.11f, 0.1f);
  const int slot = current_slot();
  if (slot > 0) drawtext(2, PlayerProfile.name[slot], cx, cy + 75, ALIGN_CENTRE, 1, 0.4f, 0.2f, 0.1f);

  // Back and Delete act once: not again while the dialog fades out.
  bool answered = closing();
  const bool back = clicked(15, cx - 120, cy + 200, menu_text(6, 4)) || InputState.key_esc == 1;
  if (back && !answered) {
    // Set directly, without open_popup: nothing was deleted, so the list needs no new sort, and
    // direction is still 1.
    PopupState.id = POPUP_PLAYER_LIST;
    PopupState.level = kPopupOpen;
    InputState.key_esc = 0;
    answered = true;
  }
  if (clicked(16, cx + 120, cy + 200, menu_text(6, 3)) && !answered) delete_current();
}
