// The shared records of the program, which every folder reads: the quit,
// suspend and pause state, the frame clock, the polled input and the sound
// bank (written by the settings reader too, which starts the music at the set
// volume).
#pragma once
#include "platform/audio.h"
#include "platform/timer.h"

struct AppStateRecord {
  int quit_requested = 0;
  int app_suspended = 0;   // 0 active, 1 suspend seen, 2 handled
  int pause_state = -1;    // 1 paused, -1 running
  int developer_mode = 0;
};
extern AppStateRecord AppState;

struct FrameClockRecord {
  TTimer frame_timer = 0;
  TTimer fps_timer = 0;
  TTimer level_timer = 0;
  int level_timer_last_tick = 0;
  int frame_count = 0;
  int fps = 0;
  int last_tick = 0;
  int frames_this_second = 0;
};
extern FrameClockRecord FrameClock;

struct InputStateRecord {
  int input_enabled = 0;
  int mouse_x = 0, mouse_y = 0;
  int mouse_hit_1 = 0, mouse_hit_2 = 0;
  int mouse_down_1 = 0;
  int mouse_held_1 = 0;
  int key_esc = 0, key_f2 = 0, key_f3 = 0, key_f4 = 0, key_f7 = 0;
  int esc_delay = 0;
  int cursor_visible = 0;
};
extern InputStateRecord InputState;

struct SoundBankRecord {
  TSound sounds[71];
  int played[71] = {};
  TChannel music_channel;
  TSound music_sound;
  int music_current_volume = 0;
};
extern SoundBankRecord SoundBank;
