#include "services/textdraw.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/fonts.h"
#include "services/numbers.h"
#include "services/sound.h"
#include "tests/text_sheets.h"

namespace fs = std::filesystem;

namespace {

void build_tables() {
  fill_big_glyph_list();
  build_glyph_table(1, 92, 166);
  fill_small_glyph_list();
  build_glyph_table(2, 28, 36);
  fill_big_glyph_list();
  build_glyph_table(3, 92, 166);
  clear_glyph_queue();
}

class TextLayout : public ::testing::Test {
 protected:
  void SetUp() override { build_tables(); }
  void TearDown() override { clear_glyph_queue(); }
};

TEST_F(TextLayout, TextwidthSumsAdvances) {
  struct Case {
    int font;
    Text text;
    float scale, expected;
  };
  const std::vector<Case> cases = {
      {2, U"a", 1, 9},
      {2, U"Hello", 1, 38},            // 11 + 8 + 5 + 5 + 9
      {2, U"Hello", 2, 76},
      {2, U"  ab", 1, 28},             // font 2 keeps its spaces
      {2, U"", 1, 0},
      {2, U"$", 1, 12},                // the second dollar sign wins
      {2, U"a\u2018a\u20ACa", 1, 27},  // codes of 1500 and more take no space
      {2, U"a\u0401a", 1, 18},         // not in the list
      {1, U"abc", 1, 158 * 0.7f},      // upper-cased, times 0.7
      {1, U"  ab  ", 1, 109 * 0.7f},   // trimmed
      {1, U"ABC\u20ACD", 1, (51 + 58 + 49 + 58) * 0.7f},
      {1, U"ABCD", 1, (51 + 58 + 49 + 58) * 0.7f},
      {1, U"a b", 2, (51 + 48 + 58) * 1.4f},
      {3, U"abc", 1, 0},               // no upper-casing and no lower case in the big list
      {3, U"ABC", 1, 158},
      {3, U" A ", 0.5f, (48 + 51 + 48) * 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(textwidth(c.font, c.text, c.scale), c.expected, 1e-3) << c.font << " " << ToUtf8(c.text);
}

TEST_F(TextLayout, GlyphAdvanceAndQueueGlyph) {
  EXPECT_FLOAT_EQ(glyph_advance(U"", 2), 5);  // the empty text counts as a space
  EXPECT_FLOAT_EQ(glyph_advance(U"", 1), 48);
  EXPECT_FLOAT_EQ(glyph_advance(U"W", 1), 79);
  EXPECT_FLOAT_EQ(glyph_advance(U"\u2019", 2), 0);
  EXPECT_FLOAT_EQ(glyph_advance(Text(1, char32_t(1500)), 2), 0);
  EXPECT_FLOAT_EQ(glyph_advance(Text(1, char32_t(0x110000)), 2), 0);

  FontSet.queue_pos = 0;
  EXPECT_FLOAT_EQ(queue_glyph(2, 10, 20, U"a", 2), 18);
  EXPECT_FLOAT_EQ(queue_glyph(2, 30, 20, U"\u2019", 2), 0);  // above 1500: slot left free
  EXPECT_FLOAT_EQ(queue_glyph(2, 40, 20, U"\u0401", 2), 0);  // queued, but no glyph
  EXPECT_FLOAT_EQ(queue_glyph(2, 50, 21, U"$", 1), 12);
  EXPECT_EQ(FontSet.queue_pos, 4);
  EXPECT_EQ(FontSet.queue_code[1], 'a');
  EXPECT_EQ(FontSet.queue_frame[1], 30);
  EXPECT_EQ(FontSet.queue_font[1], 2);
  EXPECT_EQ(FontSet.queue_code[2], -1);
  EXPECT_EQ(FontSet.queue_code[3], 0x401);
  EXPECT_EQ(FontSet.queue_frame[3], 0);
  EXPECT_EQ(FontSet.queue_frame[4], 188);
  EXPECT_FLOAT_EQ(FontSet.queue_x[4], 50);
  EXPECT_FLOAT_EQ(FontSet.queue_y[4], 21);
  flush_glyph_queue();
  for (int s = 1; s <= GLYPH_QUEUE_SLOTS; ++s) {
    ASSERT_EQ(FontSet.queue_code[s], -1) << s;
    ASSERT_EQ(FontSet.queue_font[s], 0) << s;
    ASSERT_EQ(FontSet.queue_frame[s], 0) << s;
  }
}

TEST_F(TextLayout, LinePositionsByAlignment) {
  struct Case {
    int font;
    Text text;
    int align;
    float scale;
    std::vector<float> xs;  // expected x of each queued slot
    float draw_scale;
  };
  // Font 2 "Hello": advances 11 8 5 5 9, width 38. Font 1 "AB" at 0.7: 35.7 and 40.6, width 76.3 -> 76.
  const std::vector<Case> cases = {
      {2, U"Hello", 1, 1, {100, 111, 119, 124, 129}, 1},
      {2, U"Hello", 2, 1, {62, 73, 81, 86, 91}, 1},
      {2, U"Hello", 3, 1, {71, 82, 90, 95, 100}, 1},     // 10 left of the true centre
      {2, U"a", 2, 1, {90}, 1},                          // odd width 9 counts as 10
      {2, U"a", 3, 1, {85}, 1},
      {2, U"Hello", 3, 2, {42, 64, 80, 90, 100}, 2},     // x - 20 - 38
      {1, U"ab", 1, 1, {100, 135.7f}, 0.7f},
      {1, U"ab", 2, 1, {24, 59.7f}, 0.7f},
      {1, U"ab", 3, 1, {55, 90.7f}, 0.7f},               // x - 7 - 38
      {1, U"   ab ", 3, 1, {55, 90.7f}, 0.7f},           // leading spaces neither drawn nor measured
      {1, U"ab", 1, 2, {100, 171.4f}, 1.4f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text) + " align " + std::to_string(c.align) + " scale " + std::to_string(c.scale));
    EXPECT_FLOAT_EQ(queue_text_line(c.font, c.text, 100, 50, c.align, c.scale), c.draw_scale);
    ASSERT_EQ(FontSet.queue_pos, static_cast<int>(c.xs.size()));
    for (size_t i = 0; i < c.xs.size(); ++i) {
      EXPECT_NEAR(FontSet.queue_x[i + 1], c.xs[i], 1e-3) << "glyph " << i + 1;
      EXPECT_FLOAT_EQ(FontSet.queue_y[i + 1], 50);
      EXPECT_EQ(FontSet.queue_font[i + 1], c.font);
    }
    clear_glyph_queue();
  }
}

TEST_F(TextLayout, SlamLetterPositions) {
  struct Case {
    Text text;
    int align;
    float scale;
    std::vector<float> xs;  // x of each slot, 0 for a free slot
    float y;
  };
  // Font 3 "AB": advances 51 and 58, width 109; the text is moved by (30, -40) times the scale.
  const std::vector<Case> cases = {
      {U"AB", 1, 1, {530, 581}, 360},
      {U"AB", 2, 1, {421, 472}, 360},
      {U"AB", 3, 1, {476, 527}, 360},              // half of the odd width in whole pixels
      {U"AB", 1, 0.5f, {515, 540}, 380},           // pen truncated: 25.5 -> 25
      {U"AB", 3, 0.5f, {488, 513}, 380},           // width 54.5 -> 54
      {U"ab", 3, 1, {530, 581}, 360},              // letters upper-cased, the width is not
      {U"A\u20ACB", 1, 1, {530, 0, 581}, 360},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text) + " align " + std::to_string(c.align) + " scale " + std::to_string(c.scale));
    queue_slam_text(3, c.text, 500, 400, c.align, c.scale);
    ASSERT_EQ(FontSet.queue_pos, static_cast<int>(c.xs.size()));
    for (size_t i = 0; i < c.xs.size(); ++i) {
      if (c.xs[i] == 0) {
        EXPECT_EQ(FontSet.queue_code[i + 1], -1);
        continue;
      }
      EXPECT_FLOAT_EQ(FontSet.queue_x[i + 1], c.xs[i]) << "glyph " << i + 1;
      EXPECT_FLOAT_EQ(FontSet.queue_y[i + 1], c.y);
      EXPECT_EQ(FontSet.queue_code[i + 1], static_cast<int>(Upper(Text(1, c.text[i]))[0]));
    }
    clear_glyph_queue();
  }
}

