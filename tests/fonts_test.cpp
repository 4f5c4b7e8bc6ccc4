#include "services/fonts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/graphics.h"
#include "tests/text_sheets.h"

namespace fs = std::filesystem;

namespace {

// Builds the tables the way loadfonts does, without touching the sheets.
void build_all_tables() {
  fill_big_glyph_list();
  build_glyph_table(1, 92, 166);
  fill_small_glyph_list();
  build_glyph_table(2, 28, 36);
  fill_big_glyph_list();
  build_glyph_table(3, 92, 166);
}

TEST(GlyphTables, GlyphsByCode) {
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
  for (int c = 0; c < GLYPH_CODES; ++c) {
    EXPECT_EQ(big_unused.count(FontSet.glyph_frame[1][c]), 0u) << c;
    EXPECT_EQ(small_unused.count(FontSet.glyph_frame[2][c]), 0u) << c;
  }
  std::set<int> used;
  for (int c = 0; c < GLYPH_CODES; ++c) used.insert(FontSet.glyph_frame[2][c]);
  EXPECT_EQ(used.size(), 243u);  // 242 glyphs and 0
}

TEST(GlyphTables, WorkingListsAndEmptyPositions) {
  fill_small_glyph_list();
  EXPECT_EQ(FontSet.list_count, 259);
  int chars = 0;
  for (int p = 1; p <= 259; ++p) chars += !FontSet.list_chars[p].empty();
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
  for (int p = 111; p < GLYPH_LIST_SLOTS; ++p) EXPECT_TRUE(FontSet.list_chars[p].empty()) << p;
  EXPECT_EQ(FontSet.list_chars[1], U"A");
  EXPECT_EQ(FontSet.list_widths[1], 58);
}

// Hashes of the whole lists and of the built tables, taken from the glyph lists as
// published, so a single mistyped position, code or width changes them.
uint64_t list_hash() {
  uint64_t h = 0;
  for (int p = 1; p <= FontSet.list_count; ++p) {
    const int code = FontSet.list_chars[p].empty() ? -1 : static_cast<int>(FontSet.list_chars[p][0]);
    h = h * 1000003u + static_cast<uint64_t>(p) * 131u + static_cast<uint64_t>(code + 1) * 17u +
        static_cast<uint64_t>(FontSet.list_widths[p]);
  }
  return h;
}

uint64_t table_hash(int font, int* glyphs) {
  uint64_t h = 0;
  *glyphs = 0;
  for (int c = 0; c < GLYPH_CODES; ++c) {
    const int fr = FontSet.glyph_frame[font][c], ad = FontSet.glyph_advance[font][c];
    *glyphs += fr != 0;
    h = h * 1000003u + static_cast<uint64_t>(fr) * 4099u + static_cast<uint64_t>(ad) * 7u +
        static_cast<uint64_t>(c);
  }
  return h;
}

TEST(GlyphTables, WholeListsMatch) {
  fill_big_glyph_list();
  EXPECT_EQ(list_hash(), 0xc4ada53628443616ull);
  fill_small_glyph_list();
  EXPECT_EQ(list_hash(), 0x26357c193c645c56ull);

  build_all_tables();
  int glyphs = 0;
  EXPECT_EQ(table_hash(1, &glyphs), 0x306960c24c41b8abull);
  EXPECT_EQ(glyphs, 99);  // 109 characters less the 10 with codes of 1500 and more
  EXPECT_EQ(table_hash(2, &glyphs), 0xfacf8f8660239819ull);
  EXPECT_EQ(glyphs, 242);
  EXPECT_EQ(table_hash(3, &glyphs), 0x306960c24c41b8abull);
}

TEST(GlyphTables, FontsOneAndThreeAgreeForEveryCode) {
  build_all_tables();
  for (int c = 0; c < GLYPH_CODES; ++c) {
    ASSERT_EQ(FontSet.glyph_frame[1][c], FontSet.glyph_frame[3][c]) << c;
    ASSERT_EQ(FontSet.glyph_advance[1][c], FontSet.glyph_advance[3][c]) << c;
  }
}

TEST(GlyphTables, TableIsRebuiltFromTheWorkingList) {
  // Building a font's rows from the other list replaces them whole.
  fill_small_glyph_list();
  build_glyph_table(1, 92, 166);
  EXPECT_EQ(FontSet.glyph_frame[1]['a'], 30);
  EXPECT_EQ(FontSet.glyph_advance[1]['a'], 4);  // small width 11, less the big fonts' 7
  fill_big_glyph_list();
  build_glyph_table(1, 92, 166);
  EXPECT_EQ(FontSet.glyph_frame[1]['a'], 0);
  EXPECT_EQ(FontSet.glyph_advance[1]['a'], 0);
  EXPECT_EQ(FontSet.glyph_frame[1]['A'], 1);
}

class FontSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("tolvaro_fonts_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    SetProgramFolder(folder_);
    ASSERT_TRUE(text_sheets::open_test_window());
  }
  void TearDown() override {
    for (auto& f : FontSet.fonts) f.reset();
    fs::remove_all(folder_);
  }
  fs::path folder_;
};

TEST_F(FontSheets, LoadfontsLoadsSheetsWithTheirHandles) {
  ASSERT_TRUE(text_sheets::write_font_sheets(folder_));
  SetAutoMidHandle(1);
  FontSet.queue_code[7] = 'A';
  loadfonts();
  EXPECT_EQ(GetAutoMidHandle(), 1);
  struct Case {
    int font, width, height, frames;
    float hx, hy;
  };
  const Case cases[] = {{1, 92, 166, 110, 0, 145}, {2, 28, 36, 260, 0, 20}, {3, 92, 166, 110, 40, 100}};
  for (const auto& c : cases) {
    ASSERT_TRUE(FontSet.fonts[c.font]) << c.font;
    EXPECT_EQ(ImageWidth(FontSet.fonts[c.font]), c.width);
    EXPECT_EQ(ImageHeight(FontSet.fonts[c.font]), c.height);
    EXPECT_EQ(ImageFrames(FontSet.fonts[c.font]), c.frames);
    EXPECT_FLOAT_EQ(ImageHandleX(FontSet.fonts[c.font]), c.hx) << c.font;
    EXPECT_FLOAT_EQ(ImageHandleY(FontSet.fonts[c.font]), c.hy) << c.font;
  }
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
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
  EXPECT_NE(out.find("error LoadAnimIm"), std::string::npos) << out;
  EXPECT_NE(out.find("efffont2.png"), std::string::npos) << out;
  for (int font = 1; font <= 3; ++font) EXPECT_FALSE(FontSet.fonts[font]) << font;
  EXPECT_EQ(FontSet.glyph_advance[1]['W'], 79);
  EXPECT_EQ(FontSet.glyph_advance[2]['a'], 9);
  EXPECT_EQ(GetAutoMidHandle(), 1);
}

}  // namespace
