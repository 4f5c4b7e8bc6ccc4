// The three text tables: 8-bit lines ended by CR LF, sections opened by
// "---NNN---" marker lines, a 13-character key column before each text.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

// Turns three built-in tables of strings into the text files below "texts". write_texts hands a
// table to write_table with a key letter, a range of section numbers and a limit on lines.
// write_table builds the complete list of lines in memory, checks it against the limit and only
// then joins it and passes it to write_bytes. A text has no stored key: its section number and its
// place in the list make the key, so the order within a section matters while the order of the
// sections in a table does not. Section holds plain pointers, which here point to string literals
// and so stay valid for the whole run.
struct Section {
  // Must lie within the first..last range given to write_table; a number outside it matches no
  // pass of the loop, and the section is left out without a message.
  int number;
  // Entries may be empty but not null, since write_table reads the first character of each. Taking
  // out an "" moves every later text of the section up by one key: in menu section 4, "OK" is the
  // 13th entry and gets M004.13 only because of the five blanks before it.
  std::vector<const char*> lines;  // line 1 first; "" leaves a line without text
};

// Gaps in the numbering are fine: 9, 15 to 18, 20 to 23, 26 and 27 have no entry here and come out
// as bare marker lines.
const std::vector<Section> kMenuTexts = {
    {1, {"Quit game", "Do you really want to quit?", "Your progress is saved.", "No", "Yes"}},
    {2, {"Play", "Continue your adventure", "or start a new game?", "Continue", "Back", "New game"}},
    {3, {"New game", "Start again from level 1?", "Your stars will be lost.", "Start", "Back"}},
    {4, {"Players", "Level", "Score", "New player", "Delete", "Close", "points", "", "", "", "", "", "OK"}},
    {5, {"New player", "Please enter your name:", "OK", "Cancel", "Player"}},
    {6, {"Delete player", "Do you really want to delete this player? All of its progress will be lost.",
         "Delete", "Back"}},
    {7, {"Options", "Music", "Effects", "Volume", "Display", "Screen", "Background", "Cursor", "Full",
         "1024", "Window", "Game", "System", "Layered", "OK"}},
    {8, {"Change player", "Welcome,", "new player"}},
    {10, {"Game paused", "Click to continue playing."}},
    {11, {"Loading..."}},
    {12, {"Quit", "Options", "Ranking", "Help", "Play"}},
    {13, {"Menu", "Game paused", "Map", "Main menu", "Restart", "Options", "Help", "Resume"}},
    {14, {"", "", "", "Main menu", "", "Play", "Tent", "Finale"}},
    {19, {"Ranking", "", "", "Rank", "Name", "Score", "Level", "", "", "Close"}},
    {24, {"Restart level", "Do you want to start", "this level from the beginning?", "Restart", "Back"}},
    {25, {"Back"}},
};

