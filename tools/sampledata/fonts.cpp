// The three font sheets: every glyph of the built-in glyph lists rendered
// with FreeType into the cell its list position gives (cell = position - 1,
// row by row), white on transparent.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <iterator>
#include <cstdio>

#include "tools/sampledata/glyphs.h"
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Fonts 1 and 3, positions 1..110.
const Glyph kBigList[] = {
    {U'A', 58}, {U'B', 65}, {U'C', 56}, {U'D', 65}, {U'E', 56}, {U'F', 56}, {U'G', 61}, {U'H', 62},
    {U'I', 35}, {U'J', 39}, {U'K', 62}, {U'L', 52}, {U'M', 82}, {U'N', 65}, {U'O', 65}, {U'P', 61},
    {U'Q', 72}, {U'R', 65}, {U'S', 54}, {U'T', 63}, {U'U', 69}, {U'V', 69}, {U'W', 86}, {U'X', 77},
    {U'Y', 72}, {U'Z', 56},                                                                   // 1-26
    {0xC4, 58}, {0xD6, 65}, {0xDC, 69},                                                       // 27-29
    {U'0', 65}, {U'1', 41}, {U'2', 62}, {U'3', 62}, {U'4', 62}, {U'5', 62}, {U'6', 62}, {U'7', 62},
    {U'8', 62}, {U'9', 62},                                                                   // 30-39
    {0xDF, 65}, {0x21, 35}, {0x22, 55}, {0x25, 90}, {0x26, 70}, {0x2F, 55}, {0x28, 45}, {0x29, 45},  // 40-47
    {0x3D, 87}, {0x3F, 57}, {0x2C, 32}, {0x2E, 32}, {0x2D, 47}, {0x2B, 88}, {0x3A, 32}, {0x2A, 55},  // 48-55
    {0x20, 55}, {0xAA, 55}, {0xBA, 55}, {0xB4, 60}, {0xC1, 60}, {0xC9, 53}, {0xCD, 35}, {0xD3, 65},  // 56-63
    {0xDA, 69}, {0xDD, 72}, {0x160, 54}, {0xC7, 56}, {0xA8, 64}, {0xCB, 53}, {0xCF, 35}, {0x178, 72},  // 64-71
    {0xC0, 60}, {0xC8, 53}, {0xCC, 35}, {0xD2, 65}, {0xD9, 69}, {0xC6, 82}, {0x152, 82}, {0xAF, 64},  // 72-79
    {0x131, 35}, {0xC5, 60}, {0xD8, 65}, {0xC3, 60}, {0xD1, 65}, {0xD5, 65}, {0xC2, 60}, {0xCA, 53},  // 80-87
    {0xCE, 35}, {0xD4, 65}, {0xDB, 69}, {0xA1, 33}, {0xBF, 58}, {0, 0}, {0xAB, 68}, {0xBB, 68},      // 88-95
    {0x2018, 34}, {0x2019, 34}, {0x201A, 35}, {0x201C, 47}, {0x201D, 57}, {0x201E, 59}, {0x2022, 76},
    {0x2039, 43},                                                                             // 96-103
    {0x203A, 43}, {0xA4, 92}, {0xA2, 62}, {0x20AC, 62}, {0xDE, 62}, {0xD0, 65}, {0x17F, 67},  // 104-110
};

