// Number texts, the slanted HUD counters, floating score numbers and the banner shake.
#pragma once
#include "platform/text.h"

constexpr int FLOATING_NUMBER_SLOTS = 20;

struct FloatingNumbersRecord {
  int value[FLOATING_NUMBER_SLOTS + 1] = {};  // 0: free slot
  int age[FLOATING_NUMBER_SLOTS + 1] = {};
  int x[FLOATING_NUMBER_SLOTS + 1] = {};
  float y[FLOATING_NUMBER_SLOTS + 1] = {};
  float target_y[FLOATING_NUMBER_SLOTS + 1] = {};
  int kind[FLOATING_NUMBER_SLOTS + 1] = {};   // colour 1..9
};
extern FloatingNumbersRecord FloatingNumbers;

struct ScreenShakeRecord {
  int counter = 0;  // 0..10, set to 10 when a slam letter lands
  float x = 0.0f, y = 0.0f;
};
extern ScreenShakeRecord ScreenShake;

Text format_thousands(int n);
Text format_mss(int seconds);
// The same put in out, whose room is kept: a text drawn every frame then
// allocates nothing.
void format_mss_into(Text& out, int seconds);
void draw_hud_number(float x, float y, int n);
void draw_hud_time(float x, float y, int seconds);
void draw_tilted_text(float x, float y, const Text& text);
void add_floating_number(int value, int x, float y, int kind);
void draw_floating_numbers();
// Once per frame while a banner shows: the counter falls and a new offset is drawn.
void update_screen_shake();
