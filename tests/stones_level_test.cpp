// Main-mode level files against hand-built fixtures: the code and chain
// tables of the reader, a new and a resumed board, the map previews, and the
// sample data's levels and pictures read by the real loaders.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/session.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/pictures.h"
#include "gameplay/stones/step.h"
#include "platform/file.h"
#include "platform/image.h"
#include "frame/settings.h"
#include "services/levels.h"
#include "services/profiles.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"
#include "tests/support/stonerig.h"

namespace fs = std::filesystem;

namespace {

using stonerig::column_x;
using stonerig::Rig;
using stonerig::row_y;

// One file record: a stone code and a chain value. The default of -1 in both means no stone and no
// chains, so a test sets just the records it cares about.
struct Record {
  int code = -1, chains = -1;
};
using Records = std::vector<Record>;

// A level file holds 201 records. Record k stands in column k % 10 of row k / 10, so record 200 is
// alone in row 20.
Records empty_records() { return Records(201); }

// Lays the records out as the file has them: code, then chains, each a 32-bit integer with its low
// byte first. That is 8 bytes a record and 1608 bytes for a full set.
std::vector<uint8_t> level_bytes(const Records& records) {
  std::vector<uint8_t> out;
  for (const Record& r : records)
    for (int32_t v : {r.code, r.chains})
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return out;
}

// Points the program folder at a temporary one, so the loader reads the files a test writes. The
// stones themselves live in player 1's profile, which the tests set and inspect directly.
class StoneLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    LevelCatalogue = LevelCatalogueRecord{};
    init_levels();
    SetProgramFolder(dir_.path());
    // The write helpers create files but no folders, so the level folder must exist before a test
    // body runs.
    fs::create_directories(dir_.path() / "data" / "levelz");
    // Level 1 reads lvla1.lvl, which is why the board tests write ordinal 1.
    GameSession.selected_level = 1;
  }
  // Runs before the members are destroyed, so the program folder stops pointing at dir_ while dir_
  // still exists. The previews are global and would otherwise reach the next test.
  void TearDown() override {
    SetProgramFolder({});
    StonePreviews = StonePreviewsRecord{};
  }

  void write(int ordinal, const Records& records) { write_bytes(ordinal, level_bytes(records)); }
  // The assertion sits in a void helper, so a failed write ends the helper but not the test that
  // called it.
  void write_bytes(int ordinal, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(testpics::write_bytes(dir_.path() / "data" / "levelz" / ("lvla" + std::to_string(ordinal) + ".lvl"),
                                      bytes));
  }
  // Runs the loader with standard output captured.
  std::vector<std::string> load() {
    // Capture has to start before the loader runs. A load that reports nothing comes back as an
    // empty vector.
    harness::StdoutCapture out;
    load_kalder_level();
    return harness::split_lines(out.take());
  }

  Rig rig_{false};
  testpics::TempDir dir_;
};

// Counts the entries of player 1 with a positive type, the ten floor stones included. Zero is a
// free entry, and a negative type is not counted either.
int stone_count() {
  int n = 0;
  for (int s = 1; s <= STONE_ENTRIES; ++s) n += PlayerProfile.stone_type[1][s] > 0;
  return n;
}

