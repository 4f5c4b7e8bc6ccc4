// A main-mode level file: read for the map's previews and as the board of a
// new level, whose stones play a few steps and are saved with the profile
// and read back as they stood.
#include <vector>

#include "frame/settings.h"
#include "services/levels.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/step.h"
#include "services/profiles.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    init_levels();
    return true;
  }();
  (void)ready;
  Settings.user_path = fuzz::folder_text();
  Settings.current_player = 1;
  fuzz::put("data/levelz/lvla1.lvl", data, size);

  load_for_preview_kalder();
  for (int s = 1; s <= PREVIEW_SLOTS; ++s) {
    const int t = StonePreviews.type[1][s];
    fuzz::check(t >= 0 && t <= STONE_TYPE_MAX, "a preview stone's type");
  }

  clearplayer(1);
  PlayerProfile.name[1] = U"Ana";
  GameSession.selected_level = 1;
  load_kalder_level();
  int stones = 0;
  for (int s = 1; s <= STONE_ENTRIES; ++s) {
    const int t = PlayerProfile.stone_type[1][s];
    fuzz::check(t >= 0 && t <= STONE_TYPE_MAX, "a board stone's type");
    stones += t != 0;
  }
  fuzz::check(stones <= 10 + LEVEL_RECORDS, "the floor and one stone a record at most");
  for (int i = 0; i < 20; ++i) update_stones();

  // The board the level gave is what the profile keeps.
  std::vector<int> types(PlayerProfile.stone_type[1], PlayerProfile.stone_type[1] + STONE_ENTRIES + 1);
  saveplayer(1);
  loadplayers(0);
  for (int s = 1; s <= STONE_ENTRIES; ++s)
    fuzz::check(PlayerProfile.stone_type[1][s] == types[s], "a saved stone reads back as it stood");
  return 0;
}
