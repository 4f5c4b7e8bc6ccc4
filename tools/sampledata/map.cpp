// The adventure map's pictures and the star pictures it loads at start-up
// (the map's stars and the larger ones of the game screen).
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

namespace fs = std::filesystem;

// A five-pointed star: filled (1), empty outline (0) or gold (2).
Picture star_picture(int size, int kind) {
  Picture pic(size, size);
  const float c = size * 0.5f;
  const std::vector<float> pts = star_points(c, c + size * 0.03f, size * 0.48f, size * 0.2f, 5, 0);
  const Colour rim{0.35f, 0.2f, 0.05f, 1};
  const Colour fill = kind == 0 ? Colour{0.3f, 0.25f, 0.2f, 0.45f}
                                : (kind == 2 ? Colour{1.0f, 0.8f, 0.15f, 1} : Colour{0.95f, 0.9f, 0.55f, 1});
  paint(pic, [&](float x, float y) {
    float d = sd_polygon(x, y, pts);
    Colour col = d > -2.0f ? rim : fill;
    return with_alpha(col, col.a * cover(d));
  });
  return pic;
}

}  // namespace

bool write_map(const fs::path& data) {
  for (int kind = 0; kind <= 2; ++kind) {
    const std::string name = "star" + std::to_string(kind) + ".png";
    if (!write_png(data / "map" / name, star_picture(40, kind))) return false;
    if (!write_png(data / "game" / name, star_picture(64, kind))) return false;
  }
  return true;
}

}  // namespace sampledata
