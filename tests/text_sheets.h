// Font sheets for the text tests: every cell carries its own number in its colour,
// so a pixel read back tells which cell was drawn there.
#pragma once
#include <SDL.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/graphics.h"
#include "services/fonts.h"

namespace text_sheets {

// 0xAARRGGBB of cell n: red low byte, green 0x80 plus the high byte, blue full.
inline uint32_t cell_colour(int cell) {
  return 0xFF000000u | (static_cast<uint32_t>(cell & 0xFF) << 16) |
         (static_cast<uint32_t>(0x80 + (cell >> 8)) << 8) | 0xFFu;
}

// The cell number a pixel shows, or -1 for anything else (background, blends).
inline int cell_of(uint32_t pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  if (b != 0xFF || g < 0x80 || g > 0x81) return -1;
  return r + (g - 0x80) * 256;
}

// A sheet of count cells, per_row to a row; inside each cell the block
// [bx0, bx1) x [by0, by1) is opaque in the cell's colour, the rest transparent.
inline bool write_sheet(const std::filesystem::path& file, int cell_w, int cell_h, int count, int per_row,
                        int bx0, int bx1, int by0, int by1) {
  const int rows = (count + per_row - 1) / per_row;
  const int w = cell_w * per_row, h = cell_h * rows;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
  for (int cell = 0; cell < count; ++cell) {
    const uint32_t c = cell_colour(cell);
    const int ox = (cell % per_row) * cell_w, oy = (cell / per_row) * cell_h;
    for (int y = by0; y < by1; ++y)
      for (int x = bx0; x < bx1; ++x) {
        uint8_t* p = &rgba[(static_cast<size_t>(oy + y) * w + ox + x) * 4];
        p[0] = (c >> 16) & 0xFF;
        p[1] = (c >> 8) & 0xFF;
        p[2] = c & 0xFF;
        p[3] = 0xFF;
      }
  }
  std::filesystem::create_directories(file.parent_path());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, file.string().c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// The three font sheets under folder/data/texts. Big sheets: a block 24 wide in the
// cell's lower part around the handle row; small sheet: whole cells.
inline bool write_font_sheets(const std::filesystem::path& folder) {
  const auto dir = folder / "data" / "texts";
  return write_sheet(dir / "font2.png", 92, 166, 110, 14, 0, 24, 100, 166) &&
         write_sheet(dir / "efffont2.png", 92, 166, 110, 14, 0, 24, 100, 166) &&
         write_sheet(dir / "font_ME_28_white.png", 28, 36, 260, 10, 0, 28, 0, 36);
}

// The game's fonts replaced by the sheets above, written under folder; the
// program folder is set back afterwards.
inline bool load_block_fonts(const std::filesystem::path& folder) {
  if (!write_font_sheets(folder)) return false;
  const std::filesystem::path program = ProgramFolder();
  SetProgramFolder(folder);
  loadfonts();
  SetProgramFolder(program);
  for (int f = 1; f <= 3; ++f)
    if (!FontSet.fonts[f]) return false;
  return true;
}

// A 1024 x 768 window drawn by the software renderer, layout equal to the back buffer.
inline bool open_test_window() {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (!OpenGraphics(1024, 768, 0)) return false;
  SetVirtualResolution(1024, 768);
  SetViewport(0, 0, 1024, 768);
  return GraphicsWidth() == 1024 && GraphicsHeight() == 768;
}

struct Frame {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<size_t>(y) * width + x];
  }
  int cell(int x, int y) const { return cell_of(at(x, y)); }
  // Pixels that are not black.
  int lit() const {
    int n = 0;
    for (uint32_t p : pixels) n += (p & 0xFFFFFF) != 0;
    return n;
  }
};

inline Frame read_frame() {
  Frame f;
  ReadBackBuffer(f.pixels, f.width, f.height);
  return f;
}

}  // namespace text_sheets
