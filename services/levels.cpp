/*
 * Builds the table of level kinds, time limits and per-kind numbers, opens levels and counts the
 * seconds played. init_levels has to run first: it fills LevelCatalogue and then has
 * number_levels_by_type number the result. start_level picks the story or the game screen and sets
 * up the profile of a player who has not begun. count_level_time adds to the same profile while
 * the level is neither won nor lost.
 */
#include "services/levels.h"

#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "platform/timer.h"
#include "services/profiles.h"

LevelCatalogueRecord LevelCatalogue;

namespace {

// First and second time limit in seconds, by stage and position in the stage.
constexpr int kStageTimes[LEVEL_STAGES][STAGE_LEVELS][2] = {
    {{25, 35}, {30, 50}, {30, 45}, {40, 60}, {30, 45}, {55, 70}, {20, 40}, {45, 60},
     {45, 60}, {60, 80}, {70, 90}, {30, 40}, {50, 70}, {90, 120}, {70, 100}},
    {{70, 90}, {80, 110}, {110, 140}, {60, 90}, {60, 90}, {70, 100}, {50, 70}, {80, 110},
     {130, 160}, {60, 90}, {140, 170}, {150, 180}, {270, 300}, {110, 140}, {90, 120}},
    {{60, 90}, {50, 70}, {90, 120}, {60, 90}, {60, 90}, {140, 170}, {35, 50}, {35, 50},
     {70, 90}, {70, 100}, {110, 140}, {85, 120}, {90, 120}, {80, 120}, {100, 130}},
    {{70, 90}, {110, 140}, {100, 130}, {290, 320}, {120, 150}, {40, 60}, {80, 110}, {45, 60},
     {140, 170}, {100, 130}, {140, 170}, {90, 120}, {100, 130}, {70, 100}, {110, 140}},
    {{140, 170}, {150, 180}, {180, 210}, {55, 70}, {120, 150}, {50, 70}, {220, 250}, {110, 140},
     {200, 230}, {110, 140}, {220, 250}, {55, 70}, {100, 130}, {60, 90}, {120, 150}},
    {{70, 100}, {60, 90}, {80, 110}, {120, 150}, {120, 150}, {65, 90}, {130, 160}, {65, 90},
     {30, 45}, {120, 150}, {160, 190}, {90, 120}, {180, 210}, {95, 120}, {130, 160}},
    {{60, 90}, {45, 60}, {90, 120}, {70, 100}, {130, 160}, {40, 70}, {200, 230}, {55, 70},
     {60, 90}, {130, 160}, {110, 140}, {240, 270}, {90, 120}, {75, 100}, {140, 170}},
};

// Levels that open a stage show its story chapter first.
int chapter_before(int level) {
  // Level 1 gives chapter 1, level 16 gives (16 - 1) / 15 + 1 = 2 and level 17 gives 0. The upper
  // bound keeps level 106 from giving a chapter 8.
  if (level < 1 || level > MAP_LEVELS) return 0;
  if ((level - 1) % STAGE_LEVELS != 0) return 0;
  return (level - 1) / STAGE_LEVELS + 1;
}

}  // namespace

void init_levels() {
  // Reset the numbering so a second call builds the same catalogue.
  LevelCatalogue.next_ball_ordinal = 1;
  LevelCatalogue.next_puzzle_ordinal = 1;
  LevelCatalogue.next_stone_ordinal = 1;
  LevelCatalogue.next_match3_ordinal = 1;
  for (int i = 0; i <= LEVEL_KIND_SLOTS; i++) LevelCatalogue.level_kind[i] = 0;

  for (int level = 1; level <= LEVEL_COUNT; level++) {
    int kind = LevelKind.stone;
    switch (level % STAGE_LEVELS) {
      case 5: kind = LevelKind.tile_puzzle; break;
      case 10: kind = LevelKind.match3; break;
      case 0: kind = LevelKind.ball; break;
      default: break;
    }
    LevelCatalogue.level_kind[level] = kind;
    // These limits last only for levels 106 to 200; the stage loop below overwrites those of 1 to
    // 105.
    LevelCatalogue.level_times[level][1] = 90;
    LevelCatalogue.level_times[level][2] = 120;
  }
  for (int stage = 0; stage < LEVEL_STAGES; stage++) {
    for (int pos = 0; pos < STAGE_LEVELS; pos++) {
      // Stage 1, position 0 is level 1 * 15 + 0 + 1 = 16, which gets the limits 70 and 90.
      int level = stage * STAGE_LEVELS + pos + 1;
      LevelCatalogue.level_times[level][1] = kStageTimes[stage][pos][0];
      LevelCatalogue.level_times[level][2] = kStageTimes[stage][pos][1];
    }
  }
  number_levels_by_type();
}

// Numbers each kind on its own: levels 15, 30 and 45 become ball levels 1, 2 and 3. The counters
// carry on from their present values, so numbering again from 1 needs the reset in init_levels.
void number_levels_by_type() {
  for (int level = 1; level <= LEVEL_COUNT; level++) {
    int* counter = nullptr;
    int kind = LevelCatalogue.level_kind[level];
    if (kind == LevelKind.ball) counter = &LevelCatalogue.next_ball_ordinal;
    else if (kind == LevelKind.tile_puzzle) counter = &LevelCatalogue.next_puzzle_ordinal;
    else if (kind == LevelKind.stone) counter = &LevelCatalogue.next_stone_ordinal;
    else if (kind == LevelKind.match3) counter = &LevelCatalogue.next_match3_ordinal;
    if (!counter) continue;
    LevelCatalogue.level_ordinal[level] = *counter;
    *counter += 1;
  }
}

void start_level(int level) {
  int chapter = chapter_before(level);
  // The profile setup below still runs after this; only the switch to the game screen is left out.
  if (chapter > 0) goto_screen(SCREEN_STORY, chapter);

  int slot = current_slot();
  if (slot > 0 && PlayerProfile.current_level[slot] == 0) {
    // A player who never started a level begins at level 1.
    GameSession.play_started = 1;
    PlayerProfile.current_level[slot] = 1;
    PlayerProfile.highest_level[slot] = 1;
    // Level 1 is selected here whatever level was passed in.
    GameSession.selected_level = 1;
  }

  if (chapter == 0) goto_screen(SCREEN_GAME, 0);
}

void count_level_time() {
  int ticks = TimerTicks(FrameClock.level_timer);
  if (ticks <= FrameClock.level_timer_last_tick) return;
  // However many ticks passed, one call counts one second.
  FrameClock.level_timer_last_tick = ticks;
  // The tick is already marked as seen, so time that passes while either counter runs is dropped
  // and not caught up later.
  if (GameSession.won_counter != 0 || GameSession.lost_counter != 0) return;
  int slot = current_slot();
  if (slot > 0) add_to_count(PlayerProfile.level_seconds[slot], 1);
}
