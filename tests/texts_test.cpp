/*
 * Checks how the menu, game and story text files become tables, and how a section and line number
 * find an entry. Each test writes files into its own temporary program folder, runs a loader, then
 * reads the global TextTables directly or through the lookup functions. Entry n holds the text of
 * file line n, counted from 1. A marker such as ---010--- stores its own line number as the
 * section's index, and a lookup adds the wanted line to that index. Files must be written before
 * the loader runs, since the lookups see only what was loaded.
 */
#include "services/texts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file.h"

namespace fs = std::filesystem;

namespace {

// Columns 1 to 13 hold a key; the text starts at column 14.
std::string keyed(const std::string& text) { return "KEY_123456789" + text; }

class TextTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep test programs running at the same time out of each other's
    // folders.
    folder_ = fs::temp_directory_path() /
              ("tolvaro_texts_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed skips TearDown, so a folder of the same name may still hold its files.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data" / "texts");
    SetProgramFolder(folder_);
    // The tables are global and a load does not reset everything in them: section indexes survive
    // a missing file. Without this, one test's sections could satisfy the next.
    TextTables = TextTablesRecord{};
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Binary mode writes the chosen line ending byte for byte, and truncation lets a test replace a
  // file it wrote earlier.
  void write(const std::string& name, const std::vector<std::string>& lines, const char* eol = "\r\n") {
    std::ofstream out(folder_ / "data" / "texts" / name, std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l << eol;
  }
  void write_raw(const std::string& name, const std::string& bytes) {
    std::ofstream out(folder_ / "data" / "texts" / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // n lines "line <k>" after the key, for filling a file.
  static std::vector<std::string> numbered(int n) {
    std::vector<std::string> lines;
    for (int k = 1; k <= n; ++k) lines.push_back(keyed("line " + std::to_string(k)));
    return lines;
  }

  fs::path folder_;
};

TEST_F(TextTablesTest, LineTextIsColumn14OnTrimmedAndUpperCased) {
  struct Case {
    std::string line;  // bytes of the file line (Latin-1)
    Text expected;
  };
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\xDF" "e" written as one string would be read as a single, too large code.
  const std::vector<Case> cases = {
      {keyed("Hello World"), U"HELLO WORLD"},
      {keyed("   spaced  out \t "), U"SPACED  OUT"},       // inner spaces stay
      {keyed("\x01\x1f" "ctrl\x7f"), U"CTRL\x7f"},           // codes <= 32 trimmed, 127 is not
      {"abcdefghijklmnop", U"NOP"},                          // text begun before column 14 loses its start
      {"only thirteen", U""},                                // 13 characters: no text
      {"short", U""},
      {"", U""},
      {keyed("stra\xDF" "e"), U"STRA\u00DFE"},               // sharp s has no single capital
      {keyed("\xFF" "ber"), U"\u0178BER"},                   // y with diaeresis becomes U+0178
      {keyed("\xE4\xF6\xFC\xE9\xF1"), U"\u00C4\u00D6\u00DC\u00C9\u00D1"},
      {keyed("\xD7\xF7"), U"\u00D7\u00F7"},                    // signs stay as they are
      {keyed("mid\rdle"), U"MIDDLE"},                        // every CR is dropped
  };
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  // All cases share one file, so case i is file line i + 1 and is expected in entry i + 1.
  write("menutexts.txt", lines);
  loadmenutexts();
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(TextTables.menu_texts[i + 1], cases[i].expected) << "line " << i + 1;
}

TEST_F(TextTablesTest, CrLfAndLfFilesReadTheSame) {
  std::vector<std::string> lines = {keyed("first"), "---003---    marker", keyed("  second "), keyed("third")};
  write("gametexts.txt", lines, "\r\n");
  loadgametexts();
  const TextTablesRecord crlf = TextTables;
  // The first result is copied and the tables are cleared, so the LF load cannot pass on entries
  // left by the CRLF load.
  TextTables = TextTablesRecord{};
  write("gametexts.txt", lines, "\n");
  loadgametexts();
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(TextTables.game_texts[n], crlf.game_texts[n]) << n;
  EXPECT_EQ(TextTables.game_texts[3], U"SECOND");
  EXPECT_EQ(TextTables.game_sections[3], 2);
  EXPECT_EQ(crlf.game_sections[3], 2);
  EXPECT_EQ(game_text(3, 1), U"SECOND");
  EXPECT_EQ(game_text(3, 2), U"THIRD");
}

TEST_F(TextTablesTest, MarkersIndexSectionsAndLinesFollowThem) {
  std::vector<std::string> lines = numbered(120);
  // Nine marker characters and four spaces fill the 13 key columns, so the title starts exactly at
  // column 14.
  lines[57 - 1] = "---010---    ten title";
  lines[5 - 1] = "---001---";
  lines[90 - 1] = "---027---";
  write("menutexts.txt", lines);
  loadmenutexts();
  EXPECT_EQ(TextTables.menu_sections[10], 57);
  EXPECT_EQ(TextTables.menu_sections[1], 5);
  EXPECT_EQ(TextTables.menu_sections[27], 90);
  // The marker's own text is stored under its line but is not part of the section.
  EXPECT_EQ(TextTables.menu_texts[57], U"TEN TITLE");
  EXPECT_EQ(menu_text(10, 1), U"LINE 58");
  EXPECT_EQ(menu_text(10, 2), U"LINE 59");
  EXPECT_EQ(menu_text(1, 1), U"LINE 6");
  EXPECT_EQ(menu_text(27, 3), U"LINE 93");
  // A section without a marker keeps index 0: its line k is entry k.
  EXPECT_EQ(TextTables.menu_sections[12], 0);
  EXPECT_EQ(menu_text(12, 7), U"LINE 7");
}

TEST_F(TextTablesTest, OnlyExactMarkersInRangeCount) {
  // A marker must start in the first column and have three digits between two groups of three
  // dashes. Anything may follow it, as in the second case.
  struct Case {
    std::string line;
    int section;  // section the line must mark in the menu table, -1 none
  };
  const std::vector<Case> cases = {
      {"---002---", 2},    {"---003---trailing", 3}, {"---000---", -1},   // 0 is no menu section
      {"---028---", -1},   {"---099---", -1},        {"--- 04---", -1},
      {"---04----", -1},   {"----05---", -1},        {"---0x6---", -1},
      {" ---007---", -1},  {"---008--", -1},         {"+++009+++", -1},
  };
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.line);
  write("menutexts.txt", lines);
  loadmenutexts();
  // All 101 indexes are compared, not just the expected ones, so a malformed marker that was taken
  // for some other section would show up too.
  for (int s = 0; s <= 100; ++s) {
    int expected = 0;
    for (size_t i = 0; i < cases.size(); ++i)
      if (cases[i].section == s) expected = static_cast<int>(i) + 1;
    EXPECT_EQ(TextTables.menu_sections[s], expected) << "section " << s;
  }
}

TEST_F(TextTablesTest, StoryTableHasSectionZeroAndReadsThousandLines) {
  std::vector<std::string> lines = numbered(1005);
  lines[0] = "---000---";
  lines[1000 - 1] = "---008---";  // last line read
  lines[1001 - 1] = "---007---";  // beyond the table: ignored
  write("storytexts.txt", lines);
  loadstorytexts();
  EXPECT_EQ(TextTables.story_sections[0], 1);
  EXPECT_EQ(TextTables.story_sections[8], 1000);
  EXPECT_EQ(TextTables.story_sections[7], 0);
  EXPECT_EQ(story_text(0, 1), U"LINE 2");
  EXPECT_EQ(TextTables.story_texts[999], U"LINE 999");
  EXPECT_EQ(story_text(8, 1), U"");  // would be line 1001
}

TEST_F(TextTablesTest, DuplicateMarkerEndsWithItsLastLine) {
  std::vector<std::string> lines = numbered(40);
  lines[10 - 1] = "---004---";
  lines[20 - 1] = "---004---";
  lines[30 - 1] = "---004---";
  write("gametexts.txt", lines);
  loadgametexts();
  // The index holds one line per section, so of 10, 20 and 30 only 30 remains and lookups count
  // from there.
  EXPECT_EQ(TextTables.game_sections[4], 30);
  EXPECT_EQ(game_text(4, 1), U"LINE 31");
}

TEST_F(TextTablesTest, FixedLineCountsAndShortFiles) {
  std::vector<std::string> long_file = numbered(305);
  long_file[302 - 1] = "---005---";
  write("menutexts.txt", long_file);
  loadmenutexts();
  EXPECT_EQ(TextTables.menu_texts[300], U"LINE 300");
  EXPECT_EQ(TextTables.menu_sections[5], 0);  // line 302 is never read

  // A shorter file read over the full table leaves the missing lines empty.
  write("menutexts.txt", numbered(120));
  loadmenutexts();
  EXPECT_EQ(TextTables.menu_texts[120], U"LINE 120");
  for (int n = 121; n <= 300; ++n) EXPECT_EQ(TextTables.menu_texts[n], U"") << n;

  // Last line without its end of line, and an empty file.
  write_raw("gametexts.txt", keyed("one") + "\r\n" + keyed("two"));
  loadgametexts();
  EXPECT_EQ(TextTables.game_texts[1], U"ONE");
  EXPECT_EQ(TextTables.game_texts[2], U"TWO");
  EXPECT_EQ(TextTables.game_texts[3], U"");
  write_raw("gametexts.txt", "");
  loadgametexts();
  for (int n = 1; n <= 300; ++n) EXPECT_EQ(TextTables.game_texts[n], U"") << n;
}

TEST_F(TextTablesTest, MissingFileGivesEmptyTableKeepsSectionsAndPrintsOneLine) {
  std::vector<std::string> lines = numbered(50);
  lines[20 - 1] = "---006---";
  write("menutexts.txt", lines);
  loadmenutexts();
  ASSERT_EQ(menu_text(6, 1), U"LINE 21");
  fs::remove(folder_ / "data" / "texts" / "menutexts.txt");

  ::testing::internal::CaptureStdout();
  loadmenutexts();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("menutexts.txt"), std::string::npos) << out;
  for (int n = 0; n <= 300; ++n) EXPECT_EQ(TextTables.menu_texts[n], U"") << n;
  EXPECT_EQ(TextTables.menu_sections[6], 20);
  EXPECT_EQ(menu_text(6, 1), U"");

  // The other two tables the same way, from a folder with no texts at all.
  ::testing::internal::CaptureStdout();
  loadstorytexts();
  loadgametexts();
  const std::string out2 = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out2.begin(), out2.end(), '\n'), 2) << out2;
  EXPECT_EQ(story_text(0, 1), U"");
  EXPECT_EQ(game_text(1, 1), U"");
}

