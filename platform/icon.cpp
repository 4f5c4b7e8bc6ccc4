// The window icon's file: the first picture of an .ico file as pixels.
#include "platform/icon.h"

#include <algorithm>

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
  if (bits != 32 && bits != 24) return false;
  if (compression != 0 && !(compression == 3 && bits == 32)) return false;
  if (colours_used > 256) return false;

  uint64_t data = header + static_cast<uint64_t>(colours_used) * 4;
  if (compression == 3 && header == 40) data += 12;  // the three colour masks
  const uint64_t stride = bits == 32 ? static_cast<uint64_t>(width) * 4
                                     : (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t(3);
  const uint64_t mask_stride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  const uint64_t colour_end = data + stride * height;
  if (colour_end > size) return false;
  const bool has_mask = colour_end + mask_stride * height <= size;

  out.width = width;
  out.height = height;
  out.has_alpha = true;
  out.rgba.assign(static_cast<size_t>(width) * height, 0);
  bool any_alpha = false;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = off + data + stride * static_cast<uint64_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t a = 255, r, g, bl;
      if (bits == 32) {
        const size_t p = row + static_cast<size_t>(x) * 4;
        bl = b[p]; g = b[p + 1]; r = b[p + 2]; a = b[p + 3];
        if (a) any_alpha = true;
      } else {
        const size_t p = row + static_cast<size_t>(x) * 3;
        bl = b[p]; g = b[p + 1]; r = b[p + 2];
      }
      out.rgba[static_cast<size_t>(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
  }
  // 24-bit pictures, and 32-bit ones whose alpha is all zero, take the AND mask.
  if (bits == 24 || !any_alpha) {
    for (int32_t y = 0; y < height; ++y) {
      const size_t row = off + colour_end + mask_stride * static_cast<uint64_t>(height - 1 - y);
      for (int32_t x = 0; x < width; ++x) {
        const bool transparent = has_mask && (b[row + x / 8] & (0x80 >> (x % 8)));
        uint32_t& px = out.rgba[static_cast<size_t>(y) * width + x];
        px = (px & 0x00FFFFFF) | (transparent ? 0u : 0xFF000000u);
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