// Most codes become the type one higher, such as 8 to 9. The exceptions are codes 10 to 20, which
// share type 21, and code 71, which gives 71 just as code 70 does. Negative codes and INT_MAX,
// which has no next value, leave the place empty.
TEST_F(StoneLevel, EachCodeGivesItsStone) {
  struct Case {
    int record, code, type;
  } cases[] = {
      {0, 9, 10},    // row 0: a second floor stone
      {11, 0, 1},    {12, 8, 9},   {13, 9, 10},  {14, 10, 21}, {15, 19, 21}, {16, 20, 21},
      {17, 21, 22},  {18, 28, 29}, {19, 60, 61}, {21, 62, 63}, {22, 68, 69}, {23, 70, 71},
      {24, 71, 71},  {25, 72, 73}, {26, -1, 0},  {27, -7, 0},  {29, 35, 36},  // no rules, but a stone
      {30, INT_MAX, 0},                                                   // too large to be one
      {200, 3, 4},   // record 200: column 0 of row 20
  };
  Records r = empty_records();
  for (const Case& c : cases) r[c.record].code = c.code;
  write(1, r);
  EXPECT_TRUE(load().empty());
  // The loader lays the floor row itself, in entries 1 to 10, before it takes stones from the
  // file. A stone from record 0 therefore shares its place with floor entry 1.
  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(rig_.type(j + 1), STONE_FLOOR);
    EXPECT_EQ(rig_.x(j + 1), column_x(j));
    EXPECT_EQ(rig_.y(j + 1), 80);
  }
  int entry = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // Rows are 72 apart and start at 80: record 29 is column 9 of row 2, so y is 224.
    const int x = column_x(c.record % 10), y = 80 + 72 * (c.record / 10);
    if (c.type == 0) {
      EXPECT_EQ(rig_.at(c.record % 10, y), 0);
      // An empty record uses up no entry, so the expected entry number stays where it is.
      continue;
    }
    EXPECT_EQ(rig_.type(entry), c.type) << "entries follow the records";
    EXPECT_EQ(rig_.x(entry), x);
    EXPECT_EQ(rig_.y(entry), y);
    ++entry;
  }
  // Seventeen of the cases give a stone, which with the ten of the floor makes 27.
  EXPECT_EQ(rig_.stones(), entry - 1);
  // The first board step turns the code-9 stone of row 1 into colour 1.
  update_stones();
  // Entry 14 comes from record 13, since records 0, 11 and 12 took entries 11 to 13. Entry 11 has
  // the same type but lies in row 0, where it stays a floor stone.
  EXPECT_EQ(rig_.type(14), 1);
  EXPECT_EQ(rig_.type(11), STONE_FLOOR);
}

// Value 0 sets flag 1, values 1 and 2 both set flags 1 and 2, and the other values tried set none.
// Flag 3 stays clear throughout, and index 0 of the expected flags is just padding.
TEST_F(StoneLevel, ChainValuesGiveNoneOneOrTwoChains) {
  struct Case {
    int value;
    int flags[4];
  } cases[] = {{-1, {0, 0, 0, 0}}, {0, {0, 1, 0, 0}},  {1, {0, 1, 1, 0}},       {2, {0, 1, 1, 0}},
               {3, {0, 0, 0, 0}},  {-2, {0, 0, 0, 0}}, {INT_MAX, {0, 0, 0, 0}}, {INT_MIN, {0, 0, 0, 0}}};
  Records r = empty_records();
  int k = 10;
  // All records get the same colour code, so each takes an entry and case i is found at entry 11 +
  // i.
  for (const Case& c : cases) r[k++] = {2, c.value};
  write(1, r);
  load();
  int entry = 11;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    for (int f = 1; f <= 3; ++f) EXPECT_EQ(PlayerProfile.stone_chains[1][entry][f], c.flags[f]) << "flag " << f;
    ++entry;
  }
}

// On the board this code does not give one fixed type: the colour varies from stone to stone among
// six. With 190 stones in one file, each of the six has many chances to turn up.
TEST_F(StoneLevel, CodeSixtyOneIsAColourerOfSixColours) {
  Records r = empty_records();
  for (int k = 10; k < 200; ++k) r[k].code = 61;
  write(1, r);
  load();
  std::set<int> colours;
  // A colourer's type is 60 plus its colour, so 65 counts as colour 5. Colours 3, 4 and 6 must not
  // appear.
  for (int s = 11; s <= 200; ++s) colours.insert(rig_.type(s) - 60);
  EXPECT_EQ(colours, (std::set<int>{1, 2, 5, 7, 8, 9}));
}

// A file is taken whole or not at all: with 1607 of the 1608 bytes none of its 30 stones is used.
// A longer file is reported too, but its records still count, giving 10 + 30 = 40 stones.
TEST_F(StoneLevel, MissingOrShortFilesGiveOnlyTheFloor) {
  Records full = empty_records();
  for (int k = 10; k < 40; ++k) full[k].code = k % 9;
  struct Case {
    const char* what;
    int bytes;  // -1: no file
    bool line;
    int stones;
  } cases[] = {{"missing", -1, true, 10}, {"one byte short", 1607, true, 10}, {"empty", 0, true, 10},
               {"longer", 1700, true, 40}};  // read up to its 201 records
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed for each case so that the missing one really finds no file, and no case reads the
    // bytes of the one before.
    fs::remove(dir_.path() / "data" / "levelz" / "lvla1.lvl");
    if (c.bytes >= 0) {
      std::vector<uint8_t> bytes = level_bytes(full);
      // Growing to 1700 pads with zeros. Code 0 is a stone, so reading past record 200 would show
      // up as extra stones.
      bytes.resize(static_cast<size_t>(c.bytes), 0);
      write_bytes(1, bytes);
    }
    // With the saved mark at 1 the loader would keep the profile's board and not take its stones
    // from the file.
    PlayerProfile.saved_game[1] = 0;
    const std::vector<std::string> out = load();
    EXPECT_EQ(out.size(), c.line ? 1u : 0u);
    if (!out.empty()) {
      EXPECT_NE(out[0].find("lvla1.lvl"), std::string::npos) << out[0];
    }
    EXPECT_EQ(stone_count(), c.stones);
  }
}

