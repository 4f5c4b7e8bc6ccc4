#include "platform/blit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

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

Coverage Measure(const uint32_t* px, int w, int h, int pitch, uint8_t* solid) {
  Coverage c;
  int x0 = w, y0 = h, x1 = 0, y1 = 0, run_start = 0;
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = px + static_cast<size_t>(y) * pitch;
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

void BlitPicture(const BlitTarget& t, const uint32_t* src, int src_pitch, int w, int h, const Coverage& cover, int x,
                 int y, BlitOp op, BlitMod mod) {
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
    const uint32_t* s = src + static_cast<size_t>(sy) * src_pitch + sx0;
    uint32_t* d = t.pixels + static_cast<std::ptrdiff_t>(y + sy) * t.pitch + (x + sx0);
    if (sy + kAhead < sy1) Prefetch(d + kAhead * t.pitch, n);
    if (bands && sy >= cover.opaque_y0 && sy < cover.opaque_y1)
      BlitRow(BlitOp::kCopy, colour_only, s, d, n);
    else
      BlitRow(op, mod, s, d, n);
  }
}

namespace {

// The run of map entries that fall on source pixels a..b-1 (the map runs
// one way or the other): from..to-1, empty when to <= from.
void RunOn(const std::vector<int>& map, int a, int b, int& from, int& to) {
  const int m = static_cast<int>(map.size());
  from = 0;
  while (from < m && (map[static_cast<size_t>(from)] < a || map[static_cast<size_t>(from)] >= b)) ++from;
  to = from;
  while (to < m && map[static_cast<size_t>(to)] >= a && map[static_cast<size_t>(to)] < b) ++to;
}

// SDL's nearest stretch of n source pixels to m: a 16.16 step from the
// middle of the first one.
void NearestMap(int n, int m, bool mirrored, std::vector<int>& map) {
  map.resize(static_cast<size_t>(m));
  const uint32_t step = n == m ? 1u << 16 : (static_cast<uint32_t>(n) << 16) / static_cast<uint32_t>(m);
  uint32_t pos = n == m ? 0 : step / 2;
  for (int i = 0; i < m; ++i, pos += step) map[static_cast<size_t>(mirrored ? m - 1 - i : i)] = static_cast<int>(pos >> 16);
}

// Narrows lo..hi to the steps k at which start + k * step, a 16.16
// position, lies on one of the pixels a..b-1 (as the turn steps it).
// inverse is 1 / step: the ends are estimated with it, then made exact.
void StepsWithin(int start, int step, double inverse, int a, int b, int& lo, int& hi) {
  const int64_t first = (static_cast<int64_t>(a) << 16) - start;     // k * step >= first
  const int64_t last = (static_cast<int64_t>(b) << 16) - 1 - start;  // k * step <= last
  if (step == 0) {
    if (first > 0 || last < 0) hi = lo - 1;
    return;
  }
  const int64_t s = step;
  // Past the start from `from` on (true from some k up), before the end up to `to`.
  auto past_start = [&](int64_t k) { return s > 0 ? k * s >= first : k * s <= last; };
  auto before_end = [&](int64_t k) { return s > 0 ? k * s <= last : k * s >= first; };
  int64_t from = static_cast<int64_t>(std::ceil(static_cast<double>(s > 0 ? first : last) * inverse));
  int64_t to = static_cast<int64_t>(std::floor(static_cast<double>(s > 0 ? last : first) * inverse));
  while (!past_start(from)) ++from;
  while (past_start(from - 1)) --from;
  while (!before_end(to)) --to;
  while (before_end(to + 1)) ++to;
  lo = static_cast<int>(std::max<int64_t>(lo, from));
  hi = static_cast<int>(std::min<int64_t>(hi, to));
}

}  // namespace