TEST_F(TextLayout, UnknownAlignmentQueuesNothing) {
  for (int align : {0, 4, -1}) {
    queue_text_line(2, U"Hello", 100, 50, align, 1);
    EXPECT_EQ(FontSet.queue_pos, 0) << align;
    for (int s = 1; s <= GLYPH_QUEUE_SLOTS; ++s) ASSERT_EQ(FontSet.queue_code[s], -1);
  }
  ScreenState.fade_level = 200;
  SetColor(10, 20, 30);
  SetScale(3, 3);
  drawtext(2, U"Hello", 100, 50, 4, 2, 1, 0.5f, 0);
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 200);
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 1);
  EXPECT_FLOAT_EQ(sy, 1);
}

TEST_F(TextLayout, QueueNeverOverflows) {
  const Text long_text(250, U'a');
  queue_text_line(2, long_text, 0, 0, 1, 1);
  EXPECT_EQ(FontSet.queue_pos, GLYPH_QUEUE_SLOTS);
  EXPECT_NEAR(FontSet.queue_x[200], 199 * 9, 1e-3);
  FontSet.queue_pos = GLYPH_QUEUE_SLOTS;
  EXPECT_FLOAT_EQ(queue_glyph(2, 5, 5, U"a", 1), 9);  // measured, not stored
  EXPECT_EQ(FontSet.queue_pos, GLYPH_QUEUE_SLOTS);
  clear_glyph_queue();
  // Every routine copes with a text longer than the queue and leaves it empty.
  drawtext(2, long_text, 0, 0, 1, 1, 1, 1, 1);
  drawtext_wrapped(2, long_text + U" " + long_text, 0, 0, 100, 24, 1, 1, 1, 1, 1);
  drawtext_slam(3, Text(250, U'A'), 0, 0, 1, 1, 500, 0, 1000, 0, 1, 1, 1);
  draw_tilted_text(0, 0, long_text);
  for (int s = 1; s <= GLYPH_QUEUE_SLOTS; ++s) ASSERT_EQ(FontSet.queue_code[s], -1) << s;
}

