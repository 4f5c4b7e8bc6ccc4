// The three text tables: menu, story and game texts, addressed as section plus line.
#pragma once
#include "platform/text.h"

constexpr int MENU_TEXT_LINES = 300, GAME_TEXT_LINES = 300, STORY_TEXT_LINES = 1000;
constexpr int TEXT_SECTION_SLOTS = 101;

struct TextTablesRecord {
  Text menu_texts[MENU_TEXT_LINES + 1];
  int menu_sections[TEXT_SECTION_SLOTS] = {};   // line of each section's marker, 1..27
  Text game_texts[GAME_TEXT_LINES + 1];
  int game_sections[TEXT_SECTION_SLOTS] = {};   // 1..27
  Text story_texts[STORY_TEXT_LINES + 1];
  int story_sections[TEXT_SECTION_SLOTS] = {};  // 0..27
};
extern TextTablesRecord TextTables;

void loadmenutexts();
void loadstorytexts();
void loadgametexts();
// Line L after the marker of section S; empty beyond the table.
Text menu_text(int section, int line);
Text story_text(int section, int line);
Text game_text(int section, int line);
