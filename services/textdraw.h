// Bitmap-font text drawing through the glyph queue.
#pragma once
#include "platform/text.h"
#include "services/fonts.h"

constexpr int ALIGN_LEFT = 1, ALIGN_RIGHT = 2, ALIGN_CENTRE = 3;
constexpr int WRAP_MAX_LINES = 10;

// The line table of drawtext_wrapped, lines 1..count.
struct WrappedLinesRecord {
  Text lines[WRAP_MAX_LINES + 1];
  int count = 0;
};
extern WrappedLinesRecord WrappedLines;

// Queues one character (its first code; empty counts as nothing) and returns its advance times scale.
float queue_glyph(int font, float x, float y, const Text& character, float scale);
void flush_glyph_queue();
// Advance at scale 1; the empty text counts as a space.
float glyph_advance(const Text& character, int font);
float textwidth(int font, const Text& text, float scale);

// Lays out one line of drawtext into the glyph queue and returns the scale to draw it at
// (font 1 draws at 0.7 times the given scale). Nothing is queued for an unknown alignment.
float queue_text_line(int font, const Text& text, float x, float y, int align, float scale);
void drawtext(int font, const Text& text, float x, float y, int align, float scale, float r, float g, float b);
// Breaks a paragraph into WrappedLines and returns the number of lines.
int wrap_text(int font, const Text& text, float max_width, float scale);
void drawtext_wrapped(int font, const Text& text, float x, float y, float max_width, float line_step,
                      int align, float scale, float r, float g, float b);
// Lays out a slam text into the glyph queue: each letter upper-cased, on whole-pixel steps.
void queue_slam_text(int font, const Text& text, float x, float y, int align, float scale);
void drawtext_slam(int font, const Text& text, float x, float y, int align, float scale, int frame,
                   int start, int end, float glow, float r, float g, float b);