TEST_F(TextLayout, WrappingCases) {
  struct Case {
    Text text;
    float max_width, scale;
    std::vector<Text> lines;
  };
  // Font 2: 'a' 9, ' ' 5, '!' 5, 'W' 13.
  const std::vector<Case> cases = {
      {U"aaa aaa", 100, 1, {U"aaa aaa"}},
      {U"aaa aaa", 40, 1, {U"aaa ", U"aaa"}},             // the space stays on the broken line
      {U"aaaa", 36, 1, {U"aaaa"}},                         // exactly the max width still fits
      {U"aaaa aa", 36, 1, {U"aaaa ", U"aa"}},              // the space itself overflows and stays
      {U"aaaa", 35, 1, {U"aaa", U"a"}},                    // one word too wide: broken where it overflows
      {U"aaa !", 36, 1, {U"aaa ", U"!"}},                  // final one-character word on its own line
      {U"aaa aaa", 80, 2, {U"aaa ", U"aaa"}},
      {U"W", 5, 1, {U"W"}},                                // one character wider than the line
      {U"WW", 5, 1, {U"W", U"W"}},
      {U"a\u2019a\u2019a\u2019a", 36, 1, {U"a\u2019a\u2019a\u2019a"}},  // no width
      {U"aa aa aa", 30, 1, {U"aa ", U"aa ", U"aa"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text) + " max " + std::to_string(c.max_width));
    ASSERT_EQ(wrap_text(2, c.text, c.max_width, c.scale), static_cast<int>(c.lines.size()));
    for (size_t j = 0; j < c.lines.size(); ++j) EXPECT_EQ(WrappedLines.lines[j + 1], c.lines[j]) << j + 1;
  }
  EXPECT_EQ(wrap_text(2, U"", 100, 1), 0);
}

