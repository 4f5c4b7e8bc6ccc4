// A level on the game screen, entered as the front end enters it: a named
// player in slot 1 whose current level is the level, the selected level set,
// then goto_screen(12) and the frames of the fade. The game screen's show
// routine is wrapped so that each frame's sound effects are recorded.
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "tests/support/harness.h"

namespace gamelevel {

// What one frame of the game screen did.
struct FrameRecord {
  int game_frame = 0;
  int won = 0, lost = 0;
  int frame_count = 0;
  int timebar = 0;
  std::set<int> sounds;  // effect ids started in the frame
};

class GameLevel {
 public:
  explicit GameLevel(harness::Harness& game) : game_(game) {}

  // Slot 1 named "Ana": current and highest level `level` (highest at least
  // `highest`), levels up to the highest unlocked, the difficulty given.
  void prepare_player(int level, int difficulty, int highest = 0, int slot = 1);
  // Requests the game screen and runs the fade-out: after it the level's
  // first frame has run (game frame 1). A main-mode board counts stones left
  // (its board is not cleared) unless told otherwise.
  void enter(int level, int difficulty = 3, bool board_with_stones = true);
  // The same level again as a retry or re-entry, without touching the player.
  void reenter(bool board_with_stones = true);
  // Runs frames until the difficulty dialog is up, clicks its close button
  // and runs until it has faded out. A help page before it is closed (its
  // own page turning is not part of the game screen).
  void close_difficulty();
  // Runs frames until pred holds (checked after each frame) or limit frames
  // ran; returns the frames run.
  int run_until(const std::function<bool()>& pred, int limit);
  int step(int n = 1) { return game_.step(n); }
  // Runs until the screen has been entered (the game screen: until the
  // level's first frame has run); false when it was not within limit frames.
  bool run_to_screen(int screen, int limit = 60);

  // A left click at a layout point, then one frame.
  void click_at(int x, int y);
  // The in-game menu opened by a fresh Esc press or by the pause button, and
  // faded in.
  void open_game_menu(bool by_esc);
  // On the map: once the page strip has come to rest, a click on level k's
  // button (after a click on its page's dot when another page shows).
  void click_map_level(int k);

  // The records of the frames since enter() (cleared by clear_records()).
  const std::vector<FrameRecord>& records() const;
  void clear_records();
  // The first recorded frame that played the sound, or nullptr.
  const FrameRecord* first_with_sound(int id) const;

  harness::Harness& harness() { return game_; }

 private:
  harness::Harness& game_;
};

// Tracks of lengths of their own in place of the sample music (title,
// ocean, game1, game2, game3, rain, win), so the track that plays can be
// told by its length; and the length of one of them.
void distinct_music(harness::Harness& game);
int track_frames(const char* name);

// The game screen's layout centre and size.
int cx();
int cy();
int height();

}  // namespace gamelevel
