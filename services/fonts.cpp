#include "services/fonts.h"

#include "services/images.h"
#include "services/textdraw.h"

FontSetRecord FontSet;

namespace {

struct GlyphEntry {
  int code;   // Unicode code point, -1 for a position without a character
  int width;  // pixel width on the sheet
};

// Glyph order of the sheets: list position p is sheet cell p - 1.
// Fonts 1 and 3 (upper case, digits, punctuation).
const GlyphEntry kBigGlyphList[111] = {
    {-1, 0},  // position 0 unused
    {0x0041, 58}, {0x0042, 65}, {0x0043, 56}, {0x0044, 65}, {0x0045, 56}, {0x0046, 56},  // 1-6
    {0x0047, 61}, {0x0048, 62}, {0x0049, 35}, {0x004A, 39}, {0x004B, 62}, {0x004C, 52},  // 7-12
    {0x004D, 82}, {0x004E, 65}, {0x004F, 65}, {0x0050, 61}, {0x0051, 72}, {0x0052, 65},  // 13-18
    {0x0053, 54}, {0x0054, 63}, {0x0055, 69}, {0x0056, 69}, {0x0057, 86}, {0x0058, 77},  // 19-24
    {0x0059, 72}, {0x005A, 56}, {0x00C4, 58}, {0x00D6, 65}, {0x00DC, 69}, {0x0030, 65},  // 25-30
    {0x0031, 41}, {0x0032, 62}, {0x0033, 62}, {0x0034, 62}, {0x0035, 62}, {0x0036, 62},  // 31-36
    {0x0037, 62}, {0x0038, 62}, {0x0039, 62}, {0x00DF, 65}, {0x0021, 35}, {0x0022, 55},  // 37-42
    {0x0025, 90}, {0x0026, 70}, {0x002F, 55}, {0x0028, 45}, {0x0029, 45}, {0x003D, 87},  // 43-48
    {0x003F, 57}, {0x002C, 32}, {0x002E, 32}, {0x002D, 47}, {0x002B, 88}, {0x003A, 32},  // 49-54
    {0x002A, 55}, {0x0020, 55}, {0x00AA, 55}, {0x00BA, 55}, {0x00B4, 60}, {0x00C1, 60},  // 55-60
    {0x00C9, 53}, {0x00CD, 35}, {0x00D3, 65}, {0x00DA, 69}, {0x00DD, 72}, {0x0160, 54},  // 61-66
    {0x00C7, 56}, {0x00A8, 64}, {0x00CB, 53}, {0x00CF, 35}, {0x0178, 72}, {0x00C0, 60},  // 67-72
    {0x00C8, 53}, {0x00CC, 35}, {0x00D2, 65}, {0x00D9, 69}, {0x00C6, 82}, {0x0152, 82},  // 73-78
    {0x00AF, 64}, {0x0131, 35}, {0x00C5, 60}, {0x00D8, 65}, {0x00C3, 60}, {0x00D1, 65},  // 79-84
    {0x00D5, 65}, {0x00C2, 60}, {0x00CA, 53}, {0x00CE, 35}, {0x00D4, 65}, {0x00DB, 69},  // 85-90
    {0x00A1, 33}, {0x00BF, 58}, {-1, 0}, {0x00AB, 68}, {0x00BB, 68}, {0x2018, 34},  // 91-96
    {0x2019, 34}, {0x201A, 35}, {0x201C, 47}, {0x201D, 57}, {0x201E, 59}, {0x2022, 76},  // 97-102
    {0x2039, 43}, {0x203A, 43}, {0x00A4, 92}, {0x00A2, 62}, {0x20AC, 62}, {0x00DE, 62},  // 103-108
    {0x00D0, 65}, {0x017F, 67},  // 109-110
};

// Font 2 (both cases, Latin-1 letters, punctuation, Cyrillic).
const GlyphEntry kSmallGlyphList[260] = {
    {-1, 0},  // position 0 unused
    {0x0041, 12}, {0x0042, 13}, {0x0043, 12}, {0x0044, 13}, {0x0045, 10}, {0x0046, 10},  // 1-6
    {0x0047, 12}, {0x0048, 13}, {0x0049, 7}, {0x004A, 9}, {0x004B, 12}, {0x004C, 10},  // 7-12
    {0x004D, 15}, {0x004E, 13}, {0x004F, 12}, {0x0050, 11}, {0x0051, 13}, {0x0052, 12},  // 13-18
    {0x0053, 11}, {0x0054, 10}, {0x0055, 12}, {0x0056, 12}, {0x0057, 15}, {0x0058, 14},  // 19-24
    {0x0059, 13}, {0x005A, 11}, {0x00C4, 12}, {0x00D6, 12}, {0x00DC, 12}, {0x0061, 11},  // 25-30
    {0x0062, 11}, {0x0063, 9}, {0x0064, 12}, {0x0065, 10}, {0x0066, 10}, {0x0067, 11},  // 31-36
    {0x0068, 12}, {0x0069, 8}, {0x006A, 7}, {0x006B, 12}, {0x006C, 7}, {0x006D, 16},  // 37-42
    {0x006E, 11}, {0x006F, 11}, {0x0070, 11}, {0x0071, 12}, {0x0072, 10}, {0x0073, 9},  // 43-48
    {0x0074, 9}, {0x0075, 11}, {0x0076, 11}, {0x0077, 15}, {0x0078, 11}, {0x0079, 12},  // 49-54
    {0x007A, 11}, {0x00E4, 12}, {0x00F6, 11}, {0x00FC, 12}, {0x0030, 13}, {0x0031, 13},  // 55-60
    {0x0032, 13}, {0x0033, 13}, {0x0034, 13}, {0x0035, 13}, {0x0036, 13}, {0x0037, 13},  // 61-66
    {0x0038, 13}, {0x0039, 13}, {0x00DF, 13}, {0x0021, 7}, {0x0022, 11}, {0x00A7, 11},  // 67-72
    {0x0025, 16}, {0x0026, 14}, {0x002F, 12}, {0x0028, 10}, {0x0029, 10}, {0x003D, 19},  // 73-78
    {0x003F, 11}, {0x002C, 6}, {0x002E, 6}, {0x002D, 10}, {0x0023, 22}, {0x002B, 22},  // 79-84
    {0x003B, 8}, {0x003A, 8}, {0x005F, 7}, {0x0027, 7}, {0x002A, 12}, {0x007E, 22},  // 85-90
    {0x003C, 21}, {0x003E, 21}, {0x007C, 10}, {-1, 0}, {0x20AC, 11}, {0x007B, 14},  // 91-96
    {0x005B, 14}, {0x005D, 14}, {0x007D, 14}, {0x005C, 12}, {0x0024, 12}, {0x00AA, 10},  // 97-102
    {0x00BA, 10}, {0x00B4, 13}, {0x00C1, 12}, {0x00E1, 11}, {0x00C9, 11}, {0x00E9, 11},  // 103-108
    {0x00CD, 10}, {0x00ED, 7}, {0x00D3, 12}, {0x00F3, 12}, {0x00DA, 14}, {0x00FA, 14},  // 109-114
    {0x00DD, 14}, {0x00FD, 12}, {0x0160, 12}, {0x0161, 9}, {0x00B8, 14}, {0x00C7, 12},  // 115-120
    {0x00E7, 10}, {0x00A8, 12}, {0x00CB, 11}, {0x00EB, 11}, {0x00CF, 7}, {0x00EF, 7},  // 121-126
    {0x0178, 14}, {0x00FF, 12}, {0x00C0, 12}, {0x00E0, 11}, {0x00C8, 11}, {0x00E8, 11},  // 127-132
    {0x00CC, 7}, {0x00EC, 7}, {0x00D2, 12}, {0x00F2, 12}, {0x00D9, 12}, {0x00F9, 12},  // 133-138
    {0x00C6, 15}, {0x00E6, 14}, {0x0152, 16}, {0x0153, 14}, {0x00AF, 12}, {-1, 0},  // 139-144
    {-1, 0}, {0x0131, 7}, {0x00C5, 12}, {0x00E5, 11}, {0x00D8, 12}, {0x00F8, 12},  // 145-150
    {0x00C3, 12}, {0x00E3, 11}, {0x00D1, 13}, {0x00F1, 12}, {0x00D5, 12}, {0x00F5, 12},  // 151-156
    {0x00C2, 12}, {0x00E2, 11}, {0x00CA, 11}, {0x00EA, 11}, {0x00CE, 8}, {0x00EE, 8},  // 157-162
    {0x00D4, 12}, {0x00F4, 12}, {0x00DB, 12}, {0x00FB, 18}, {0x00B6, 16}, {0x00A1, 7},  // 163-168
    {0x00BF, 12}, {-1, 0}, {0x00AB, 12}, {0x00BB, 12}, {0x2018, 8}, {0x2019, 8},  // 169-174
    {0x201A, 8}, {0x201C, 12}, {0x201D, 12}, {0x201E, 12}, {0x201F, 13}, {0x2022, 14},  // 175-180
    {0x2039, 8}, {0x203A, 8}, {0x00A4, 18}, {0x00A2, 12}, {0x20AC, 12}, {0x00A3, 12},  // 181-186
    {0x00A5, 13}, {0x0024, 14}, {0x00DE, 11}, {0x00FE, 11}, {0x00D0, 12}, {0x00F0, 11},  // 187-192
    {0x017F, 13}, {0x0410, 12}, {0x0430, 11}, {0x0411, 12}, {0x0431, 11}, {0x0412, 12},  // 193-198
    {0x0432, 12}, {0x0413, 10}, {0x0433, 10}, {0x0414, 14}, {0x0434, 12}, {0x0415, 10},  // 199-204
    {0x0435, 11}, {0x0416, 16}, {0x0436, 15}, {0x0417, 11}, {0x0437, 10}, {0x0418, 12},  // 205-210
    {0x0438, 11}, {0x0419, 12}, {0x0439, 11}, {0x041A, 12}, {0x043A, 11}, {0x041B, 12},  // 211-216
    {0x043B, 11}, {0x041C, 15}, {0x043C, 15}, {0x041D, 12}, {0x043D, 12}, {0x041E, 12},  // 217-222
    {0x043E, 11}, {0x041F, 12}, {0x043F, 11}, {0x0420, 11}, {0x0440, 11}, {0x0421, 11},  // 223-228
    {0x0441, 9}, {0x0422, 10}, {0x0442, 15}, {0x0423, 13}, {0x0443, 12}, {0x0424, 16},  // 229-234
    {0x0444, 16}, {0x0425, 13}, {0x0445, 11}, {0x0426, 13}, {0x0446, 12}, {0x0427, 12},  // 235-240
    {0x0447, 11}, {0x0428, 17}, {0x0448, 16}, {0x0429, 18}, {0x0449, 17}, {0x042A, 14},  // 241-246
    {0x044A, 13}, {0x042B, 16}, {0x044B, 15}, {0x042C, 12}, {0x044C, 12}, {0x042D, 11},  // 247-252
    {0x044D, 9}, {0x042E, 17}, {0x044E, 16}, {0x042F, 12}, {0x044F, 12}, {0x0040, 30},  // 253-258
    {0x0020, 7},  // 259-259
};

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

void loadfonts() {
  fill_big_glyph_list();
  build_glyph_table(1, 92, 166);
  fill_small_glyph_list();
  build_glyph_table(2, 28, 36);
  fill_big_glyph_list();
  build_glyph_table(3, 92, 166);
  clear_glyph_queue();

  // The handles are set by hand, so the sheets load without centred handles.
  SetAutoMidHandle(0);
  for (int font = 1; font <= 3; ++font) {
    const FontSheet& s = kSheets[font];
    FontSet.fonts[font] = LoadAnimIm(FromLatin1(s.path), s.cell_w, s.cell_h, s.cells);
    if (FontSet.fonts[font]) SetImageHandle(FontSet.fonts[font], s.handle_x, s.handle_y);
  }
  SetAutoMidHandle(1);
}
