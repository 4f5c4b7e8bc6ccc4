#include "services/profiles.h"

#include "frame/settings.h"
#include "platform/file.h"
#include "services/nameentry.h"

#include <algorithm>
#include <string>

PlayerProfileRecord PlayerProfile;
BestTimesRecord BestTimes;
constinit ProfileHooksRecord ProfileHooks;

namespace {

constexpr int FIRST_RUN = 9999;
constexpr int BEST_TIME_NAME = 12;
// The longest files these readers take: a profile with a full name, and the
// best times' fixed records.
constexpr size_t kProfileBytes = PROFILE_FILE_BYTES + PROFILE_NAME_MAX;
constexpr size_t kBestTimesBytes = BEST_TIMES * (4 + BEST_TIME_NAME);
// A hundred full turns either way: more than any player clicks on one tile.
constexpr int TILE_ANGLE_LIMIT = 36000;

bool valid_slot(int slot) { return slot >= 1 && slot <= PROFILE_SLOTS; }

// Every stored integer of a slot in file order; reading and writing share it
// so the two can never disagree.
template <class F>
void each_field(int slot, F&& f) {
  PlayerProfileRecord& p = PlayerProfile;
  f(p.difficulty[slot]);
  f(p.stone_set[slot]);
  f(p.play_mode[slot]);
  f(p.current_level[slot]);
  f(p.saved_game[slot]);
  f(p.reserved_6[slot]);
  f(p.reserved_7[slot]);
  f(p.player_id[slot]);
  f(p.saved_timebar[slot]);
  f(p.level_seconds[slot]);
  f(p.reserved_11[slot]);
  f(p.score[slot]);
  f(p.highest_level[slot]);
  f(p.reserved_14[slot]);
  f(p.reserved_15[slot]);
  f(p.saved_level_points[slot]);
  f(p.saved_scroll[slot]);
  f(p.saved_base_line[slot]);
  f(p.reserved_19[slot]);
  f(p.items_removed[slot]);
  f(p.marks_cleared[slot]);
  f(p.relics_collected[slot]);
  f(p.level_relics[slot]);
  for (int i = 1; i <= PROFILE_ARTIFACTS; i++) f(p.artifact_state[slot][i]);
  for (int i = 1; i <= PROFILE_RESERVED; i++) f(p.reserved_table[slot][i]);
  for (int i = 1; i <= PROFILE_LEVELS; i++) {
    f(p.level_stars[slot][i]);
    f(p.level_unlock[slot][i]);
  }
  for (int i = 1; i <= PROFILE_TILES; i++) f(p.tile_angle[slot][i]);
  for (int i = 1; i <= PROFILE_MATCH3; i++) {
    f(p.saved_cell_mark[slot][i]);
    f(p.saved_cell_lock[slot][i]);
    f(p.saved_item_x[slot][i]);
    f(p.saved_item_y[slot][i]);
    f(p.saved_item_type[slot][i]);
    f(p.saved_item_variant[slot][i]);
  }
  for (int i = 1; i <= STONE_ENTRIES; i++) {
    f(p.stone_x[slot][i]);
    f(p.stone_y[slot][i]);
    f(p.stone_type[slot][i]);
    f(p.stone_spare[slot][i]);
    f(p.stone_falling[slot][i]);
    f(p.stone_group[slot][i]);
    f(p.stone_flash[slot][i]);
    f(p.stone_shake[slot][i]);
    for (int c = 1; c <= 3; c++) f(p.stone_chains[slot][i][c]);
  }
}

// Sets every stored field of the slot (kept ones included) to 0, so a file
// that could not be read leaves nothing of the bytes it did give.
void zero_slot(int slot) {
  each_field(slot, [](int& v) { v = 0; });
  PlayerProfile.name[slot].clear();
}

int clamp_to(int value, int low, int high) { return std::max(low, std::min(high, value)); }

bool valid_item_type(int type) {
  return type == 0 || (type >= Match3ItemType.normal && type < Match3ItemType.normal + Match3ItemType.kinds) ||
         type == Match3ItemType.bomb || type == Match3ItemType.stopper;
}

// Brings the values other tables are indexed with back into range; true when
// anything had to change.
bool clamp_loaded(int slot) {
  PlayerProfileRecord& p = PlayerProfile;
  bool changed = false;
  auto fix = [&changed](int& v, int want) {
    if (v != want) {
      v = want;
      changed = true;
    }
  };
  fix(p.difficulty[slot], clamp_to(p.difficulty[slot], DIFFICULTY_MIN, DIFFICULTY_MAX));
  fix(p.current_level[slot], clamp_to(p.current_level[slot], 0, PROFILE_LEVELS));
  fix(p.highest_level[slot], clamp_to(p.highest_level[slot], 1, PROFILE_LEVELS));
  // Counted on in play: within the range counting keeps to.
  for (int* count : {&p.score[slot], &p.level_seconds[slot], &p.items_removed[slot], &p.marks_cleared[slot]})
    fix(*count, clamp_to(*count, 0, PROFILE_COUNT_MAX));
  for (int i = 1; i <= STONE_ENTRIES; i++) {
    int& type = p.stone_type[slot][i];
    if (type < 0 || type > STONE_TYPE_MAX) fix(type, 0);
    int& group = p.stone_group[slot][i];
    if (group < 0 || group > STONE_GROUPS) fix(group, 0);
  }
  for (int i = 1; i <= PROFILE_MATCH3; i++) {
    int& type = p.saved_item_type[slot][i];
    if (!valid_item_type(type)) fix(type, 0);
  }
  // Tiles turn in steps of 5 degrees and only the angle modulo a full turn
  // shows; a garbled angle is brought back within one turn of upright so the
  // turning arithmetic cannot overflow.
  for (int i = 1; i <= PROFILE_TILES; i++) {
    int& angle = p.tile_angle[slot][i];
    if (angle % 5 != 0 || angle < -TILE_ANGLE_LIMIT || angle > TILE_ANGLE_LIMIT) {
      int a = angle % 360;
      fix(angle, a - a % 5);
    }
  }
  return changed;
}

std::string slot_file(int slot) { return "players" + std::to_string(slot) + ".ppp"; }

void report(const std::string& line) { Print(line.c_str()); }

// A file the reader could not use goes aside before the first save replaces
// it; the line says what the reader did and where the file went. Without a
// file there, the line for a missing one.
void report_unused(const Text& path, const std::string& problem, const std::string& missing,
                   const std::string& outcome) {
  const Text kept = KeepAside(path);
  if (kept.empty()) report((missing.empty() ? problem : missing) + ", " + outcome);
  else report(problem + ", " + outcome + "; the file is kept as " + ToUtf8(kept));
}

// Reads one slot's file; a file that is missing or too short gives a new,
// nameless player.
void load_slot(int slot) {
  TStream stream = OpenFileRead(profile_path(slot), kProfileBytes);
  if (!stream) {
    zero_slot(slot);
    clearplayer(slot);
    report_unused(profile_path(slot), slot_file(slot) + " could not be read", slot_file(slot) + " not found",
                  "slot starts as a new player");
    return;
  }
  each_field(slot, [&stream](int& v) { v = ReadInt(stream); });
  int length = ReadInt(stream);
  if (StreamError(stream)) {
    CloseStream(stream);
    zero_slot(slot);
    clearplayer(slot);
    report_unused(profile_path(slot), slot_file(slot) + " is too short", "", "slot starts as a new player");
    return;
  }
  bool garbled = false;
  int bytes_left = std::max(0, StreamSize(stream) - PROFILE_FILE_BYTES);
  int count = clamp_to(length, 0, std::min(PROFILE_NAME_MAX, bytes_left));
  if (length > 0 && count != length) garbled = true;
  PlayerProfile.name[slot] = count > 0 ? Trim(ReadString(stream, count)) : Text();
  CloseStream(stream);
  if (clamp_loaded(slot)) garbled = true;
  if (garbled) report(slot_file(slot) + " held values out of range, they were corrected");
}

}  // namespace