TEST_F(TextTablesTest, PathIsMatchedWithoutRegardToCase) {
  // SetUp made the lower-case folders. On a case-sensitive file system they would stand beside the
  // new ones and could be picked first.
  fs::remove_all(folder_ / "data");
  fs::create_directories(folder_ / "Data" / "TEXTS");
  // The unnamed stream is destroyed at the end of this statement, which closes the file before the
  // loader opens it.
  std::ofstream(folder_ / "Data" / "TEXTS" / "MenuTexts.TXT", std::ios::binary) << keyed("found") << "\r\n";
  loadmenutexts();
  EXPECT_EQ(TextTables.menu_texts[1], U"FOUND");
}

TEST_F(TextTablesTest, LookupsBeyondTheTablesAreEmpty) {
  std::vector<std::string> lines = numbered(300);
  lines[295 - 1] = "---009---";
  write("menutexts.txt", lines);
  write("gametexts.txt", lines);
  std::vector<std::string> story = numbered(1000);
  story[998 - 1] = "---009---";
  write("storytexts.txt", story);
  loadmenutexts();
  loadgametexts();
  loadstorytexts();
  struct Case {
    // A function pointer lets the three lookups share one table of cases.
    Text (*lookup)(int, int);
    int section, line;
    Text expected;
  };
  const std::vector<Case> cases = {
      {menu_text, 9, 5, U"LINE 300"}, {menu_text, 9, 6, U""},     {menu_text, 9, 100000, U""},
      {game_text, 9, 5, U"LINE 300"}, {game_text, 9, 6, U""},     {story_text, 9, 2, U"LINE 1000"},
      {story_text, 9, 3, U""},        {menu_text, -1, 1, U""},    {menu_text, 101, 1, U""},
      {menu_text, 100, 1, U"LINE 1"}, {menu_text, 0, 0, U""},     {menu_text, 9, -400, U""},
      {story_text, 200, 1, U""},      {game_text, 9, 2147483647, U""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.lookup(c.section, c.line), c.expected) << c.section << "." << c.line;
}

}  // namespace
