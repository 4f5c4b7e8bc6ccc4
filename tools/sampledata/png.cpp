// PNG encoding through libpng, into memory so the icon can embed it.
#include <png.h>

#include <cstdio>

#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

// Receives libpng's output piece by piece; the io pointer is the vector handed to
// png_set_write_fn.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A null flush callback would make libpng fall back to its own, which treats the io pointer as a
// FILE.
void no_flush(png_structp) {}

}  // namespace

std::vector<uint8_t> encode_png(const Picture& pic) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  // Built before setjmp, so that a longjmp out of libpng cannot skip its destructor.
  std::vector<png_bytep> rows(static_cast<size_t>(pic.height));
  // libpng errors, such as a zero width or height, jump back here; the partial output is dropped
  // and the result is empty.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Rows point into the picture's own pixels, four bytes each without padding: at width 24, row 2
  // starts at byte 2 * 24 * 4 = 192.
  for (int y = 0; y < pic.height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(&pic.rgba[static_cast<size_t>(y) * pic.width * 4]);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

bool write_png(const std::filesystem::path& file, const Picture& pic) {
  std::vector<uint8_t> bytes = encode_png(pic);
  if (bytes.empty()) {
    std::printf("sampledata: cannot encode %s\n", file.string().c_str());
    return false;
  }
  return write_bytes(file, bytes);
}

}  // namespace sampledata
