/*
 * Writes small PNG and JPEG pictures from pixel arrays in memory, and reads and writes whole files
 * as bytes. Each PNG writer first turns its pixels into rows of packed sample bytes for one colour
 * type, then hands them to write_png, which does all the work with libpng. The JPEG writer gets
 * its bytes from the sample data encoder and saves them with write_bytes. Pixel arrays run row by
 * row from the top, and their sizes are not checked against the width and height given.
 */
#include "tests/support/pictures.h"

#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/process.h"
#include "tools/sampledata/picture.h"

namespace testpics {

namespace fs = std::filesystem;

namespace {

uint8_t R(uint32_t p) { return static_cast<uint8_t>(p >> 16); }
uint8_t G(uint32_t p) { return static_cast<uint8_t>(p >> 8); }
uint8_t B(uint32_t p) { return static_cast<uint8_t>(p); }
uint8_t A(uint32_t p) { return static_cast<uint8_t>(p >> 24); }

// An empty alphas list means that no tRNS chunk is written.
struct PngPalette {
  std::vector<png_color> colours;
  std::vector<png_byte> alphas;
};

// Rows of raw sample bytes in the layout libpng expects for the colour type.
bool write_png(const fs::path& file, int w, int h, int colour_type, int bits,
               const std::vector<std::vector<uint8_t>>& rows, const PngPalette* palette) {
  FILE* f = std::fopen(file.string().c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so any failure in the calls below ends
  // in this branch, which frees the structs and closes the file. The null tests come first because
  // png_jmpbuf needs a valid png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, bits, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) {
    png_set_PLTE(png, info, palette->colours.data(), static_cast<int>(palette->colours.size()));
    if (!palette->alphas.empty())
      png_set_tRNS(png, info, palette->alphas.data(), static_cast<int>(palette->alphas.size()), nullptr);
  }
  png_write_info(png, info);
  // libpng takes the row's length from the header, not from the vector, so each row must hold at
  // least the bytes that w, the colour type and the bit depth call for.
  for (const auto& row : rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what is still buffered, so a late write error also makes the result false.
  return std::fclose(f) == 0;
}

void put_sample(std::vector<uint8_t>& row, uint8_t value, int bits) {
  if (bits == 16) {
    // PNG stores 16-bit samples high byte first, so 0x80 becomes 0x805A and a reader that keeps
    // only the high byte gets 0x80 back.
    row.push_back(value);
    row.push_back(0x5A);
  } else {
    row.push_back(value);
  }
}

bool write_colour_png(const fs::path& file, int w, int h, const Argb& px, int bits, bool alpha) {
  std::vector<std::vector<uint8_t>> rows(h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * w + x];
      put_sample(rows[y], R(p), bits);
      put_sample(rows[y], G(p), bits);
      put_sample(rows[y], B(p), bits);
      if (alpha) put_sample(rows[y], A(p), bits);
    }
  }
  return write_png(file, w, h, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, bits, rows, nullptr);
}

// Packs samples of 1, 2 or 4 bits, leftmost pixel in the high bits.
std::vector<uint8_t> pack_row(const uint8_t* values, int w, int bits) {
  if (bits == 8) return {values, values + w};
  // Rounded up to whole bytes: 10 pixels of 1 bit take 2 bytes, and the unused low bits stay 0.
  std::vector<uint8_t> row((w * bits + 7) / 8, 0);
  const int per_byte = 8 / bits;
  for (int x = 0; x < w; ++x) {
    // With 2 bits, pixel 1 gets shift 8 - 2 * 2 = 4, so the value 3 sets 0x30. A value must fit in
    // its bits, or it spills into the pixel to its left.
    const int shift = 8 - bits * (x % per_byte + 1);
    row[x / per_byte] |= static_cast<uint8_t>(values[x] << shift);
  }
  return row;
}

}  // namespace

Argb filled(int w, int h, uint32_t colour) { return Argb(static_cast<size_t>(w) * h, colour); }

// Does no clipping: the rectangle must lie inside the picture.
void fill_rect(Argb& pic, int pic_w, int x, int y, int w, int h, uint32_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) pic[static_cast<size_t>(j) * pic_w + i] = colour;
}

bool write_png_rgba(const fs::path& file, int w, int h, const Argb& pixels, int bits) {
  return write_colour_png(file, w, h, pixels, bits, true);
}

bool write_png_rgb(const fs::path& file, int w, int h, const Argb& pixels, int bits) {
  return write_colour_png(file, w, h, pixels, bits, false);
}

bool write_png_grey(const fs::path& file, int w, int h, const std::vector<uint8_t>& grey, int bits) {
  std::vector<std::vector<uint8_t>> rows(h);
  // Grey comes in as 0 to 255 and is scaled down to 0 to top, rounding down: at 4 bits, 128 gives
  // 128 * 15 / 255 = 7. At 1 bit only 255 becomes 1. The packing works for depths of 1, 2, 4 and
  // 8.
  const int top = (1 << bits) - 1;
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> scaled(w);
    for (int x = 0; x < w; ++x) scaled[x] = static_cast<uint8_t>(grey[static_cast<size_t>(y) * w + x] * top / 255);
    rows[y] = pack_row(scaled.data(), w, bits);
  }
  return write_png(file, w, h, PNG_COLOR_TYPE_GRAY, bits, rows, nullptr);
}

bool write_png_grey_alpha(const fs::path& file, int w, int h, const std::vector<uint8_t>& grey,
                          const std::vector<uint8_t>& alpha) {
  std::vector<std::vector<uint8_t>> rows(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rows[y].push_back(grey[static_cast<size_t>(y) * w + x]);
      rows[y].push_back(alpha[static_cast<size_t>(y) * w + x]);
    }
  return write_png(file, w, h, PNG_COLOR_TYPE_GRAY_ALPHA, 8, rows, nullptr);
}

bool write_png_palette(const fs::path& file, int w, int h, const std::vector<uint8_t>& indices,
                       const Argb& palette, bool with_trns) {
  PngPalette pal;
  for (uint32_t c : palette) {
    pal.colours.push_back(png_color{R(c), G(c), B(c)});
    // Keeps one alpha per colour, in palette order, as tRNS matches them by index.
    if (with_trns) pal.alphas.push_back(A(c));
  }
  std::vector<std::vector<uint8_t>> rows(h);
  for (int y = 0; y < h; ++y) rows[y] = pack_row(indices.data() + static_cast<size_t>(y) * w, w, 8);
  return write_png(file, w, h, PNG_COLOR_TYPE_PALETTE, 8, rows, &pal);
}

bool write_jpeg(const fs::path& file, int w, int h, const Argb& pixels, int quality) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (size_t p = 0; p < static_cast<size_t>(w) * h; ++p) {
    rgb[p * 3] = R(pixels[p]);
    rgb[p * 3 + 1] = G(pixels[p]);
    rgb[p * 3 + 2] = B(pixels[p]);
  }
  const std::vector<uint8_t> bytes = sampledata::encode_jpeg(w, h, rgb, {quality, true, false});
  // An empty result counts as a failed encoding, and the file is then left untouched.
  return !bytes.empty() && write_bytes(file, bytes);
}

std::vector<uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives an empty vector, just as an empty file does.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

TempDir::TempDir() {
  path_ = MakeTempFolder("tolvaro-pics-");
}

TempDir::~TempDir() {
  // With an error code, a failed removal is not thrown out of the destructor, which would end the
  // test process.
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

}  // namespace testpics