void add_to_count(int& count, int amount) {
  const long long sum = static_cast<long long>(count) + amount;
  count = static_cast<int>(std::clamp<long long>(sum, 0, PROFILE_COUNT_MAX));
}

Text profile_path(int slot) {
  return Settings.user_path + FromLatin1(slot_file(slot));
}

void saveplayer(int slot) {
  if (!valid_slot(slot)) return;
  PlayerProfileRecord& p = PlayerProfile;

  if (ProfileHooks.before_save) ProfileHooks.before_save(slot);

  TStream stream = OpenFileWrite(profile_path(slot));
  if (!stream) {
    report("could not write " + slot_file(slot));
    return;
  }
  each_field(slot, [&stream](int& v) { WriteInt(stream, v); });
  Text name = Trim(p.name[slot]);
  if (static_cast<int>(name.size()) > PROFILE_NAME_MAX) name.resize(PROFILE_NAME_MAX);
  WriteInt(stream, static_cast<int>(name.size()));
  WriteString(stream, name);
  CloseStream(stream);
}

void loadplayers(int mode) {
  if (mode == FIRST_RUN) {
    for (int slot = 1; slot <= PROFILE_SLOTS; slot++) {
      clearplayer(slot);
      saveplayer(slot);
    }
  }
  for (int slot = 1; slot <= PROFILE_SLOTS; slot++) {
    load_slot(slot);
    if (ProfileHooks.after_load) ProfileHooks.after_load(slot);
  }
}

