// The three font sheets: every glyph of the built-in glyph lists rendered
// with FreeType into the cell its list position gives (cell = position - 1,
// row by row), white on transparent.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cstdio>

#include "tools/sampledata/glyphs.h"
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Sheet {
  const char* file;
  int cell_w, cell_h, per_row, cells;
  const GlyphEntry* list;
  int count;
  int pixel_size;
  int baseline;   // pixel row of the baseline inside a cell
  int outline;    // dark border in pixels, 0 for none
};

// Font 1's handle (0, 145) is the pen point on the baseline. Font 3 is
// placed, and zoomed when it slams, about its handle (40, 100): the middle
// of its capitals. Font 2's handle (0, 20) is the middle of its capitals too.
const Sheet kSheets[3] = {
    {"font2.png", 92, 166, 14, 110, kBigGlyphList + 1, 110, 76, 145, 0},
    {"font_ME_28_white.png", 28, 36, 10, 260, kSmallGlyphList + 1, 259, 16, 26, 0},
    {"efffont2.png", 92, 166, 14, 110, kBigGlyphList + 1, 110, 76, 128, 3},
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
    const GlyphEntry& g = sheet.list[p - 1];
    if (g.code <= 0 || g.code == ' ') continue;
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(g.code));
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
