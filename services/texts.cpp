#include "services/texts.h"

#include "platform/file.h"

TextTablesRecord TextTables;

namespace {

// Far more than the longest table needs; only the first lines are read.
constexpr size_t kTextTableBytes = size_t{1} << 20;

// "---NNN---" in the first nine characters, NNN within first..last.
int marker_section(const Text& line, int first, int last) {
  if (line.size() < 9) return -1;
  for (int i : {0, 1, 2, 6, 7, 8})
    if (line[i] != U'-') return -1;
  int n = 0;
  for (int i = 3; i < 6; ++i) {
    if (line[i] < U'0' || line[i] > U'9') return -1;
    n = n * 10 + static_cast<int>(line[i] - U'0');
  }
  return (n >= first && n <= last) ? n : -1;
}

void read_text_table(const char* path, Text* texts, int lines, int* sections, int first_section,
                     int last_section) {
  const Text file = FromLatin1(path);
  TStream stream = OpenFileRead(file, kTextTableBytes);
  if (!stream) {
    // Without its file the table reads empty; the section index stays as it was.
    for (int n = 0; n <= lines; ++n) texts[n].clear();
    Print(U"error loading texts " + file);
    return;
  }
  texts[0].clear();
  for (int n = 1; n <= lines; ++n) {
    // Past the end ReadLine gives empty lines, so a short file leaves empty texts.
    const Text line = ReadLine(stream);
    const int section = marker_section(line, first_section, last_section);
    if (section >= 0) sections[section] = n;
    // Columns 1 to 13 hold the key; the text starts at column 14.
    texts[n] = line.size() >= 14 ? Upper(Trim(line.substr(13))) : Text();
  }
  CloseStream(stream);
}

Text lookup(const Text* texts, int lines, const int* sections, int section, int line) {
  if (section < 0 || section >= TEXT_SECTION_SLOTS) return Text();
  const long long entry = static_cast<long long>(sections[section]) + line;
  if (entry < 1 || entry > lines) return Text();
  return texts[entry];
}

}  // namespace

void loadmenutexts() {
  read_text_table("data\\texts/menutexts.txt", TextTables.menu_texts, MENU_TEXT_LINES,
                  TextTables.menu_sections, 1, 27);
}

void loadstorytexts() {
  read_text_table("data\\texts/storytexts.txt", TextTables.story_texts, STORY_TEXT_LINES,
                  TextTables.story_sections, 0, 27);
}

void loadgametexts() {
  read_text_table("data\\texts/gametexts.txt", TextTables.game_texts, GAME_TEXT_LINES,
                  TextTables.game_sections, 1, 27);
}

Text menu_text(int section, int line) {
  return lookup(TextTables.menu_texts, MENU_TEXT_LINES, TextTables.menu_sections, section, line);
}

Text story_text(int section, int line) {
  return lookup(TextTables.story_texts, STORY_TEXT_LINES, TextTables.story_sections, section, line);
}

Text game_text(int section, int line) {
  return lookup(TextTables.game_texts, GAME_TEXT_LINES, TextTables.game_sections, section, line);
}
