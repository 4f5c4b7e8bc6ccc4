// The three text tables, each file holding the input.
#include "platform/file.h"
#include "services/texts.h"
#include "tests/fuzz/fuzz.h"

namespace {

// Writes the same bytes to all three table files, loads them, then walks each table and its
// section index with one checker that takes the table's lookup function as a parameter. Empty
// entries are skipped, so front() and back() are read only on text that has characters.
void check_table(const Text* texts, int lines, const int* sections, Text (*lookup)(int, int)) {
  for (int n = 0; n <= lines; ++n) {
    const Text& t = texts[n];
    if (t.empty()) continue;
    fuzz::check(t.front() > 32 && t.back() > 32, "texts are trimmed");
    for (char32_t c : t) {
      fuzz::check(c != U'\n' && c != U'\r' && c != 0, "no line ends inside a text");
      // 0xF7 is the division sign: it lies among the lower-case letters but has no capital.
      fuzz::check(!(c >= U'a' && c <= U'z') && !(c >= 0xE0 && c <= 0xFE && c != 0xF7) && c != 0xFF,
                  "texts are upper-cased");
      // 0x178 is the capital of 0xFF, so upper-casing a one-byte character can give this value
      // above 255.
      fuzz::check(c < 256 || c == 0x178, "one byte a character");
    }
  }
  for (int s = 0; s < TEXT_SECTION_SLOTS; ++s) {
    fuzz::check(sections[s] >= 0 && sections[s] <= lines, "a section marker is a line of the table");
    // The results are not compared; offsets before, inside and past a section just have to return.
    for (int l : {-2, 0, 1, 2, lines}) lookup(s, l);
  }
  fuzz::check(lookup(-1, 1).empty() && lookup(TEXT_SECTION_SLOTS, 1).empty(), "no section outside the index");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const char* name : {"menutexts.txt", "storytexts.txt", "gametexts.txt"})
    fuzz::put(std::string("data/texts/") + name, data, size);
  loadmenutexts();
  loadstorytexts();
  loadgametexts();
  check_table(TextTables.menu_texts, MENU_TEXT_LINES, TextTables.menu_sections, menu_text);
  check_table(TextTables.story_texts, STORY_TEXT_LINES, TextTables.story_sections, story_text);
  check_table(TextTables.game_texts, GAME_TEXT_LINES, TextTables.game_sections, game_text);
  return 0;
}
