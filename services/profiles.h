// Player profiles (fifteen slots, one "players<N>.ppp" file each) and the
// best-times file.
#pragma once
#include "platform/text.h"

// The profile holds the main mode's stone table and a copy of the match-3
// board, so their sizes and the values they may hold are the file's too.

// Stone table entries 1..500; entry 0 is never a stone.
constexpr int STONE_ENTRIES = 500;
// Groups 1..100 of one board step.
constexpr int STONE_GROUPS = 100;
// Stone codes: 0 free, 1..9 colours, 10 floor, 11..19 bombs, 21..29 supergems,
// 61..69 colourers, 71..73 granite. Nothing above 73 has pictures or rules,
// but a level file's other codes up to 999 stand on the board as stones of
// their own: the largest type a board holds.
constexpr int STONE_TYPE_MAX = 1000;
// The match-3 item types a board holds.
struct Match3ItemTypeValues {
  int normal = 1;  // the first of the five kinds 1..5
  int kinds = 5;
  int bomb = 10;
  int stopper = 999;
};
inline constexpr Match3ItemTypeValues Match3ItemType{};

constexpr int PROFILE_SLOTS = 15;       // slots 1..15
constexpr int PROFILE_TABLE = 17;       // per-player tables are indexed 0..16
constexpr int PROFILE_ARTIFACTS = 21;
constexpr int PROFILE_RESERVED = 30;
constexpr int PROFILE_LEVELS = 200;
constexpr int PROFILE_TILES = 100;
constexpr int PROFILE_MATCH3 = 200;
constexpr int PROFILE_NAME_MAX = 12;
// Everything before the name bytes: 7,274 integers and the name length.
constexpr int PROFILE_FILE_BYTES = 29100;
// The most a count of the profile (score, level seconds, statistics) holds:
// counting stops there and the reader brings a larger value down to it, so
// no count overflows and what is written reads back unchanged.
constexpr int PROFILE_COUNT_MAX = 999999999;
// Difficulty 1 has no time bar; 2, 3 and 4 lose it ever faster.
constexpr int DIFFICULTY_MIN = 1, DIFFICULTY_MAX = 4;
// A "new game" keeps the score of a player who got this far.
constexpr int PROFILE_KEEP_SCORE_LEVEL = 100;

struct PlayerProfileRecord {
  Text name[PROFILE_TABLE];
  int difficulty[PROFILE_TABLE] = {};
  int stone_set[PROFILE_TABLE] = {};
  int play_mode[PROFILE_TABLE] = {};
  int current_level[PROFILE_TABLE] = {};
  int saved_game[PROFILE_TABLE] = {};
  int reserved_6[PROFILE_TABLE] = {};
  int reserved_7[PROFILE_TABLE] = {};
  int player_id[PROFILE_TABLE] = {};
  int saved_timebar[PROFILE_TABLE] = {};
  int level_seconds[PROFILE_TABLE] = {};
  int reserved_11[PROFILE_TABLE] = {};
  int score[PROFILE_TABLE] = {};
  int highest_level[PROFILE_TABLE] = {};
  int reserved_14[PROFILE_TABLE] = {};
  int reserved_15[PROFILE_TABLE] = {};
  int saved_level_points[PROFILE_TABLE] = {};
  int saved_scroll[PROFILE_TABLE] = {};
  int saved_base_line[PROFILE_TABLE] = {};
  int reserved_19[PROFILE_TABLE] = {};
  int items_removed[PROFILE_TABLE] = {};
  int marks_cleared[PROFILE_TABLE] = {};
  int relics_collected[PROFILE_TABLE] = {};
  int level_relics[PROFILE_TABLE] = {};
  int artifact_state[PROFILE_TABLE][PROFILE_ARTIFACTS + 1] = {};
  int reserved_table[PROFILE_TABLE][PROFILE_RESERVED + 1] = {};
  int level_stars[PROFILE_TABLE][PROFILE_LEVELS + 1] = {};
  int level_unlock[PROFILE_TABLE][PROFILE_LEVELS + 1] = {};
  // The tile puzzle plays on this table directly (tile index from 0; the
  // file keeps entries 1..100).
  int tile_angle[PROFILE_TABLE][PROFILE_TILES + 1] = {};
  int saved_cell_mark[PROFILE_TABLE][PROFILE_MATCH3 + 1] = {};
  int saved_cell_lock[PROFILE_TABLE][PROFILE_MATCH3 + 1] = {};
  int saved_item_x[PROFILE_TABLE][PROFILE_MATCH3 + 1] = {};
  int saved_item_y[PROFILE_TABLE][PROFILE_MATCH3 + 1] = {};
  int saved_item_type[PROFILE_TABLE][PROFILE_MATCH3 + 1] = {};
  int saved_item_variant[PROFILE_TABLE][PROFILE_MATCH3 + 1] = {};
  // The main mode's live stone table, entries 1..500.
  int stone_x[PROFILE_TABLE][STONE_ENTRIES + 1] = {};
  int stone_y[PROFILE_TABLE][STONE_ENTRIES + 1] = {};
  int stone_type[PROFILE_TABLE][STONE_ENTRIES + 1] = {};
  int stone_spare[PROFILE_TABLE][STONE_ENTRIES + 1] = {};
  int stone_falling[PROFILE_TABLE][STONE_ENTRIES + 1] = {};
  int stone_group[PROFILE_TABLE][STONE_ENTRIES + 1] = {};
  int stone_flash[PROFILE_TABLE][STONE_ENTRIES + 1] = {};
  int stone_shake[PROFILE_TABLE][STONE_ENTRIES + 1] = {};
  int stone_chains[PROFILE_TABLE][STONE_ENTRIES + 1][4] = {};  // positions 1..3
};
extern PlayerProfileRecord PlayerProfile;

constexpr int BEST_TIMES = 200;

struct BestTimesRecord {
  int time[BEST_TIMES + 1] = {};   // -1 = empty
  Text name[BEST_TIMES + 1];
};
extern BestTimesRecord BestTimes;

// Adds to a count of the profile, within 0..PROFILE_COUNT_MAX.
void add_to_count(int& count, int amount);

// The game modes keep live state that belongs in a profile: the resume values
// of the running level and the live match-3 board. They hand it over through
// these routines, which the program fills: before saveplayer writes a slot,
// after loadplayers read one and when clearplayer empties one.
struct ProfileHooksRecord {
  void (*before_save)(int slot) = nullptr;
  void (*after_load)(int slot) = nullptr;
  void (*after_clear)(int slot) = nullptr;
};
extern ProfileHooksRecord ProfileHooks;

// "players<slot>.ppp" in the save folder.
Text profile_path(int slot);
void loadplayers(int mode);
void saveplayer(int slot);
void clearplayer(int slot);
void restartplayer(int slot);
void sortplayers();
void loadbesttimes(int mode);
void savebesttimes();
