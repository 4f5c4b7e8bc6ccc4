// "settings.txt" in the save folder: read, and read back the same after it
// is saved.
#include <vector>

#include "frame/settings.h"
#include "platform/file.h"
#include "services/sound.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settings.user_path = fuzz::folder_text();
  fuzz::put("settings.txt", data, size);
  loadsettings();
  fuzz::check(Settings.current_player == -1 || (Settings.current_player >= 1 && Settings.current_player <= 15),
              "no player or a profile slot");
  // current_player may be -1, so the slot used as an index is checked apart from it: it must lie
  // in 0..15 even with no player.
  fuzz::check(current_slot() >= 0 && current_slot() <= 15, "a slot the tables hold");
  fuzz::check(SoundBank.music_current_volume >= 0 && SoundBank.music_current_volume <= 350,
              "the music starts within 0..350");

  // Copied before the second load, which writes over the global Settings and would leave nothing
  // to compare with.
  const SettingsRecord first = Settings;
  std::vector<uint8_t> once, twice;
  savesettings(0);
  fuzz::check(ReadFileBytes(U"settings.txt", once), "the settings are saved");
  loadsettings();
  // Pointers to members let one loop compare each named field in both records. user_path is left
  // out, as the test sets it itself.
  for (auto field : {&SettingsRecord::fullscreen, &SettingsRecord::screen_mode, &SettingsRecord::music_volume,
                     &SettingsRecord::sfx_volume, &SettingsRecord::current_player,
                     &SettingsRecord::layered_background, &SettingsRecord::cursor_mode})
    fuzz::check(Settings.*field == first.*field, "the settings survive a save");
  savesettings(0);
  fuzz::check(ReadFileBytes(U"settings.txt", twice) && once == twice, "saved again, the bytes do not change");
  return 0;
}
