/*
 * Turns free text and screen ids into strings that can serve as test names.
 */
#include "tests/support/params.h"

#include <cctype>

#include "frame/screens.h"

namespace params {

std::string safe(const std::string& text) {
  std::string out;
  bool gap = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool digit_next = i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (std::isalnum(c)) {
      if (gap && !out.empty()) out += '_';
      out += static_cast<char>(c);
      // The minus takes the place of any pending gap, so both "a-5" and "a -5" become "a_minus5".
      gap = false;
    } else if (c == '-' && digit_next) {
      if (!out.empty()) out += '_';
      out += "minus";
      gap = false;
    } else {
      // Only remembered here and written before the next letter or digit, so a trailing gap leaves
      // nothing: "a, b!" gives "a_b".
      gap = true;
    }
  }
  return out.empty() ? "_" : out;
}

std::string screen_name(int id) {
  switch (id) {
    case SCREEN_STARTUP: return "startup";
    case SCREEN_SPLASH: return "splash";
    case SCREEN_LOADING: return "loading";
    case SCREEN_MENU: return "menu";
    case SCREEN_GAME: return "game";
    case SCREEN_MAP: return "map";
    case SCREEN_TENT: return "tent";
    case SCREEN_STORY: return "story";
    case SCREEN_QUIT: return "quit";
    // An id of -1 gives "screen_minus1".
    default: return safe("screen" + std::to_string(id));
  }
}

}  // namespace params
