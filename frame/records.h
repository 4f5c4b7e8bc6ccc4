// Program body: start-up, the frame loop and the per-frame dispatcher.
#pragma once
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

void root();
void loadall();
void instmain();
void loadmaingraphics();
void get_input();
void doall();
void stattime();

// The start-up sequence of root (steps 1 to 9) and one pass of its frame loop,
// apart so that a headless run can drive frames itself. startup returns false
// when the process should end instead of running frames (a second copy never
// gets that far: check_single_instance ends it).
bool startup();
void run_frame();

// Window pixels to layout units: the per-axis factors of the current display
// (32-bit floats, applied in double precision and truncated by get_input).
void mouse_factors(float& fx, float& fy);
