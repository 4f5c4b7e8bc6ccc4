// Inside the platform layer only: what a loaded picture holds.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/image.h"

struct PictureFrame {
  std::vector<uint32_t> rgba;   // 0xAARRGGBB, row by row
  std::vector<uint8_t> solid;   // 1 where alpha >= 128 (the overlap test)
  bool opaque = false;          // every alpha 255
  SDL_Texture* texture = nullptr;  // made on first draw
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