TEST_F(TextLayout, WrappingStopsAtTenLinesAndBreaksLongWords) {
  Text many;
  for (int i = 0; i < 30; ++i) many += U"a ";
  ASSERT_EQ(wrap_text(2, many, 10, 1), WRAP_MAX_LINES);
  for (int j = 1; j <= WRAP_MAX_LINES; ++j) EXPECT_EQ(WrappedLines.lines[j], U"a ") << j;

  const Text word = U"abcdefghijklmnopqrstuvwxyz";
  const int n = wrap_text(2, word, 50, 1);
  ASSERT_GT(n, 1);
  Text joined;
  for (int j = 1; j <= n; ++j) {
    EXPECT_LE(textwidth(2, WrappedLines.lines[j], 1), 50) << j;
    EXPECT_FALSE(WrappedLines.lines[j].empty());
    joined += WrappedLines.lines[j];
  }
  EXPECT_EQ(joined, word);

  // Zero or negative widths still end, one character a line, at most ten lines.
  EXPECT_EQ(wrap_text(2, word, 0, 1), WRAP_MAX_LINES);
  EXPECT_EQ(WrappedLines.lines[3], U"c");
  EXPECT_EQ(wrap_text(2, word, -5, 1), WRAP_MAX_LINES);
}

// ---------------------------------------------------------------------------------------------
// Drawn pixels, with every sheet cell in its own colour.

class TextPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tolvaro_textdraw_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    ASSERT_TRUE(text_sheets::write_font_sheets(folder_));
    SetProgramFolder(folder_);
    ASSERT_TRUE(text_sheets::open_test_window());
    loadfonts();
    for (int f = 1; f <= 3; ++f) ASSERT_TRUE(FontSet.fonts[f]) << f;
    ScreenState.fade_level = 256;
    Display.screen_width = 1024;
    Display.screen_height = 768;
    SetAlpha(1);
    SetBlend(ALPHABLEND);
    SetScale(1, 1);
    SetRotation(0);
    SetColor(255, 255, 255);
    Cls();
  }
  void TearDown() override {
    for (auto& f : FontSet.fonts) f.reset();
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(TextPixels, DrawtextDrawsEachGlyphAtItsQueuedPlace) {
  // Font 2, handle (0, 20): glyph cell n is drawn with its top left at (x, y - 20).
  drawtext(2, U"Hello", 100, 50, 3, 1, 1, 1, 1);
  const auto f = text_sheets::read_frame();
  const int xs[] = {71, 82, 90, 95, 100};
  const int cells[] = {7, 33, 40, 40, 43};  // H e l l o
  for (int i = 0; i < 5; ++i) EXPECT_EQ(f.cell(xs[i] + 1, 50 - 20 + 18), cells[i]) << i;
  EXPECT_EQ(f.at(69, 48) & 0xFFFFFF, 0u);
  EXPECT_EQ(FontSet.queue_code[1], -1);
}

TEST_F(TextPixels, FontOneDrawsAtSevenTenthsAndTintsByTheFade) {
  // Font 1, handle (0, 145), block x 0..24, y 100..166 of the cell: at 0.7 it spans
  // x .. x + 16.8 and y - 31.5 .. y + 14.7.
  ScreenState.fade_level = 128;
  drawtext(1, U"ab", 100, 300, 1, 1, 1, 1, 1);
  auto f = text_sheets::read_frame();
  const uint32_t p = f.at(105, 300);
  EXPECT_NEAR((p & 0xFF), 128, 2);  // blue 255 under the fade grey 128
  EXPECT_EQ(f.at(130, 300) & 0xFFFFFF, 0u);           // gap before B at 135.7
  EXPECT_NE(f.at(138, 300) & 0xFFFFFF, 0u);
  EXPECT_EQ(f.at(105, 300 - 34) & 0xFFFFFF, 0u);      // above the scaled block
  EXPECT_EQ(f.at(100 + 20, 300) & 0xFFFFFF, 0u);      // right of A's block
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 128);
  EXPECT_EQ(b, 128);

  ScreenState.fade_level = 256;
  Cls();
  drawtext(1, U"ab", 100, 300, 1, 1, 1, 1, 1);
  f = text_sheets::read_frame();
  EXPECT_EQ(f.cell(105, 300), 0);   // A
  EXPECT_EQ(f.cell(140, 300), 1);   // B

  Cls();
  drawtext(1, U"a", 100, 300, 1, 1, 0, 1, 0.5f);
  f = text_sheets::read_frame();
  const uint32_t q = f.at(105, 300);
  EXPECT_EQ((q >> 16) & 0xFF, 0u);
  EXPECT_NEAR((q >> 8) & 0xFF, 0x80, 2);
  EXPECT_NEAR(q & 0xFF, 127, 2);    // trunc(256 * 0.5) = 128 times 255
}