// Artifacts, stars, unlocks and the saved match-3 board of a fresh start:
// only level 1 is open.
static void clear_progress_tables(int slot) {
  PlayerProfileRecord& p = PlayerProfile;
  for (int i = 1; i <= PROFILE_ARTIFACTS; i++) p.artifact_state[slot][i] = 0;
  for (int i = 1; i <= PROFILE_LEVELS; i++) {
    p.level_stars[slot][i] = 0;
    p.level_unlock[slot][i] = i == 1 ? 201 : 0;
  }
  for (int i = 1; i <= PROFILE_MATCH3; i++) {
    p.saved_cell_mark[slot][i] = 0;
    p.saved_cell_lock[slot][i] = 0;
    p.saved_item_x[slot][i] = 0;
    p.saved_item_y[slot][i] = 0;
    p.saved_item_type[slot][i] = 0;
    p.saved_item_variant[slot][i] = 0;
  }
}

void clearplayer(int slot) {
  if (!valid_slot(slot)) return;
  PlayerProfileRecord& p = PlayerProfile;
  p.name[slot].clear();
  p.difficulty[slot] = 3;
  p.stone_set[slot] = 1;
  p.play_mode[slot] = 0;
  p.current_level[slot] = 0;
  p.saved_game[slot] = 0;
  p.reserved_6[slot] = 1;
  p.reserved_7[slot] = 3;
  p.player_id[slot] = -9999;
  p.saved_timebar[slot] = 0;
  p.level_seconds[slot] = 0;
  p.reserved_11[slot] = 1;
  p.score[slot] = 0;
  p.highest_level[slot] = 1;
  p.reserved_14[slot] = 1;
  p.reserved_15[slot] = 0;
  p.saved_level_points[slot] = 0;
  p.saved_scroll[slot] = 0;
  p.reserved_19[slot] = 0;
  p.items_removed[slot] = 0;
  p.marks_cleared[slot] = 0;
  p.relics_collected[slot] = 0;
  clear_progress_tables(slot);
  if (ProfileHooks.after_clear) ProfileHooks.after_clear(slot);
}

void restartplayer(int slot) {
  if (!valid_slot(slot)) return;
  PlayerProfileRecord& p = PlayerProfile;
  if (p.current_level[slot] < PROFILE_KEEP_SCORE_LEVEL) p.score[slot] = 0;
  p.difficulty[slot] = 3;
  p.play_mode[slot] = 0;
  p.current_level[slot] = 0;
  p.saved_game[slot] = 0;
  p.reserved_7[slot] = 3;
  p.saved_timebar[slot] = 0;
  p.level_seconds[slot] = 0;
  p.highest_level[slot] = 1;
  p.reserved_14[slot] = 1;
  p.reserved_15[slot] = 0;
  p.saved_level_points[slot] = 0;
  p.saved_scroll[slot] = 0;
  p.items_removed[slot] = 0;
  p.marks_cleared[slot] = 0;
  p.relics_collected[slot] = 0;
  clear_progress_tables(slot);
}

void sortplayers() {
  int score[PROFILE_SLOTS + 1] = {};
  int* order = PlayerNameEntry.player_order;
  for (int i = 1; i <= PROFILE_SLOTS; i++) {
    score[i] = PlayerProfile.score[i];
    order[i] = i;
  }
  // Bubble passes swap only on a strictly lower score, so equal scores keep
  // the lower slot first.
  for (int pass = 1; pass <= PROFILE_SLOTS; pass++) {
    for (int j = 1; j < PROFILE_SLOTS; j++) {
      if (score[order[j]] < score[order[j + 1]]) std::swap(order[j], order[j + 1]);
    }
  }
}

void loadbesttimes(int mode) {
  auto empty_all = [] {
    for (int i = 1; i <= BEST_TIMES; i++) {
      BestTimes.time[i] = -1;
      BestTimes.name[i].clear();
    }
  };
  if (mode == FIRST_RUN) {
    empty_all();
    savebesttimes();
    return;
  }
  Text path = Settings.user_path + FromLatin1("besttimes.ppp");
  TStream stream = OpenFileRead(path, kBestTimesBytes);
  if (!stream) {
    empty_all();
    report_unused(path, "besttimes.ppp could not be read", "besttimes.ppp not found", "best times start empty");
    return;
  }
  for (int i = 1; i <= BEST_TIMES; i++) {
    BestTimes.time[i] = ReadInt(stream);
    BestTimes.name[i] = Trim(ReadString(stream, BEST_TIME_NAME));
  }
  bool short_file = StreamError(stream) != 0;
  CloseStream(stream);
  if (short_file) {
    empty_all();
    report_unused(path, "besttimes.ppp is too short", "", "best times start empty");
  }
}

void savebesttimes() {
  TStream stream = OpenFileWrite(Settings.user_path + FromLatin1("besttimes.ppp"));
  if (!stream) {
    report("could not write besttimes.ppp");
    return;
  }
  for (int i = 1; i <= BEST_TIMES; i++) {
    WriteInt(stream, BestTimes.time[i]);
    Text name = BestTimes.name[i];
    name.resize(BEST_TIME_NAME, U' ');
    WriteString(stream, name);
  }
  CloseStream(stream);
}
