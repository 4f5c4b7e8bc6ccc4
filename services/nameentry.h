// The player list and name-entry dialogs' state.
#pragma once
#include "platform/text.h"

constexpr int NAME_MAX_CHARS = 12;
constexpr float NAME_MAX_WIDTH = 250;  // in font 1 at scale 0.6

struct PlayerNameEntryRecord {
  int previous_player = -1;  // current player before the list made a new one
  int first_player = 0;      // 1 while the very first player is being named
  int name_length = 0;       // 0..12
  int player_order[17] = {}; // entries 1..15: slots by score, highest first
};
extern PlayerNameEntryRecord PlayerNameEntry;

// One typed character code on the current player's name: 8 takes the last
// character off, codes 32..255 add their capital within the limits.
void type_name_char(int code);
// Gives a name that trims to nothing the default name; returns 1.
int confirm_playername();
// A name entry left unconfirmed: the new player's slot stays free and the
// player before it (none for the very first) is current again.
void abandon_name_entry();
// The player the save files know: while a new player is being named (the
// entry open, or the quit dialog over it) the one before it, none for the
// very first; the current player otherwise.
int settled_player();
// Writes the current player's profile (when a player is chosen and `profile`
// is true) and then the settings, with the settled player as the current one:
// a slot whose name is not confirmed never reaches the files.
void save_settled(bool profile);
