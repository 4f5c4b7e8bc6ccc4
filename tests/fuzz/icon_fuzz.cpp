// The window icon file (an ICO holding a DIB or a PNG).
#include <vector>

#include "platform/image.h"
#include "platform/icon.h"
#include "platform/system.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::put("icon32.ico", data, size);
  SetWindowIconFromFile(U"icon32.ico", nullptr);  // without a window it only reads and decodes
  Pixels px;
  if (DecodeIconBytes(std::vector<uint8_t>(data, data + size), px)) {
    fuzz::check(px.width >= 1 && px.height >= 1, "an icon of at least one pixel");
    fuzz::check(px.rgba.size() == static_cast<size_t>(px.width) * px.height, "every pixel of the icon");
  }
  return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Mostly with the checksums made right; now and then as mutated.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  if (seed % 8 != 0) fuzz::fix_png_crcs(data, size);
  return size;
}
