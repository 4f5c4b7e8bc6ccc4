/*
 * Draws text in two steps: a layout pass puts each glyph with its position into the shared queue
 * in FontSet, then a drawing pass paints the queue and empties it. Plain text goes through
 * queue_text_line and flush_glyph_queue, while the slam text has its own layout and animates each
 * letter from the frame number. Wrapping fills WrappedLines first and then draws line by line. A
 * layout restarts the queue position, so one text must be drawn before the next is laid out.
 * Drawing ends with scale 1 and the fade grey as colour.
 */
#include "services/textdraw.h"

#include "frame/display.h"
#include "frame/screens.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/numbers.h"
#include "services/sound.h"

// Holds the result of the latest wrap_text call, with lines counted from 1; the next call
// overwrites it.
WrappedLinesRecord WrappedLines;

namespace {

bool valid_font(int font) { return font >= 1 && font <= 3; }

// Characters of 1500 and more are outside every glyph table.
float advance_of(char32_t code, int font) {
  if (!valid_font(font) || code >= 1500) return 0.0f;
  return static_cast<float>(FontSet.glyph_advance[font][code]);
}

// Returns how far the pen moves, already scaled. The stored frame counts from 1, and the drawing
// passes subtract one.
float queue_code_point(int font, float x, float y, char32_t code, float scale) {
  // Further glyphs of an over-long text are dropped; the queue has 200 slots.
  if (FontSet.queue_pos >= GLYPH_QUEUE_SLOTS) return advance_of(code, font) * scale;
  // Slots run from 1 to GLYPH_QUEUE_SLOTS because the position is raised before use; the check
  // above keeps the index in range.
  const int slot = ++FontSet.queue_pos;
  // The slot stays free, but the position moves on so slots match character numbers.
  if (!valid_font(font) || code >= 1500) return 0.0f;
  FontSet.queue_code[slot] = static_cast<int>(code);
  FontSet.queue_font[slot] = font;
  FontSet.queue_frame[slot] = FontSet.glyph_frame[font][code];
  FontSet.queue_x[slot] = x;
  FontSet.queue_y[slot] = y;
  return static_cast<float>(FontSet.glyph_advance[font][code]) * scale;
}

// Keeps one character per input character, even if upper-casing were to return more, so slots
// still match positions in the text.
char32_t upper_char(char32_t c) {
  const Text up = Upper(Text(1, c));
  return up.empty() ? c : up[0];
}

void set_fade_grey() {
  const int f = ScreenState.fade_level;
  SetColor(f, f, f);
}

// The components are factors of the fade level, so tinted text darkens along with the screen:
// level 128 with a factor of 0.5 gives 64.
void set_faded_colour(float r, float g, float b) {
  const float f = static_cast<float>(ScreenState.fade_level);
  SetColor(static_cast<int>(f * r), static_cast<int>(f * g), static_cast<int>(f * b));
}

}  // namespace

float queue_glyph(int font, float x, float y, const Text& character, float scale) {
  if (character.empty()) return 0.0f;
  return queue_code_point(font, x, y, character[0], scale);
}

// Walks all slots rather than stopping at queue_pos, since a slot in between can be free; -1 marks
// a free one.
void flush_glyph_queue() {
  for (int slot = 1; slot <= GLYPH_QUEUE_SLOTS; ++slot) {
    if (FontSet.queue_code[slot] == -1) continue;
    const int font = FontSet.queue_font[slot];
    const int frame = FontSet.queue_frame[slot];
    if (!valid_font(font) || frame <= 0 || !(FontSet.queue_x[slot] > -40.0f)) continue;
    draw_im_frame(FontSet.fonts[font], FontSet.queue_x[slot], FontSet.queue_y[slot], frame - 1,
                  font_cell_count(font) - 1);
  }
  clear_glyph_queue();
}

float glyph_advance(const Text& character, int font) {
  return advance_of(character.empty() ? U' ' : character[0], font);
}

// Font 1 draws its text upper-cased and trimmed, at 0.7 of the scale; `t`
// ends up pointing at the text to lay out.
static void big_font_text(int font, const Text& text, const Text*& t, Text& trimmed, float& scale) {
  // The caller owns both strings and must keep them alive while it uses t. Scale is changed in
  // place, so a second call on the same variable would shrink the big font twice.
  t = &text;
  if (font != FONT_BIG) return;
  trimmed = Trim(Upper(text));
  t = &trimmed;
  scale *= 0.7f;
}

