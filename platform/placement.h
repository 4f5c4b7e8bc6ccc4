// Inside the platform layer only: where a frame lands under the drawing
// state. Drawing and the overlap test both use this, so a collision is
// reported exactly where the pixels are drawn.
#pragma once

struct Placement {
  float x = 0, y = 0, w = 0, h = 0;  // destination rectangle before rotation
  float cx = 0, cy = 0;              // centre of rotation, inside that rectangle
  double angle = 0;                  // degrees, clockwise on the screen
  bool flip_x = false, flip_y = false;
};

// The frame's handle goes to (x, y); the frame is scaled (negative mirrors)
// and turned clockwise about it, then each axis is stretched by its factor
// (the virtual resolution; 1 for layout units).
Placement PlaceFrame(int frame_w, int frame_h, float handle_x, float handle_y, float x, float y,
                     float scale_x, float scale_y, float rotation, float factor_x, float factor_y);

// The way back: target point -> frame pixel coordinates, as one affine map.
struct FrameMap {
  double u_x = 0, u_y = 0, u_0 = 0;
  double v_x = 0, v_y = 0, v_0 = 0;
  int width = 0, height = 0;  // frame size; an empty map covers nothing
};
FrameMap InvertPlacement(const Placement& p, int frame_w, int frame_h);

// Axis-aligned box around the placed (possibly rotated) frame.
void PlacementBounds(const Placement& p, float& x0, float& y0, float& x1, float& y1);
