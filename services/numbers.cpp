/*
 * Turns scores and times into text and draws them, either as plain strings or digit by digit from
 * the cells of the big font. Grouped numbers rest on one scheme: places_of gives the number of
 * output places and place_digit fills them, for both the text and the HUD version. Floating
 * numbers live in a fixed pool that add_floating_number fills and draw_floating_numbers moves,
 * fades and frees, so their speed depends on how often drawing runs. The drawing code changes the
 * shared rotation, scale and alpha and sets them back before it returns.
 */
#include "services/numbers.h"

#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/fonts.h"
#include "services/images.h"
#include "services/textdraw.h"

FloatingNumbersRecord FloatingNumbers;
ScreenShakeRecord ScreenShake;

namespace {

// Cells of the big font: the ten digits follow one another from kDigitCell, so digit d is cell 29
// + d.
constexpr int kDigitCell = 29, kStopCell = 50, kColonCell = 53;
constexpr int kHudMaxCell = 127;

// Output places of a grouped number; places 4 and 8 hold the full stops.
int places_of(int n) {
  // Jumps from 3 to 5 and from 7 to 9 because a full stop comes in with the next digit: 9999 takes
  // 5 places, as in "9.999".
  if (n <= 9) return 1;
  if (n <= 99) return 2;
  if (n <= 999) return 3;
  if (n <= 9999) return 5;
  if (n <= 99999) return 6;
  if (n <= 999999) return 7;
  if (n <= 9999999) return 9;
  if (n <= 99999999) return 10;
  return 11;
}

// Digit of place k (1 units ... 11 hundred-millions); -1 for a separator place.
int place_digit(int n, int k) {
  if (k == 4 || k == 8) return -1;
  // Counts the digits to the right of place k, leaving out the stops passed on the way. For
  // 1234567, place 5 gives j = 3 and the digit 4, place 9 gives j = 6 and the digit 1.
  const int j = k <= 3 ? k - 1 : k <= 7 ? k - 2 : k - 3;
  int d = n;
  for (int i = 0; i < j; ++i) d /= 10;
  return d % 10;
}

// Indexed by kind; row 0 is the white fallback for a kind outside 1..9.
const float kKindColour[10][3] = {
    {1, 1, 1},   {1, 0, 0},     {0, 1, 0}, {0, 0, 1},       {1, 0.8f, 0},
    {0, 1, 1},   {1, 0.5f, 0},  {1, 0.9f, 0.8f}, {0.1f, 0.1f, 0.2f}, {0.8f, 0, 0.8f},
};

}  // namespace

Text format_thousands(int n) {
  if (n < 0) n = 0;  // scores are never negative
  Text out;
  for (int k = places_of(n); k >= 1; --k) {
    const int d = place_digit(n, k);
    out += d < 0 ? U'.' : static_cast<char32_t>(U'0' + d);
  }
  return out;
}

void format_mss_into(Text& out, int seconds) {
  if (seconds < 0) seconds = 0;
  const int s = seconds % 60;
  // 3725 seconds is 62 minutes and 5 seconds, so m becomes 2 and the text "2:05".
  const int m = (seconds / 60) % 60;  // hours are dropped
  out.clear();
  if (m >= 10) out += static_cast<char32_t>(U'0' + m / 10);
  out += static_cast<char32_t>(U'0' + m % 10);
  out += U':';
  out += static_cast<char32_t>(U'0' + s / 10);
  out += static_cast<char32_t>(U'0' + s % 10);
}

Text format_mss(int seconds) {
  Text out;
  format_mss_into(out, seconds);
  return out;
}

void draw_hud_number(float x, float y, int n) {
  if (n < 0) n = 0;
  const int p = places_of(n);
  // Digits are laid from the units leftwards, so the pen starts half the number's length to the
  // right: 8 and 1 are half of the 16 and 2 it moves per place. The number thus stays about
  // centred on x, and the rise to the left follows the 8 degree tilt.
  float cx = x + 8.0f * static_cast<float>(p);
  float cy = y + static_cast<float>(p);
  SetRotation(8.0f);
  SetScale(0.3f, 0.3f);
  for (int k = 1; k <= p; ++k) {
    const int d = place_digit(n, k);
    draw_im_frame(FontSet.fonts[FONT_BIG], cx, cy, d < 0 ? kStopCell : kDigitCell + d, kHudMaxCell);
    cx -= 16.0f;
    cy -= 2.0f;
    // Pulls the full stop 7 closer to the digit on its right, as it is narrower than a digit.
    if (k == 3 || k == 7) cx += 7.0f;
  }
  SetRotation(0.0f);
  SetScale(1.0f, 1.0f);
}

