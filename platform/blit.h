// Inside the platform layer only: our own loops for the hot software draws,
// 32-bit pictures (0xAARRGGBB) one to one onto a 32-bit back buffer
// (ARGB8888 or RGB888). Each gives the colour channels SDL's own blits give
// for the same source, destination, blend mode and modulation; the top byte
// of the back buffer is left undefined (it is never shown).
#pragma once
#include <cstdint>
#include <vector>

enum class BlitOp { kCopy, kBlend, kAdd };  // SDL's none, blend and add modes

struct BlitMod {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  bool none() const { return (r & g & b & a) == 255; }
};

void BlitRow(BlitOp op, BlitMod mod, const uint32_t* src, uint32_t* dst, int n);
// The same one pixel at a time, where there are no vector instructions.
void BlitRowPortable(BlitOp op, BlitMod mod, const uint32_t* src, uint32_t* dst, int n);

// Where a picture shows: the box of pixels with alpha above 0 (empty when
// x1 <= x0) and the longest run of fully opaque rows (none when y1 <= y0).
struct Coverage {
  int seen_x0 = 0, seen_y0 = 0, seen_x1 = 0, seen_y1 = 0;
  int opaque_y0 = 0, opaque_y1 = 0;
};
// px: w x h pixels whose rows lie pitch pixels apart. With a mask of w x h
// bytes it marks, in the same pass, the pixels of alpha 128 and more: the
// solid pixels of the overlap test.
Coverage Measure(const uint32_t* px, int w, int h, int pitch, uint8_t* solid = nullptr);

// One picture's pixels one to one at (x, y) of a back buffer, within its
// clip (back-buffer pixels; the caller keeps it inside the buffer). Rows and
// columns that cannot change a pixel are skipped.
struct BlitTarget {
  uint32_t* pixels;
  int pitch;  // in pixels
  int clip_x0, clip_y0, clip_x1, clip_y1;
};
// Starts loading a row of n pixels that is written soon.
void Prefetch(const uint32_t* row, int n);
// src: w x h pixels whose rows lie src_pitch pixels apart.
void BlitPicture(const BlitTarget& target, const uint32_t* src, int src_pitch, int w, int h, const Coverage& cover,
                 int x, int y, BlitOp op, BlitMod mod);

// A turned draw as SDL's software renderer makes it: the picture (src_w x
// src_h, rows src_pitch apart) stretched to w x h by nearest pixels unless it
// has that size already, mirrored, then turned clockwise by angle degrees
// about (cx, cy) of the rectangle (x, y, w, h) and sampled at pixel centres
// in 16.16 steps, with SDL's own rounding throughout; what it covers is
// blended or added within the target's clip (op is kBlend or kAdd). Only
// the source's seen box in cover is read: the rest is clear.
struct TurnPlacement {
  int x = 0, y = 0, w = 0, h = 0;
  float cx = 0, cy = 0;
  double angle = 0;
  bool flip_x = false, flip_y = false;
};
void BlitTurned(const BlitTarget& target, const uint32_t* src, int src_pitch, int src_w, int src_h,
                const Coverage& cover, const TurnPlacement& p, BlitOp op, BlitMod mod);
