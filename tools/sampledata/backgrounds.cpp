// The background folders "bg/bg<n>/": a sky as layer 1 (PNG, on background
// 5 JPEG), hills as palette PNG layers 2 to 4, "full.jpg" (sky over flat
// ground), and the light flash of background 4. Pictures of the whole layout
// are built from rows and spans (no per-pixel shading), in one reused buffer,
// with as few bits a pixel as their palettes need and the fastest
// compression, so the folders cost little to write.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/sampledata/backgrounds.h"
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

struct Rgb {
  uint8_t r, g, b;
};

Rgb lerp(Rgb a, Rgb b, float t) {
  auto c = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(x + (y - x) * t)); };
  return {c(a.r, b.r), c(a.g, b.g), c(a.b, b.b)};
}

// A paletted picture: index 0 is clear, the others opaque unless alpha says.
struct Indexed {
  int width, height;
  std::vector<uint8_t> index;  // row by row
  std::vector<Rgb> palette;    // entry 0 unused (clear)
  std::vector<uint8_t> alpha;  // per entry; missing entries are opaque
  // One buffer serves every picture in turn: fresh pages cost more than
  // clearing the ones in hand.
  explicit Indexed(size_t capacity) : width(0), height(0), index(capacity, 0) {}
  void reset(int w, int h) {
    width = w;
    height = h;
    std::memset(index.data(), 0, static_cast<size_t>(w) * h);
    palette.assign(1, Rgb{0, 0, 0});
    alpha.assign(1, 0);
  }
  uint8_t add(Rgb c, uint8_t a = 255) {
    palette.push_back(c);
    alpha.push_back(a);
    return static_cast<uint8_t>(palette.size() - 1);
  }
  void rect(int x0, int y0, int w, int h, uint8_t c) {
    for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y) {
      uint8_t* row = &index[static_cast<size_t>(y) * width];
      std::fill(row + std::max(x0, 0), row + std::min(x0 + w, width), c);
    }
  }
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void no_flush(png_structp) {}

bool write_indexed_png(const fs::path& file, const Indexed& pic) {
  std::vector<uint8_t> out;
  out.reserve(1 << 16);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::printf("sampledata: cannot encode %s\n", file.string().c_str());
    return false;
  }
  png_set_write_fn(png, &out, append_bytes, no_flush);
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // As few bits a pixel as the palette needs: less for zlib to go through.
  const size_t entries = pic.palette.size();
  const int depth = entries <= 2 ? 1 : entries <= 4 ? 2 : entries <= 16 ? 4 : 8;
  png_set_IHDR(png, info, static_cast<png_uint_32>(pic.width), static_cast<png_uint_32>(pic.height), depth,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (const Rgb& c : pic.palette) palette.push_back({c.r, c.g, c.b});
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  std::vector<png_byte> trns(pic.alpha.begin(), pic.alpha.end());
  png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
  std::vector<png_bytep> rows(static_cast<size_t>(pic.height));
  for (int y = 0; y < pic.height; ++y)
    rows[static_cast<size_t>(y)] = const_cast<png_bytep>(&pic.index[static_cast<size_t>(y) * pic.width]);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, depth < 8 ? PNG_TRANSFORM_PACKING : PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return write_bytes(file, out);
}

// Without chroma subsampling, so flat areas decode close to their colour.
constexpr JpegOptions kFlatJpeg{85, true, true};

struct Theme {
  int number;
  Rgb sky_top, sky_bottom;
  Rgb hills[3];  // layers 2, 3, 4
  int layers;    // how many layers the folder holds
};

// Each background its own light and colours; no pure black, which a
// picture without alpha would lose to the mask.
const Theme kThemes[] = {
    {0, {60, 40, 90}, {220, 130, 90}, {{90, 60, 110}, {60, 45, 80}, {30, 25, 45}}, 4},
    {1, {90, 170, 220}, {200, 230, 190}, {{70, 130, 80}, {40, 100, 50}, {20, 60, 30}}, 4},
    {2, {120, 190, 240}, {235, 240, 200}, {{130, 180, 90}, {90, 150, 60}, {50, 110, 40}}, 4},
    {3, {10, 20, 60}, {40, 70, 110}, {{25, 45, 70}, {15, 35, 50}, {8, 20, 30}}, 4},
    {4, {70, 75, 85}, {140, 145, 150}, {{80, 85, 90}, {55, 60, 65}, {30, 35, 40}}, 4},
    {5, {200, 170, 120}, {240, 220, 170}, {{170, 130, 80}, {0, 0, 0}, {0, 0, 0}}, 2},
    {11, {70, 130, 170}, {190, 215, 220}, {{150, 170, 120}, {110, 130, 90}, {0, 0, 0}}, 3},
};

