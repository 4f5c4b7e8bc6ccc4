// Fixture pictures for the image and drawing tests: PNG files of every
// colour type and JPEG files, written with libpng and libjpeg.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testpics {

// 0xAARRGGBB, row by row.
using Argb = std::vector<uint32_t>;

constexpr uint32_t argb(int r, int g, int b, int a = 255) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// A w x h picture of one colour, and one with a rectangle painted in.
Argb filled(int w, int h, uint32_t colour);
void fill_rect(Argb& pic, int pic_w, int x, int y, int w, int h, uint32_t colour);

// Colour type 6 (RGBA, 8 bits) or 2 (RGB, alpha dropped); 16 gives 16-bit
// samples whose high byte is the colour and low byte 0x5A.
bool write_png_rgba(const std::filesystem::path& file, int w, int h, const Argb& pixels, int bits = 8);
bool write_png_rgb(const std::filesystem::path& file, int w, int h, const Argb& pixels, int bits = 8);
// Colour type 0 (grey, 1/2/4/8 bits: values are scaled to the depth) or 4 (grey + alpha).
bool write_png_grey(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& grey,
                    int bits = 8);
bool write_png_grey_alpha(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& grey,
                          const std::vector<uint8_t>& alpha);
// Colour type 3; with_trns writes the palette's alpha values as a tRNS chunk.
bool write_png_palette(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& indices,
                       const Argb& palette, bool with_trns);
// Baseline JPEG at quality 100 without chroma subsampling (flat areas decode exactly).
bool write_jpeg(const std::filesystem::path& file, int w, int h, const Argb& pixels, int quality = 100);

// Bytes of a file and writing bytes (for cut-off and garbage files).
std::vector<uint8_t> read_bytes(const std::filesystem::path& file);
bool write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

// A fresh folder under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testpics
