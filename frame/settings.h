// Save folder and the seven values of "settings.txt".
#pragma once
#include "platform/text.h"

// The music and effects volumes run 0..350.
constexpr int VOLUME_MAX = 350;

// The defaults are those of a first run.
struct SettingsRecord {
  int fullscreen = 1;
  int screen_mode = 1;
  int music_volume = 280;
  int sfx_volume = 280;
  int current_player = -1;
  int layered_background = 1;
  int cursor_mode = -1;
  Text user_path;
  int first_run = 0;
};
extern SettingsRecord Settings;

void makepath();
Text get_special_folder(int folder_id);
void loadsettings();
void savesettings(int reset);
// The current player's slot when it can index the per-player tables (1..15), else 0.
int current_slot();
