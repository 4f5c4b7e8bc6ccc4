// The built-in level catalogue, starting a level and the level clock.
#pragma once

constexpr int LEVEL_COUNT = 200;      // levels 1..200, of which the map offers 1..105
// Seven stages of fifteen levels: the levels the map offers.
constexpr int LEVEL_STAGES = 7;
constexpr int STAGE_LEVELS = 15;
constexpr int MAP_LEVELS = LEVEL_STAGES * STAGE_LEVELS;
constexpr int LEVEL_KIND_SLOTS = 300; // the kind table runs to 300, the rest holds 0

struct LevelKindValues {
  int stone = 8;
  int tile_puzzle = 11;
  int match3 = 3;
  int ball = 10;
};
inline constexpr LevelKindValues LevelKind{};

struct LevelCatalogueRecord {
  int level_kind[LEVEL_KIND_SLOTS + 1] = {};
  int level_times[LEVEL_COUNT + 1][3] = {};  // [level][1] first limit, [level][2] second
  int level_ordinal[LEVEL_COUNT + 1] = {};
  int next_ball_ordinal = 1;
  int next_puzzle_ordinal = 1;
  int next_stone_ordinal = 1;
  int next_match3_ordinal = 1;
};
extern LevelCatalogueRecord LevelCatalogue;

void init_levels();
void number_levels_by_type();
void start_level(int level);
void count_level_time();
