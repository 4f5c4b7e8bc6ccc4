// "settings.txt" in the save folder.
#include "frame/settings.h"
#include "services/sound.h"
#include "tests/fuzz/fuzz.h"

// Loads arbitrary bytes as the settings file and requires what comes out to be usable: a player of
// -1 or 1..15, a slot of 0..15 and a starting music volume of 0..350.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settings.user_path = fuzz::folder_text();
  fuzz::put("settings.txt", data, size);
  loadsettings();
  fuzz::check(Settings.current_player == -1 || (Settings.current_player >= 1 && Settings.current_player <= 15),
              "no player or a profile slot");
  fuzz::check(current_slot() >= 0 && current_slot() <= 15, "a slot the tables hold");
  fuzz::check(SoundBank.music_current_volume >= 0 && SoundBank.music_current_volume <= 350,
              "the music starts within 0..350");
  return 0;
}
