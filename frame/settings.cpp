#include "frame/settings.h"

#include "frame/records.h"
#include "platform/file.h"
#include "platform/system.h"

SettingsRecord Settings;

namespace {

constexpr int SETTINGS_LINES = 7;
// Seven short lines; a hand-edited file has room to spare.
constexpr size_t kSettingsBytes = 4096;

Text settings_file() { return Settings.user_path + U"settings.txt"; }

// The seven values of the file back to the record's defaults; the save folder stays.
void set_defaults() {
  const SettingsRecord defaults;
  Settings.fullscreen = defaults.fullscreen;
  Settings.screen_mode = defaults.screen_mode;
  Settings.music_volume = defaults.music_volume;
  Settings.sfx_volume = defaults.sfx_volume;
  Settings.current_player = defaults.current_player;
  Settings.layered_background = defaults.layered_background;
  Settings.cursor_mode = defaults.cursor_mode;
}

int clamp_volume(int v) { return v < 0 ? 0 : (v > VOLUME_MAX ? VOLUME_MAX : v); }

}  // namespace

Text get_special_folder(int folder_id) {
  // Only the all-users application-data folder is ever asked for.
  if (folder_id != 35) return Text();
  return AppDataFolder();
}

void makepath() {
  const Text sep = PathSeparator();
  Settings.first_run = 0;
  Settings.user_path = get_special_folder(35) + U"vendelhaus" + sep + U"Tolvaro" + U"-v-0-0-14" + sep;
  if (ReadDir(Settings.user_path) == 0) {
    CreateDir(Settings.user_path, 1);
    Settings.first_run = 1;
  }
  if (ReadDir(Settings.user_path) == 0) {
    Settings.first_run = 0;
    Settings.user_path = U"data" + sep + U"saves" + sep;
    if (ReadDir(Settings.user_path) == 0) {
      CreateDir(Settings.user_path, 1);
      Settings.first_run = 1;
    }
  }
  Print(Settings.user_path);
}

void loadsettings() {
  TStream stream = OpenFileRead(settings_file(), kSettingsBytes);
  if (!stream) {
    // A save folder without its settings: start from the defaults and keep
    // them, and something there that cannot be read goes aside first.
    const Text kept = KeepAside(settings_file());
    savesettings(1);
    if (!kept.empty())
      Print(U"settings.txt could not be read, defaults written; the file is kept as " + kept);
    else
      Print(FileExists(settings_file()) ? U"settings.txt not found, defaults written"
                                        : U"settings.txt not found and not writable, defaults used");
    SoundBank.music_current_volume = clamp_volume(Settings.music_volume);
    return;
  }
  // Lines missing at the end read as 0, like an empty line.
  int lines_read = 0;
  auto next_value = [&]() {
    if (Eof(stream)) return 0;
    ++lines_read;
    return StringToInt(ReadLine(stream));
  };
  Settings.fullscreen = next_value();
  Settings.screen_mode = next_value();
  Settings.music_volume = next_value();
  Settings.sfx_volume = next_value();
  Settings.current_player = next_value();
  Settings.layered_background = next_value();
  // The music starts at the set volume.
  SoundBank.music_current_volume = clamp_volume(Settings.music_volume);
  Settings.cursor_mode = next_value();
  CloseStream(stream);

  // A hand-edited slot outside the profile tables would index past them.
  // The screen mode is brought into range by instgraphic, which knows the best mode.
  bool corrected = false;
  if (Settings.current_player != -1 &&
      (Settings.current_player < 1 || Settings.current_player > 15)) {
    Settings.current_player = -1;
    corrected = true;
  }

  if (lines_read < SETTINGS_LINES)
    Print(U"settings.txt has " + IntToString(lines_read) + U" of 7 lines, the rest read as 0");
  else if (corrected)
    Print(U"settings.txt: player slot out of range, no player chosen");
}

void savesettings(int reset) {
  if (reset == 1) set_defaults();
  TStream stream = OpenFileWrite(settings_file());
  if (!stream) return;  // nowhere to save: the run goes on with the values in memory
  const int values[SETTINGS_LINES] = {Settings.fullscreen,     Settings.screen_mode,
                                      Settings.music_volume,   Settings.sfx_volume,
                                      Settings.current_player, Settings.layered_background,
                                      Settings.cursor_mode};
  for (int v : values) WriteLine(stream, IntToString(v));
  CloseStream(stream);
}

int current_slot() {
  const int p = Settings.current_player;
  return (p >= 1 && p <= 15) ? p : 0;
}