TEST_F(TextPixels, GlyphsAtMinusFortyOrFurtherLeftAreNotDrawn) {
  // Font 1 at scale 2: the block spans x .. x + 48.
  SetScale(2, 2);
  FontSet.queue_pos = 0;
  queue_glyph(1, -40, 400, U"A", 2);
  flush_glyph_queue();
  auto f = text_sheets::read_frame();
  EXPECT_EQ(f.lit(), 0);
  FontSet.queue_pos = 0;
  queue_glyph(1, -39.9f, 400, U"A", 2);
  queue_glyph(1, 100, 400, U"B", 2);
  flush_glyph_queue();
  f = text_sheets::read_frame();
  EXPECT_EQ(f.cell(4, 400), 0);
  EXPECT_EQ(f.cell(104, 400), 1);
  SetScale(1, 1);
}

TEST_F(TextPixels, WrappedLinesAreDrawnALineStepApart) {
  drawtext_wrapped(2, U"aaa aaa", 200, 100, 40, 30, 1, 1, 1, 1, 1);
  const auto f = text_sheets::read_frame();
  EXPECT_EQ(f.cell(201, 100 - 5), 29);
  EXPECT_EQ(f.cell(201, 130 - 5), 29);
  EXPECT_EQ(f.cell(201 + 9 * 3, 100 - 5), 258);    // the space's cell, 28 wide
  EXPECT_EQ(f.at(257, 100 - 5) & 0xFFFFFF, 0u);    // nothing after "aaa " on line 1
  EXPECT_EQ(f.at(201, 160 - 5) & 0xFFFFFF, 0u);

  Cls();
  drawtext_wrapped(2, U"", 200, 100, 40, 30, 1, 1, 1, 1, 1);
  EXPECT_EQ(text_sheets::read_frame().lit(), 0);
}

TEST_F(TextPixels, CodesOf1500AndMoreDrawNothing) {
  drawtext(2, U"\u2018\u2019\u201C\u201D\u20AC\u2022", 300, 300, 1, 1, 1, 1, 1);
  EXPECT_EQ(text_sheets::read_frame().lit(), 0);
  // The euro sign between letters leaves no gap: B follows A directly.
  drawtext(2, U"A\u20ACB", 300, 300, 1, 1, 1, 1, 1);
  const auto f = text_sheets::read_frame();
  EXPECT_EQ(f.cell(300 + 10 + 1, 300), 1);
}

// Slam text: a single letter A in font 3 at (x, y) left-aligned is placed at
// (x + 30, y - 40); its block covers x - 10 .. x + 14 and y - 40 .. y + 26 at scale 1
// and x - 46 .. x - 0.4, y - 40 .. y + 85 at 1.9 times that.
int slam_pixel_blue(int frame, int start, int end, float alpha = 1) {
  Cls();
  SetAlpha(alpha);
  drawtext_slam(3, U"A", 500, 400, 1, 1, frame, start, end, 0, 1, 1, 1);
  return static_cast<int>(text_sheets::read_frame().at(495, 400) & 0xFF);
}

