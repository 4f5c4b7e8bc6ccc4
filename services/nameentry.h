// The player list and name-entry dialogs' state.
#pragma once

struct PlayerNameEntryRecord {
  int previous_player = -1;  // current player before the list made a new one
  int first_player = 0;      // 1 while the very first player is being named
  int name_length = 0;       // 0..12
  int player_order[17] = {}; // entries 1..15: slots by score, highest first
};
extern PlayerNameEntryRecord PlayerNameEntry;
