// The window icon's file: the first picture of an .ico file as pixels.
#include "platform/icon.h"

#include <algorithm>
#include <bit>

namespace {

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// PNG stores its sizes most significant byte first.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

constexpr int32_t kMaxIconSide = 1024;
constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

// One colour field of a 16- or 32-bit pixel, spread over 0..255 (a 5-bit
// 31 is 255, 16 is 132, as bit replication gives).
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t top = 0;  // the field's largest value
  explicit Field(uint32_t m) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    top = m >> shift;
  }
  uint32_t Of(uint32_t pixel) const {
    if (!top) return 0;
    const uint64_t v = (pixel & mask) >> shift;
    return static_cast<uint32_t>((v * 255 + top / 2) / top);
  }
};

// A DIB as icons store it: the colour rows bottom up, then the AND mask
// (1 = transparent) at one bit a pixel. Every depth an icon may have: 1, 4
// and 8 bits through the palette, 16 bits (5-5-5, or any fields), 24 bits,
// 32 bits with alpha; without alpha (or with an alpha of 0 everywhere) the
// AND mask decides what is seen. Transparent pixels keep their colour.
bool DecodeDib(const std::vector<uint8_t>& b, size_t off, size_t size, Pixels& out) {
  if (size < 40) return false;
  const uint32_t header = U32(b, off);
  if (header < 40 || header > size) return false;
  const int32_t width = static_cast<int32_t>(U32(b, off + 4));
  const int32_t height2 = static_cast<int32_t>(U32(b, off + 8));
  const uint32_t bits = U16(b, off + 14);
  const uint32_t compression = U32(b, off + 16);
  const uint32_t colours_used = U32(b, off + 32);
  // The stored height covers the colour rows and the AND mask below them.
  const int32_t height = height2 / 2;
  if (width <= 0 || width > kMaxIconSide || height <= 0 || height > kMaxIconSide) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (compression != kBiRgb && !(compression == kBiBitfields && (bits == 16 || bits == 32))) return false;

  // The palette (1 to 8 bits) or the colour fields follow the header.
  uint64_t data = header;
  uint32_t r_mask = 0, g_mask = 0, b_mask = 0, a_mask = 0;
  if (compression == kBiBitfields) {
    // Three masks after the plain header, or inside a longer one (which
    // may also give the alpha's).
    if (size < 52) return false;
    if (header == 40) data += 12;
    r_mask = U32(b, off + 40);
    g_mask = U32(b, off + 44);
    b_mask = U32(b, off + 48);
    a_mask = header >= 56 ? U32(b, off + 52) : 0xFF000000u & ~(r_mask | g_mask | b_mask);
    if (bits == 16) a_mask &= 0xFFFF;
  } else if (bits == 16) {
    r_mask = 0x7C00;
    g_mask = 0x03E0;
    b_mask = 0x001F;
  }
  uint32_t palette_size = 0;
  if (bits <= 8) {
    palette_size = colours_used ? colours_used : 1u << bits;
    if (palette_size > 256) return false;
  }
  const uint64_t palette_at = data;
  data += static_cast<uint64_t>(palette_size) * 4;
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  const uint64_t mask_stride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  const uint64_t colour_end = data + stride * height;
  if (colour_end > size) return false;
  const bool has_mask = colour_end + mask_stride * height <= size;

  // The palette as pixels (its fourth byte is not an alpha).
  uint32_t palette[256] = {};
  for (uint32_t i = 0; i < palette_size; ++i) {
    const size_t p = off + palette_at + 4 * static_cast<size_t>(i);
    palette[i] = 0xFF000000u | (static_cast<uint32_t>(b[p + 2]) << 16) | (static_cast<uint32_t>(b[p + 1]) << 8) | b[p];
  }
  const Field red(r_mask), green(g_mask), blue(b_mask), alpha(a_mask);

  out.width = width;
  out.height = height;
  out.has_alpha = true;
  out.rgba.assign(static_cast<size_t>(width) * height, 0);
  bool any_alpha = false;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = off + data + stride * static_cast<uint64_t>(height - 1 - y);
    uint32_t* dst = out.rgba.data() + static_cast<size_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      uint32_t px = 0;
      if (bits <= 8) {
        const size_t bit = static_cast<size_t>(x) * bits;
        const uint32_t index = (b[row + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        px = index < palette_size ? palette[index] : 0xFF000000u;
      } else if (bits == 16 || (bits == 32 && compression == kBiBitfields)) {
        const size_t p = row + static_cast<size_t>(x) * (bits / 8);
        const uint32_t v = bits == 16 ? U16(b, p) : U32(b, p);
        const uint32_t a = a_mask ? alpha.Of(v) : 255;
        if (a_mask && a) any_alpha = true;
        px = (a << 24) | (red.Of(v) << 16) | (green.Of(v) << 8) | blue.Of(v);
      } else {
        const size_t p = row + static_cast<size_t>(x) * (bits / 8);
        const uint32_t a = bits == 32 ? b[p + 3] : 255;
        if (bits == 32 && a) any_alpha = true;
        px = (a << 24) | (static_cast<uint32_t>(b[p + 2]) << 16) | (static_cast<uint32_t>(b[p + 1]) << 8) | b[p];
      }
      dst[x] = px;
    }
  }
  // Pictures without alpha, and 32-bit ones whose alpha is all zero, take the AND mask.
  if (!any_alpha) {
    for (int32_t y = 0; y < height; ++y) {
      const size_t row = off + colour_end + mask_stride * static_cast<uint64_t>(height - 1 - y);
      uint32_t* dst = out.rgba.data() + static_cast<size_t>(y) * width;
      for (int32_t x = 0; x < width; ++x) {
        const bool transparent = has_mask && (b[row + x / 8] & (0x80 >> (x % 8)));
        dst[x] = (dst[x] & 0x00FFFFFF) | (transparent ? 0u : 0xFF000000u);
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeIconBytes(const std::vector<uint8_t>& b, Pixels& out) {
  out = Pixels();
  if (b.size() < 6 + 16) return false;
  if (U16(b, 0) != 0 || U16(b, 2) != 1 || U16(b, 4) < 1) return false;
  const uint64_t size = U32(b, 6 + 8);
  const uint64_t off = U32(b, 6 + 12);
  if (size < 8 || off + size > b.size()) return false;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::equal(kPng, kPng + 8, b.begin() + off)) {
    // An icon is at most as big as a DIB icon may be: the size in the
    // header is looked at before a picture of any size is decoded.
    if (size < 24) return false;
    const uint32_t most = kMaxIconSide;
    if (Be32(b, off + 16) > most || Be32(b, off + 20) > most) return false;
    std::vector<uint8_t> png(b.begin() + off, b.begin() + off + size);
    if (!DecodePictureBytes(png, out)) {
      out = Pixels();
      return false;
    }
    return out.width > 0 && out.height > 0 &&
           out.rgba.size() == static_cast<size_t>(out.width) * out.height;
  }
  if (!DecodeDib(b, static_cast<size_t>(off), static_cast<size_t>(size), out)) {
    out = Pixels();
    return false;
  }
  return true;
}
