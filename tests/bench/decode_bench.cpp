// Picture decoding into the pixels a picture keeps (0xAARRGGBB words, black
// masked in the same pass), beside the bare library decoding the same file
// into its own natural rows (libpng's 8-bit RGB or RGBA, libjpeg's RGB).
// Run from a Release build:
//   tolvaro_bench --benchmark_filter='Decode|GraphicsBusyFrame/0'
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image.h"
#include "tools/sampledata/picture.h"

namespace {

// Draws one synthetic scene in an opaque and a translucent form, encodes it in memory as a JPEG,
// an RGB PNG and an RGBA PNG, and times decoding each by the bare library and by
// DecodePictureBytes. Both benchmarks take the same index, 0 to 2, which picks the file, its label
// and its slot in g_bare_ms. The bare runs store their milliseconds there and the picture runs
// divide by them, so the ratio needs the bare benchmark to run first in the same process.
constexpr int kW = 1024, kH = 768;

// A background-like picture: smooth gradients and some detail.
sampledata::Picture Scene(bool alpha) {
  sampledata::Picture pic(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * kW + x) * 4];
      // The sine swings the value between 28 and 228, so the cast to a byte never wraps; green
      // works the same way.
      p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.02));
      p[1] = static_cast<uint8_t>(128 + 100 * std::cos(y * 0.03));
      p[2] = static_cast<uint8_t>((x ^ y) & 255);
      const float ridge = 300 + 60 * std::sin(x * 0.01f);
      // Alpha climbs from 0 at the ridge to 255 twelve rows below it. At x = 0 the ridge is 300,
      // so row 306 gives 0.5 * 255, stored as 127.
      p[3] = alpha ? static_cast<uint8_t>(std::clamp((y - ridge) / 12.0f, 0.0f, 1.0f) * 255) : 255;
      if (!alpha && ((x / 64 + y / 64) % 5 == 0)) p[0] = p[1] = p[2] = 0;  // black to mask
    }
  return pic;
}

// libpng hands over its output in pieces; the io pointer is the vector given to png_set_write_fn,
// which grows with each call.
void Append(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// RGB (colour type 2) or RGBA (6), 8 bits.
std::vector<uint8_t> EncodePng(const sampledata::Picture& pic, bool alpha) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, and the caller then gets an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, kW, kH, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // This has to follow png_write_info, since libpng picks the filler layout from the colour type
  // set when the header is written.
  if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows hold RGBA; the alpha byte is dropped
  for (int y = 0; y < kH; ++y) png_write_row(png, &pic.rgba[static_cast<size_t>(y) * kW * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Files {
  std::vector<uint8_t> jpeg, png_rgb, png_rgba;
  Files() {
    const sampledata::Picture opaque = Scene(false), layer = Scene(true);
    jpeg = sampledata::encode_jpeg(opaque, {90, false, false});
    png_rgb = EncodePng(opaque, false);
    png_rgba = EncodePng(layer, true);
  }
  // The order must match kLabels; any index other than 0 or 1 yields the RGBA PNG.
  const std::vector<uint8_t>& Get(int i) const { return i == 0 ? jpeg : i == 1 ? png_rgb : png_rgba; }
};

// The files are encoded on the first call, which both benchmarks make before starting their
// clocks.
const Files& TheFiles() {
  static const Files files;
  return files;
}

const char* const kLabels[] = {"1024x768 JPEG", "1024x768 RGB PNG", "1024x768 RGBA PNG"};

struct PngSource {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<PngSource*>(png_get_io_ptr(png));
  std::memcpy(out, s->bytes->data() + s->pos, n);
  s->pos += n;
}

// libpng alone: 8-bit rows of the file's own colour type.
bool BarePng(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rows_out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource src{&bytes, 0};
  // Declared ahead of setjmp so that an error jump does not skip over its destructor.
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  // Applies the transforms above to the info, so the row size read next is that of the output:
  // 3072 bytes for RGB, 4096 for RGBA.
  png_read_update_info(png, info);
  const size_t stride = png_get_rowbytes(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  rows_out.resize(stride * h);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = rows_out.data() + y * stride;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// libjpeg alone: RGB rows.
bool BareJpeg(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgb) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  // Set before jpeg_create_decompress, which may already report errors. The standard handler ends
  // the process on a fatal one, so no failure comes back to the caller.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header fills in a default colour space, so the choice goes after it and before
  // decompression starts.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const size_t stride = static_cast<size_t>(cinfo.output_width) * 3;
  rgb.resize(stride * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[16];
    const JDIMENSION first = cinfo.output_scanline;
    // libjpeg may deliver fewer rows than asked for, so each pass starts again from
    // output_scanline and caps the batch at the rows left.
    const JDIMENSION n = std::min<JDIMENSION>(16, cinfo.output_height - first);
    for (JDIMENSION r = 0; r < n; ++r) rows[r] = rgb.data() + (first + r) * stride;
    jpeg_read_scanlines(&cinfo, rows, n);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

double g_bare_ms[3] = {};  // this run's bare figures, for the ratios

void Report(benchmark::State& state, double ms) {
  // The picture is 0.786432 Mpixel, so 10 ms reports as about 12.7.
  state.counters["ms/Mpixel"] = ms / (kW * kH / 1e6);
  state.SetLabel(kLabels[state.range(0)]);
}

void BM_DecodeBareLibrary(benchmark::State& state) {
  const std::vector<uint8_t>& file = TheFiles().Get(static_cast<int>(state.range(0)));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::vector<uint8_t> out;  // a fresh picture each time, as a loader makes
    const bool ok = state.range(0) == 0 ? BareJpeg(file, out) : BarePng(file, out);
    if (!ok) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  g_bare_ms[state.range(0)] = ms;
  Report(state, ms);
}
BENCHMARK(BM_DecodeBareLibrary)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The game's decoder, black masked as LoadImage asks (a no-op with alpha).
void BM_DecodePicture(benchmark::State& state) {
  const std::vector<uint8_t>& file = TheFiles().Get(static_cast<int>(state.range(0)));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Pixels px;
    if (!DecodePictureBytes(file, px, true)) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(px.rgba.data());
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  Report(state, ms);
  // The slot stays 0 when a filter leaves out the bare run, and the ratio is then omitted. With 8
  // ms bare and 12 ms here it shows 1.5.
  if (g_bare_ms[state.range(0)] > 0) state.counters["x bare"] = ms / g_bare_ms[state.range(0)];
}
BENCHMARK(BM_DecodePicture)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
