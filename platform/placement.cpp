#include "platform/placement.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Exact values at the quarter turns, so those draws stay pixel-exact.
void SinCos(double degrees, double& s, double& c) {
  const double turns = std::fmod(degrees, 360.0);
  if (std::fmod(turns, 90.0) == 0.0) {
    int q = static_cast<int>(turns / 90.0);
    q = ((q % 4) + 4) % 4;
    static const double kS[4] = {0, 1, 0, -1};
    static const double kC[4] = {1, 0, -1, 0};
    s = kS[q];
    c = kC[q];
    return;
  }
  const double r = degrees * kPi / 180.0;
  s = std::sin(r);
  c = std::cos(r);
}

}  // namespace

Placement PlaceFrame(int frame_w, int frame_h, float handle_x, float handle_y, float x, float y,
                     float scale_x, float scale_y, float rotation, float factor_x, float factor_y) {
  Placement p;
  p.flip_x = scale_x < 0;
  p.flip_y = scale_y < 0;
  const double ax = std::fabs(static_cast<double>(scale_x));
  const double ay = std::fabs(static_cast<double>(scale_y));
  const double fx = factor_x, fy = factor_y;

  double s, c;
  SinCos(rotation, s, c);
  // The frame's axes on the target: rotate, then stretch each target axis.
  // With unequal factors a turned frame would shear; it is drawn as the
  // nearest rotated rectangle instead (the u axis exact, v at a right angle).
  const double ux = fx * c * ax, uy = fy * s * ax;
  const double vx = -fx * s * ay, vy = fy * c * ay;
  const double ku = std::sqrt(ux * ux + uy * uy);
  const double kv = std::sqrt(vx * vx + vy * vy);
  double angle = 0;
  if (s != 0.0 || c < 0.0) {
    angle = (s == 0.0) ? 180.0 : (c == 0.0 ? (s > 0 ? 90.0 : -90.0) : std::atan2(uy, ux) * 180.0 / kPi);
  }

  // Handle inside the (possibly mirrored) texture.
  const double hx = p.flip_x ? frame_w - handle_x : handle_x;
  const double hy = p.flip_y ? frame_h - handle_y : handle_y;
  p.w = static_cast<float>(ku * frame_w);
  p.h = static_cast<float>(kv * frame_h);
  p.cx = static_cast<float>(ku * hx);
  p.cy = static_cast<float>(kv * hy);
  p.x = static_cast<float>(x * fx - p.cx);
  p.y = static_cast<float>(y * fy - p.cy);
  p.angle = angle;
  return p;
}

FrameMap InvertPlacement(const Placement& p, int frame_w, int frame_h) {
  FrameMap m;
  if (!(p.w > 0) || !(p.h > 0) || frame_w <= 0 || frame_h <= 0) return m;
  double s, c;
  SinCos(p.angle, s, c);
  // Undo the turn about the centre, then the stretch, then the mirror.
  const double ox = p.x + p.cx, oy = p.y + p.cy;
  const double ku = frame_w / static_cast<double>(p.w), kv = frame_h / static_cast<double>(p.h);
  m.u_x = ku * c;
  m.u_y = ku * s;
  m.u_0 = ku * (p.cx - c * ox - s * oy);
  m.v_x = -kv * s;
  m.v_y = kv * c;
  m.v_0 = kv * (p.cy + s * ox - c * oy);
  if (p.flip_x) {
    m.u_x = -m.u_x;
    m.u_y = -m.u_y;
    m.u_0 = frame_w - m.u_0;
  }
  if (p.flip_y) {
    m.v_x = -m.v_x;
    m.v_y = -m.v_y;
    m.v_0 = frame_h - m.v_0;
  }
  m.width = frame_w;
  m.height = frame_h;
  return m;
}

void PlacementBounds(const Placement& p, float& x0, float& y0, float& x1, float& y1) {
  double s, c;
  SinCos(p.angle, s, c);
  const double ox = p.x + p.cx, oy = p.y + p.cy;
  const double cxs[4] = {-p.cx, p.w - p.cx, p.w - p.cx, -p.cx};
  const double cys[4] = {-p.cy, -p.cy, p.h - p.cy, p.h - p.cy};
  double lo_x = 1e30, lo_y = 1e30, hi_x = -1e30, hi_y = -1e30;
  for (int i = 0; i < 4; ++i) {
    const double tx = ox + c * cxs[i] - s * cys[i];
    const double ty = oy + s * cxs[i] + c * cys[i];
    lo_x = std::min(lo_x, tx);
    hi_x = std::max(hi_x, tx);
    lo_y = std::min(lo_y, ty);
    hi_y = std::max(hi_y, ty);
  }
  x0 = static_cast<float>(lo_x);
  y0 = static_cast<float>(lo_y);
  x1 = static_cast<float>(hi_x);
  y1 = static_cast<float>(hi_y);
}