Rgb sky_at(const Theme& t, int y) { return lerp(t.sky_top, t.sky_bottom, static_cast<float>(y) / (kLayoutHeight - 1)); }

// Row y of an RGB picture in one colour: one pixel, then doubled.
void fill_row(std::vector<uint8_t>& rgb, int w, int y, Rgb c) {
  uint8_t* row = &rgb[static_cast<size_t>(y) * w * 3];
  row[0] = c.r;
  row[1] = c.g;
  row[2] = c.b;
  for (int done = 1; done < w;) {
    const int n = std::min(done, w - done);
    std::memcpy(row + 3 * done, row, static_cast<size_t>(3 * n));
    done += n;
  }
}

Rgb bark(const Theme& t) { return lerp(t.hills[2], Rgb{95, 65, 40}, 0.65f); }

// The tree on the front layer: a trunk from kPostTop into the ground at
// ground_y, under a crown of leaves in the hill's own green (or grey).
void tree(Indexed& pic, const Theme& t, int ground_y) {
  const Rgb trunk = bark(t);
  const uint8_t wood = pic.add(trunk);
  const uint8_t leaves = pic.add(lerp(t.hills[2], t.hills[1], 0.35f));
  const uint8_t light = pic.add(lerp(t.hills[2], t.hills[1], 0.7f));
  const int x0 = pic.width / 2 + kPostOffset, mid = x0 + kPostWidth / 2;
  pic.rect(x0, kPostTop, kPostWidth, ground_y + 8 - kPostTop, wood);
  // The crown: overlapping discs, lit a little on the upper left.
  const struct {
    int dx, dy, r;
  } blobs[] = {{0, -40, 52}, {-44, -18, 36}, {44, -16, 38}, {-22, -70, 34}, {26, -72, 32}};
  for (const auto& b : blobs) {
    const int cx = mid + b.dx, cy = kPostTop + b.dy;
    for (int y = std::max(0, cy - b.r); y <= std::min(kLayoutHeight - 1, cy + b.r); ++y) {
      const int half = static_cast<int>(std::sqrt(static_cast<float>(b.r * b.r - (y - cy) * (y - cy))));
      uint8_t* row = &pic.index[static_cast<size_t>(y) * pic.width];
      for (int x = std::max(0, cx - half); x <= std::min(pic.width - 1, cx + half); ++x) {
        const int lx = x - (cx - b.r / 3), ly = y - (cy - b.r / 3);
        row[x] = lx * lx + ly * ly < b.r * b.r / 4 ? light : leaves;
      }
    }
  }
}

// Layer i (2..4): a ridge across the picture, solid below it; the front
// layer also holds the tree that shows its parallax.
void hill_layer(Indexed& pic, const Theme& t, int i) {
  const int w = kLayerWidth[i];
  pic.reset(w, kLayoutHeight);
  const uint8_t fill = pic.add(t.hills[i - 2]);
  const uint8_t rim = pic.add(lerp(t.hills[i - 2], Rgb{250, 250, 240}, 0.3f));
  const float base = 420.0f + 110.0f * static_cast<float>(i - 2);
  const float amp = 60.0f - 15.0f * static_cast<float>(i - 2);
  const float freq = 0.006f + 0.004f * static_cast<float>(i - 2);
  constexpr int kRim = 3;
  std::vector<int> top(static_cast<size_t>(w));
  for (int x = 0; x < w; ++x)
    top[static_cast<size_t>(x)] =
        static_cast<int>(base + amp * std::sin(static_cast<float>(x) * freq + static_cast<float>(t.number + i)));
  const int lowest = *std::max_element(top.begin(), top.end()) + kRim;
  // Below the lowest dip every row is solid; above it each column starts at
  // its own ridge.
  for (int y = std::max(lowest, 0); y < kLayoutHeight; ++y)
    std::memset(&pic.index[static_cast<size_t>(y) * w], fill, static_cast<size_t>(w));
  uint8_t* const base_row = pic.index.data();
  const int* const ridge = top.data();
  for (int x = 0; x < w; ++x) {
    const int from = std::max(ridge[x], 0), to = std::min(lowest, kLayoutHeight);
    uint8_t* p = base_row + static_cast<size_t>(from) * w + x;
    for (int y = from; y < to; ++y, p += w) *p = y - ridge[x] < kRim ? rim : fill;
  }
  if (i == 4) tree(pic, t, ridge[w / 2 + kPostOffset + kPostWidth / 2]);
}

