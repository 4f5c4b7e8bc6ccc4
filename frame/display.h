// Window, display modes and the layout every screen draws into.
#pragma once
#include "platform/system.h"
#include "platform/text.h"

struct DisplayRecord {
  int screen_width = 1024, screen_height = 768;   // layout
  int center_x = 512, center_y = 384;
  // Half the width missing from a 1366 layout: (1366 - 1280) / 2 is 43, and (1366 - 1024) / 2 is
  // 171, stored as negatives by doall.
  int layout_x_offset = 0;
  int real_width = 1024, real_height = 768;       // back buffer
  int desktop_width = 0, desktop_height = 0;
  // The three mode tables are indexed by mode number; checkvideo fills entries 1 to 6.
  int mode_width[11] = {};
  int mode_height[11] = {};
  int mode_ok[11] = {};
  int best_mode = 6;
  WindowHandle hwnd = nullptr;
};
extern DisplayRecord Display;

void checkvideo();
void instgraphic();
void togglescreensize(int mode, int fullsc);
// Displays opened so far: a change tells the pointer's place is mapped anew.
int display_openings();
int check_window_size(WindowHandle window);
void check_single_instance(const Text& name);
void set_window_icon(const Text& file, WindowHandle window);
void enable_minimize_box(WindowHandle window);
void minimize_window(WindowHandle window);
