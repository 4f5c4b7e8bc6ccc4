// The live state of the game modes that the player's profile keeps, so a
// level left while it runs can be continued: handed to the profile before it
// is written, taken from it when it is read (the program gives these to the
// profile, ProfileHooks).
#pragma once

// The resume values of the level running on the game screen, and the live
// match-3 board into the profile it belongs to.
void save_live_state(int slot);
// Loading leaves the live match-3 board holding the last slot read.
void load_live_state(int slot);
// The live board was the old player's: the new one in this slot must not get
// it with their first save.
void clear_live_state(int slot);