// Each field is first given a value that a new board must not have, so a match afterwards shows
// that the loader wrote it and that it was not merely left at its default.
TEST_F(StoneLevel, ANewBoardResetsTheMode) {
  Records r = empty_records();
  r[10].code = 4;
  write(1, r);
  StoneBoard.cannon_stone = 7;
  StoneBoard.scroll_left = 20;
  StoneBoard.base_line = -64;
  StoneBoard.group_size[100] = 3;
  StoneBoard.current_colour = 5;
  StoneBoard.next_colour = 6;
  StoneBoard.stones_left = 0;
  StoneBoard.settled = 0;
  GameSession.won_counter = 4;
  GameSession.lost_counter = 8;
  GameSession.combo_flags[20] = 1;
  PlayerProfile.level_relics[1] = 9;
  PlayerProfile.saved_scroll[1] = 36;
  PlayerProfile.saved_base_line[1] = 8;
  // A leftover stone far above the entries this file fills: it goes only if the loader clears the
  // table beyond the stones it adds.
  PlayerProfile.stone_type[1][400] = 3;
  Display.center_x = 640;
  load();
  EXPECT_EQ(StoneBoard.cannon_x, 640);
  EXPECT_EQ(StoneBoard.cannon_y, 698);
  EXPECT_EQ(StoneBoard.target_x, 360);
  EXPECT_EQ(StoneBoard.cannon_stone, 0);
  EXPECT_EQ(StoneBoard.cooldown, 10);
  EXPECT_EQ(StoneBoard.scroll_left, 0);
  // The saved floor line of 8 is ignored as well: a new board starts at 80.
  EXPECT_EQ(StoneBoard.base_line, 80);
  EXPECT_EQ(StoneBoard.group_size[100], 0);
  EXPECT_EQ(StoneBoard.glint_x, -1440);
  EXPECT_EQ(StoneBoard.current_colour, 0);
  EXPECT_EQ(StoneBoard.next_colour, 1);
  EXPECT_EQ(StoneBoard.stones_left, 100);
  EXPECT_EQ(StoneBoard.settled, 1);
  EXPECT_EQ(GameSession.won_counter, 0);
  EXPECT_EQ(GameSession.lost_counter, 0);
  EXPECT_EQ(GameSession.combo_flags[20], 0);
  EXPECT_EQ(PlayerProfile.level_relics[1], 0);
  EXPECT_EQ(PlayerProfile.saved_scroll[1], 36) << "only a resumed board takes the saved scroll";
  EXPECT_EQ(rig_.type(400), 0);
  // Ten floor stones and the single one from record 10.
  EXPECT_EQ(stone_count(), 11);
}