const std::vector<Section> kGameTexts = {
    {1, {"Well done!", "", "", "Time limits", "Your time", "Time bonus", "Click to continue"}},
    {2, {"Time is up!", "The time bar ran empty.", "Try again!", "Retry", "Map"}},
    {3, {"", "", "Get ready!"}},
    {4, {"Difficulty", "Choose how fast the time runs:", "", "", "", "", "", "Relaxed", "Normal", "Hard",
         "Expert"}},
    {6, {"balls", "tiles", "marks"}},
    {13, {"Help", "Close", "Next", "Back", "",
          // page 1
          "Move the mouse to aim the cannon over a column.", "Click to drop the stone into that column.", "",
          "", "", "",
          // page 2
          "Three or more touching stones of one colour crumble away.", "", "", "", "", "",
          // page 3
          "Right-click to swap the current stone with the next one.", "", "", "", "", "",
          // page 4
          "Five stones of one colour in a row make a bomb.", "Hit the bomb with its colour to set it off.", "",
          "", "", "",
          // page 5
          "A chained stone does not crumble at once.", "Each group beside it breaks one of its chains.", "",
          "", "", "",
          // page 6
          "The supergem sets its whole row on fire.", "Clear stones quickly to keep the time bar filled.",
          "", "", "", "",
          // page 7
          "Granite cannot be matched.", "Three hits beside it break it to pieces.", "", "", "", "",
          // page 8
          "A colourer turns its neighbours into its own colour.", "Use it to build bigger groups.", "", "", "",
          // page 9
          "Tile puzzle", "Click a tile to turn it a quarter turn.",
          "Turn every tile upright to open the temple door.", "", "", "",
          // page 10
          "Ball game", "Slide the rows of stones to guide the ball.", "Catch enough balls in the bowl to win.",
          "", "", "",
          // page 11
          "Match three", "Swap two neighbouring items to line up three or more.",
          "Clear every marked cell to win."}},
    {14, {"Artifact found", "OK",
          "Golden Scarab", "A small beetle of pure gold. It was said to bring the sun back every morning.",
          "Jade Mask", "The mask of a forgotten king, carved from one block of green jade.",
          "Obsidian Dagger", "Black volcanic glass, sharper than any blade of steel.",
          "Sun Disc", "A disc of hammered gold that once crowned the temple roof.",
          "Feathered Serpent", "A stone figure of the serpent god, wrapped in carved feathers.",
          "Crystal Skull", "A skull cut from clear quartz. Its eyes seem to follow you.",
          "Bark Map", "A map painted on bark, showing temples no one has ever found.",
          "Moon Calendar", "Rings of stone that count the nights of the moon.",
          "Jaguar Idol", "The jaguar guards the gate between night and day.",
          "Rain Drum", "Its beat was believed to call the rain in the dry season.",
          "Turquoise Necklace", "Blue stones from the far north, traded for cocoa beans.",
          "Stone Tablet", "Row upon row of glyphs telling the story of the first city.",
          "Copper Bell", "A little bell whose ring could be heard across the valley.",
          "Star Compass", "The old navigators read the stars with this bronze disc.",
          "Ceremonial Axe", "Too beautiful for battle, it was carried only at festivals.",
          "Emerald Eye", "A green gem taken from the face of the great idol.",
          "Bone Flute", "A flute made from the bone of a bird. It plays one haunting note.",
          "Gold Ear Spools", "Worn by nobles, each one as heavy as a hen's egg.",
          "Painted Vase", "A vase showing ball players in the middle of a match.",
          "Silver Seed Pod", "A seed pod cast in silver, the promise of the next harvest.",
          "Heart of the Temple", "The last treasure: a red crystal that glows with its own light."}},
};

// Numbering starts at 0 here, unlike the other two tables. The table does not record who speaks a
// line. The dialog panel drawn in story.cpp has room for two rows, 520 wide, so a longer sentence
// has to be checked against that space.
const std::vector<Section> kStoryTexts = {
    {0, {"Main menu", "", "Continue", "Finish", "The end"}},
    {1, {"At last, the coast! Three weeks at sea, and there is the jungle.",
         "Somewhere beyond those hills lies the lost temple of Tolvaro.",
         "The old map says the way is blocked by stones of many colours.",
         "Welcome, traveller. I saw your ship from the cliffs.",
         "Hello! Do you know the way to the temple?",
         "I know it. My family has guarded the path for generations.",
         "Will you show me? I only want to learn its secrets.",
         "The path is long, and the stones do not move for everyone.",
         "Then I will learn how to move them.",
         "Drop three stones of one colour together and they crumble away.",
         "That sounds simple enough.",
         "It is, at first. Come, let us begin before the tide turns."}},
    {2, {"The first stage is behind us. These ruins are bigger than I thought.",
         "This was the outer city. Farmers and traders lived here.",
         "And the door we opened? Behind it lay a golden scarab.",
         "Each temple door guards one artifact.",
         "Twenty-one of them were hidden when the city fell.",
         "Together they tell what happened here.",
         "Keep them safe in your tent. We will study them at night.",
         "Then let us find the next one.",
         "Follow the river. The second stage waits upstream."}},
    {3, {"The river splits here. Which way?",
         "East. Listen, you can hear the waterfall.",
         "The stones here are chained together!",
         "Break the chains with groups beside them. Patience.",
         "Patience is my middle name."}},
    {4, {"Granite blocks everywhere. Who built these walls?",
         "The masons of the old king. They built to last.",
         "Then I will need a few hits for each of them.",
         "Three, usually. Aim well.",
         "I will."}},
    {5, {"Look at them all, lined up in the tent.",
         "Twelve artifacts. More than anyone has found in a hundred years.",
         "The stone tablet speaks of a heart hidden in the deepest temple.",
         "Then that is where we must go."}},
    {6, {"The air is getting colder. We must be high in the mountains.",
         "The mountain temple. Few have come this far.",
         "The colourers here change the stones around them.",
         "Use them well and whole walls will fall."}},
    {7, {"This is the last stage. Beyond it lies the inner sanctum.",
         "I can feel it. Something is waiting for us.",
         "Whatever happens, stay close to me.",
         "Let us finish what we started."}},
    {8, {"The Heart of the Temple... it is glowing.",
         "All twenty-one artifacts, together at last.",
         "You have done what my ancestors could not.",
         "I could not have done it without you.",
         "The temple will rest now. Its story is told.",
         "And I will tell it to the world.",
         "Then go, traveller. The sea is calm tonight."}},
};