TEST_F(TextPixels, SlamFirstDrawLandingAndEndFade) {
  // One letter: delay 6, so it starts after frame 106, lands at 116.
  EXPECT_EQ(slam_pixel_blue(100, 100, 300), 0);  // frame = start
  EXPECT_EQ(slam_pixel_blue(106, 100, 300), 0);
  EXPECT_GT(slam_pixel_blue(107, 100, 300), 0);  // first drawn, alpha 0.1
  EXPECT_NEAR(slam_pixel_blue(107, 100, 300), 26, 3);
  EXPECT_NEAR(slam_pixel_blue(116, 100, 300), 255, 1);
  EXPECT_NEAR(slam_pixel_blue(280, 100, 300), 255, 1);  // end - 20: caller's alpha still
  EXPECT_NEAR(slam_pixel_blue(281, 100, 300), 242, 3);  // 0.95
  EXPECT_NEAR(slam_pixel_blue(299, 100, 300), 13, 3);   // 0.05
  EXPECT_EQ(slam_pixel_blue(300, 100, 300), 0);         // frame = end
  EXPECT_NEAR(slam_pixel_blue(200, 100, 300, 0.5f), 128, 3);
  EXPECT_NEAR(slam_pixel_blue(280, 100, 300, 0.5f), 128, 3);  // the end fade replaces the alpha
  EXPECT_NEAR(slam_pixel_blue(281, 100, 300, 0.5f), 242, 3);
  EXPECT_FLOAT_EQ(GetAlpha(), 0.5f);
  ScreenState.fade_level = 200;
  SetScale(3, 3);
  SetBlend(LIGHTBLEND);
  EXPECT_GT(slam_pixel_blue(200, 100, 300), 0);
  int r, g, b;
  GetColor(r, g, b);
  EXPECT_EQ(r, 200);
  EXPECT_EQ(g, 200);
  EXPECT_EQ(b, 200);
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 1);
  EXPECT_EQ(GetBlend(), ALPHABLEND);
  for (int s = 1; s <= GLYPH_QUEUE_SLOTS; ++s) ASSERT_EQ(FontSet.queue_code[s], -1);
}

TEST_F(TextPixels, SlamLetterShrinksOntoItsPlace) {
  // At frame 107 the letter is drawn at 1.9 times its size about its handle (x + 30, y - 40).
  SetAlpha(1);
  Cls();
  drawtext_slam(3, U"A", 500, 400, 1, 1, 107, 100, 300, 0, 1, 1, 1);
  auto f = text_sheets::read_frame();
  // Block x -40..-16 and y 0..66 around the handle, times 1.9: x 454..499.6, y 360..485.
  EXPECT_NE(f.at(460, 470) & 0xFF, 0u);
  Cls();
  drawtext_slam(3, U"A", 500, 400, 1, 1, 116, 100, 300, 0, 1, 1, 1);
  f = text_sheets::read_frame();
  EXPECT_EQ(f.at(460, 470) & 0xFF, 0u);
  EXPECT_EQ(f.cell(500, 400), 0);
}

TEST_F(TextPixels, SlamTintIsASecondDrawAndGlowAThirdAdditiveOne) {
  // The landed letter Z at full size; the sheet gives red = its cell number,
  // green 128, blue 255, so each channel shows which draws reached it.
  const float c = static_cast<float>((FontSet.glyph_frame[3]['Z'] - 1) & 0xFF);
  ASSERT_GT(c, 10);
  const struct {
    const char* what;
    float alpha, glow, r, g, b;
    float red, green, blue;  // expected on black
    float tolerance;         // 0 where one opaque draw gives the sheet's exact colour
  } cases[] = {
      {"white, no glow", 1, 0, 1, 1, 1, c, 128, 255, 0},
      {"tinted: the tint covers the grey draw", 1, 0, 1, 0.5f, 0.25f, c, 64, 64, 3},
      {"tinted at half alpha: the tint over the grey", 0.5f, 0, 1, 0.5f, 0.25f, 0.75f * c, 64, 96, 3},
      {"only red below 1 tints too", 1, 0, 0.5f, 1, 1, c * 128 / 255, 128, 255, 3},
      {"glow adds a copy at alpha times glow", 1, 0.5f, 1, 1, 1, 1.5f * c, 192, 255, 3},
      {"glow at half alpha", 0.5f, 0.5f, 1, 1, 1, 0.75f * c, 96, 192, 3},
      {"glow 0.01 adds nothing", 1, 0.01f, 1, 1, 1, c, 128, 255, 0},
      {"full glow", 1, 1, 1, 1, 1, std::min(2 * c, 255.0f), 255, 255, 3},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Cls();
    SetAlpha(k.alpha);
    drawtext_slam(3, U"Z", 500, 400, 1, 1, 200, 100, 1000, k.glow, k.r, k.g, k.b);
    const uint32_t px = text_sheets::read_frame().at(495, 400);
    EXPECT_NEAR(static_cast<float>((px >> 16) & 0xFF), k.red, k.tolerance);
    EXPECT_NEAR(static_cast<float>((px >> 8) & 0xFF), k.green, k.tolerance);
    EXPECT_NEAR(static_cast<float>(px & 0xFF), k.blue, k.tolerance);
    // Outside the letter nothing is drawn by any of the copies.
    EXPECT_EQ(text_sheets::read_frame().at(530, 400) & 0xFFFFFF, 0u);
    EXPECT_FLOAT_EQ(GetAlpha(), k.alpha);
    EXPECT_EQ(GetBlend(), ALPHABLEND);
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(b, 255);
  }
}