// The first load builds a board from the file, the test then changes it in ways the file could not
// produce, and the second load has to bring those changes back. Both values of play_started must
// give the same result.
TEST_F(StoneLevel, AResumedBoardKeepsItsStonesScrollAndFloorLine) {
  for (int started : {1, 0}) {
    SCOPED_TRACE(started);
    Records r = empty_records();
    r[10].code = 4;
    write(1, r);
    GameSession.play_started = started;
    PlayerProfile.saved_game[1] = 0;
    load();
    PlayerProfile.stone_type[1][11] = 7;
    PlayerProfile.stone_chains[1][11][2] = 1;
    PlayerProfile.stone_flash[1][11] = 6;
    PlayerProfile.stone_shake[1][11] = 12;
    // Moves the whole board down one row, floor included, as a scroll would. The floor then stands
    // at 80 - 72 = 8, which a freshly laid floor would not.
    for (int s = 1; s <= 11; ++s) PlayerProfile.stone_y[1][s] -= 72;
    PlayerProfile.saved_game[1] = 1;
    PlayerProfile.saved_scroll[1] = 40;
    PlayerProfile.saved_base_line[1] = -28;
    PlayerProfile.level_relics[1] = 2;
    load();
    // Code 4 in the file would give type 5, so 7 proves that the stone came from the profile.
    EXPECT_EQ(rig_.type(11), 7);
    EXPECT_EQ(PlayerProfile.stone_chains[1][11][2], 1);
    EXPECT_EQ(PlayerProfile.stone_flash[1][11], 6);
    EXPECT_EQ(PlayerProfile.stone_shake[1][11], 12);
    EXPECT_EQ(rig_.y(1), 8);
    EXPECT_EQ(StoneBoard.scroll_left, 40);
    EXPECT_EQ(StoneBoard.base_line, -28) << "restored whether or not play started from the menu";
    // The saved scroll is handed over to the board and cleared, so it cannot be applied a second
    // time.
    EXPECT_EQ(PlayerProfile.saved_scroll[1], 0);
    EXPECT_EQ(PlayerProfile.level_relics[1], 2);
    EXPECT_EQ(StoneBoard.cannon_stone, 0);
    EXPECT_EQ(StoneBoard.cooldown, 10);
  }
}

// Stones at impossible positions are dropped and reported in one line, while a stone with a merely
// odd position and wild flags is kept and must survive the board step.
TEST_F(StoneLevel, AGarbledSavedBoardPlaysOnWithoutItsStrayStones) {
  write(1, empty_records());
  load();
  PlayerProfile.saved_game[1] = 1;
  // Each row is x, y and type, with just one coordinate out of range. They take entries 11 to 14,
  // because the empty file leaves only the floor in place.
  const int wild[][3] = {{INT_MAX, 152, 3}, {36, INT_MIN, 4}, {-100001, 80, 71}, {36, 100001, 12}};
  for (const auto& w : wild) add_stone(w[0], w[1], w[2], 0);
  // A y of 5000 is far off the board yet accepted, unlike 100001. This stone gets entry 15.
  const int kept = add_stone(column_x(2), 5000, 5, 0);
  // A negative type is no stone, so it does not raise the reported number above four.
  PlayerProfile.stone_type[1][200] = -7;
  PlayerProfile.stone_falling[1][kept] = 1;
  PlayerProfile.stone_shake[1][kept] = INT_MAX;
  PlayerProfile.stone_chains[1][kept][2] = 9;
  const std::vector<std::string> out = load();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].find("4 stones"), std::string::npos) << out[0];
  for (int s = 11; s <= 14; ++s) EXPECT_EQ(rig_.type(s), 0) << s;
  EXPECT_EQ(rig_.type(kept), 5);
  // The extreme shake and the chain value of 9 go through several real steps here, not just
  // through the loader.
  for (int i = 0; i < 5; ++i) update_stones();
  EXPECT_EQ(rig_.type(kept), 0) << "fell out of the band";
}

// What a level file puts on the board, the profile keeps: saved with the
// board and read back, every stone stands as it stood, and the reader has
// nothing to correct.
TEST_F(StoneLevel, EveryStoneALevelFileGivesIsSavedAndReadBack) {
  Records r = empty_records();
  r[10].code = 72;   // granite with two cracks
  r[11].code = 73;   // no rules, but a stone
  r[12].code = 999;  // the largest code that is a stone
  write(1, r);
  load();
  // Checked before saving, so that a failure after the read can be put down to the profile file
  // and not to the level loader.
  ASSERT_EQ(rig_.type(13), 1000);
  fs::create_directories(dir_.path() / "saves");
  // The closing slash is needed because the user path is put directly in front of file names.
  Settings.user_path = FromUtf8((dir_.path() / "saves").string() + "/");
  clearplayer(1);  // a new player's values around the board, which it keeps
  PlayerProfile.name[1] = U"Ana";
  // Covers both the save and the read, so a complaint about the profile file from either one fails
  // the test.
  harness::StdoutCapture out;
  saveplayer(1);
  loadplayers(0);
  for (const std::string& line : harness::split_lines(out.take()))
    EXPECT_EQ(line.find("players1.ppp"), std::string::npos) << line;
  EXPECT_EQ(rig_.type(11), 73);
  EXPECT_EQ(rig_.type(12), 74);
  EXPECT_EQ(rig_.type(13), 1000);
  EXPECT_EQ(rig_.stones(), 13);
}