// The sky as layer 1: rows in bands of one palette entry each.
void sky_layer(Indexed& pic, const Theme& t) {
  pic.reset(kLayoutWidth, kLayoutHeight);
  constexpr int kBands = 15;
  for (int k = 0; k < kBands; ++k) pic.add(sky_at(t, k * kLayoutHeight / kBands));
  for (int y = 0; y < kLayoutHeight; ++y) {
    uint8_t* row = &pic.index[static_cast<size_t>(y) * kLayoutWidth];
    std::memset(row, 1 + y * kBands / kLayoutHeight, kLayoutWidth);
  }
}

void sky_rgb(std::vector<uint8_t>& rgb, const Theme& t, int w, int h) {
  for (int y = 0; y < h; ++y) fill_row(rgb, w, y, sky_at(t, y));
}

// The full picture: the sky over flat ground in the front layers' colours.
void full_rgb(std::vector<uint8_t>& rgb, const Theme& t) {
  sky_rgb(rgb, t, kLayoutWidth, kFullGroundTop);
  const Rgb near = t.layers >= 3 ? t.hills[t.layers - 2] : t.hills[0];
  for (int y = kFullGroundTop; y < kLayoutHeight; ++y)
    fill_row(rgb, kLayoutWidth, y,
             lerp(t.hills[0], near, static_cast<float>(y - kFullGroundTop) / (kLayoutHeight - kFullGroundTop)));
}

// The flash of background 4: light falling from its handle at the top
// right, in rings of rising strength toward the handle.
void light_picture(Indexed& pic) {
  pic.reset(kLightWidth, kLightHeight);
  constexpr int kLevels = 15;
  for (int k = 1; k <= kLevels; ++k) pic.add(Rgb{230, 235, 255}, static_cast<uint8_t>(255 * k / kLevels));
  const float r2 = 1100.0f * 1100.0f;
  for (int y = 0; y < kLightHeight; ++y) {
    uint8_t* row = &pic.index[static_cast<size_t>(y) * kLightWidth];
    const float dy2 = static_cast<float>(y) * static_cast<float>(y);
    for (int j = 0; j < kLevels; ++j) {
      const float reach2 = (1.0f - static_cast<float>(j) / kLevels) * r2 - dy2;
      if (reach2 <= 0) break;
      const int reach = static_cast<int>(std::sqrt(reach2));
      const int x0 = std::max(0, kLightHandleX - reach), x1 = std::min(kLightWidth, kLightHandleX + reach + 1);
      std::fill(row + x0, row + x1, static_cast<uint8_t>(1 + j));
    }
  }
}

}  // namespace

PostRgb post_colour(int background) {
  for (const Theme& t : kThemes)
    if (t.number == background) {
      const Rgb c = bark(t);
      return {c.r, c.g, c.b};
    }
  return {0, 0, 0};
}

bool write_backgrounds(const fs::path& data) {
  Indexed pic(static_cast<size_t>(kLayerWidth[4]) * kLayoutHeight);
  std::vector<uint8_t> rgb(static_cast<size_t>(kLayoutWidth) * kLayoutHeight * 3);
  for (const Theme& t : kThemes) {
    const fs::path folder = data / "bg" / ("bg" + std::to_string(t.number));
    // Background 5 keeps its sky as a JPEG, the others as PNG.
    if (t.number == 5) {
      sky_rgb(rgb, t, kLayoutWidth, kLayoutHeight);
      if (!write_jpeg(folder / "1.jpg", kLayoutWidth, kLayoutHeight, rgb, kFlatJpeg)) return false;
    } else {
      sky_layer(pic, t);
      if (!write_indexed_png(folder / "1.png", pic)) return false;
    }
    for (int i = 2; i <= t.layers; ++i) {
      hill_layer(pic, t, i);
      if (!write_indexed_png(folder / (std::to_string(i) + ".png"), pic)) return false;
    }
    full_rgb(rgb, t);
    if (!write_jpeg(folder / "full.jpg", kLayoutWidth, kLayoutHeight, rgb, kFlatJpeg)) return false;
  }
  // A stray JPEG beside layer 2 of background 2: the PNG is the one taken.
  sky_rgb(rgb, kThemes[2], kDecoySize, kDecoySize);
  if (!write_jpeg(data / "bg" / "bg2" / "2.jpg", kDecoySize, kDecoySize, rgb, kFlatJpeg)) return false;
  light_picture(pic);
  return write_indexed_png(data / "bg" / "bg4" / "light.png", pic);
}

}  // namespace sampledata
