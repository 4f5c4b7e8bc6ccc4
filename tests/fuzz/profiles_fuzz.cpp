// A player's profile file: read, brought into range, and read back the same
// after it is saved.
#include <vector>

#include "platform/file.h"

#include "frame/settings.h"
#include "gameplay/match3/board.h"
#include "services/profiles.h"
#include "tests/fuzz/fuzz.h"

namespace {

// With normal at n and kinds at k, the run accepted is n to n + k - 1. The value n + k passes only
// if it is the bomb or the stopper.
bool valid_item(int t) {
  return t == 0 || (t >= Match3ItemType.normal && t < Match3ItemType.normal + Match3ItemType.kinds) ||
         t == Match3ItemType.bomb || t == Match3ItemType.stopper;
}

// Reads the global PlayerProfile, so loadplayers must have run first. The tables are indexed by
// slot, then by entries counted from 1; entry 0 is not looked at.
void check_slot(int slot) {
  const PlayerProfileRecord& p = PlayerProfile;
  fuzz::check(p.difficulty[slot] >= 1 && p.difficulty[slot] <= 4, "a difficulty of 1..4");
  fuzz::check(p.current_level[slot] >= 0 && p.current_level[slot] <= PROFILE_LEVELS, "a current level");
  fuzz::check(p.highest_level[slot] >= 1 && p.highest_level[slot] <= PROFILE_LEVELS, "a highest level");
  for (int count : {p.score[slot], p.level_seconds[slot], p.items_removed[slot], p.marks_cleared[slot]})
    fuzz::check(count >= 0 && count <= PROFILE_COUNT_MAX, "a count that can be counted on");
  for (int i = 1; i <= STONE_ENTRIES; i++) {
    fuzz::check(p.stone_type[slot][i] >= 0 && p.stone_type[slot][i] <= STONE_TYPE_MAX, "a stone type");
    fuzz::check(p.stone_group[slot][i] >= 0 && p.stone_group[slot][i] <= STONE_GROUPS, "a stone group");
  }
  for (int i = 1; i <= PROFILE_MATCH3; i++) fuzz::check(valid_item(p.saved_item_type[slot][i]), "an item type");
  for (int i = 1; i <= PROFILE_TILES; i++) {
    const int a = p.tile_angle[slot][i];
    // In C++ the remainder of a negative multiple is 0 as well: -35 % 5 is 0, while -37 % 5 is -2
    // and fails.
    fuzz::check(a % 5 == 0 && a >= -36000 && a <= 36000, "a tile angle");
  }
  const Text& name = p.name[slot];
  fuzz::check(name.size() <= PROFILE_NAME_MAX, "a name of at most 12 characters");
  // The empty test comes first, so front and back are not read on a name without characters.
  fuzz::check(name.empty() || (name.front() > 32 && name.back() > 32), "a trimmed name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settings.user_path = fuzz::folder_text();
  fuzz::put("players1.ppp", data, size);
  loadplayers(0);  // slots 2 to 15 have no file and start as new players
  check_slot(1);

  // What was read and saved reads back the same: saved again, the bytes do
  // not change.
  const Text name = PlayerProfile.name[1];
  std::vector<uint8_t> once, twice;
  saveplayer(1);
  fuzz::check(ReadFileBytes(U"players1.ppp", once), "the profile is saved");
  // This load reads what saveplayer wrote, no longer the fuzz input.
  loadplayers(0);
  check_slot(1);
  fuzz::check(PlayerProfile.name[1] == name, "the name survives a save");
  saveplayer(1);
  // The input itself is not compared, since loading may bring its values into range; the two saved
  // forms must agree.
  fuzz::check(ReadFileBytes(U"players1.ppp", twice) && once == twice, "the values survive a save");
  return 0;
}