// The scroll is cut towards zero to a multiple of 4 and held within 72 either way; the floor line
// is held within STONE_FARTHEST. Left at 5, a scroll moving by 4 would pass from 1 to -3 and miss
// 0.
TEST_F(StoneLevel, AResumedGarbledScrollRunsOnByWholeStepsToItsRowsEnd) {
  struct Case {
    int scroll, base_line;
    int want_scroll, want_base_line;
  } cases[] = {{5, 80, 4, 80},
               {-6, 80, -4, 80},
               {INT_MIN, INT_MAX, -72, STONE_FARTHEST},
               {INT_MAX, INT_MIN, 72, -STONE_FARTHEST}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll);
    write(1, empty_records());
    // A new board is loaded first for each case, so the stones moved by the previous case's steps
    // do not carry over.
    PlayerProfile.saved_game[1] = 0;
    load();
    GameSession.play_started = 1;
    PlayerProfile.saved_game[1] = 1;
    PlayerProfile.saved_scroll[1] = c.scroll;
    PlayerProfile.saved_base_line[1] = c.base_line;
    load();
    EXPECT_EQ(StoneBoard.scroll_left, c.want_scroll);
    EXPECT_EQ(StoneBoard.base_line, c.want_base_line);
    // The longest scroll allowed, 72 in steps of 4, takes 18 steps, so 20 are enough for all the
    // cases.
    for (int i = 0; i < 20; ++i) update_stones();
    EXPECT_EQ(StoneBoard.scroll_left, 0) << "the scroll has run out";
  }
}

// Stale values are put into a free entry first: taking it must clear the flash, the chains and the
// fall time but leave the spare field alone.
TEST_F(StoneLevel, AddStoneTakesTheLowestFreeEntry) {
  PlayerProfile.stone_spare[1][1] = 77;
  PlayerProfile.stone_flash[1][1] = 5;
  PlayerProfile.stone_chains[1][1][3] = 1;
  StoneBoard.fall_time[1] = 9;
  EXPECT_EQ(add_stone(36, 80, 4, 1), 1);
  EXPECT_EQ(PlayerProfile.stone_spare[1][1], 77) << "the spare field is not touched";
  EXPECT_EQ(PlayerProfile.stone_flash[1][1], 0);
  EXPECT_EQ(PlayerProfile.stone_chains[1][1][3], 0);
  EXPECT_EQ(PlayerProfile.stone_chains[1][1][1], 1);
  EXPECT_EQ(StoneBoard.fall_time[1], 0);
  EXPECT_EQ(add_stone(36, 152, 4, 0), 2);
  // A type of 0 is all that marks an entry as free, and entry 1 is then preferred to the untouched
  // entry 3.
  PlayerProfile.stone_type[1][1] = 0;
  EXPECT_EQ(add_stone(36, 224, 5, 0), 1);
  for (int s = 3; s <= STONE_ENTRIES; ++s) PlayerProfile.stone_type[1][s] = 1;
  // With no entry free the result is 501, an index past the table, and callers have to expect it.
  EXPECT_EQ(add_stone(1, 2, 3, 0), 501);
  // Previews exist for levels 1 to 84 with 200 entries each. Level 0 and level 85 give the same
  // 201 that stands for no room.
  EXPECT_EQ(add_preview_stone(0, 1, 1, 1, 0), 201);
  EXPECT_EQ(add_preview_stone(85, 1, 1, 1, 0), 201);
}

