/*
 * Plays a headless game one frame at a time and turns profile saves into fields and back. Clicks,
 * held keys and waits all go through frames(), so the timing figures cover them and an ended or
 * quitting game stops them there. where() reads the game's global records, and its text goes into
 * until()'s failure and the note on the slowest frame. read_profile() and profile_bytes() share
 * one fixed byte layout, so an offset changed in one must change in the other.
 */
#include "tests/support/pilot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>

#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frontend/map.h"
#include "frontend/splash.h"
#include "frontend/story.h"
#include "gameplay/minigame.h"
#include "services/popups.h"

namespace pilot {

std::string where() {
  std::ostringstream out;
  out << "screen " << ScreenState.screen_id << " (fade " << ScreenState.fade_level << ", state "
      << ScreenState.fade_state << ", target " << ScreenState.target_screen << ")";
  if (PopupState.level > 0 || PopupState.id != 0)
    out << ", popup " << PopupState.id << " at " << PopupState.level << (PopupState.direction == 2 ? " closing" : "");
  switch (ScreenState.screen_id) {
    case SCREEN_SPLASH: out << ", splash page " << SplashPages.page << " frame " << SplashPages.frame; break;
    case SCREEN_GAME:
      out << ", level " << GameSession.running_level << " frame " << GameSession.game_frame << " won "
          << GameSession.won_counter << " lost " << GameSession.lost_counter << " bar " << GameSession.timebar;
      // Levels divisible by 5, such as 5 and 10, also report the minigame's state.
      if (GameSession.running_level % 5 == 0) out << " minigame done " << MinigameState.done;
      break;
    case SCREEN_MAP: out << ", map page " << MapState.page << " frame " << MapState.map_frame; break;
    case SCREEN_STORY:
      out << ", chapter " << StoryState.chapter << " line clock " << StoryState.line_timer << " leave "
          << StoryState.leave_timer << " end card " << StoryState.endcard_frame;
      break;
    default: break;
  }
  if (AppState.pause_state == 1) out << ", paused";
  return out.str();
}

// Stops early once the game has ended or asked to quit, so fewer than n frames may run and be
// counted.
void Pilot::frames(int n) {
  for (int i = 0; i < n && !game_->ended() && AppState.quit_requested == 0; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    game_->step(1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++frames_;
    seconds_ += s;
    // The strict comparison keeps the first of equally slow frames. The text is built after the
    // clock is read, so its cost is not in the figures.
    if (s > slowest_) {
      slowest_ = s;
      slowest_where_ = where();
    }
  }
}

// The predicate is tested after a frame, never before, so a state that already holds still costs
// one frame, and a limit of 0 fails without running any.
bool Pilot::until(const std::function<bool()>& pred, int limit, const std::string& what) {
  for (int n = 0; n < limit; ++n) {
    frames(1);
    if (pred()) return true;
    // Comes after the predicate, so a condition met by the game's final frame still counts as
    // success.
    if (game_->ended() || AppState.quit_requested == 1) break;
  }
  ADD_FAILURE() << "waited " << limit << " frames for " << what << "; " << where();
  return false;
}

void Pilot::click_at(int x, int y) {
  game_->mouse_layout(x, y);
  frames(1);
  game_->click(1);
  frames(1);
}

void Pilot::right_click_at(int x, int y) {
  game_->mouse_layout(x, y);
  frames(1);
  game_->click(2);
  frames(1);
}

// No frame runs after the release, so the game first steps with the key up in the caller's next
// frame.
void Pilot::hold_key(int vk, int n) {
  game_->key(vk, true);
  frames(n);
  game_->key(vk, false);
}

namespace {

// Little-endian: bytes 2C 01 00 00 give 300. The cast to uint8_t keeps a byte above 7F from
// sign-extending over the others.
int32_t int_at(const std::string& bytes, size_t offset) {
  if (offset + 4 > bytes.size()) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

}  // namespace

SavedProfile read_profile(const std::string& bytes) {
  SavedProfile p;
  constexpr size_t kFields = 29100;
  if (bytes.size() < kFields) return p;
  p.present = true;
  p.difficulty = int_at(bytes, 0);
  p.stone_set = int_at(bytes, 4);
  p.play_mode = int_at(bytes, 8);
  p.current_level = int_at(bytes, 12);
  p.saved_game = int_at(bytes, 16);
  p.saved_timebar = int_at(bytes, 32);
  p.level_seconds = int_at(bytes, 36);
  p.score = int_at(bytes, 44);
  p.highest_level = int_at(bytes, 48);
  for (int a = 1; a <= 21; ++a) p.artifact_state[a] = int_at(bytes, 92 + 4 * static_cast<size_t>(a - 1));
  for (int l = 1; l <= 200; ++l) {
    // Stars and unlock value alternate, 8 bytes a level: level 200 sits at 1888 and 1892, and the
    // tile angles follow at 1896.
    p.level_stars[l] = int_at(bytes, 296 + 8 * static_cast<size_t>(l - 1));
    p.level_unlock[l] = int_at(bytes, 300 + 8 * static_cast<size_t>(l - 1));
  }
  for (int t = 1; t <= 100; ++t) p.tile_angle[t] = int_at(bytes, 1896 + 4 * static_cast<size_t>(t - 1));
  // Stone entries are 44 bytes with the type 8 bytes in. Entry 500 starts at 29052 and ends at
  // 29096, where the name length begins.
  for (int s = 1; s <= 500; ++s) p.stone_type[s] = int_at(bytes, 7096 + 44 * static_cast<size_t>(s - 1) + 8);
  const int n = int_at(bytes, 29096);
  // A zero or negative length, or one reaching past the end, leaves the name empty while the other
  // fields stand.
  if (n > 0 && kFields + static_cast<size_t>(n) <= bytes.size()) p.name = bytes.substr(kFields, static_cast<size_t>(n));
  return p;
}

SavedProfile cleared_profile() {
  SavedProfile p;
  p.present = true;
  p.difficulty = 3;
  p.stone_set = 1;
  p.highest_level = 1;
  p.level_unlock[1] = 201;
  return p;
}

std::string profile_bytes(const SavedProfile& p) {
  std::string bytes(29100, '\0');
  auto put = [&](size_t offset, int32_t v) {
    // Shifting the unsigned value writes negatives in two's complement: -9999 becomes F1 D8 FF FF,
    // which int_at() reads back as -9999.
    for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  put(0, p.difficulty);
  put(4, p.stone_set);
  put(8, p.play_mode);
  put(12, p.current_level);
  put(16, p.saved_game);
  put(20, 1);      // reserved, 1 after clearing
  put(24, 3);      // reserved, 3 after clearing
  put(28, -9999);  // player id of a cleared slot
  put(32, p.saved_timebar);
  put(36, p.level_seconds);
  put(40, 1);  // reserved
  put(44, p.score);
  put(48, p.highest_level);
  put(52, 1);  // reserved
  for (int a = 1; a <= 21; ++a) put(92 + 4 * static_cast<size_t>(a - 1), p.artifact_state[a]);
  for (int l = 1; l <= 200; ++l) {
    put(296 + 8 * static_cast<size_t>(l - 1), p.level_stars[l]);
    put(300 + 8 * static_cast<size_t>(l - 1), p.level_unlock[l]);
  }
  for (int t = 1; t <= 100; ++t) put(1896 + 4 * static_cast<size_t>(t - 1), p.tile_angle[t]);
  for (int s = 1; s <= 500; ++s) put(7096 + 44 * static_cast<size_t>(s - 1) + 8, p.stone_type[s]);
  put(29096, static_cast<int32_t>(p.name.size()));
  return bytes + p.name;
}

std::string empty_best_times() {
  std::string bytes;
  for (int i = 0; i < 200; ++i) bytes += std::string("\xff\xff\xff\xff", 4) + std::string(12, ' ');
  return bytes;
}

}  // namespace pilot
