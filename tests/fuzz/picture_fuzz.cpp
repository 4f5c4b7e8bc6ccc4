// Pictures (PNG, JPEG) as the game loads them, whole and cut into cells.
#include "platform/image.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::put("picture.png", data, size);
  SetAutoMidHandle(static_cast<int>(size & 1));
  const TImage image = LoadImage(U"picture.png", -1);
  if (!image) return 0;
  const int w = ImageWidth(image), h = ImageHeight(image);
  fuzz::check(w >= 1 && h >= 1 && w <= 16384 && h <= 16384, "a picture within the size bound");
  fuzz::check(static_cast<long long>(w) * h <= 16LL * 1024 * 1024, "a picture within the pixel bound");
  fuzz::check(ImageFrames(image) == 1, "one frame");

  // Cells of a size the last byte picks: all of them load, one more does not.
  const int cw = w / (1 + data[size - 1] % 4), ch = h / (1 + (data[size - 1] / 4) % 4);
  if (cw < 1 || ch < 1) return 0;
  const int count = (w / cw) * (h / ch);
  const TImage cells = LoadAnimImage(U"picture.png", cw, ch, 0, count, -1);
  fuzz::check(cells && ImageFrames(cells) == count && ImageWidth(cells) == cw && ImageHeight(cells) == ch,
              "every cell of a loaded picture");
  fuzz::check(!LoadAnimImage(U"picture.png", cw, ch, 0, count + 1, -1), "no cell past the picture");
  return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Mostly with the checksums made right; now and then as mutated.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  if (seed % 8 != 0) fuzz::fix_png_crcs(data, size);
  return size;
}