// Font 2, positions 1..259 (the sheet's 260th cell has no position).
const Glyph kSmallList[] = {
    {U'A', 12}, {U'B', 13}, {U'C', 12}, {U'D', 13}, {U'E', 10}, {U'F', 10}, {U'G', 12}, {U'H', 13},
    {U'I', 7}, {U'J', 9}, {U'K', 12}, {U'L', 10}, {U'M', 15}, {U'N', 13}, {U'O', 12}, {U'P', 11},
    {U'Q', 13}, {U'R', 12}, {U'S', 11}, {U'T', 10}, {U'U', 12}, {U'V', 12}, {U'W', 15}, {U'X', 14},
    {U'Y', 13}, {U'Z', 11},                                                                   // 1-26
    {0xC4, 12}, {0xD6, 12}, {0xDC, 12},                                                       // 27-29
    {U'a', 11}, {U'b', 11}, {U'c', 9}, {U'd', 12}, {U'e', 10}, {U'f', 10}, {U'g', 11}, {U'h', 12},
    {U'i', 8}, {U'j', 7}, {U'k', 12}, {U'l', 7}, {U'm', 16}, {U'n', 11}, {U'o', 11}, {U'p', 11},
    {U'q', 12}, {U'r', 10}, {U's', 9}, {U't', 9}, {U'u', 11}, {U'v', 11}, {U'w', 15}, {U'x', 11},
    {U'y', 12}, {U'z', 11},                                                                   // 30-55
    {0xE4, 12}, {0xF6, 11}, {0xFC, 12},                                                       // 56-58
    {U'0', 13}, {U'1', 13}, {U'2', 13}, {U'3', 13}, {U'4', 13}, {U'5', 13}, {U'6', 13}, {U'7', 13},
    {U'8', 13}, {U'9', 13},                                                                   // 59-68
    {0xDF, 13}, {0x21, 7}, {0x22, 11}, {0xA7, 11}, {0x25, 16}, {0x26, 14}, {0x2F, 12}, {0x28, 10},  // 69-76
    {0x29, 10}, {0x3D, 19}, {0x3F, 11}, {0x2C, 6}, {0x2E, 6}, {0x2D, 10}, {0x23, 22}, {0x2B, 22},   // 77-84
    {0x3B, 8}, {0x3A, 8}, {0x5F, 7}, {0x27, 7}, {0x2A, 12}, {0x7E, 22}, {0x3C, 21}, {0x3E, 21},     // 85-92
    {0x7C, 10}, {0, 0}, {0x20AC, 11}, {0x7B, 14}, {0x5B, 14}, {0x5D, 14}, {0x7D, 14}, {0x5C, 12},   // 93-100
    {0x24, 12}, {0xAA, 10}, {0xBA, 10}, {0xB4, 13}, {0xC1, 12}, {0xE1, 11}, {0xC9, 11}, {0xE9, 11}, // 101-108
    {0xCD, 10}, {0xED, 7}, {0xD3, 12}, {0xF3, 12}, {0xDA, 14}, {0xFA, 14}, {0xDD, 14}, {0xFD, 12},  // 109-116
    {0x160, 12}, {0x161, 9}, {0xB8, 14}, {0xC7, 12}, {0xE7, 10}, {0xA8, 12}, {0xCB, 11}, {0xEB, 11},  // 117-124
    {0xCF, 7}, {0xEF, 7}, {0x178, 14}, {0xFF, 12}, {0xC0, 12}, {0xE0, 11}, {0xC8, 11}, {0xE8, 11},   // 125-132
    {0xCC, 7}, {0xEC, 7}, {0xD2, 12}, {0xF2, 12}, {0xD9, 12}, {0xF9, 12}, {0xC6, 15}, {0xE6, 14},    // 133-140
    {0x152, 16}, {0x153, 14}, {0xAF, 12}, {0, 0}, {0, 0}, {0x131, 7}, {0xC5, 12}, {0xE5, 11},        // 141-148
    {0xD8, 12}, {0xF8, 12}, {0xC3, 12}, {0xE3, 11}, {0xD1, 13}, {0xF1, 12}, {0xD5, 12}, {0xF5, 12},  // 149-156
    {0xC2, 12}, {0xE2, 11}, {0xCA, 11}, {0xEA, 11}, {0xCE, 8}, {0xEE, 8}, {0xD4, 12}, {0xF4, 12},    // 157-164
    {0xDB, 12}, {0xFB, 18}, {0xB6, 16}, {0xA1, 7}, {0xBF, 12}, {0, 0}, {0xAB, 12}, {0xBB, 12},       // 165-172
    {0x2018, 8}, {0x2019, 8}, {0x201A, 8}, {0x201C, 12}, {0x201D, 12}, {0x201E, 12}, {0x201F, 13},
    {0x2022, 14},                                                                             // 173-180
    {0x2039, 8}, {0x203A, 8}, {0xA4, 18}, {0xA2, 12}, {0x20AC, 12}, {0xA3, 12}, {0xA5, 13}, {0x24, 14},  // 181-188
    {0xDE, 11}, {0xFE, 11}, {0xD0, 12}, {0xF0, 11}, {0x17F, 13},                              // 189-193
    // 194-257: each Cyrillic capital followed by its small letter
    {0x410, 12}, {0x430, 11}, {0x411, 12}, {0x431, 11}, {0x412, 12}, {0x432, 12}, {0x413, 10}, {0x433, 10},
    {0x414, 14}, {0x434, 12}, {0x415, 10}, {0x435, 11}, {0x416, 16}, {0x436, 15}, {0x417, 11}, {0x437, 10},
    {0x418, 12}, {0x438, 11}, {0x419, 12}, {0x439, 11}, {0x41A, 12}, {0x43A, 11}, {0x41B, 12}, {0x43B, 11},
    {0x41C, 15}, {0x43C, 15}, {0x41D, 12}, {0x43D, 12}, {0x41E, 12}, {0x43E, 11}, {0x41F, 12}, {0x43F, 11},
    {0x420, 11}, {0x440, 11}, {0x421, 11}, {0x441, 9}, {0x422, 10}, {0x442, 15}, {0x423, 13}, {0x443, 12},
    {0x424, 16}, {0x444, 16}, {0x425, 13}, {0x445, 11}, {0x426, 13}, {0x446, 12}, {0x427, 12}, {0x447, 11},
    {0x428, 17}, {0x448, 16}, {0x429, 18}, {0x449, 17}, {0x42A, 14}, {0x44A, 13}, {0x42B, 16}, {0x44B, 15},
    {0x42C, 12}, {0x44C, 12}, {0x42D, 11}, {0x44D, 9}, {0x42E, 17}, {0x44E, 16}, {0x42F, 12}, {0x44F, 12},
    {0x40, 30}, {0x20, 7},                                                                    // 258-259
};

