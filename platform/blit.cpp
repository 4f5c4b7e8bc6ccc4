#include "platform/blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// SDL uses two sets of sums. Blending without modulation (its per-pixel
// alpha blitter): alpha 0 keeps the pixel, 255 copies it, otherwise
// (s * a >> 8) + (d * (255 - a) >> 8). Anything modulated, and every add,
// (its generated blitters): s := s * mod / 255 for each channel and alpha,
// then for blend and add s := s * a / 255, and d := s + (255 - a) * d / 255
// or d := min(255, s + d). Both are reproduced exactly, four pixels at a time.

namespace {

inline uint32_t Div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }  // exact for x <= 65025

inline uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 255; }

uint32_t PlainBlendPixel(uint32_t s, uint32_t d) {
  const uint32_t a = s >> 24;
  if (a == 0) return d;
  if (a == 255) return s;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= (((Channel(s, shift) * a) >> 8) + ((Channel(d, shift) * (255 - a)) >> 8)) << shift;
  return out;
}

uint32_t ModPixel(BlitOp op, const uint32_t m[4], uint32_t s, uint32_t d) {
  const uint32_t a = Div255((s >> 24) * m[3]);
  uint32_t out = a << 24;
  for (int c = 0, shift = 0; c < 3; ++c, shift += 8) {
    uint32_t v = Div255(Channel(s, shift) * m[c]);
    if (op != BlitOp::kCopy) {
      v = Div255(v * a);
      v = op == BlitOp::kBlend ? v + Div255((255 - a) * Channel(d, shift))
                               : std::min<uint32_t>(255, v + Channel(d, shift));
    }
    out |= v << shift;
  }
  return out;
}

#if defined(__SSE2__)

inline __m128i Div255(__m128i x) {
  const __m128i one = _mm_set1_epi16(1);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
}

// The alpha lane of each pixel copied into its four lanes.
inline __m128i SpreadAlpha(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i PlainBlend2(__m128i s, __m128i d) {
  const __m128i full = _mm_set1_epi16(255);
  const __m128i a = SpreadAlpha(s);
  const __m128i mixed = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s, a), 8),
                                      _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), 8));
  const __m128i is_full = _mm_cmpeq_epi16(a, full);
  const __m128i is_clear = _mm_cmpeq_epi16(a, _mm_setzero_si128());
  const __m128i keep_mixed = _mm_andnot_si128(_mm_or_si128(is_full, is_clear), mixed);
  return _mm_or_si128(keep_mixed, _mm_or_si128(_mm_and_si128(is_full, s), _mm_and_si128(is_clear, d)));
}

template <BlitOp op>
inline __m128i Mod2(__m128i s, __m128i d, __m128i mod) {
  const __m128i v = Div255(_mm_mullo_epi16(s, mod));
  if (op == BlitOp::kCopy) return v;
  const __m128i a = SpreadAlpha(v);
  const __m128i p = Div255(_mm_mullo_epi16(v, a));
  if (op == BlitOp::kAdd) return _mm_add_epi16(p, d);  // saturated by the pack
  return _mm_add_epi16(p, Div255(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), a), d)));
}

// Four pixels, modulated.
template <BlitOp op>
inline void Mod4(const uint32_t* src, uint32_t* dst, __m128i mod) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  if (op != BlitOp::kCopy && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xFFFF) return;
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  const __m128i lo = Mod2<op>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), mod);
  const __m128i hi = Mod2<op>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), mod);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
}

inline void PlainBlend4(const uint32_t* src, uint32_t* dst) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i alpha = _mm_srli_epi32(s, 24);
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) return;
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), s);
    return;
  }
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
  const __m128i lo = PlainBlend2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
  const __m128i hi = PlainBlend2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
}

// A row four pixels at a time; the last one to three go through a padded
// group (clear source pixels, which the kernels leave alone or copy as such).
template <class Four>
void Rows(const uint32_t* src, uint32_t* dst, int n, Four four) {
  int i = 0;
  for (; i + 4 <= n; i += 4) four(src + i, dst + i);
  if (i == n) return;
  uint32_t s[4] = {0, 0, 0, 0}, d[4] = {0, 0, 0, 0};
  const int left = n - i;
  std::memcpy(s, src + i, static_cast<size_t>(left) * 4);
  std::memcpy(d, dst + i, static_cast<size_t>(left) * 4);
  four(s, d);
  std::memcpy(dst + i, d, static_cast<size_t>(left) * 4);
}

template <BlitOp op>
int ModRows(const uint32_t* src, uint32_t* dst, int n, const uint32_t m[4]) {
  const short b = static_cast<short>(m[0]), g = static_cast<short>(m[1]), r = static_cast<short>(m[2]),
              a = static_cast<short>(m[3]);
  const __m128i mod = _mm_setr_epi16(b, g, r, a, b, g, r, a);
  Rows(src, dst, n, [mod](const uint32_t* s, uint32_t* d) { Mod4<op>(s, d, mod); });
  return n;
}

