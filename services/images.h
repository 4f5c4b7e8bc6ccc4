// Image helpers and the picture registries of each area.
#pragma once
#include "platform/image.h"
#include "platform/text.h"

// Pictures of the frame, the menus and the popups, kept for the whole run
// (the welcome plate only while the main menu is shown).
struct UiImagesRecord {
  TImage cursor;
  TImage coll, coll2;             // pixel probes, handle at the top-left corner
  TImage popup_background;        // popup frame, pause overlay, tent tooltip
  TImage row_line;
  TImage options_track;
  TImage options_track_fill;      // handle at (25, 43), so it grows to the right
  TImage check_box;
  TImage tick;
  TImage portraits[3];            // 1 and 2
  TImage puzzle_help_tile;
  TImage help_tile_expl;          // loaded with the match-3 pictures
  TImage select_bar;
  TImage welcome_plate;
};
extern UiImagesRecord UiImages;

TImage LoadIm(const Text& path);
TImage LoadAnimIm(const Text& path, int cell_w, int cell_h, int count);
void draw_im(const TImage& image, float x, float y);
void draw_im_culled(const TImage& image, float x, float y);
void draw_im_frame(const TImage& image, float x, float y, int frame, int max_frame);
void reset_draw_state();
float clamp_max1(float x);
float clamp_min0(float x);

// A picture, or a table of them, that one folder lends another by pointer
// (the program body points the borrower at it); absent while none is lent.
const TImage& lent(const TImage* image);
const TImage& lent(const TImage* table, int index);

// The menu and popup pictures kept for the whole run (all of UiImages but the
// cursor, the welcome plate and the match-3 help tile). Leaves automatic
// centre handles on.
void loaduistuff();