// Frames in which the slam sets the shake counter, over the whole show.
std::vector<int> landing_frames(const Text& text, float x, int align, float scale, int start, int end) {
  std::vector<int> frames;
  for (int frame = start - 5; frame <= end + 5; ++frame) {
    ScreenShake.counter = 0;
    drawtext_slam(3, text, x, 300, align, scale, frame, start, end, 0, 1, 1, 1);
    if (ScreenShake.counter == 10) frames.push_back(frame);
  }
  return frames;
}

TEST_F(TextPixels, SlamLandingFramesByLength) {
  struct Case {
    Text text;
    int start;
    std::vector<int> frames;
  };
  const std::vector<Case> cases = {
      {U"ABCDEF", 100, {116, 122, 128, 134, 140, 146}},              // delay 6
      {U"ABCDEFG", 0, {14, 18, 22, 26, 30, 34, 38}},                 // delay 4
      {U"ABCDEFGHI", 0, {14, 18, 22, 26, 30, 34, 38, 42, 46}},
      {U"ABCDEFGHIJ", 0, {12, 14, 16, 18, 20, 22, 24, 26, 28, 30}},  // delay 2
      {U"ABCDEFGHIJKLM", 0, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}},
      {U"A B", 0, {16, 22, 28}},            // spaces land too
      {U"A\u20ACB", 0, {16, 28}},           // no glyph: no landing, but its slot counts
      {U"A\u00A4B", 0, {16, 28}},           // position 105: never drawn by the slam
      {U"ab", 0, {16, 22}},                 // each letter upper-cased on its own
  };
  for (const auto& c : cases)
    EXPECT_EQ(landing_frames(c.text, 300, 1, 1, c.start, 400), c.frames) << ToUtf8(c.text);
  // Small slam texts shake the screen as well.
  EXPECT_EQ(landing_frames(U"AB", 300, 1, 0.4f, 0, 400), (std::vector<int>{16, 22}));
  // Glyphs outside -100 .. width + 100 are skipped: x + 30 = -170.
  EXPECT_TRUE(landing_frames(U"AB", -200, 1, 1, 0, 400).empty());
  EXPECT_TRUE(landing_frames(U"AB", 300, 0, 1, 0, 400).empty());
}

// A short silent WAV as the letter-contact sound.
void write_wav(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF)); };
  auto u16 = [&](uint16_t v) { out.put(static_cast<char>(v & 0xFF)); out.put(static_cast<char>(v >> 8)); };
  const uint32_t samples = 441;
  out << "RIFF";
  u32(36 + samples * 2);
  out << "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(44100);
  u32(44100 * 2);
  u16(2);
  u16(16);
  out << "data";
  u32(samples * 2);
  for (uint32_t i = 0; i < samples; ++i) u16(0);
}

