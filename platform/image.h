// Pictures: loading, cells, handles and the pixel-exact overlap test.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "platform/text.h"

struct PlatformImage;
// Dropping the last reference releases the picture.
using TImage = std::shared_ptr<PlatformImage>;

// flags -1: masked (black transparent without an alpha channel) and filtered.
constexpr int MASKEDIMAGE = 2, FILTEREDIMAGE = 4;
TImage LoadImage(const Text& path, int flags = -1);
TImage LoadAnimImage(const Text& path, int cell_w, int cell_h, int first, int count, int flags = -1);
// Starts decoding these picture files side by side; a later LoadImage or
// LoadAnimImage of the same path (as written here, black masked as flags -1
// ask) takes their pixels,
// waiting for them if need be, instead of decoding the file again.
void DecodeAhead(const std::vector<Text>& paths);
// Drops what was decoded ahead and never taken.
void DropDecodedAhead();
// For the pictures this thread loads from now on.
void SetAutoMidHandle(int on);
int GetAutoMidHandle();
void SetImageHandle(const TImage& image, float x, float y);
float ImageHandleX(const TImage& image);
float ImageHandleY(const TImage& image);
int ImageWidth(const TImage& image);
int ImageHeight(const TImage& image);
int ImageFrames(const TImage& image);
int ImagesCollide(const TImage& a, float ax, float ay, int aframe,
                  const TImage& b, float bx, float by, int bframe);

// Decoded RGBA pixels (tests and the window icon).
struct Pixels {
  int width = 0, height = 0;
  bool has_alpha = false;
  std::vector<uint32_t> rgba;  // 0xAARRGGBB
};
bool DecodePictureFile(const Text& path, Pixels& out);
// mask_black makes black transparent in a picture without an alpha channel,
// as LoadImage's masked flag does, in the same pass.
bool DecodePictureBytes(const std::vector<uint8_t>& bytes, Pixels& out, bool mask_black = false);
