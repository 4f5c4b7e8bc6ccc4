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

// One frame is a view into its picture's pixels: a cell of a sheet keeps no
// copy of its own.
struct PictureFrame {
  const uint32_t* px = nullptr;  // 0xAARRGGBB, its top-left pixel
  int pitch = 0;                 // pixels from one row to the next
  Coverage cover;                // where it shows, and its opaque rows
  bool opaque = false;           // every alpha 255
  // 1 where alpha >= 128, row by row at the frame's width: made by the first
  // overlap test that reads it, since few pictures are ever tested.
  std::vector<uint8_t> solid;
  SDL_Texture* texture = nullptr;   // made on first draw
  std::vector<ScaledFrame> scaled;  // the sizes last drawn at (software)
  unsigned generation = 0;          // renderer the texture belongs to
};

struct PlatformImage {
  int width = 0, height = 0;  // one frame
  float handle_x = 0, handle_y = 0;
  bool filtered = true;
  std::vector<uint32_t> pixels;  // the decoded picture, which the frames view
  std::vector<PictureFrame> frames;
  PlatformImage() = default;
  PlatformImage(const PlatformImage&) = delete;  // the frames point into pixels
  PlatformImage& operator=(const PlatformImage&) = delete;
  ~PlatformImage();  // releases the textures (graphics.cpp)
};

// The pixels DecodeAhead decoded for this path, once, when the load masks
// black as they were (masked): true when there were some to take (decoded
// says whether decoding succeeded).
bool TakeDecodedAhead(const Text& path, bool masked, Pixels& px, bool& decoded);

// The frame's texture on the current renderer, made when missing; nullptr
// when no display is open.
SDL_Texture* FrameTexture(PlatformImage& image, int frame);
