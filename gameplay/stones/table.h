// The current player's stone table, field by field. Without a chosen player
// the spare slot 0 of the profile tables is used, so nothing indexes outside.
#pragma once
#include "frame/settings.h"
#include "gameplay/stones/board.h"
#include "services/profiles.h"

struct StoneTable {
  int* x;
  int* y;
  int* type;
  int* spare;
  int* falling;
  int* group;
  int* flash;
  int* shake;
  int (*chains)[4];  // flags 1..3

  bool is_stone(int s) const { return type[s] > 0; }
  bool has_chain(int s) const { return chains[s][1] || chains[s][2] || chains[s][3]; }
};

inline StoneTable stone_table() {
  const int p = current_slot();
  PlayerProfileRecord& pr = PlayerProfile;
  return {pr.stone_x[p],       pr.stone_y[p],     pr.stone_type[p],  pr.stone_spare[p], pr.stone_falling[p],
          pr.stone_group[p],   pr.stone_flash[p], pr.stone_shake[p], pr.stone_chains[p]};
}
