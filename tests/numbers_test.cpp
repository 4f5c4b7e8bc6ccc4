#include "services/numbers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/screens.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/fonts.h"
#include "services/textdraw.h"
#include "tests/text_sheets.h"

namespace fs = std::filesystem;

namespace {

TEST(NumberFormats, FormatThousands) {
  struct Case {
    int n;
    Text expected;
  };
  const std::vector<Case> cases = {
      {0, U"0"},
      {7, U"7"},
      {10, U"10"},
      {999, U"999"},
      {1000, U"1.000"},
      {1005, U"1.005"},
      {9999, U"9.999"},
      {10000, U"10.000"},
      {123456, U"123.456"},
      {999999, U"999.999"},
      {1000000, U"1.000.000"},
      {1234567, U"1.234.567"},
      {99999999, U"99.999.999"},
      {100000000, U"100.000.000"},
      {999999999, U"999.999.999"},
      {1000000000, U"000.000.000"},   // nine digits at most: the leading ones are lost
      {2147483647, U"147.483.647"},
      {-1, U"0"},
      {-123456, U"0"},
      {-2147483647 - 1, U"0"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_thousands(c.n), c.expected) << c.n;
}

TEST(NumberFormats, FormatMss) {
  struct Case {
    int seconds;
    Text expected;
  };
  const std::vector<Case> cases = {
      {0, U"0:00"},   {5, U"0:05"},     {59, U"0:59"},   {60, U"1:00"},   {75, U"1:15"},
      {599, U"9:59"}, {600, U"10:00"},  {3599, U"59:59"}, {3600, U"0:00"}, {3725, U"2:05"},
      {86399, U"59:59"}, {-1, U"0:00"}, {-3725, U"0:00"},
  };
  Text kept = U"a longer text left from before";
  for (const auto& c : cases) {
    EXPECT_EQ(format_mss(c.seconds), c.expected) << c.seconds;
    format_mss_into(kept, c.seconds);  // replaces what it held
    EXPECT_EQ(kept, c.expected) << c.seconds;
  }
}

TEST(ScreenShakeUpdate, CounterFallsAndOffsetStaysInBounds) {
  SeedRand(1234);
  bool moved = false;
  for (int start = 1; start <= 10; ++start) {
    for (int run = 0; run < 50; ++run) {
      ScreenShake.counter = start;
      update_screen_shake();
      const int c = start - 1;
      ASSERT_EQ(ScreenShake.counter, c);
      const float bound = 0.02f * c * c + 1e-4f;
      ASSERT_LE(std::fabs(ScreenShake.x), bound);
      ASSERT_LE(std::fabs(ScreenShake.y), bound);
      moved = moved || ScreenShake.x != 0;
    }
  }
  EXPECT_TRUE(moved);
  ScreenShake.counter = 0;
  update_screen_shake();
  EXPECT_EQ(ScreenShake.counter, 0);
  EXPECT_EQ(ScreenShake.x, 0);
  EXPECT_EQ(ScreenShake.y, 0);
}

TEST(ScreenShakeUpdate, OffsetIsCounterTimesADrawForYThenX) {
  struct Case {
    int before;
  };
  for (const Case c : {Case{10}, Case{5}, Case{1}, Case{0}}) {
    SeedRand(777);
    const int n = c.before > 0 ? c.before - 1 : 0;
    const int dy = Rand(-10 * n, 10 * n);
    const int dx = Rand(-10 * n, 10 * n);
    SeedRand(777);
    ScreenShake.counter = c.before;
    update_screen_shake();
    EXPECT_EQ(ScreenShake.counter, n);
    EXPECT_FLOAT_EQ(ScreenShake.y, n * dy * 0.002f) << c.before;
    EXPECT_FLOAT_EQ(ScreenShake.x, n * dx * 0.002f) << c.before;
  }
  ScreenShake = ScreenShakeRecord{};
}

class FloatingNumberPool : public ::testing::Test {
 protected:
  void SetUp() override { FloatingNumbers = FloatingNumbersRecord{}; }
  void TearDown() override { FloatingNumbers = FloatingNumbersRecord{}; }
};

TEST_F(FloatingNumberPool, TargetIsHundredAboveButNotAbove20) {
  struct Case {
    float y, target;
  };
  const Case cases[] = {{400, 300}, {100, 20}, {120, 20}, {121, 21}, {10, 20}, {-50, 20}};
  for (const auto& c : cases) {
    FloatingNumbers = FloatingNumbersRecord{};
    add_floating_number(50, 200, c.y, 3);
    EXPECT_EQ(FloatingNumbers.value[1], 50);
    EXPECT_EQ(FloatingNumbers.x[1], 200);
    EXPECT_FLOAT_EQ(FloatingNumbers.y[1], c.y);
    EXPECT_FLOAT_EQ(FloatingNumbers.target_y[1], c.target) << c.y;
    EXPECT_EQ(FloatingNumbers.age[1], 0);
    EXPECT_EQ(FloatingNumbers.kind[1], 3);
  }
}

TEST_F(FloatingNumberPool, RisesAgesAndIsFreedAfter101Frames) {
  add_floating_number(250, 300, 400, 2);
  draw_floating_numbers();
  EXPECT_FLOAT_EQ(FloatingNumbers.y[1], 390);  // a tenth of the way to 300
  EXPECT_EQ(FloatingNumbers.age[1], 1);
  draw_floating_numbers();
  EXPECT_FLOAT_EQ(FloatingNumbers.y[1], 381);
  for (int i = 2; i < 100; ++i) draw_floating_numbers();
  EXPECT_EQ(FloatingNumbers.age[1], 100);
  EXPECT_EQ(FloatingNumbers.value[1], 250);  // still drawn at age 100
  EXPECT_NEAR(FloatingNumbers.y[1], 300, 0.01);
  draw_floating_numbers();
  EXPECT_EQ(FloatingNumbers.value[1], 0);
  const int age = FloatingNumbers.age[1];
  draw_floating_numbers();  // a free slot no longer ages
  EXPECT_EQ(FloatingNumbers.age[1], age);
}

TEST_F(FloatingNumberPool, FreedSlotIsTakenFirstAndAlphaIsRestored) {
  add_floating_number(1, 100, 300, 1);
  for (int i = 0; i < 50; ++i) draw_floating_numbers();
  add_floating_number(2, 100, 300, 1);
  EXPECT_EQ(FloatingNumbers.value[2], 2);
  SetAlpha(0.8f);
  for (int i = 0; i < 51; ++i) draw_floating_numbers();
  EXPECT_FLOAT_EQ(GetAlpha(), 0.8f);
  SetAlpha(1);
  EXPECT_EQ(FloatingNumbers.value[1], 0);   // 101 frames old
  EXPECT_EQ(FloatingNumbers.age[2], 51);
  add_floating_number(3, 100, 300, 1);
  EXPECT_EQ(FloatingNumbers.value[1], 3);
  EXPECT_EQ(FloatingNumbers.value[2], 2);
}

TEST_F(FloatingNumberPool, FullPoolReusesSlot20) {
  for (int i = 1; i <= 20; ++i) add_floating_number(i * 10, i, 500, 1);
  for (int i = 1; i <= 20; ++i) ASSERT_EQ(FloatingNumbers.value[i], i * 10);
  draw_floating_numbers();
  add_floating_number(999, 77, 600, 4);
  for (int i = 1; i <= 19; ++i) EXPECT_EQ(FloatingNumbers.value[i], i * 10) << i;
  EXPECT_EQ(FloatingNumbers.value[20], 999);
  EXPECT_EQ(FloatingNumbers.x[20], 77);
  EXPECT_EQ(FloatingNumbers.age[20], 0);
  EXPECT_FLOAT_EQ(FloatingNumbers.target_y[20], 500);
  add_floating_number(1000, 78, 600, 4);
  EXPECT_EQ(FloatingNumbers.value[20], 1000);
  EXPECT_EQ(FloatingNumbers.value[19], 190);
}

TEST_F(FloatingNumberPool, NegativeValuesAreNotAddedAndZeroLeavesItsSlotFree) {
  for (int i = 1; i <= 20; ++i) add_floating_number(5, i, 500, 1);
  add_floating_number(-40, 1, 1, 1);
  EXPECT_EQ(FloatingNumbers.value[20], 5);  // slot 20 kept
  EXPECT_EQ(FloatingNumbers.x[20], 20);
  // A zero on a full pool takes slot 20 like any number, and so leaves it free.
  add_floating_number(0, 1, 1, 1);
  for (int i = 1; i <= 19; ++i) EXPECT_EQ(FloatingNumbers.value[i], 5) << i;
  EXPECT_EQ(FloatingNumbers.value[20], 0);
  draw_floating_numbers();
  EXPECT_EQ(FloatingNumbers.age[20], 0);  // never drawn, never aged
  add_floating_number(9, 2, 300, 1);
  EXPECT_EQ(FloatingNumbers.value[20], 9);
  FloatingNumbers = FloatingNumbersRecord{};
  add_floating_number(-40, 1, 1, 1);
  add_floating_number(0, 1, 1, 1);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(FloatingNumbers.value[i], 0);
  // Kinds outside 1..9 are held to the nearest colour.
  add_floating_number(5, 1, 300, 0);
  add_floating_number(5, 1, 300, 12);
  EXPECT_EQ(FloatingNumbers.kind[1], 1);
  EXPECT_EQ(FloatingNumbers.kind[2], 9);
}

// ---------------------------------------------------------------------------------------------
// HUD digits drawn from font 1's cells: every cell's block (x 0..24, y 100..166 of the
// 92 x 166 cell) carries the cell number, so the pixel at the block's middle names the cell.

class HudPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tolvaro_numbers_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    ASSERT_TRUE(text_sheets::write_font_sheets(folder_));
    SetProgramFolder(folder_);
    ASSERT_TRUE(text_sheets::open_test_window());
    loadfonts();
    ASSERT_TRUE(FontSet.fonts[1]);
    ScreenState.fade_level = 256;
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

  struct Seen {
    int cell = -1;       // cell found at the predicted block middle, -1 none
    double x = 0, y = 0; // middle of that cell's pixels around there
    double px = 0, py = 0;  // the predicted middle
  };

  // The cell drawn with its handle at (hx, hy), looked up at its block's middle (cell point
  // (12, 133), handle (0, 145)) after scale s and a clockwise turn of deg degrees.
  static Seen seen_at(const text_sheets::Frame& f, float hx, float hy, float s, float deg) {
    const float dx = 12 * s, dy = (133 - 145) * s;
    const float a = deg * 3.14159265f / 180;
    Seen seen;
    seen.px = hx + dx * std::cos(a) - dy * std::sin(a);
    seen.py = hy + dx * std::sin(a) + dy * std::cos(a);
    seen.cell = f.cell(static_cast<int>(std::floor(seen.px)), static_cast<int>(std::floor(seen.py)));
    if (seen.cell < 0) return seen;
    int n = 0;
    for (int y = static_cast<int>(seen.py) - 12; y <= static_cast<int>(seen.py) + 12; ++y)
      for (int x = static_cast<int>(seen.px) - 6; x <= static_cast<int>(seen.px) + 6; ++x)
        if (f.cell(x, y) == seen.cell) {
          seen.x += x + 0.5;
          seen.y += y + 0.5;
          ++n;
        }
    seen.x /= n;
    seen.y /= n;
    return seen;
  }

  // Each glyph near its predicted place, and the steps between them exact: the renderer
  // places all glyphs of one call alike, so its sub-pixel rounding cancels in the steps.
  static void expect_places(const std::vector<Seen>& seen, double step_tolerance, const std::string& what) {
    for (size_t k = 0; k < seen.size(); ++k) {
      if (seen[k].cell < 0) continue;
      EXPECT_NEAR(seen[k].x, seen[k].px, 1.5) << what << " place " << k + 1;
      EXPECT_NEAR(seen[k].y, seen[k].py, 1.5) << what << " place " << k + 1;
      if (k == 0 || seen[k - 1].cell < 0) continue;
      EXPECT_NEAR(seen[k].x - seen[k - 1].x, seen[k].px - seen[k - 1].px, step_tolerance) << what << " step " << k;
      EXPECT_NEAR(seen[k].y - seen[k - 1].y, seen[k].py - seen[k - 1].py, step_tolerance) << what << " step " << k;
    }
  }

  fs::path folder_;
};

TEST_F(HudPixels, HudNumberPlacesFromTheUnitsLeftwards) {
  struct Case {
    int n;
    std::vector<int> cells;  // from the units digit leftwards
  };
  const std::vector<Case> cases = {
      {7, {36}},
      {42, {31, 33}},
      {1000, {29, 29, 29, 50, 30}},
      {1234567, {36, 35, 34, 50, 33, 32, 31, 50, 30}},
      {-5, {29}},
  };
  for (const auto& c : cases) {
    Cls();
    draw_hud_number(300, 300, c.n);
    const auto f = text_sheets::read_frame();
    const int places = static_cast<int>(c.cells.size());
    float x = 300 + 8.0f * places, y = 300 + static_cast<float>(places);
    std::vector<Seen> seen;
    for (int k = 1; k <= places; ++k) {
      seen.push_back(seen_at(f, x, y, 0.3f, 8));
      EXPECT_EQ(seen.back().cell, c.cells[k - 1]) << c.n << " place " << k;
      x -= 16;
      y -= 2;
      if (k == 3 || k == 7) x += 7;
    }
    expect_places(seen, 0.35, std::to_string(c.n));
    // Nothing drawn left of the last place.
    EXPECT_EQ(seen_at(f, x, y, 0.3f, 8).cell, -1) << c.n;
  }
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 1);
  EXPECT_FLOAT_EQ(GetRotation(), 0);
}

