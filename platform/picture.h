// Inside the platform layer only: what a loaded picture holds.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/blit.h"
#include "platform/image.h"

// The frame smoothed to another size, for drawing in software.
struct ScaledFrame {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xAARRGGBB
  Coverage cover;
  bool measured = false;  // cover is the whole copy until then
  unsigned used = 0;      // when last drawn
};

struct PictureFrame {
  std::vector<uint32_t> rgba;   // 0xAARRGGBB, row by row
  std::vector<uint8_t> solid;   // 1 where alpha >= 128 (the overlap test)
  bool opaque = false;          // every alpha 255
  // Measured when the frame is cut. A blended one-to-one copy of what lies
  // outside the box of visible pixels would leave the pixels as they are, and
  // at full alpha the fully opaque rows are copied, which gives the blend's.
  Coverage cover;
  SDL_Texture* texture = nullptr;  // made on first draw
  std::vector<ScaledFrame> scaled;  // the sizes last drawn at (software)
  unsigned generation = 0;      // renderer the texture belongs to
};

struct PlatformImage {
  int width = 0, height = 0;  // one frame
  float handle_x = 0, handle_y = 0;
  bool filtered = true;
  std::vector<PictureFrame> frames;
  ~PlatformImage();  // releases the textures (graphics.cpp)
};

// The frame's texture on the current renderer, made when missing; nullptr
// when no display is open.
SDL_Texture* FrameTexture(PlatformImage& image, int frame);