// Unlike the board, a preview does not choose a colour for code 61 or merge code 71 with 70: they
// become 62 and 72. The supergem code 15 still turns into 21.
TEST_F(StoneLevel, PreviewsKeepTheFileCodesAndTheirColourStoneCount) {
  // Files 4 to 84 are written without stones so that file 3 is the only one the loader can
  // complain about.
  for (int n = 4; n <= 84; ++n) write(n, empty_records());
  Records one = empty_records();
  one[12] = {61, -1};
  one[13] = {71, 0};
  one[14] = {15, 1};
  one[15] = {5, 2};
  one[16] = {9, -1};
  one[17] = {0, 3};
  write(1, one);
  Records full(201, Record{2, -1});
  write(2, full);
  // File 3 is missing.
  harness::StdoutCapture out;
  load_for_preview_kalder();
  const std::vector<std::string> lines = harness::split_lines(out.take());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("lvla3.lvl"), std::string::npos);

  for (int j = 0; j < 10; ++j) {
    EXPECT_EQ(StonePreviews.type[1][j + 1], STONE_FLOOR);
    EXPECT_EQ(StonePreviews.x[1][j + 1], column_x(j));
    EXPECT_EQ(StonePreviews.y[1][j + 1], 80);
  }
  const int types[] = {62, 72, 21, 6, 10, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(StonePreviews.type[1][11 + i], types[i]) << i;
    EXPECT_EQ(StonePreviews.x[1][11 + i], column_x(2 + i));
    EXPECT_EQ(StonePreviews.y[1][11 + i], row_y(1));
  }
  // Entry 12 is record 13 with chain value 0, entry 13 is record 14 with value 1, and entry 16 is
  // record 17, whose value 3 gives no chain.
  EXPECT_EQ(StonePreviews.chains[1][12][1], 1);
  EXPECT_EQ(StonePreviews.chains[1][13][2], 1);
  EXPECT_EQ(StonePreviews.chains[1][16][1], 0);
  EXPECT_EQ(StonePreviews.type[1][17], 0);
  // Only codes 5 and 0 count. The colourer, the granite, the supergem and the code-9 stone are
  // left out.
  EXPECT_EQ(StonePreviews.colour_stones[1], 2);

  // A file of 201 stones keeps 190 of them beside the floor, but counts all.
  EXPECT_EQ(StonePreviews.type[2][200], 3);
  EXPECT_EQ(StonePreviews.y[2][200], 80 + 72 * 18);  // record 189
  EXPECT_EQ(StonePreviews.colour_stones[2], 201);
  EXPECT_EQ(StonePreviews.type[3][10], STONE_FLOOR);
  EXPECT_EQ(StonePreviews.type[3][11], 0);
  EXPECT_EQ(StonePreviews.colour_stones[3], 0);
}

// The generated sample data: its levels follow the board's rules, and the
// start-up loader finds every stone picture in it.
class SampleLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = harness::shared_sample_data();
    ASSERT_FALSE(folder_.empty());
    SetProgramFolder(folder_);
    LevelCatalogue = LevelCatalogueRecord{};
    init_levels();
  }
  void TearDown() override {
    SetProgramFolder({});
    // Drops the pictures the start-up test loaded, as the record is shared by the whole program.
    StoneImages = StoneImagesRecord{};
  }
  // Decodes the file on its own, without the game's loader, so the level rules are checked against
  // the raw codes.
  Records read(int ordinal) {
    std::vector<uint8_t> b = testpics::read_bytes(folder_ / "data" / "levelz" / ("lvla" + std::to_string(ordinal) + ".lvl"));
    Records r;
    // A partial record at the end is ignored. The caller's check for 201 records is what catches a
    // short file.
    for (size_t k = 0; k + 8 <= b.size(); k += 8) {
      auto le = [&](size_t at) {
        // The top byte is widened to unsigned before its shift, because a byte of 128 or more
        // would not fit a signed integer there. Four bytes of 0xFF come back as -1.
        return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
      };
      r.push_back({le(k), le(k + 4)});
    }
    return r;
  }
  fs::path folder_;
};

