// The animated help pages (popup 102).
#pragma once

constexpr int HELP_PAGES = 11;

// What the demonstrations keep from frame to frame.
struct HelpDemoRecord {
  int group_pick = 1;        // page 2: which of five groups of three, 1..5
  float item_x[5] = {};      // page 11: items 1..4
  float item_scale[5] = {};
  float cursor_x = 0, cursor_y = 0;
};
extern HelpDemoRecord HelpDemo;

// The frame at which a page's demonstration starts again.
int help_last_frame(int page);

void show_help();
