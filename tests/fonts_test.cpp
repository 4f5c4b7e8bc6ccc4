/*
 * Checks how glyph lists become per-font lookup tables and how the font sheets are loaded. A fill
 * call writes one shared working list of characters and widths in FontSet, and build_glyph_table
 * turns whatever that list holds into the frame and advance rows of one font, so the right fill
 * has to come directly before each build. Expected values come from hand-picked cases, hashes of
 * the whole data and a second, written-out copy of both lists. The sheet tests run loadfonts in a
 * temporary program folder, with good sheets and with missing or short ones.
 */
#include "services/fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/graphics.h"
#include "tests/text_sheets.h"

namespace fs = std::filesystem;

namespace {

// Builds the tables the way loadfonts does, without touching the sheets.
void build_all_tables() {
  // The numbers passed to each build are the cell width and height of that font's sheet. The big
  // list is filled again before font 3 because the small one has replaced it by then, and it is
  // also what remains in the working list at the end.
  fill_big_glyph_list();
  build_glyph_table(1, 92, 166);
  fill_small_glyph_list();
  build_glyph_table(2, 28, 36);
  fill_big_glyph_list();
  build_glyph_table(3, 92, 166);
}

TEST(GlyphTables, GlyphsByCode) {
  // Advances are the listed widths less a fixed trim, 7 for fonts 1 and 3 and 2 for font 2: the
  // big 'A' is 58 wide and advances 51. The small list has '$' at positions 101 and 188; the later
  // one wins, giving frame 188 and advance 14 - 2 = 12. Codes without a glyph must give 0 for both
  // values.
  build_all_tables();
  struct Case {
    int font;
    int code;
    int frame;    // list position, 0 for none
    int advance;
  };
  const std::vector<Case> cases = {
      {1, 'A', 1, 51},      {1, 'W', 23, 79},     {1, ' ', 56, 48},    {1, 'Z', 26, 49},
      {1, 0xC4, 27, 51},    {1, '0', 30, 58},     {1, '1', 31, 34},    {1, '9', 39, 55},
      {1, 0xDF, 40, 58},    {1, '.', 51, 25},     {1, ':', 54, 25},    {1, '*', 55, 48},
      {1, 0x178, 71, 65},   {1, 0xBF, 92, 51},    {1, 0xAB, 94, 61},   {1, 0xA4, 105, 85},
      {1, 0x17F, 110, 60},  {1, 'a', 0, 0},       {1, '$', 0, 0},      {1, '^', 0, 0},
      {1, '@', 0, 0},       {1, 0x410, 0, 0},     {1, 0x401, 0, 0},
      {2, 'A', 1, 10},      {2, 'a', 30, 9},      {2, 'z', 55, 9},     {2, ' ', 259, 5},
      {2, '$', 188, 12},    {2, '0', 59, 11},     {2, 0xFF, 128, 10},  {2, 0xFB, 166, 16},
      {2, '|', 93, 8},      {2, '#', 83, 20},     {2, '@', 258, 28},   {2, 0x17F, 193, 11},
      {2, 0x410, 194, 10},  {2, 0x430, 195, 9},   {2, 0x42F, 256, 10}, {2, 0x44F, 257, 10},
      {2, 0x401, 0, 0},     {2, '^', 0, 0},
      {2, 1500, 0, 0},      {2, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FontSet.glyph_frame[c.font][c.code], c.frame) << "font " << c.font << " code " << c.code;
    EXPECT_EQ(FontSet.glyph_advance[c.font][c.code], c.advance) << "font " << c.font << " code " << c.code;
  }
  // The positions of characters with codes of 1500 and more (quotation marks, bullet,
  // angle quotes, euro) and the empty positions are reached by no code.
  const std::set<int> big_unused = {93, 96, 97, 98, 99, 100, 101, 102, 103, 104, 107};
  const std::set<int> small_unused = {94, 95, 144, 145, 170, 173, 174, 175, 176, 177,
                                      178, 179, 180, 181, 182, 185, 101};  // 101: the first dollar
  // The opposite direction to the cases above: no code may lead to a position that should be out
  // of reach.
  for (int c = 0; c < GLYPH_CODES; ++c) {
    EXPECT_EQ(big_unused.count(FontSet.glyph_frame[1][c]), 0u) << c;
    EXPECT_EQ(small_unused.count(FontSet.glyph_frame[2][c]), 0u) << c;
  }
  std::set<int> used;
  for (int c = 0; c < GLYPH_CODES; ++c) used.insert(FontSet.glyph_frame[2][c]);
  // Of the 259 small positions, the 17 in small_unused fall away and 242 remain, each reached by
  // its own code. Counting distinct frames would reveal two codes sharing one.
  EXPECT_EQ(used.size(), 243u);  // 242 glyphs and 0
}

TEST(GlyphTables, WorkingListsAndEmptyPositions) {
  fill_small_glyph_list();
  EXPECT_EQ(FontSet.list_count, 259);
  int chars = 0;
  for (int p = 1; p <= 259; ++p) chars += !FontSet.list_chars[p].empty();
  // Four of the 259 positions are empty, the ones checked on the next line. The repeated dollar
  // and euro signs each count twice.
  EXPECT_EQ(chars, 255);
  for (int p : {94, 144, 145, 170}) EXPECT_TRUE(FontSet.list_chars[p].empty()) << p;
  EXPECT_EQ(FontSet.list_chars[101], U"$");
  EXPECT_EQ(FontSet.list_chars[188], U"$");
  EXPECT_EQ(FontSet.list_chars[95], U"\u20AC");
  EXPECT_EQ(FontSet.list_chars[185], U"\u20AC");

  // The big list copied over the small one leaves nothing from it behind.
  fill_big_glyph_list();
  EXPECT_EQ(FontSet.list_count, 110);
  chars = 0;
  for (int p = 1; p <= 110; ++p) chars += !FontSet.list_chars[p].empty();
  EXPECT_EQ(chars, 109);
  EXPECT_TRUE(FontSet.list_chars[93].empty());
  // The small list reaches position 259, so slots above 110 hold old characters unless the big
  // fill clears them.
  for (int p = 111; p < GLYPH_LIST_SLOTS; ++p) EXPECT_TRUE(FontSet.list_chars[p].empty()) << p;
  EXPECT_EQ(FontSet.list_chars[1], U"A");
  // The working list keeps the full width; the trim to 51 happens when the table is built.
  EXPECT_EQ(FontSet.list_widths[1], 58);
}

// Hashes of the whole lists and of the built tables, taken from the glyph lists as
// published, so a single mistyped position, code or width changes them.
uint64_t list_hash() {
  // Unsigned arithmetic wraps by definition, so the result is the same everywhere. Multiplying
  // before each addition makes the order of the entries count.
  uint64_t h = 0;
  for (int p = 1; p <= FontSet.list_count; ++p) {
    // An empty position becomes -1 and adds 0 after the + 1 below, which keeps it apart from a
    // character with code 0. Its width is hashed as well, though the entry-by-entry test leaves it
    // out.
    const int code = FontSet.list_chars[p].empty() ? -1 : static_cast<int>(FontSet.list_chars[p][0]);
    // For position 1 of the big list, code 65 and width 58, the added part is 131 + 66 * 17 + 58 =
    // 1311.
    h = h * 1000003u + static_cast<uint64_t>(p) * 131u + static_cast<uint64_t>(code + 1) * 17u +
        static_cast<uint64_t>(FontSet.list_widths[p]);
  }
  return h;
}

// Also counts the codes that have a glyph. The count is set to zero first, so a caller can pass
// the same variable again.
uint64_t table_hash(int font, int* glyphs) {
  uint64_t h = 0;
  *glyphs = 0;
  for (int c = 0; c < GLYPH_CODES; ++c) {
    const int fr = FontSet.glyph_frame[font][c], ad = FontSet.glyph_advance[font][c];
    *glyphs += fr != 0;
    // For 'A' in font 1, with frame 1 and advance 51, the added part is 4099 + 357 + 65 = 4521.
    h = h * 1000003u + static_cast<uint64_t>(fr) * 4099u + static_cast<uint64_t>(ad) * 7u +
        static_cast<uint64_t>(c);
  }
  return h;
}

TEST(GlyphTables, WholeListsMatch) {
  fill_big_glyph_list();
  // list_hash reads the shared working list, so it has to run before the next fill.
  EXPECT_EQ(list_hash(), 0xc4ada53628443616ull);
  fill_small_glyph_list();
  EXPECT_EQ(list_hash(), 0x26357c193c645c56ull);

  build_all_tables();
  int glyphs = 0;
  EXPECT_EQ(table_hash(1, &glyphs), 0x306960c24c41b8abull);
  EXPECT_EQ(glyphs, 99);  // 109 characters less the 10 with codes of 1500 and more
  EXPECT_EQ(table_hash(2, &glyphs), 0xfacf8f8660239819ull);
  EXPECT_EQ(glyphs, 242);
  // Same value as font 1: both are built from the big list with the same trim.
  EXPECT_EQ(table_hash(3, &glyphs), 0x306960c24c41b8abull);
}

// The two glyph lists written out again row by row as published: a run of
// consecutive codes with their widths, single entries, and 0 for a position
// without a character. Every position, code and width is compared.
struct ListRow {
  // Used just to check that rows join without gap or overlap; the position itself is counted while
  // expanding.
  int first_position;
  std::vector<int> codes;   // 0: no character
  std::vector<int> widths;
};

// Both ends are included: 0x41 to 0x5A gives 26 codes.
std::vector<int> code_run(int first, int last) {
  std::vector<int> codes;
  for (int c = first; c <= last; ++c) codes.push_back(c);
  return codes;
}

// Capital and small letter alternate, 64 codes in all. Starting at position 194, the last pair,
// 0x42F and 0x44F, lands on 256 and 257. 0x401 lies outside the run and so has no glyph.
std::vector<int> cyrillic_pairs() {
  std::vector<int> codes;
  for (int k = 0; k < 32; ++k) {
    codes.push_back(0x410 + k);
    codes.push_back(0x430 + k);
  }
  return codes;
}

// The rows are static because the entry-by-entry test keeps references to them.
const std::vector<ListRow>& big_rows() {
  static const std::vector<ListRow> rows = {
      {1, code_run(0x41, 0x5A), {58, 65, 56, 65, 56, 56, 61, 62, 35, 39, 62, 52, 82, 65, 65, 61, 72, 65, 54, 63, 69, 69, 86, 77, 72, 56}},
      {27, {0xC4, 0xD6, 0xDC}, {58, 65, 69}},
      {30, code_run(0x30, 0x39), {65, 41, 62, 62, 62, 62, 62, 62, 62, 62}},
      {40, {0xDF, 0x21, 0x22, 0x25, 0x26, 0x2F, 0x28, 0x29}, {65, 35, 55, 90, 70, 55, 45, 45}},
      {48, {0x3D, 0x3F, 0x2C, 0x2E, 0x2D, 0x2B, 0x3A, 0x2A}, {87, 57, 32, 32, 47, 88, 32, 55}},
      {56, {0x20, 0xAA, 0xBA, 0xB4, 0xC1, 0xC9, 0xCD, 0xD3}, {55, 55, 55, 60, 60, 53, 35, 65}},
      {64, {0xDA, 0xDD, 0x160, 0xC7, 0xA8, 0xCB, 0xCF, 0x178}, {69, 72, 54, 56, 64, 53, 35, 72}},
      {72, {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xC6, 0x152, 0xAF}, {60, 53, 35, 65, 69, 82, 82, 64}},
      {80, {0x131, 0xC5, 0xD8, 0xC3, 0xD1, 0xD5, 0xC2, 0xCA}, {35, 60, 65, 60, 65, 65, 60, 53}},
      {88, {0xCE, 0xD4, 0xDB, 0xA1, 0xBF, 0, 0xAB, 0xBB}, {35, 65, 69, 33, 58, 0, 68, 68}},
      {96, {0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2039}, {34, 34, 35, 47, 57, 59, 76, 43}},
      {104, {0x203A, 0xA4, 0xA2, 0x20AC, 0xDE, 0xD0, 0x17F}, {43, 92, 62, 62, 62, 65, 67}},
  };
  return rows;
}

// The dollar sign stands at 101 with width 12 and at 188 with width 14, and the euro sign at 95
// and 185, so this list also covers repeated characters.
const std::vector<ListRow>& small_rows() {
  static const std::vector<ListRow> rows = {
      {1, code_run(0x41, 0x5A), {12, 13, 12, 13, 10, 10, 12, 13, 7, 9, 12, 10, 15, 13, 12, 11, 13, 12, 11, 10, 12, 12, 15, 14, 13, 11}},
      {27, {0xC4, 0xD6, 0xDC}, {12, 12, 12}},
      {30, code_run(0x61, 0x7A), {11, 11, 9, 12, 10, 10, 11, 12, 8, 7, 12, 7, 16, 11, 11, 11, 12, 10, 9, 9, 11, 11, 15, 11, 12, 11}},
      {56, {0xE4, 0xF6, 0xFC}, {12, 11, 12}},
      {59, code_run(0x30, 0x39), {13, 13, 13, 13, 13, 13, 13, 13, 13, 13}},
      {69, {0xDF, 0x21, 0x22, 0xA7, 0x25, 0x26, 0x2F, 0x28}, {13, 7, 11, 11, 16, 14, 12, 10}},
      {77, {0x29, 0x3D, 0x3F, 0x2C, 0x2E, 0x2D, 0x23, 0x2B}, {10, 19, 11, 6, 6, 10, 22, 22}},
      {85, {0x3B, 0x3A, 0x5F, 0x27, 0x2A, 0x7E, 0x3C, 0x3E}, {8, 8, 7, 7, 12, 22, 21, 21}},
      {93, {0x7C, 0, 0x20AC, 0x7B, 0x5B, 0x5D, 0x7D, 0x5C}, {10, 0, 11, 14, 14, 14, 14, 12}},
      {101, {0x24, 0xAA, 0xBA, 0xB4, 0xC1, 0xE1, 0xC9, 0xE9}, {12, 10, 10, 13, 12, 11, 11, 11}},
      {109, {0xCD, 0xED, 0xD3, 0xF3, 0xDA, 0xFA, 0xDD, 0xFD}, {10, 7, 12, 12, 14, 14, 14, 12}},
      {117, {0x160, 0x161, 0xB8, 0xC7, 0xE7, 0xA8, 0xCB, 0xEB}, {12, 9, 14, 12, 10, 12, 11, 11}},
      {125, {0xCF, 0xEF, 0x178, 0xFF, 0xC0, 0xE0, 0xC8, 0xE8}, {7, 7, 14, 12, 12, 11, 11, 11}},
      {133, {0xCC, 0xEC, 0xD2, 0xF2, 0xD9, 0xF9, 0xC6, 0xE6}, {7, 7, 12, 12, 12, 12, 15, 14}},
      {141, {0x152, 0x153, 0xAF, 0, 0, 0x131, 0xC5, 0xE5}, {16, 14, 12, 0, 0, 7, 12, 11}},
      {149, {0xD8, 0xF8, 0xC3, 0xE3, 0xD1, 0xF1, 0xD5, 0xF5}, {12, 12, 12, 11, 13, 12, 12, 12}},
      {157, {0xC2, 0xE2, 0xCA, 0xEA, 0xCE, 0xEE, 0xD4, 0xF4}, {12, 11, 11, 11, 8, 8, 12, 12}},
      {165, {0xDB, 0xFB, 0xB6, 0xA1, 0xBF, 0, 0xAB, 0xBB}, {12, 18, 16, 7, 12, 0, 12, 12}},
      {173, {0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x201F, 0x2022}, {8, 8, 8, 12, 12, 12, 13, 14}},
      {181, {0x2039, 0x203A, 0xA4, 0xA2, 0x20AC, 0xA3, 0xA5, 0x24}, {8, 8, 18, 12, 12, 12, 13, 14}},
      {189, {0xDE, 0xFE, 0xD0, 0xF0, 0x17F}, {11, 11, 12, 11, 13}},
      {194, cyrillic_pairs(), {12, 11, 12, 11, 12, 12, 10, 10, 14, 12, 10, 11, 16, 15, 11, 10, 12, 11, 12, 11, 12, 11,
                               12, 11, 15, 15, 12, 12, 12, 11, 12, 11, 11, 11, 11, 9, 10, 15, 13, 12, 16, 16, 13, 11,
                               13, 12, 12, 11, 17, 16, 18, 17, 14, 13, 16, 15, 12, 12, 11, 9, 17, 16, 12, 12}},
      {258, {0x40, 0x20}, {30, 7}},
  };
  return rows;
}

// Expands the rows into positions 1..count: code (0 for none) and width.
std::vector<std::pair<int, int>> expand(const std::vector<ListRow>& rows, int count) {
  // Index 0 is unused so that list indexes equal positions. A slot no row reaches keeps -1, which
  // can't be mistaken for a real width.
  std::vector<std::pair<int, int>> list(count + 1, {-1, -1});
  int next = 1;
  for (const auto& row : rows) {
    // The first row starts at 1 and has 26 codes, so the second must start at 27. A slip in the
    // written-out rows is reported here and not as a puzzling mismatch later.
    EXPECT_EQ(row.first_position, next) << "rows must follow on";
    EXPECT_EQ(row.codes.size(), row.widths.size()) << "row at " << row.first_position;
    // Bounding by both sizes keeps a row with unequal columns from reading beyond the shorter one,
    // after the check above has reported it.
    for (size_t k = 0; k < row.codes.size() && k < row.widths.size(); ++k)
      list[next++] = {row.codes[k], row.widths[k]};
  }
  EXPECT_EQ(next, count + 1);
  return list;
}

TEST(GlyphTables, WholeListsEntryByEntry) {
  struct Font {
    int font;
    const std::vector<ListRow>& rows;
    // trim is what the table takes off each listed width.
    int count, trim;
  };
  const Font fonts[] = {{1, big_rows(), 110, 7}, {2, small_rows(), 259, 2}, {3, big_rows(), 110, 7}};
  // The tables are built once, up front. The fills inside the loop change the working list and
  // leave the tables as they are.
  build_all_tables();
  for (const auto& f : fonts) {
    const auto list = expand(f.rows, f.count);
    // The working list, position by position.
    if (f.font == 2) {
      fill_small_glyph_list();
    } else {
      fill_big_glyph_list();
    }
    ASSERT_EQ(FontSet.list_count, f.count);
    for (int p = 1; p <= f.count; ++p) {
      const Text expected = list[p].first > 0 ? Text(1, static_cast<char32_t>(list[p].first)) : Text();
      EXPECT_EQ(FontSet.list_chars[p], expected) << "font " << f.font << " position " << p;
      // Widths at positions without a character are not compared, since no code can lead to them.
      if (list[p].first > 0) {
        EXPECT_EQ(FontSet.list_widths[p], list[p].second) << "font " << f.font << " position " << p;
      }
    }
    // The table: the last position of each code below 1500 wins, the rest is empty.
    std::vector<int> frame(GLYPH_CODES, 0), advance(GLYPH_CODES, 0);
    // Going upwards lets a later position overwrite an earlier one with the same code, so '$' in
    // font 2 ends with frame 188.
    for (int p = 1; p <= f.count; ++p) {
      const int code = list[p].first;
      // Drops empty positions and high codes, which also keeps the index inside both vectors.
      // 0x44F, which is 1103, passes; 0x2018, which is 8216, does not.
      if (code <= 0 || code >= 1500) continue;
      frame[code] = p;
      advance[code] = list[p].second - f.trim;
    }
    // Every code is compared, so a stray entry for a character missing from the list fails as
    // well.
    for (int c = 0; c < GLYPH_CODES; ++c) {
      EXPECT_EQ(FontSet.glyph_frame[f.font][c], frame[c]) << "font " << f.font << " code " << c;
      EXPECT_EQ(FontSet.glyph_advance[f.font][c], advance[c]) << "font " << f.font << " code " << c;
    }
  }
}

TEST(GlyphTables, FontsOneAndThreeAgreeForEveryCode) {
  build_all_tables();
  for (int c = 0; c < GLYPH_CODES; ++c) {
    // ASSERT stops at the first difference, where EXPECT could report hundreds.
    ASSERT_EQ(FontSet.glyph_frame[1][c], FontSet.glyph_frame[3][c]) << c;
    ASSERT_EQ(FontSet.glyph_advance[1][c], FontSet.glyph_advance[3][c]) << c;
  }
}

TEST(GlyphTables, TableIsRebuiltFromTheWorkingList) {
  // Building a font's rows from the other list replaces them whole.
  fill_small_glyph_list();
  build_glyph_table(1, 92, 166);
  // In the small list 'a' is at position 30. The trim of 7 shows that it follows the font being
  // built and not the list in use.
  EXPECT_EQ(FontSet.glyph_frame[1]['a'], 30);
  EXPECT_EQ(FontSet.glyph_advance[1]['a'], 4);  // small width 11, less the big fonts' 7
  fill_big_glyph_list();
  build_glyph_table(1, 92, 166);
  // The big list has no 'a', so the rebuild has to reset codes it does not contain and not just
  // write those it does.
  EXPECT_EQ(FontSet.glyph_frame[1]['a'], 0);
  EXPECT_EQ(FontSet.glyph_advance[1]['a'], 0);
  EXPECT_EQ(FontSet.glyph_frame[1]['A'], 1);
}

class FontSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep parallel runs and the tests of this fixture out of
    // each other's folders.
    folder_ = fs::temp_directory_path() /
              ("tolvaro_fonts_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    SetProgramFolder(folder_);
    // A fatal failure in SetUp makes the framework skip the test body, so loadfonts does not run
    // without the window.
    ASSERT_TRUE(text_sheets::open_test_window());
  }
  void TearDown() override {
    // FontSet outlives the fixture. Without the reset, sheets loaded by one test would still be
    // there in the next, which may expect them to be absent.
    for (auto& f : FontSet.fonts) f.reset();
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(FontSheets, LoadfontsLoadsSheetsWithTheirHandles) {
  ASSERT_TRUE(text_sheets::write_font_sheets(folder_));
  SetAutoMidHandle(1);
  // A stale entry, so that the later check for -1 proves loadfonts clears the queue.
  FontSet.queue_code[7] = 'A';
  loadfonts();
  EXPECT_EQ(GetAutoMidHandle(), 1);
  struct Case {
    int font, width, height, frames;
    float hx, hy;
  };
  // A centred handle for a 92 by 166 cell would be (46, 83), so these values show that each sheet
  // gets its own handle although automatic centring is on before and after. Fonts 1 and 3 share a
  // cell size and differ in the handle alone.
  const Case cases[] = {{1, 92, 166, 110, 0, 145}, {2, 28, 36, 260, 0, 20}, {3, 92, 166, 110, 40, 100}};
  for (const auto& c : cases) {
    ASSERT_TRUE(FontSet.fonts[c.font]) << c.font;
    EXPECT_EQ(ImageWidth(FontSet.fonts[c.font]), c.width);
    EXPECT_EQ(ImageHeight(FontSet.fonts[c.font]), c.height);
    EXPECT_EQ(ImageFrames(FontSet.fonts[c.font]), c.frames);
    EXPECT_FLOAT_EQ(ImageHandleX(FontSet.fonts[c.font]), c.hx) << c.font;
    EXPECT_FLOAT_EQ(ImageHandleY(FontSet.fonts[c.font]), c.hy) << c.font;
  }
  // Queue slots count from 1, and -1 marks an empty one.
  for (int s = 1; s <= GLYPH_QUEUE_SLOTS; ++s) EXPECT_EQ(FontSet.queue_code[s], -1) << s;
  EXPECT_EQ(FontSet.glyph_frame[2][0x44F], 257);
  EXPECT_EQ(FontSet.list_count, 110);  // the big list stays in the working list
}

TEST_F(FontSheets, MissingOrShortSheetsStayAbsentButTablesAreBuilt) {
  // Font 2's sheet one row short of its 260 cells; the big sheets missing.
  ASSERT_TRUE(text_sheets::write_sheet(folder_ / "data" / "texts" / "font_ME_28_white.png", 28, 36, 250, 10,
                                       0, 28, 0, 36));
  ::testing::internal::CaptureStdout();
  loadfonts();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // One line for each of the three sheets that fail to load.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
  EXPECT_NE(out.find("error LoadAnimIm"), std::string::npos) << out;
  EXPECT_NE(out.find("efffont2.png"), std::string::npos) << out;
  // A sheet with too few cells is refused whole, not loaded in part.
  for (int font = 1; font <= 3; ++font) EXPECT_FALSE(FontSet.fonts[font]) << font;
  // Tables come from the built-in lists and not from the images, so they are complete without a
  // sheet: 86 - 7 = 79 for 'W', and 11 - 2 = 9 for the small 'a'.
  EXPECT_EQ(FontSet.glyph_advance[1]['W'], 79);
  EXPECT_EQ(FontSet.glyph_advance[2]['a'], 9);
  // The setting has to be on again even when no sheet could be loaded.
  EXPECT_EQ(GetAutoMidHandle(), 1);
}

}  // namespace
