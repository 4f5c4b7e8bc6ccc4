// Minigame levels on the game screen without the game screen's own frame:
// a level is set up as instgame sets it up (player, selected and running
// level, the host's set-up) and each frame runs the parts of showgame that
// the host relies on (the level's frame count, playminigame, the popups).
#pragma once
#include <vector>

#include "tests/support/harness.h"

namespace minigames {

// Starts the game full screen at 1024 x 768, so layout and back-buffer
// pixels are the same, with player 1 chosen and the mouse read.
bool start(harness::Harness& game);

// Sets up level `level` for player 1. resumed: the profile's saved-game
// flag is 1, so the set-up keeps the tables it finds.
void enter_level(int level, bool resumed = false);
// The same, keeping the saved-game flag the profile holds.
void enter_saved_level(int level);

// The sound ids that playsfx took in the last frame run (before the music
// step clears them).
const std::vector<int>& sounds_of_last_frame();

}  // namespace minigames
