// The main menu's greeting plate.
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

// The plate is drawn centred on the screen; the greeting's line stands 8
// below that point and the change-player button, 16 high, 20 below it,
// and the play button's top is 48 below it. The plate's board spans 24
// above to 40 below the centre; the picture is clear above it.
bool write_menu(const std::filesystem::path& data) {
  const Colour gold{0.85f, 0.62f, 0.22f, 1}, brown{0.35f, 0.2f, 0.08f, 1};
  constexpr float kTop = 16, kBottom = 80;
  Picture plate(380, 80);
  paint(plate, [&](float x, float y) {
    const float d = sd_box(x, y, 190, (kTop + kBottom) * 0.5f, 186, (kBottom - kTop) * 0.5f - 2, 18);
    const Colour wood = mix(Colour{0.5f, 0.32f, 0.15f, 1}, Colour{0.3f, 0.18f, 0.08f, 1}, (y - kTop) / (kBottom - kTop));
    return with_alpha(d > -4 ? (d > -2 ? brown : gold) : wood, cover(d));
  });
  return write_png(data / "ui" / "welcome.png", plate);
}

}  // namespace sampledata
