#include "services/fonts.h"

#include "services/glyphlists.h"
#include "services/images.h"

FontSetRecord FontSet;

namespace {

void fill_glyph_list(const GlyphEntry* list, int count) {
  // Clear every position so nothing stays over from the list copied before.
  for (int p = 0; p < GLYPH_LIST_SLOTS; ++p) {
    FontSet.list_chars[p].clear();
    FontSet.list_widths[p] = 0;
  }
  for (int p = 1; p <= count; ++p) {
    if (list[p].code >= 0) FontSet.list_chars[p] = Text(1, static_cast<char32_t>(list[p].code));
    FontSet.list_widths[p] = list[p].width;
  }
  FontSet.list_count = count;
}

struct FontSheet {
  const char* path;
  int cell_w, cell_h, cells;
  float handle_x, handle_y;
};

const FontSheet kSheets[4] = {
    {nullptr, 0, 0, 0, 0, 0},
    {"data\\texts/font2.png", 92, 166, 110, 0, 145},
    {"data\\texts/font_ME_28_white.png", 28, 36, 260, 0, 20},
    {"data\\texts/efffont2.png", 92, 166, 110, 40, 100},
};

}  // namespace

int font_cell_count(int font) {
  if (font < 1 || font > 3) return 0;
  return kSheets[font].cells;
}

void fill_big_glyph_list() { fill_glyph_list(kBigGlyphList, BIG_LIST_COUNT); }

void fill_small_glyph_list() { fill_glyph_list(kSmallGlyphList, SMALL_LIST_COUNT); }

void build_glyph_table(int font, int /*cell_w*/, int /*cell_h*/) {
  // The cell size does not enter the table: a glyph's cell is found by number.
  if (font < 1 || font > 3) return;
  const int trim = (font == FONT_SMALL) ? 2 : 7;
  for (int code = 0; code < GLYPH_CODES; ++code) {
    FontSet.glyph_frame[font][code] = 0;
    FontSet.glyph_advance[font][code] = 0;
  }
  const int count = FontSet.list_count < GLYPH_LIST_SLOTS ? FontSet.list_count : GLYPH_LIST_SLOTS - 1;
  for (int p = 1; p <= count; ++p) {
    const Text& ch = FontSet.list_chars[p];
    if (ch.empty()) continue;
    const char32_t code = ch[0];
    if (code >= 1500) continue;
    // A later position overwrites an earlier one: the last occurrence wins.
    FontSet.glyph_frame[font][code] = p;
    FontSet.glyph_advance[font][code] = FontSet.list_widths[p] - trim;
  }
}

void clear_glyph_slot(int slot) {
  if (slot < 1 || slot > GLYPH_QUEUE_SLOTS) return;
  FontSet.queue_code[slot] = -1;
  FontSet.queue_font[slot] = 0;
  FontSet.queue_frame[slot] = 0;
}

void clear_glyph_queue() {
  for (int slot = 1; slot <= GLYPH_QUEUE_SLOTS; ++slot) clear_glyph_slot(slot);
}

void loadfonts() {
  fill_big_glyph_list();
  build_glyph_table(1, 92, 166);
  fill_small_glyph_list();
  build_glyph_table(2, 28, 36);
  fill_big_glyph_list();
  build_glyph_table(3, 92, 166);
  clear_glyph_queue();

  // The sheets are decoded side by side, then loaded in their order. The
  // handles are set by hand, so they load without centred handles.
  DecodeAhead({FromLatin1(kSheets[1].path), FromLatin1(kSheets[2].path), FromLatin1(kSheets[3].path)});
  SetAutoMidHandle(0);
  for (int font = 1; font <= 3; ++font) {
    const FontSheet& s = kSheets[font];
    FontSet.fonts[font] = LoadAnimIm(FromLatin1(s.path), s.cell_w, s.cell_h, s.cells);
    if (FontSet.fonts[font]) SetImageHandle(FontSet.fonts[font], s.handle_x, s.handle_y);
  }
  SetAutoMidHandle(1);
}
