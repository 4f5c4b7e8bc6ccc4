// The glyph order the font sheets are drawn in. It has to be the order of
// the game's own glyph lists (services/fonts.cpp): list position p is sheet
// cell p - 1, so a list that differs puts every later glyph in the wrong cell.
#pragma once
#include <span>

namespace sampledata {

struct Glyph {
  char32_t code;  // 0: a position without a character
  int width;      // pixel width of the glyph on the sheet
};

// Fonts 1 and 3, positions 1..110 (element p - 1 is position p).
std::span<const Glyph> big_glyphs();
// Font 2, positions 1..259.
std::span<const Glyph> small_glyphs();

}  // namespace sampledata
