// The animated help pages (popup 102).
#pragma once
#include "platform/image.h"

constexpr int HELP_PAGES = 11;

// What the demonstrations keep from frame to frame.
struct HelpDemoRecord {
  int group_pick = 1;        // page 2: which of five groups of three, 1..5
  float item_x[5] = {};      // page 11: items 1..4
  float item_scale[5] = {};
  float cursor_x = 0, cursor_y = 0;
};
extern HelpDemoRecord HelpDemo;

// The game modes' pictures and fire bows the demonstrations show. They are
// the modes'; the program points these at them.
struct HelpSourcesRecord {
  // The main mode's.
  const TImage* stones = nullptr;    // the colour stones, k at [k]
  const TImage* light = nullptr;     // the aim beam
  const TImage* chain = nullptr;     // a chain over its stone
  const TImage* supergem = nullptr;  // 8 cells
  const TImage* granite = nullptr;   // no, one and two cracks at [1..3]
  const TImage* colourer = nullptr;
  int (*spawn_firebow)(int x, int y, int timer) = nullptr;
  void (*draw_firebows)(int mode) = nullptr;
  // The game screen's time bar.
  const TImage* timer = nullptr;
  const TImage* timer_fill_end = nullptr;
  const TImage* timer_fill_10 = nullptr;
  const TImage* timer_fill_1 = nullptr;
  // The ball game's.
  const TImage* shift_line = nullptr;
  const TImage* shift_stone = nullptr;
  const TImage* ball = nullptr;
  const TImage* bowl_head = nullptr;
  const TImage* bowl_mouth = nullptr;
  // Match-3's.
  const TImage* cell = nullptr;
  const TImage* tile_mark = nullptr;
  const TImage* items = nullptr;  // item type t at [t]
};
extern HelpSourcesRecord HelpSources;

// The frame at which a page's demonstration starts again.
int help_last_frame(int page);

void show_help();
