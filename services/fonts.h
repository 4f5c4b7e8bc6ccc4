// The three bitmap fonts: glyph sheets, glyph tables built from the two
// built-in glyph lists, and the glyph queue the text routines fill.
#pragma once
#include "platform/image.h"
#include "platform/text.h"

constexpr int FONT_BIG = 1, FONT_SMALL = 2, FONT_EFFECT = 3;
constexpr int GLYPH_CODES = 1501;      // codes 0..1500
constexpr int GLYPH_LIST_SLOTS = 260;  // working list positions 1..259
constexpr int GLYPH_QUEUE_SLOTS = 200;
constexpr int BIG_LIST_COUNT = 110, SMALL_LIST_COUNT = 259;

struct FontSetRecord {
  TImage fonts[4];                        // sheet per font 1..3, absent when not loaded
  int glyph_frame[4][GLYPH_CODES] = {};    // list position (sheet cell + 1), 0: no glyph
  int glyph_advance[4][GLYPH_CODES] = {};  // pen step at scale 1

  Text list_chars[GLYPH_LIST_SLOTS];       // working glyph list; empty: no character
  int list_widths[GLYPH_LIST_SLOTS] = {};
  int list_count = 0;

  int queue_code[GLYPH_QUEUE_SLOTS + 1] = {};  // -1: free slot
  int queue_font[GLYPH_QUEUE_SLOTS + 1] = {};
  int queue_frame[GLYPH_QUEUE_SLOTS + 1] = {};
  float queue_x[GLYPH_QUEUE_SLOTS + 1] = {};
  float queue_y[GLYPH_QUEUE_SLOTS + 1] = {};
  int queue_pos = 0;                           // slot used last
};
extern FontSetRecord FontSet;

// Sheet cells of each font: cell width, height and count.
int font_cell_count(int font);

void loadfonts();
// The glyph queue: one slot, or all of them, back to free.
void clear_glyph_slot(int slot);
void clear_glyph_queue();
void fill_big_glyph_list();
void fill_small_glyph_list();
void build_glyph_table(int font, int cell_w, int cell_h);