TEST_F(HudPixels, HudTimeDrawsFivePlaces) {
  struct Case {
    int seconds;
    int cells[5];
  };
  const Case cases[] = {
      {65, {29, 30, 53, 29, 34}},     // 01:05
      {3599, {34, 38, 53, 34, 38}},   // 59:59
      {3725, {29, 31, 53, 29, 34}},   // hours dropped: 02:05
  };
  for (const auto& c : cases) {
    Cls();
    draw_hud_time(500, 300, c.seconds);
    const auto f = text_sheets::read_frame();
    float x = 460, y = 305;
    std::vector<Seen> seen;
    for (int k = 0; k < 5; ++k) {
      seen.push_back(seen_at(f, x, y, 0.3f, -5));
      EXPECT_EQ(seen.back().cell, c.cells[k]) << c.seconds << " place " << k;
      x += 16;
      y -= 1;
      if (k == 2) x -= 7;
    }
    expect_places(seen, 0.35, std::to_string(c.seconds));
  }
  EXPECT_FLOAT_EQ(GetRotation(), 0);
}

TEST_F(HudPixels, TiltedTextStepsDownLetterByLetter) {
  // "abcdefgh" -> "ABCDEFGH", measured w = 0.147 times the advances; letter k at
  // (x - 20 - w / 2 + pen, y - 5 + 1.35 k), pen rising by 0.21 times each advance.
  draw_tilted_text(500, 300, U"  abcdefgh");
  const auto f = text_sheets::read_frame();
  const int advances[] = {51, 58, 49, 58, 49, 49, 54, 55};
  float w = 0;
  for (int a : advances) w += a * 0.21f;
  w *= 0.7f;
  float pen = 0;
  std::vector<Seen> seen;
  for (int k = 0; k < 8; ++k) {
    seen.push_back(seen_at(f, 480 - w / 2 + pen, 295 + 1.35f * (k + 1), 0.21f, 8));
    EXPECT_EQ(seen.back().cell, k) << "letter " << k + 1;
    pen += advances[k] * 0.21f;
  }
  // Fractional steps round differently from letter to letter: allow a pixel.
  expect_places(seen, 1.0, "tilted");
  EXPECT_NEAR(seen[7].y - seen[0].y, 7 * 1.35, 1.0);
  float sx, sy;
  GetScale(sx, sy);
  EXPECT_FLOAT_EQ(sx, 1);
  EXPECT_FLOAT_EQ(GetRotation(), 0);
  for (int s = 1; s <= GLYPH_QUEUE_SLOTS; ++s) ASSERT_EQ(FontSet.queue_code[s], -1);
}

