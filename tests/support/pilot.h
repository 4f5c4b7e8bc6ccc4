// A player at the keyboard and mouse of a headless game: it runs frames one
// at a time, times each of them, and waits for what the screen should show
// next, telling where the game stood when it did not come.
//
//   Harness game;
//   ASSERT_TRUE(game.start());
//   Pilot pilot(game);
//   ASSERT_TRUE(pilot.until([] { return ScreenState.screen_id == 0; }, 2000, "the menu"));
//   pilot.click_at(Display.center_x, Display.center_y + 80);
#pragma once

#include <functional>
#include <string>

#include "platform/input.h"
#include "tests/support/harness.h"

namespace pilot {

// The key codes the game reads, as the tests have always named them here.
using ::KEY_BACKSPACE, ::KEY_ENTER, ::KEY_ESC, ::KEY_SPACE, ::KEY_F2, ::KEY_F3, ::KEY_F4;

// One line on the state of the game: screen, popup, level and its counters.
std::string where();

class Pilot {
 public:
  explicit Pilot(harness::Harness& game) : game_(&game) {}

  // Drives another run of the game (after a restart), keeping the figures.
  void attach(harness::Harness& game) { game_ = &game; }
  harness::Harness& game() { return *game_; }

  // Runs n frames, each timed.
  void frames(int n = 1);
  // Runs frames until pred holds after a frame, at most limit; false (with a
  // failure naming `what` and where the game stands) when it never did.
  bool until(const std::function<bool()>& pred, int limit, const std::string& what);

  // Moves the mouse (layout units), lets one frame show the hover, then
  // clicks with the left button in the next.
  void click_at(int x, int y);
  void right_click_at(int x, int y);
  // Holds a key for the given frames, then lets it go.
  void hold_key(int vk, int frames = 1);

  // Figures of every frame this pilot ran.
  long long frames_run() const { return frames_; }
  double seconds() const { return seconds_; }
  double slowest_frame() const { return slowest_; }
  std::string slowest_where() const { return slowest_where_; }

 private:
  harness::Harness* game_;
  long long frames_ = 0;
  double seconds_ = 0;
  double slowest_ = 0;
  std::string slowest_where_;
};

// A profile file of the save folder read back by its layout: the fields a
// journey checks against what the screens show.
struct SavedProfile {
  bool present = false;
  int stone_set = 0;
  int difficulty = 0, play_mode = 0, current_level = 0, saved_game = 0;
  int saved_timebar = 0, level_seconds = 0, score = 0, highest_level = 0;
  int artifact_state[22] = {};
  int level_stars[201] = {};
  int level_unlock[201] = {};
  int tile_angle[101] = {};  // entries 1..100 of the file (tile index + 1)
  int stone_type[501] = {};
  std::string name;
};
SavedProfile read_profile(const std::string& bytes);
// A cleared profile as the game makes it (difficulty 3, level 1 open).
SavedProfile cleared_profile();
// The bytes of a profile file with these fields, the rest as a cleared
// profile has them; and the empty best-times file.
std::string profile_bytes(const SavedProfile& p);
std::string empty_best_times();

}  // namespace pilot