static_assert(std::size(kBigList) == 110);
static_assert(std::size(kSmallList) == 259);

struct Sheet {
  const char* file;
  int cell_w, cell_h, per_row, cells;
  const Glyph* list;
  int count;
  int pixel_size;
  int baseline;   // pixel row of the baseline inside a cell
  int outline;    // dark border in pixels, 0 for none
};

// Font 1's handle (0, 145) is the pen point on the baseline. Font 3 is
// placed, and zoomed when it slams, about its handle (40, 100): the middle
// of its capitals. Font 2's handle (0, 20) is the middle of its capitals too.
const Sheet kSheets[3] = {
    {"font2.png", 92, 166, 14, 110, kBigList, 110, 76, 145, 0},
    {"font_ME_28_white.png", 28, 36, 10, 260, kSmallList, 259, 16, 26, 0},
    {"efffont2.png", 92, 166, 14, 110, kBigList, 110, 76, 128, 3},
};

// Copies a rendered bitmap with its origin at (ox, oy), keeping inside the
// cell's one-pixel margin so filtering never bleeds into a neighbour.
void stamp(Picture& pic, const FT_Bitmap& bm, int ox, int oy, int cx, int cy, int cw, int ch, const Colour& c) {
  for (unsigned row = 0; row < bm.rows; ++row)
    for (unsigned col = 0; col < bm.width; ++col) {
      int x = ox + static_cast<int>(col), y = oy + static_cast<int>(row);
      if (x < cx + 1 || y < cy + 1 || x > cx + cw - 2 || y > cy + ch - 2) continue;
      uint8_t v = bm.buffer[static_cast<int>(row) * bm.pitch + static_cast<int>(col)];
      if (v) pic.blend(x, y, c, v / 255.0f);
    }
}