float textwidth(int font, const Text& text, float scale) {
  const Text* t;
  Text trimmed;
  big_font_text(font, text, t, trimmed, scale);
  // Summed glyph by glyph, exactly as drawtext moves its pen.
  float w = 0.0f;
  for (char32_t c : *t) w += advance_of(c, font) * scale;
  return w;
}

// Returns the scale really used for the layout, 0.7 of the given one for the big font; drawing
// must use the same value or glyphs and spacing disagree.
float queue_text_line(int font, const Text& text, float x, float y, int align, float scale) {
  FontSet.queue_pos = 0;
  float pen = 0.0f;
  // Measured before big_font_text changes scale, because textwidth applies the 0.7 itself.
  int w = static_cast<int>(textwidth(font, text, scale));
  // A width of 35.8 is cut to 35 and raised to 36, so centred text starts 18 to the left, besides
  // the fixed shift below.
  if (w % 2 != 0) ++w;  // alignment uses an even width
  const Text* t;
  Text trimmed;
  big_font_text(font, text, t, trimmed, scale);
  if (align == ALIGN_CENTRE) x -= 10.0f * scale;
  if (align < ALIGN_LEFT || align > ALIGN_CENTRE) return scale;
  for (char32_t c : *t) {
    float gx = x + pen;
    if (align == ALIGN_RIGHT) gx = x + pen - static_cast<float>(w);
    if (align == ALIGN_CENTRE) gx = x + pen - static_cast<float>(w) * 0.5f;
    pen += queue_code_point(font, gx, y, c, scale);
  }
  return scale;
}

void drawtext(int font, const Text& text, float x, float y, int align, float scale, float r, float g,
              float b) {
  const float draw_scale = queue_text_line(font, text, x, y, align, scale);
  // Scale and colour must be set before the flush, which draws with whatever state is current.
  SetScale(draw_scale, draw_scale);
  set_faded_colour(r, g, b);
  flush_glyph_queue();
  SetScale(1.0f, 1.0f);
  set_fade_grey();
}

// Breaks the text greedily and returns the number of lines; whatever is left after WRAP_MAX_LINES
// is dropped. The text must not be one of WrappedLines.lines, as these are cleared before it is
// read.
int wrap_text(int font, const Text& text, float max_width, float scale) {
  for (Text& line : WrappedLines.lines) line.clear();
  WrappedLines.count = 0;
  const int len = static_cast<int>(text.size());
  int i = 0;  // characters of the text taken so far
  int k = 0;
  while (i < len && k < WRAP_MAX_LINES) {
    const int line_start = i;
    int width = 0;
    int count = 0;
    bool overflow = false;
    for (;;) {
      ++i;
      ++count;
      // The running width is cut to whole pixels after every character: advances of 7.6 add up to
      // 7, 14, 21.
      width = static_cast<int>(static_cast<float>(width) + advance_of(text[i - 1], font) * scale);
      if (static_cast<float>(width) > max_width) {
        overflow = true;
        break;
      }
      if (i >= len) break;
    }
    // With characters 10 wide and a limit of 50, "hello world" overflows at the space, which is
    // kept, giving "hello " and "world". Without a space, "abcdefgh" splits into "abcde" and
    // "fgh".
    if (overflow) {
      // Back to the last space, which stays at the end of the line.
      int back = count;
      while (back > 0 && text[line_start + back - 1] != U' ') --back;
      if (back == 0) {
        // One word wider than the line: break it before the character that overflows,
        // keeping at least one character so every line makes progress.
        back = count > 1 ? count - 1 : 1;
      }
      count = back;
      // Moves the reading position back too, so the characters taken off this line open the next
      // one.
      i = line_start + count;
    }
    WrappedLines.lines[++k] = text.substr(line_start, count);
  }
  WrappedLines.count = k;
  return k;
}

// Each line is laid out and flushed by its own drawtext call, so alignment uses that line's width
// and the queue limit applies per line.
void drawtext_wrapped(int font, const Text& text, float x, float y, float max_width, float line_step,
                      int align, float scale, float r, float g, float b) {
  if (text.empty()) return;
  FontSet.queue_pos = 0;
  const int lines = wrap_text(font, text, max_width, scale);
  for (int j = 1; j <= lines; ++j)
    drawtext(font, WrappedLines.lines[j], x, y + static_cast<float>(j - 1) * line_step, align, scale,
             r, g, b);
}

