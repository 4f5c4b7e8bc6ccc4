// An RGBA picture in memory, painted with signed-distance shapes, and its
// PNG form.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

struct jpeg_compress_struct;

namespace sampledata {

struct Colour {
  float r = 0, g = 0, b = 0, a = 1;  // 0..1
};

Colour mix(const Colour& a, const Colour& b, float t);
Colour with_alpha(const Colour& c, float a);
// Colour i (1..9) of the stones, items and effects that come in colours.
Colour palette(int i);

struct Picture {
  Picture(int w, int h);
  int width, height;
  std::vector<uint8_t> rgba;  // row by row, 4 bytes a pixel, straight alpha

  // Source-over of c with its alpha times coverage (0..1).
  void blend(int x, int y, const Colour& c, float coverage = 1.0f);
  uint8_t alpha_at(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Calls shade for every pixel of the rectangle (x0, y0, w, h) with the pixel
// centre in coordinates local to the rectangle and blends what it returns.
using Shader = std::function<Colour(float x, float y)>;
void paint(Picture& pic, int x0, int y0, int w, int h, const Shader& shade);
inline void paint(Picture& pic, const Shader& shade) { paint(pic, 0, 0, pic.width, pic.height, shade); }

// Signed distances in pixels, negative inside.
float sd_circle(float x, float y, float cx, float cy, float r);
float sd_box(float x, float y, float cx, float cy, float hw, float hh, float radius);
float sd_segment(float x, float y, float ax, float ay, float bx, float by, float half_thickness);
float sd_polygon(float x, float y, const std::vector<float>& xy);  // x0, y0, x1, y1, ...
// A star of n points around (cx, cy).
std::vector<float> star_points(float cx, float cy, float outer, float inner, int n, float turn_deg);
// Antialiased coverage of a signed distance; soft widens the edge.
float cover(float d, float soft = 1.0f);

std::vector<uint8_t> encode_png(const Picture& pic);
bool write_png(const std::filesystem::path& file, const Picture& pic);

// Baseline JPEG of an opaque picture: from RGB rows (3 bytes a pixel) or
// from a picture with its alpha dropped. full_chroma keeps the colour at
// full resolution, so flat areas decode close to their colour; fast_dct
// takes libjpeg's fast integer transform.
struct JpegOptions {
  int quality = 90;
  bool full_chroma = false;
  bool fast_dct = false;
};
std::vector<uint8_t> encode_jpeg(int w, int h, const std::vector<uint8_t>& rgb, const JpegOptions& options = {});
// The encoder itself, for fixture pictures beyond an opaque RGB one:
// samples are rows of w * components bytes in colour space in_space (a
// J_COLOR_SPACE); configure, called after libjpeg's defaults, sets the rest
// (quality, the file's colour space, markers, scans). Empty when w, h or
// the samples do not fit.
std::vector<uint8_t> encode_jpeg_samples(int w, int h, int components, int in_space,
                                         const std::vector<uint8_t>& samples,
                                         const std::function<void(jpeg_compress_struct&)>& configure);
std::vector<uint8_t> encode_jpeg(const Picture& pic, const JpegOptions& options = {});
bool write_jpeg(const std::filesystem::path& file, int w, int h, const std::vector<uint8_t>& rgb,
                const JpegOptions& options = {});
bool write_jpeg(const std::filesystem::path& file, const Picture& pic, const JpegOptions& options = {});

}  // namespace sampledata