void draw_hud_time(float x, float y, int seconds) {
  if (seconds < 0) seconds = 0;
  const int s = seconds % 60;
  const int m = (seconds / 60) % 60;
  // Minutes keep their leading zero here, unlike in format_mss: 125 seconds shows as 02:05. With a
  // fixed five cells the start can be a fixed offset from x.
  const int cells[5] = {kDigitCell + m / 10, kDigitCell + m % 10, kColonCell, kDigitCell + s / 10,
                        kDigitCell + s % 10};
  float cx = x - 40.0f;
  float cy = y + 5.0f;
  SetRotation(-5.0f);
  SetScale(0.3f, 0.3f);
  for (int k = 0; k < 5; ++k) {
    draw_im_frame(FontSet.fonts[FONT_BIG], cx, cy, cells[k], kHudMaxCell);
    cx += 16.0f;
    cy -= 1.0f;
    if (k == 2) cx -= 7.0f;
  }
  SetRotation(0.0f);
  SetScale(1.0f, 1.0f);
}

void draw_tilted_text(float x, float y, const Text& text) {
  // The glyph queue is shared, so it is emptied first; glyphs left in it would be drawn with this
  // text.
  FontSet.queue_pos = 0;
  const Text t = Trim(Upper(text));
  // Measured after Upper and Trim, on the very letters drawn, and reduced by the same 0.7 as
  // glyph_scale; otherwise the centring would be off.
  const float w = textwidth(FONT_BIG, t, 0.3f) * 0.7f;
  x -= 20.0f;
  y -= 5.0f;
  const float glyph_scale = 0.3f * 0.7f;
  float pen = 0.0f;
  for (char32_t c : t) {
    y += 1.35f;
    pen += queue_glyph(FONT_BIG, x + pen - w * 0.5f, y, Text(1, c), glyph_scale);
  }
  SetScale(glyph_scale, glyph_scale);
  SetRotation(8.0f);
  flush_glyph_queue();
  SetScale(1.0f, 1.0f);
  SetRotation(0.0f);
}

void add_floating_number(int value, int x, float y, int kind) {
  // Only values above 0 are drawn and aged out; a negative one would hold its slot for ever.
  if (value < 0) return;
  // The search covers slots 1 to 19 only, so slot 20 is taken when those are busy, replacing
  // whatever number it shows.
  int slot = FLOATING_NUMBER_SLOTS;  // a full pool reuses the last slot
  for (int i = 1; i < FLOATING_NUMBER_SLOTS; ++i) {
    if (FloatingNumbers.value[i] == 0) {
      slot = i;
      break;
    }
  }
  FloatingNumbers.value[slot] = value;
  FloatingNumbers.x[slot] = x;
  FloatingNumbers.y[slot] = y;
  FloatingNumbers.kind[slot] = kind < 1 ? 1 : kind > 9 ? 9 : kind;
  FloatingNumbers.age[slot] = 0;
  // The number rises 100, but its target stops at 20 from the top: from y = 90 it goes to 20, not
  // -10.
  float target = y - 100.0f;
  if (target < 20.0f) target = 20.0f;
  FloatingNumbers.target_y[slot] = target;
}

void draw_floating_numbers() {
  const float alpha0 = GetAlpha();
  for (int i = 1; i <= FLOATING_NUMBER_SLOTS; ++i) {
    if (FloatingNumbers.value[i] <= 0) continue;
    const int age = FloatingNumbers.age[i];
    // Full strength up to age 60, then a straight fade over 40 calls: age 80 gives 0.5 and age 100
    // gives 0.
    float f = age <= 60 ? 1.0f : static_cast<float>(100 - age) * 0.025f;
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    // Covers a tenth of the remaining way per call, so it starts fast and slows down: from 300
    // towards 200 it goes to 290, then 281.
    FloatingNumbers.y[i] -= (FloatingNumbers.y[i] - FloatingNumbers.target_y[i]) * 0.1f;
    // Multiplied by the alpha found on entry, so the numbers also follow a fade already set by the
    // caller.
    SetAlpha(f * alpha0);
    const Text number = IntToString(FloatingNumbers.value[i]);
    const float x = static_cast<float>(FloatingNumbers.x[i]);
    const float y = FloatingNumbers.y[i];
    const int kind = FloatingNumbers.kind[i];
    const float* c = kKindColour[kind < 1 || kind > 9 ? 0 : kind];
    // The black copy, 3 lower, is a shadow and must be drawn before the coloured one.
    drawtext(FONT_BIG, number, x, y + 3.0f, ALIGN_CENTRE, 0.5f, 0.0f, 0.0f, 0.0f);
    drawtext(FONT_BIG, number, x, y, ALIGN_CENTRE, 0.5f, c[0], c[1], c[2]);
    if (++FloatingNumbers.age[i] > 100) FloatingNumbers.value[i] = 0;
  }
  SetAlpha(alpha0);
}

void update_screen_shake() {
  if (ScreenShake.counter > 0) --ScreenShake.counter;
  const int c = ScreenShake.counter;
  // The counter sets both the random range and the factor, so the shake dies down with its square:
  // at most 1.62 at 9, 0.5 at 5 and exactly 0 at 0, where the banner rests.
  ScreenShake.y = static_cast<float>(c * Rand(-10 * c, 10 * c)) * 0.002f;
  ScreenShake.x = static_cast<float>(c * Rand(-10 * c, 10 * c)) * 0.002f;
}
