#include "gameplay/resume.h"

#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/match3/board.h"
#include "gameplay/stones/board.h"
#include "services/levels.h"
#include "services/profiles.h"

namespace {

// Six saved match-3 tables of a slot, paired with the live ones.
struct Match3Pair {
  int (*saved)[PROFILE_MATCH3 + 1];
  int* live;
};

void copy_match3(int slot, bool to_live) {
  PlayerProfileRecord& p = PlayerProfile;
  Match3BoardRecord& b = Match3Board;
  const Match3Pair pairs[] = {
      {p.saved_cell_mark, b.cell_mark},   {p.saved_cell_lock, b.cell_lock},
      {p.saved_item_x, b.item_x},         {p.saved_item_y, b.item_y},
      {p.saved_item_type, b.item_type},   {p.saved_item_variant, b.item_variant},
  };
  for (const Match3Pair& t : pairs) {
    for (int i = 1; i <= PROFILE_MATCH3; i++) {
      if (to_live) t.live[i] = t.saved[slot][i];
      else t.saved[slot][i] = t.live[i];
    }
  }
}

}  // namespace

void save_live_state(int slot) {
  PlayerProfileRecord& p = PlayerProfile;

  // Resume snapshot of the level running on the game screen.
  if (ScreenState.screen_id == SCREEN_GAME && GameSession.won_counter == 0 &&
      GameSession.lost_counter == 0 && slot == Settings.current_player) {
    if (GameSession.play_started == 1) {
      p.saved_game[slot] = 1;
      p.saved_level_points[slot] = GameSession.level_points;
    }
    int level = GameSession.running_level;
    if (level >= 1 && level <= LEVEL_KIND_SLOTS && LevelCatalogue.level_kind[level] == LevelKind.stone) {
      p.saved_scroll[slot] = StoneBoard.scroll_left;
      p.saved_base_line[slot] = StoneBoard.base_line;
      // The cannon's stone is not part of the board: drop it from the table.
      int held = StoneBoard.cannon_stone;
      if (held >= 1 && held <= STONE_ENTRIES) p.stone_type[slot][held] = 0;
    }
  }

  // The live match-3 board goes only into the profile it belongs to.
  if (GameSession.play_started == 1 && Match3Board.owner_slot == slot) copy_match3(slot, false);
}

void load_live_state(int slot) {
  copy_match3(slot, true);
  Match3Board.owner_slot = slot;
}

void clear_live_state(int slot) {
  if (Match3Board.owner_slot == slot) Match3Board.owner_slot = 0;
}