// Queues every character of the untrimmed text, spaces included, so the slot number is the
// letter's place in the text and drawtext_slam can time it from that.
void queue_slam_text(int font, const Text& text, float x, float y, int align, float scale) {
  FontSet.queue_pos = 0;
  int pen = 0;  // whole pixels: the slam letters sit on integer steps
  y -= 40.0f * scale;
  x += 30.0f * scale;
  const int w = static_cast<int>(textwidth(font, text, scale));
  if (align < ALIGN_LEFT || align > ALIGN_CENTRE) return;
  for (char32_t c : text) {
    float gx = x + static_cast<float>(pen);
    if (align == ALIGN_RIGHT) gx = x + static_cast<float>(pen - w);
    if (align == ALIGN_CENTRE) gx = x + static_cast<float>(pen - w / 2);
    pen = static_cast<int>(static_cast<float>(pen) + queue_code_point(font, gx, y, upper_char(c), scale));
  }
}

// Keeps no animation state: the caller passes the running frame, and text shows only strictly
// between start and end.
void drawtext_slam(int font, const Text& text, float x, float y, int align, float scale, int frame,
                   int start, int end, float glow, float r, float g, float b) {
  if (!(start < frame && frame < end)) return;
  const float alpha0 = GetAlpha();
  float base_alpha = alpha0;
  // Fades out over the last 20 frames, replacing the caller's alpha: 10 frames before the end it
  // is 0.5.
  if (frame > end - 20) base_alpha = static_cast<float>(end - frame) * 0.05f;
  queue_slam_text(font, text, x, y, align, scale);

  const int length = static_cast<int>(text.size());
  // Shorter texts get longer pauses between letters; a six-letter text starts its last letter 36
  // frames after start.
  const int delay = length <= 6 ? 6 : length <= 9 ? 4 : length <= 12 ? 2 : 1;
  const int fade = ScreenState.fade_level;
  const bool tinted = r < 1.0f || g < 1.0f || b < 1.0f;

  if (valid_font(font) && FontSet.fonts[font]) {
    const TImage& sheet = FontSet.fonts[font];
    for (int i = 1; i <= GLYPH_QUEUE_SLOTS; ++i) {
      if (FontSet.queue_code[i] == -1) continue;
      const int position = FontSet.queue_frame[i];
      const float gx = FontSet.queue_x[i];
      const float gy = FontSet.queue_y[i];
      if (position < 1 || position > 97) continue;
      if (!(gx > -100.0f && gx < static_cast<float>(Display.screen_width) + 100.0f)) continue;

      const int t = start + delay * i;
      if (frame <= t) continue;
      // Over ten frames a letter fades in while shrinking from nearly double size to its own: four
      // frames in, p is 0.4, so it has 0.4 of the alpha and 1.6 times the scale.
      const float p = clamp_max1(static_cast<float>(frame - t) * 0.1f);
      const float alpha = base_alpha * p;
      const float glyph_scale = scale * (2.0f - p);

      // The landing frame is matched exactly, so shake, sound and dust fire once per letter if
      // each frame is drawn once; a skipped frame leaves them out.
      if (frame == t + 10) {
        ScreenShake.counter = 10;
        if (scale > 0.7f) {
          playsfx(38, static_cast<float>(static_cast<int>(gx)));
          // Dust and a leaf where the letter lands, three times over.
          for (int k = 0; k < 3; ++k) {
            float smoke_x = gx + Rand(-40, 40);
            float smoke_y = gy + Rand(-60, 60);
            addeff(smoke_x, smoke_y, EffectKind::smoke_puff, 0, 0);
            float leaf_x = gx + Rand(-40, 40);
            float leaf_y = gy + Rand(-60, 60);
            float leaf_vx = Rand(-50, 50) * 0.1f;
            float leaf_vy = Rand(-50, 50) * 0.1f;
            addeff(leaf_x, leaf_y, EffectKind::leaf, leaf_vx, leaf_vy);
          }
        }
      }

      SetAlpha(alpha);
      SetScale(glyph_scale, glyph_scale);
      SetColor(fade, fade, fade);
      DrawImage(sheet, gx, gy, position - 1);
      if (tinted) {
        set_faded_colour(r, g, b);
        DrawImage(sheet, gx, gy, position - 1);
      }
      // The glow is a further pass in light blend; alpha blend must return before the next letter
      // is drawn.
      if (glow > 0.01f) {
        SetBlend(LIGHTBLEND);
        SetAlpha(alpha * glow);
        DrawImage(sheet, gx, gy, position - 1);
        SetBlend(ALPHABLEND);
      }
    }
  }

  // Runs even when the font has no sheet, so queued letters cannot leak into the next text.
  clear_glyph_queue();
  SetAlpha(alpha0);
  SetScale(1.0f, 1.0f);
  SetBlend(ALPHABLEND);
  set_fade_grey();
}