TEST_F(HudPixels, FloatingNumberFadesByAgeUnderTheCallersAlpha) {
  // Green kind 2 over the black shadow: the lit green is 0x80 times the alpha used.
  struct Case {
    int age;
    float caller_alpha, fade;
  };
  const Case cases[] = {{0, 1, 1},        {60, 1, 1},      {61, 1, 0.975f}, {80, 1, 0.5f},
                        {99, 1, 0.025f},  {100, 1, 0},     {30, 0.5f, 1},   {80, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    FloatingNumbers = FloatingNumbersRecord{};
    add_floating_number(7, 400, 400, 2);
    FloatingNumbers.age[1] = c.age;
    FloatingNumbers.y[1] = FloatingNumbers.target_y[1] = 300;  // already risen: it stays put
    Cls();
    SetAlpha(c.caller_alpha);
    draw_floating_numbers();
    EXPECT_FLOAT_EQ(GetAlpha(), c.caller_alpha);
    SetAlpha(1);
    const uint32_t p = text_sheets::read_frame().at(390, 300);
    EXPECT_NEAR(static_cast<double>((p >> 8) & 0xFF), 0x80 * c.fade * c.caller_alpha, 3) << "age " << c.age;
    EXPECT_EQ(FloatingNumbers.age[1], c.age + 1);
    EXPECT_EQ(FloatingNumbers.value[1], c.age + 1 > 100 ? 0 : 7) << "age " << c.age;
  }
  FloatingNumbers = FloatingNumbersRecord{};
}

TEST_F(HudPixels, FloatingNumberDrawsShadowThenColour) {
  FloatingNumbers = FloatingNumbersRecord{};
  add_floating_number(7, 400, 410, 2);  // green; rises towards 310
  draw_floating_numbers();
  // Font 1 at 0.5 x 0.7 = 0.35, centred: "7" measures 55 * 0.35 = 19.25 -> 20,
  // so its handle is at 400 - 3.5 - 10 = 386.5; y after one frame is 400.
  const auto f = text_sheets::read_frame();
  const uint32_t top = f.at(390, 400);
  EXPECT_EQ((top >> 16) & 0xFF, 0u);
  EXPECT_NEAR((top >> 8) & 0xFF, 0x80, 2);  // green factor 1 on the cell's green
  EXPECT_EQ(top & 0xFF, 0u);                // blue factor 0
  // Below the coloured copy only the black shadow (3 lower) covers: nothing lit.
  EXPECT_EQ(f.at(390, 409) & 0xFFFFFF, 0u);
  FloatingNumbers = FloatingNumbersRecord{};
}

}  // namespace