TEST_F(SampleLevels, StonesStandInColumnsAndSupergemsOnColourStones) {
  int with_chains = 0, with_colourers = 0, with_granite = 0, with_supergems = 0, tall = 0;
  for (int n = 1; n <= 84; ++n) {
    SCOPED_TRACE(n);
    const Records r = read(n);
    ASSERT_EQ(r.size(), 201u);
    bool chains = false, colourer = false, granite = false, supergem = false, scrolls = false;
    for (int k = 0; k < 201; ++k) {
      const int code = r[static_cast<size_t>(k)].code, row = k / 10;
      if (code < 0) continue;
      EXPECT_GT(row, 0) << "nothing at the floor row's height";
      // Row 1 rests on the floor row, which is not in the file. From row 2 up, the record ten
      // places earlier must hold a stone.
      if (row > 1) {
        EXPECT_GE(r[static_cast<size_t>(k - 10)].code, 0) << "record " << k << " floats";
      }
      chains |= r[static_cast<size_t>(k)].chains >= 0;
      colourer |= code >= 60 && code <= 68;
      granite |= code >= 70 && code <= 72;
      // Row 7 starts at 80 + 72 * 7 = 584, above the 512 that a board may reach once it has
      // scrolled.
      scrolls |= row >= 7;
      if (code >= 10 && code <= 28) {
        supergem = true;
        EXPECT_GT(row, 1) << "a supergem on the floor row would never fall";
        // Walks down the column to row 1. Colour stones can be cleared by shots, so the supergem
        // can come down to the floor row, where it fires.
        for (int below = k - 10; below >= 10; below -= 10)
          EXPECT_TRUE(r[static_cast<size_t>(below)].code >= 0 && r[static_cast<size_t>(below)].code <= 8)
              << "only colour stones under the supergem of record " << k;
      }
    }
    with_chains += chains;
    with_colourers += colourer;
    with_granite += granite;
    with_supergems += supergem;
    tall += scrolls;
  }
  EXPECT_GE(with_chains, 40);
  EXPECT_GE(with_colourers, 40);
  EXPECT_GE(with_granite, 40);
  EXPECT_GE(with_supergems, 40);
  EXPECT_GE(tall, 3);
  EXPECT_LE(tall, 15) << "a few";
}

// Loads each stone level as a new board and runs it without a shot. The stone count must hold, and
// tall boards must move down until their top row is in view.
TEST_F(SampleLevels, BoardsStandStillUntilTheFirstShotAndTallOnesScrollDown) {
  Rig rig(false);
  int scrolled = 0;
  for (int level = 1; level <= 105; ++level) {
    if (LevelCatalogue.level_kind[level] != LevelKind.stone) continue;
    SCOPED_TRACE(level);
    GameSession.selected_level = level;
    PlayerProfile.saved_game[1] = 0;
    harness::StdoutCapture out;
    load_kalder_level();
    EXPECT_EQ(out.take(), "");
    const int before = stone_count();
    StoneBoard.board_x = 150;
    for (int i = 0; i < 150; ++i) {
      update_stones();
      // Looked at after the very first step, when a stone without support would already have
      // started to fall.
      if (i == 0) {
        EXPECT_EQ(StoneBoard.settled, 1) << "nothing falls";
      }
    }
    EXPECT_EQ(stone_count(), before) << "no group vanishes by itself";
    EXPECT_EQ(StoneBoard.scroll_left, 0);
    // A floor line below its starting 80 is the trace a finished scroll leaves.
    if (StoneBoard.base_line < 80) ++scrolled;
    for (int s = 1; s <= STONE_ENTRIES; ++s)
      if (PlayerProfile.stone_type[1][s] > 0) {
        // 512 is the height of row 6, the highest a stone may stand when the scroll is over.
        EXPECT_LE(PlayerProfile.stone_y[1][s], 80 + 432) << "entry " << s;
      }
  }
  EXPECT_GE(scrolled, 3);
}

TEST_F(SampleLevels, TheStartUpLoaderFindsEveryStonePicture) {
  harness::StdoutCapture out;
  SetAutoMidHandle(1);
  loadkalderstuff();
  EXPECT_EQ(out.take(), "");
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(StoneImages.chains[n]) << n;
    EXPECT_TRUE(StoneImages.granite[n]) << n;
  }
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(ImageWidth(StoneImages.stones[1][n]), 72) << n;
  for (int k = 1; k <= 9; ++k) {
    EXPECT_TRUE(StoneImages.arrows[k]) << k;
    EXPECT_TRUE(StoneImages.shadows[k]) << k;
    EXPECT_TRUE(StoneImages.colourers[k]) << k;
  }
  ASSERT_TRUE(StoneImages.light);
  EXPECT_EQ(ImageHandleX(StoneImages.light), 48);
  // Automatic centring alone would put this handle at half the picture's height, so 0 shows that
  // the light hangs from its top edge.
  EXPECT_EQ(ImageHandleY(StoneImages.light), 0);
  ASSERT_TRUE(StoneImages.supergem[1]);
  EXPECT_EQ(ImageFrames(StoneImages.supergem[1]), 8);
  EXPECT_EQ(ImageWidth(StoneImages.supergem[1]), 72);
  EXPECT_EQ(ImageHeight(StoneImages.supergem[1]), 68);
  EXPECT_FALSE(StoneImages.stones[2][1]) << "only the first row is loaded";
}

}  // namespace
