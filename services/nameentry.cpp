#include "services/nameentry.h"

#include "frame/settings.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/textdraw.h"
#include "services/texts.h"

PlayerNameEntryRecord PlayerNameEntry;

namespace {

constexpr int kBackspace = 8;
// The profile file keeps one byte a character.
constexpr int kFirstTyped = 32, kLastTyped = 255;

char32_t capital(char32_t c) {
  const Text up = Upper(Text(1, c));
  // "ÿ" has its capital outside the byte range: it keeps its own form, so
  // the byte saved is the letter shown.
  return up.empty() || up[0] > kLastTyped ? c : up[0];
}

}  // namespace

void type_name_char(int code) {
  const int slot = current_slot();
  if (slot == 0 || code <= 0) return;
  Text& name = PlayerProfile.name[slot];
  int& length = PlayerNameEntry.name_length;
  if (code == kBackspace) {
    if (name.empty()) return;
    name.pop_back();
    if (length > 0) --length;
    return;
  }
  if (code < kFirstTyped || code > kLastTyped) return;
  if (length >= NAME_MAX_CHARS && static_cast<int>(name.size()) > NAME_MAX_CHARS) name.resize(NAME_MAX_CHARS);
  if (textwidth(1, name, 0.6f) < NAME_MAX_WIDTH && length < NAME_MAX_CHARS) {
    name.push_back(capital(static_cast<char32_t>(code)));
    ++length;
  }
}

int confirm_playername() {
  const int slot = current_slot();
  // A name of spaces only would be saved as nothing and the slot read as free.
  if (slot > 0 && Trim(PlayerProfile.name[slot]).empty()) PlayerProfile.name[slot] = menu_text(5, 5);
  return 1;
}

void abandon_name_entry() {
  const int slot = current_slot();
  if (slot > 0) PlayerProfile.name[slot].clear();
  if (PlayerNameEntry.first_player == 1) {
    Settings.current_player = -1;
    PlayerNameEntry.previous_player = -1;
    PlayerNameEntry.first_player = 0;
  } else {
    Settings.current_player = PlayerNameEntry.previous_player;
  }
}

int settled_player() {
  const bool entry_open = PopupState.id == POPUP_PLAYER_NAME && PopupState.level > 0 && PopupState.direction == 1;
  const bool quit_over_entry = PopupState.id == POPUP_QUIT && PopupState.replaced_id == POPUP_PLAYER_NAME;
  if (!(entry_open || quit_over_entry) || current_slot() == 0) return Settings.current_player;
  return PlayerNameEntry.first_player == 1 ? -1 : PlayerNameEntry.previous_player;
}

void save_settled(bool profile) {
  const int current = Settings.current_player;
  Settings.current_player = settled_player();
  if (profile && current_slot() > 0) saveplayer(current_slot());
  savesettings(0);
  Settings.current_player = current;
}