int PlainBlendRows(const uint32_t* src, uint32_t* dst, int n) {
  Rows(src, dst, n, [](const uint32_t* s, uint32_t* d) { PlainBlend4(s, d); });
  return n;
}

#else

template <BlitOp op>
int ModRows(const uint32_t*, uint32_t*, int, const uint32_t*) {
  return 0;
}
int PlainBlendRows(const uint32_t*, uint32_t*, int) { return 0; }

#endif

}  // namespace

void BlitRowPortable(BlitOp op, BlitMod mod, const uint32_t* src, uint32_t* dst, int n) {
  const uint32_t m[4] = {mod.b, mod.g, mod.r, mod.a};  // in channel order from the low byte
  const bool plain = mod.none() && op != BlitOp::kAdd;
  for (int i = 0; i < n; ++i) {
    if (plain)
      dst[i] = op == BlitOp::kCopy ? src[i] : PlainBlendPixel(src[i], dst[i]);
    else
      dst[i] = ModPixel(op, m, src[i], dst[i]);
  }
}

void BlitRow(BlitOp op, BlitMod mod, const uint32_t* src, uint32_t* dst, int n) {
  if (n <= 0) return;
  if (mod.none() && op == BlitOp::kCopy) {
    std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(uint32_t));
    return;
  }
  const uint32_t m[4] = {mod.b, mod.g, mod.r, mod.a};
  int done = 0;
  if (mod.none() && op == BlitOp::kBlend)
    done = PlainBlendRows(src, dst, n);
  else if (op == BlitOp::kCopy)
    done = ModRows<BlitOp::kCopy>(src, dst, n, m);
  else if (op == BlitOp::kBlend)
    done = ModRows<BlitOp::kBlend>(src, dst, n, m);
  else
    done = ModRows<BlitOp::kAdd>(src, dst, n, m);
  if (done < n) BlitRowPortable(op, mod, src + done, dst + done, n - done);
}

Coverage Measure(const uint32_t* px, int w, int h, uint8_t* solid) {
  Coverage c;
  int x0 = w, y0 = h, x1 = 0, y1 = 0, run_start = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = px + static_cast<size_t>(y) * w;
    if (solid) {
      uint8_t* mask = solid + static_cast<size_t>(y) * w;
      for (int x = 0; x < w; ++x) mask[x] = (row[x] >> 24) >= 128 ? 1 : 0;
    }
    bool opaque = true;
    for (int x = 0; x < w; ++x) {
      const uint32_t a = row[x] >> 24;
      opaque = opaque && a == 255;
      if (a != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
      }
    }
    if (!opaque) {
      run_start = y + 1;
    } else if (y + 1 - run_start > c.opaque_y1 - c.opaque_y0) {
      c.opaque_y0 = run_start;
      c.opaque_y1 = y + 1;
    }
  }
  if (x1 > x0) {
    c.seen_x0 = x0;
    c.seen_y0 = y0;
    c.seen_x1 = x1;
    c.seen_y1 = y1;
  }
  return c;
}

constexpr int kAhead = 3;  // rows

void Prefetch(const uint32_t* row, int n) {
  // Short rows far apart in the back buffer: ask for them before they are needed.
  for (int i = 0; i < n; i += 16) __builtin_prefetch(row + i, 1);
  __builtin_prefetch(row + n - 1, 1);
}

void BlitPicture(const BlitTarget& t, const uint32_t* src, int w, int h, const Coverage& cover, int x, int y, BlitOp op,
                 BlitMod mod) {
  // Source columns and rows to draw.
  int sx0 = 0, sy0 = 0, sx1 = w, sy1 = h;
  if (op != BlitOp::kCopy) {  // a clear pixel blends or adds nothing
    sx0 = cover.seen_x0;
    sy0 = cover.seen_y0;
    sx1 = cover.seen_x1;
    sy1 = cover.seen_y1;
  }
  sx0 = std::max(sx0, t.clip_x0 - x);
  sy0 = std::max(sy0, t.clip_y0 - y);
  sx1 = std::min(sx1, t.clip_x1 - x);
  sy1 = std::min(sy1, t.clip_y1 - y);
  if (sx1 <= sx0 || sy1 <= sy0) return;
  const int n = sx1 - sx0;
  // At full alpha an opaque row blends to the picture's own (modulated) pixels.
  const bool bands = op == BlitOp::kBlend && mod.a == 255;
  const BlitMod colour_only{mod.r, mod.g, mod.b, 255};
  for (int sy = sy0; sy < sy1; ++sy) {
    const uint32_t* s = src + static_cast<size_t>(sy) * w + sx0;
    uint32_t* d = t.pixels + static_cast<std::ptrdiff_t>(y + sy) * t.pitch + (x + sx0);
    if (sy + kAhead < sy1) Prefetch(d + kAhead * t.pitch, n);
    if (bands && sy >= cover.opaque_y0 && sy < cover.opaque_y1)
      BlitRow(BlitOp::kCopy, colour_only, s, d, n);
    else
      BlitRow(op, mod, s, d, n);
  }
}
