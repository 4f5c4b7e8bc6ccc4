// The story chapters with their scripted dialogue, and the end card after
// the last one.
#pragma once
#include "platform/image.h"

constexpr int STORY_CHAPTERS = 8;
constexpr int STORY_TIMELINE = 20;  // entries 0..20
constexpr int STORY_ENDCARD_FRAMES = 300;

struct StoryStateRecord {
  int chapter = 0;        // 1..8
  int story_frame = 0;    // frames since the chapter started
  int line_timer = 0;     // the line clock: +1 a frame, moved on by a click
  int timeline[STORY_TIMELINE + 1] = {};  // entry k: where line k ends and line k + 1 begins
  int leave_timer = 0;    // 0 while the chapter runs, then counts up to the leave at 20
  int endcard_frame = 0;  // 0, or the end card's frame after chapter 8
  float panel_y = 0;      // centre of the dialog panel
};
extern StoryStateRecord StoryState;

struct StoryImagesRecord {
  TImage background;      // chapter 5: the tent overlay, handle at its top-left corner
  TImage tent_picture;    // chapter 5 only
  TImage dialog_panel;
  TImage speaker_marker;
};
extern StoryImagesRecord StoryImages;

void inststory(int chapter);
void preparestory(int chapter);
void loadstorystuff_dynamic(int chapter);
void deletestorystuff_dynamic();
void showstory();
void draw_story_dialog(int start);
void draw_story_portrait(int portrait, int start, float scale, float x, float y);
void draw_story_line(int line, int side);
void story1_script();
void story2_script();
void story3_script();
void story4_script();
void story5_script();
void story6_script();
void story7_script();
void story8_script();
void draw_story_endcard(int first, int last);
