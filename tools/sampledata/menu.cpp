// The main menu's greeting plate.
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

bool write_menu(const std::filesystem::path& data) {
  const Colour gold{0.85f, 0.62f, 0.22f, 1}, brown{0.35f, 0.2f, 0.08f, 1};
  Picture plate(380, 96);
  paint(plate, [&](float x, float y) {
    const float d = sd_box(x, y, 190, 48, 186, 44, 20);
    const Colour wood = mix(Colour{0.5f, 0.32f, 0.15f, 1}, Colour{0.3f, 0.18f, 0.08f, 1}, y / 96.0f);
    // Both bands come from the one distance: d = -1 gives brown, d = -3 gold, and from -4 inwards
    // the wood shows, while cover softens just the outermost pixel.
    return with_alpha(d > -4 ? (d > -2 ? brown : gold) : wood, cover(d));
  });
  return write_png(data / "ui" / "welcome.png", plate);
}

}  // namespace sampledata
