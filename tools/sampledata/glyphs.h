// The glyph order the font sheets are drawn in: the game's own lists, so
// list position p is sheet cell p - 1 in both.
#pragma once
#include <span>

#include "services/glyphlists.h"

namespace sampledata {

// Fonts 1 and 3, positions 1..110 (element p - 1 is position p).
inline std::span<const GlyphEntry> big_glyphs() { return {kBigGlyphList + 1, 110}; }
// Font 2, positions 1..259.
inline std::span<const GlyphEntry> small_glyphs() { return {kSmallGlyphList + 1, 259}; }

}  // namespace sampledata