// One table: a marker for every section first..last, then its lines with a
// key such as "M010.02" in columns 1 to 13.
bool write_table(const std::filesystem::path& file, char key, const std::vector<Section>& sections, int first,
                 int last, size_t max_lines) {
  std::vector<std::string> lines;
  // Goes by number rather than by table entry, so the markers come out in rising order without
  // gaps even where a section has no texts.
  for (int s = first; s <= last; ++s) {
    char marker[16];
    std::snprintf(marker, sizeof marker, "---%03d---", s);
    lines.emplace_back(marker);
    for (const Section& section : sections) {
      // No break after a match: two entries with the same number would both land under one marker,
      // and the second would start its keys at .01 again.
      if (section.number != s) continue;
      for (size_t l = 0; l < section.lines.size(); ++l) {
        char column[32];
        // Line numbers count from 1, hence l + 1. The key takes 7 characters, as in "M010.02",
        // well short of the 13 that the column allows.
        std::snprintf(column, sizeof column, "%c%03d.%02d", key, s, static_cast<int>(l + 1));
        std::string line = column;
        // A blank entry still yields a line, made of its key alone without padding, so the lines
        // after it keep their numbers.
        if (*section.lines[l]) {
          // Six spaces fill up a 7-character key, and the text starts at the 14th character. The
          // text is appended as it stands, neither wrapped nor converted.
          line.resize(13, ' ');
          line += section.lines[l];
        }
        lines.push_back(line);
      }
    }
  }
  // Markers and blank entries count too: the menu table has 96 entries and 27 markers, 123 lines
  // of its 300. Exactly max_lines still passes. The check comes before write_bytes, so a table
  // that is too long writes nothing.
  if (lines.size() > max_lines) {
    std::printf("sampledata: %s would need %zu lines, the game reads %zu\n", file.string().c_str(), lines.size(),
                max_lines);
    return false;
  }
  std::string bytes;
  // The last line gets its CR LF as well.
  for (const std::string& line : lines) bytes += line + "\r\n";
  return write_bytes(file, bytes);
}

}  // namespace

bool write_texts(const std::filesystem::path& data) {
  // The && chain stops at the first table that fails, so the ones after it are not attempted. The
  // story call has to start at 0, or its section 0 would be dropped.
  return write_table(data / "texts" / "menutexts.txt", 'M', kMenuTexts, 1, 27, 300) &&
         write_table(data / "texts" / "storytexts.txt", 'S', kStoryTexts, 0, 27, 1000) &&
         write_table(data / "texts" / "gametexts.txt", 'G', kGameTexts, 1, 27, 300);
}

}  // namespace sampledata
