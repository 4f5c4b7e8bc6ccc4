// Shapes of the generated background folders that the tests look for.
#pragma once
#include <cstdint>

namespace sampledata {

// Layer 1 and "full.jpg" cover the widest layout; the layers in front are
// wider, so their parallax never shows an edge.
constexpr int kLayoutWidth = 1366, kLayoutHeight = 768;
constexpr int kLayerWidth[5] = {0, kLayoutWidth, 1400, 1460, 1500};
// A tree on layer 4 of backgrounds 0 to 4, standing on the layer's hill:
// its trunk kPostWidth wide, kPostOffset right of the layer's centre, from
// kPostTop down into the ground, under a round crown. The trunk is of one
// colour, which nothing else in the trunk's rows of the scene comes near,
// so the layer's parallax can be told from where the trunk stands.
constexpr int kPostOffset = 200, kPostWidth = 24, kPostTop = 420;
struct PostRgb {
  uint8_t r, g, b;
};
PostRgb post_colour(int background);
// "full.jpg": sky above this row, ground below.
constexpr int kFullGroundTop = 520;
// Background 4's light flash, hanging from (kLightHandleX, 0).
constexpr int kLightWidth = 1260, kLightHeight = 560, kLightHandleX = 1238;
// Size of the stray "2.jpg" beside background 2's "2.png".
constexpr int kDecoySize = 16;

}  // namespace sampledata