TEST_F(TextPixels, SlamLandingSoundOnlyAboveScale07) {
  write_wav(folder_ / "data" / "sound" / "lettercontact.wav");
  SoundBank.sounds[38] = loadsfx(U"lettercontact.wav", 0);
  ASSERT_TRUE(SoundBank.sounds[38]);
  AppState.pause_state = -1;
  Settings.sfx_volume = 280;
  // Frames with the landing sound, and the dust added in each of them.
  std::vector<std::vector<int>> dust;
  auto sound_frames = [&dust](float scale) {
    std::vector<int> frames;
    dust.clear();
    for (int frame = 0; frame <= 60; ++frame) {
      SoundBank.played[38] = 0;
      clear_effects();
      drawtext_slam(3, U"AB", 300, 300, 1, scale, frame, 0, 400, 0, 1, 1, 1);
      if (SoundBank.played[38] == 1) frames.push_back(frame);
      std::vector<int> kinds;
      for (int s = 1; s <= EFFECT_SLOTS && EffectPool.kind[s]; ++s) kinds.push_back(EffectPool.kind[s]);
      if (!kinds.empty()) dust.push_back(kinds);
    }
    return frames;
  };
  const std::vector<int> three_pairs{891, 840, 891, 840, 891, 840};
  EXPECT_EQ(sound_frames(1), (std::vector<int>{16, 22}));
  EXPECT_EQ(dust, (std::vector<std::vector<int>>{three_pairs, three_pairs}));
  EXPECT_EQ(sound_frames(0.71f), (std::vector<int>{16, 22}));
  EXPECT_TRUE(sound_frames(0.7f).empty());
  EXPECT_TRUE(dust.empty());
  EXPECT_TRUE(sound_frames(0.4f).empty());
  clear_effects();
  SoundBank.sounds[38].reset();
  SoundBank.played[38] = 0;
}

TEST_F(TextPixels, SlamLandingDustPlacesAndDrawOrder) {
  // "AB" left-aligned at (300, 300), scale 1: A's glyph sits at (330, 260) and lands in frame 16.
  // Three times: smoke at (x + Rand(-40, 40), y + Rand(-60, 60)) without speed, then a leaf at
  // another such point with speed (Rand(-50, 50), Rand(-50, 50)) tenths.
  struct Dust {
    int kind;
    float x, y, vx, vy;
  };
  SeedRand(4242);
  std::vector<Dust> expected;
  for (int k = 0; k < 3; ++k) {
    const int sx = Rand(-40, 40), sy = Rand(-60, 60);
    expected.push_back({891, 330.0f + sx, 260.0f + sy, 0, 0});
    const int lx = Rand(-40, 40), ly = Rand(-60, 60);
    const int vx = Rand(-50, 50), vy = Rand(-50, 50);
    expected.push_back({840, 330.0f + lx, 260.0f + ly, vx * 0.1f, vy * 0.1f});
  }
  clear_effects();
  SeedRand(4242);
  drawtext_slam(3, U"AB", 300, 300, 1, 1, 16, 0, 400, 0, 1, 1, 1);
  for (size_t i = 0; i < expected.size(); ++i) {
    const int s = static_cast<int>(i) + 1;
    EXPECT_EQ(EffectPool.kind[s], expected[i].kind) << i;
    EXPECT_FLOAT_EQ(EffectPool.x[s], expected[i].x) << i;
    EXPECT_FLOAT_EQ(EffectPool.y[s], expected[i].y) << i;
    EXPECT_FLOAT_EQ(EffectPool.vx[s], expected[i].vx) << i;
    EXPECT_FLOAT_EQ(EffectPool.vy[s], expected[i].vy) << i;
  }
  EXPECT_EQ(EffectPool.kind[7], 0);
  clear_effects();
}

TEST_F(TextPixels, SlamAlignmentUsesTruncatedWidth) {
  // "AB" in font 3 at scale 1: width 109; centred: x + 30 - 54; right: x + 30 - 109.
  struct Case {
    int align;
    int first_x;  // where A's handle lands
  };
  for (const Case c : {Case{1, 530}, Case{2, 421}, Case{3, 476}}) {
    Cls();
    drawtext_slam(3, U"AB", 500, 400, c.align, 1, 200, 0, 1000, 0, 1, 1, 1);
    const auto f = text_sheets::read_frame();
    // A's block spans handle - 40 .. handle - 16; B's from handle + 51 - 40.
    EXPECT_EQ(f.cell(c.first_x - 39, 380), 0) << c.align;
    EXPECT_EQ(f.cell(c.first_x - 41, 380), -1) << c.align;
    EXPECT_EQ(f.cell(c.first_x + 51 - 39, 380), 1) << c.align;
  }
}

}  // namespace