void BlitTurned(const BlitTarget& t, const uint32_t* src, int src_pitch, int src_w, int src_h, const Coverage& cover,
                const TurnPlacement& p, BlitOp op, BlitMod mod) {
  const int w = p.w, h = p.h;
  if (w <= 0 || h <= 0 || src_w <= 0 || src_h <= 0) return;
  // Drawing runs on the main thread only; these keep their room between draws.
  static std::vector<int> cols, rows;
  static std::vector<uint32_t> line;
  // A mirror reverses the stretched picture, so it is folded into the maps.
  NearestMap(src_w, w, p.flip_x, cols);
  NearestMap(src_h, h, p.flip_y, rows);
  // Only the stretched pixels from the source's seen box can change anything.
  int u0, u1, v0, v1;
  RunOn(cols, cover.seen_x0, cover.seen_x1, u0, u1);
  RunOn(rows, cover.seen_y0, cover.seen_y1, v0, v1);
  if (u1 <= u0 || v1 <= v0) return;
  for (int& r : rows) r *= src_pitch;

  // The box the turned rectangle covers, from its corner pixels' centres.
  const double rad = p.angle * (3.14159265358979323846 / 180.0);
  const double sn = std::sin(rad), cs = std::cos(rad);
  const double cx = p.cx, cy = p.cy;
  double lo_x = 1e300, hi_x = -1e300, lo_y = 1e300, hi_y = -1e300;
  for (int i = 0; i < 4; ++i) {
    const double dx = ((i == 1 || i == 2) ? w - 0.5 : 0.5) - cx, dy = (i >= 2 ? h - 0.5 : 0.5) - cy;
    const double tx = dx * cs - dy * sn + cx, ty = dx * sn + dy * cs + cy;
    lo_x = std::min(lo_x, tx);
    hi_x = std::max(hi_x, tx);
    lo_y = std::min(lo_y, ty);
    hi_y = std::max(hi_y, ty);
  }
  const int box_x = static_cast<int>(std::floor(lo_x)), box_y = static_cast<int>(std::floor(lo_y));
  int box_w = static_cast<int>(std::ceil(hi_x)) - box_x, box_h = static_cast<int>(std::ceil(hi_y)) - box_y;
  const int quarter = static_cast<int>(p.angle / 90);
  const bool square = quarter == p.angle / 90;  // a quarter turn: the pixels are moved, not sampled
  const int q = ((quarter % 4) + 4) % 4;
  if (square) {
    box_w = (q & 1) ? h : w;
    box_h = (q & 1) ? w : h;
  }
  // Otherwise the way back from the target, turned the other way.
  const int isin = static_cast<int>(-sn * 65536.0), icos = static_cast<int>(cs * 65536.0);
  const int icx = static_cast<int>(cx * 65536.0), icy = static_cast<int>(cy * 65536.0);
  constexpr int kHalf = 1 << 15;
  const double inv_cos = icos ? 1.0 / icos : 0.0, inv_sin = isin ? 1.0 / isin : 0.0;

  const int left = p.x + box_x, top = p.y + box_y;
  int x0 = std::max(0, t.clip_x0 - left), x1 = std::min(box_w, t.clip_x1 - left);
  int y0 = std::max(0, t.clip_y0 - top), y1 = std::min(box_h, t.clip_y1 - top);
  if (square) {
    // The moved pixels of the seen box: columns and rows of the box they go to.
    static const int kAcross[4] = {0, 1, 0, 1};  // whether box columns run along v
    const bool across = kAcross[q] != 0;
    const int a0 = across ? v0 : u0, a1 = across ? v1 : u1, an = across ? h : w;  // along box columns
    const int b0 = across ? u0 : v0, b1 = across ? u1 : v1, bn = across ? w : h;  // along box rows
    const bool col_back = q == 1 || q == 2, row_back = q >= 2;                   // counted from the far end
    x0 = std::max(x0, col_back ? an - a1 : a0);
    x1 = std::min(x1, col_back ? an - a0 : a1);
    y0 = std::max(y0, row_back ? bn - b1 : b0);
    y1 = std::min(y1, row_back ? bn - b0 : b1);
  }
  if (x1 <= x0 || y1 <= y0) return;
  line.resize(static_cast<size_t>(x1 - x0));
  uint32_t* out = line.data();  // from column x0
  // The target's rows lie far apart: ask for them before they are needed.
  for (int y = y0; y < std::min(y1, y0 + kAhead); ++y)
    Prefetch(t.pixels + static_cast<std::ptrdiff_t>(top + y) * t.pitch + left + x0, x1 - x0);
  for (int y = y0; y < y1; ++y) {
    if (y + kAhead < y1)
      Prefetch(t.pixels + static_cast<std::ptrdiff_t>(top + y + kAhead) * t.pitch + left + x0, x1 - x0);
    int first = x0, last = x1 - 1;
    if (square) {
      switch (q) {
        case 0:
          for (int x = x0; x < x1; ++x) out[x - x0] = src[rows[static_cast<size_t>(y)] + cols[static_cast<size_t>(x)]];
          break;
        case 1:
          for (int x = x0; x < x1; ++x)
            out[x - x0] = src[rows[static_cast<size_t>(h - 1 - x)] + cols[static_cast<size_t>(y)]];
          break;
        case 2:
          for (int x = x0; x < x1; ++x)
            out[x - x0] = src[rows[static_cast<size_t>(h - 1 - y)] + cols[static_cast<size_t>(w - 1 - x)]];
          break;
        default:
          for (int x = x0; x < x1; ++x)
            out[x - x0] = src[rows[static_cast<size_t>(x)] + cols[static_cast<size_t>(w - 1 - y)]];
          break;
      }
    } else {
      const double from_x = box_x + 0.5 - cx, from_y = box_y + y + 0.5 - cy;
      const int sx = static_cast<int>((icos * from_x - isin * from_y) + icx - kHalf);
      const int sy = static_cast<int>((isin * from_x + icos * from_y) + icy - kHalf);
      // The columns whose steps land inside the picture, worked out rather
      // than tried one by one.
      int lo = x0, hi = x1 - 1;
      StepsWithin(sx, icos, inv_cos, u0, u1, lo, hi);
      StepsWithin(sy, isin, inv_sin, v0, v1, lo, hi);
      if (lo > hi) continue;
      int u = sx + lo * icos, v = sy + lo * isin;
      for (int x = lo; x <= hi; ++x, u += icos, v += isin)
        out[x - x0] = src[rows[static_cast<size_t>(v >> 16)] + cols[static_cast<size_t>(u >> 16)]];
      first = lo;
      last = hi;
      // Whole groups of four blend quickest; the clear pixels added change nothing.
      while ((last - first + 1) % 4 != 0 && last + 1 < x1) out[++last - x0] = 0;
      while ((last - first + 1) % 4 != 0 && first > x0) out[--first - x0] = 0;
    }
    if (first < 0) continue;
    BlitRow(op, mod, out + (first - x0), t.pixels + static_cast<std::ptrdiff_t>(top + y) * t.pitch + left + first,
            last - first + 1);
  }
}
