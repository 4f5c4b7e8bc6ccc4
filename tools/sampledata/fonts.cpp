// The three font sheets: every glyph of the built-in glyph lists rendered
// with FreeType into the cell its list position gives (cell = position - 1,
// row by row), white on transparent.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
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
  int advance_less;  // the game's advance is the list width minus this
  int pixel_size;
  float condense;    // horizontal scale of the whole face
  int gap;           // clear pixels kept between neighbouring glyphs
  int baseline;      // pixel row of the baseline inside a cell
  int outline;       // dark border in pixels, 0 for none
  bool counters;     // its digits also serve the HUD counters
};

// Font 1's handle (0, 145) is the pen point on the baseline. Font 3 is
// placed, and zoomed when it slams, about its handle (40, 100): the middle
// of its capitals. Font 2's handle (0, 20) is the middle of its capitals too.
// Each glyph's ink fits inside the advance the game lays it out with, so
// neighbours never touch; the small font is condensed to its narrow widths
// and set tall in its 36 rows (capitals of about 15), so the star limits,
// written at half size, can still be read in the 800 x 600 window.
const Sheet kSheets[3] = {
    {"font2.png", 92, 166, 14, 110, kBigGlyphList + 1, 110, 7, 76, 1.0f, 5, 145, 0, true},
    {"font_ME_28_white.png", 28, 36, 10, 260, kSmallGlyphList + 1, 259, 2, 20, 0.68f, 1, 27, 0, false},
    {"efffont2.png", 92, 166, 14, 110, kBigGlyphList + 1, 110, 7, 76, 1.0f, 5, 128, 3, true},
};

constexpr float kMostWidening = 1.15f;

// The big fonts' digits, colon and full stop also serve the HUD counters,
// which set them 16 apart at scale 0.3 (53 sheet pixels, the colon and the
// full stop 30): every digit shares one middle, the narrow one sits as close
// to it as its advance allows, the colon and the full stop stand midway
// between their digits, and none is widened.
bool hud_glyph(const Sheet& sheet, const GlyphEntry& g) {
  return sheet.counters && ((g.code >= '0' && g.code <= '9') || g.code == ':' || g.code == '.');
}

// Where the middle of a glyph's ink stands, from its pen point.
float ink_middle(const Sheet& sheet, const GlyphEntry& g, int advance) {
  if (hud_glyph(sheet, g)) {
    if (g.code == '1') return 24.0f;
    return g.code >= '0' && g.code <= '9' ? 27.5f : 14.0f;
  }
  return static_cast<float>(advance) * 0.5f;
}

// The widest the ink may be.
int ink_room(const Sheet& sheet, const GlyphEntry& g, int advance) {
  if (hud_glyph(sheet, g) && g.code == '1') return 24;
  return std::max(2, advance - sheet.gap);
}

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

// The glyph as a bitmap at horizontal scale sx; null when it cannot be made.
FT_Glyph render(FT_Face face, FT_UInt index, float sx, FT_Stroker stroker) {
  FT_Matrix m{static_cast<FT_Fixed>(sx * 65536.0f), 0, 0, 0x10000};
  FT_Set_Transform(face, &m, nullptr);
  FT_Glyph glyph = nullptr;
  if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0 || FT_Get_Glyph(face->glyph, &glyph) != 0) return nullptr;
  if (stroker && FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) != 0) {
    FT_Done_Glyph(glyph);
    return nullptr;
  }
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(glyph);
    return nullptr;
  }
  return glyph;
}

int ink_width(FT_Glyph glyph) { return static_cast<int>(reinterpret_cast<FT_BitmapGlyph>(glyph)->bitmap.width); }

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
    if (index == 0) {
      std::printf("sampledata: %s has no glyph U+%04X for %s\n", kFontFile, static_cast<unsigned>(g.code),
                  sheet.file);
      continue;
    }
    // The outermost ink (the border when there is one) must leave the gap
    // inside the advance: narrow the glyph until it does. A glyph far
    // narrower than its advance is widened a little, so the gaps between
    // letters stay even, but never so much that it looks like another face.
    const int advance = g.width - sheet.advance_less;
    const int room = ink_room(sheet, g, advance);
    float sx = sheet.condense;
    FT_Glyph outer = render(face, index, sx, stroker);
    if (outer && ink_width(outer) + 1 < room && !hud_glyph(sheet, g)) {
      const float wider = std::min(kMostWidening, static_cast<float>(room) / static_cast<float>(ink_width(outer)));
      FT_Done_Glyph(outer);
      sx *= wider;
      outer = render(face, index, sx, stroker);
    }
    for (int pass = 0; outer && ink_width(outer) > room && pass < 4; ++pass) {
      sx *= static_cast<float>(room) / static_cast<float>(ink_width(outer)) * 0.98f;
      FT_Done_Glyph(outer);
      outer = render(face, index, sx, stroker);
    }
    FT_Glyph fill = stroker ? render(face, index, sx, nullptr) : nullptr;
    if (!outer || (stroker && !fill)) {
      // Left out of its cell: the sheet test then names the cell.
      std::printf("sampledata: cannot render U+%04X for %s\n", static_cast<unsigned>(g.code), sheet.file);
      if (outer) FT_Done_Glyph(outer);
      if (fill) FT_Done_Glyph(fill);
      continue;
    }
    auto* outer_bm = reinterpret_cast<FT_BitmapGlyph>(outer);
    const int cell = p - 1;
    const int cx = (cell % sheet.per_row) * sheet.cell_w, cy = (cell / sheet.per_row) * sheet.cell_h;
    const int ink_w = static_cast<int>(outer_bm->bitmap.width);
    int left = static_cast<int>(std::lround(ink_middle(sheet, g, advance) - ink_w * 0.5f));
    left = std::clamp(left, 1, std::max(1, sheet.cell_w - 2 - ink_w));
    // Both bitmaps keep their own offsets from the glyph origin, which is
    // placed so the outer ink starts at column left.
    const int origin_x = cx + left - outer_bm->left, origin_y = cy + sheet.baseline;
    if (fill) {
      auto* fill_bm = reinterpret_cast<FT_BitmapGlyph>(fill);
      stamp(pic, outer_bm->bitmap, origin_x + outer_bm->left, origin_y - outer_bm->top, cx, cy, sheet.cell_w,
            sheet.cell_h, border);
      stamp(pic, fill_bm->bitmap, origin_x + fill_bm->left, origin_y - fill_bm->top, cx, cy, sheet.cell_w,
            sheet.cell_h, white);
      FT_Done_Glyph(fill);
    } else {
      stamp(pic, outer_bm->bitmap, origin_x + outer_bm->left, origin_y - outer_bm->top, cx, cy, sheet.cell_w,
            sheet.cell_h, white);
    }
    FT_Done_Glyph(outer);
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