bool render_sheet(FT_Library lib, FT_Face face, const Sheet& sheet, const std::filesystem::path& file) {
  const int rows = (sheet.cells + sheet.per_row - 1) / sheet.per_row;
  Picture pic(sheet.cell_w * sheet.per_row, sheet.cell_h * rows);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(sheet.pixel_size)) != 0) {
    std::printf("sampledata: %s cannot be set to %d pixels\n", kFontFile, sheet.pixel_size);
    return false;
  }
  FT_Stroker stroker = nullptr;
  if (sheet.outline > 0) {
    if (FT_Stroker_New(lib, &stroker) != 0) stroker = nullptr;
    if (stroker) FT_Stroker_Set(stroker, sheet.outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
  }
  const Colour white{1, 1, 1, 1}, border{0.18f, 0.09f, 0.03f, 1};

  for (int p = 1; p <= sheet.count; ++p) {
    const Glyph& g = sheet.list[p - 1];
    if (g.code == 0 || g.code == U' ') continue;
    FT_UInt index = FT_Get_Char_Index(face, g.code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
      std::printf("sampledata: %s has no glyph U+%04X for %s\n", kFontFile, static_cast<unsigned>(g.code),
                  sheet.file);
      continue;
    }
    // Only glyphs that became bitmaps are read as bitmaps; one that failed
    // is left out of its cell (the sheet test then names the cell).
    FT_Glyph fill = nullptr, edge = nullptr;
    if (FT_Get_Glyph(face->glyph, &fill) != 0 || FT_Glyph_To_Bitmap(&fill, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
      std::printf("sampledata: cannot render U+%04X for %s\n", static_cast<unsigned>(g.code), sheet.file);
      if (fill) FT_Done_Glyph(fill);
      continue;
    }
    if (stroker && (FT_Get_Glyph(face->glyph, &edge) != 0 || FT_Glyph_StrokeBorder(&edge, stroker, 0, 1) != 0 ||
                    FT_Glyph_To_Bitmap(&edge, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0)) {
      if (edge) FT_Done_Glyph(edge);
      edge = nullptr;  // the glyph without its border
    }
    auto* fill_bm = reinterpret_cast<FT_BitmapGlyph>(fill);

    const int cell = p - 1;
    const int cx = (cell % sheet.per_row) * sheet.cell_w, cy = (cell / sheet.per_row) * sheet.cell_h;
    // Ink centred over the glyph's width on the sheet, which the pen
    // advance is measured from.
    const int ink_w = static_cast<int>(fill_bm->bitmap.width);
    int left = (g.width - ink_w) / 2;
    left = std::clamp(left, 1 + sheet.outline, std::max(1 + sheet.outline, sheet.cell_w - 2 - sheet.outline - ink_w));
    const int origin_x = cx + left - fill_bm->left, origin_y = cy + sheet.baseline;
    if (edge) {
      auto* edge_bm = reinterpret_cast<FT_BitmapGlyph>(edge);
      stamp(pic, edge_bm->bitmap, origin_x + edge_bm->left, origin_y - edge_bm->top, cx, cy, sheet.cell_w,
            sheet.cell_h, border);
      FT_Done_Glyph(edge);
    }
    stamp(pic, fill_bm->bitmap, origin_x + fill_bm->left, origin_y - fill_bm->top, cx, cy, sheet.cell_w,
          sheet.cell_h, white);
    FT_Done_Glyph(fill);
  }
  if (stroker) FT_Stroker_Done(stroker);
  return write_png(file, pic);
}

}  // namespace

std::span<const Glyph> big_glyphs() { return kBigList; }
std::span<const Glyph> small_glyphs() { return kSmallList; }

bool write_fonts(const std::filesystem::path& data) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    std::printf("sampledata: FreeType does not start\n");
    return false;
  }
  if (FT_New_Face(lib, kFontFile, 0, &face) != 0) {
    std::printf("sampledata: cannot open %s (Debian package fonts-dejavu-core)\n", kFontFile);
    FT_Done_FreeType(lib);
    return false;
  }
  bool ok = true;
  for (const Sheet& sheet : kSheets) ok = ok && render_sheet(lib, face, sheet, data / "texts" / sheet.file);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return ok;
}

}  // namespace sampledata
