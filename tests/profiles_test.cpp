// Player profile files and best times, byte for byte against hand-built
// fixtures, and the save-time snapshot rules.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/match3/board.h"
#include "gameplay/stones/board.h"
#include "platform/process.h"
#include "platform/text.h"
#include "services/levels.h"
#include "services/nameentry.h"
#include "services/profiles.h"
#include "frame/records.h"
#include "services/popups.h"
#include "gameplay/game.h"
#include "platform/timer.h"
#include "tests/support/gamelevel.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Byte offsets of the profile file, written out from its layout.
constexpr int kItems = 0;          // items 1..23
// Each offset is the previous one plus the size of the block before it: 23 items of 4 bytes end at
// 92, 21 integers at 176, 30 at 296, 200 pairs of 8 bytes at 1896, 100 integers at 2296, 200
// groups of 24 bytes at 7096 and 500 groups of 44 bytes at 29096. Changing one count shifts the
// offsets after it.
constexpr int kArtifacts = 92;     // 21 integers
constexpr int kReserved = 176;     // 30 integers
constexpr int kLevels = 296;       // 200 pairs stars, unlock
constexpr int kTiles = 1896;       // 100 integers
constexpr int kMatch3 = 2296;      // 200 groups of 6
constexpr int kStones = 7096;      // 500 groups of 11
// The length is integer 7274 counted from 0 and the name bytes follow it directly, so a profile
// with an empty name is exactly 29100 bytes long.
constexpr int kNameLength = 29096;
constexpr int kNameBytes = 29100;

// In these helpers items, levels and entries count from 1 like the game's tables, while the field
// numbers of a group count from 0. For example item_off(12) is 44 and match3_off(200, 5) is 2296 +
// 4776 + 20 = 7092, the last integer before the stone table.
int item_off(int item) { return kItems + 4 * (item - 1); }
int artifact_off(int i) { return kArtifacts + 4 * (i - 1); }
int reserved_off(int i) { return kReserved + 4 * (i - 1); }
int stars_off(int level) { return kLevels + 8 * (level - 1); }
int unlock_off(int level) { return kLevels + 8 * (level - 1) + 4; }
int tile_off(int i) { return kTiles + 4 * (i - 1); }
int match3_off(int i, int field) { return kMatch3 + 24 * (i - 1) + 4 * field; }
int stone_off(int i, int field) { return kStones + 44 * (i - 1) + 4 * field; }

// Writes the low byte first, whatever the byte order of the host. The cast to unsigned makes the
// shifts of a negative value well defined: -9999 becomes F1 D8 FF FF. The vector must already
// reach off + 4, as nothing is resized here.
void put_int(Bytes& b, int off, int v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; k++) b[off + k] = static_cast<uint8_t>(u >> (8 * k));
}
int get_int(const Bytes& b, int off) {
  uint32_t u = 0;
  // Each byte is widened to 32 unsigned bits before the shift, as a byte of 0x80 or more moved up
  // by 24 would not fit a signed int.
  for (int k = 0; k < 4; k++) u |= static_cast<uint32_t>(b[off + k]) << (8 * k);
  return static_cast<int>(u);
}

// A file that can't be opened gives an empty vector, so a missing file shows up as a size or
// content mismatch in the test that reads it.
Bytes read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Truncation matters where a test writes the same path again: a shorter new file must not keep the
// tail of the longer old one.
void write_file(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A cleared profile as the first run writes it, built from the layout.
Bytes cleared_fixture() {
  // The zero fill also covers the name length at 29096, so the fixture stands for a slot with an
  // empty name and is complete without append_name.
  Bytes b(kNameBytes, 0);
  put_int(b, item_off(1), 3);       // difficulty
  put_int(b, item_off(2), 1);       // stone set
  put_int(b, item_off(6), 1);
  put_int(b, item_off(7), 3);
  put_int(b, item_off(8), -9999);   // player id
  put_int(b, item_off(11), 1);
  put_int(b, item_off(13), 1);      // highest level
  put_int(b, item_off(14), 1);
  // Level 1 is the one level with a nonzero unlock value in a cleared profile; the stars and the
  // other 199 unlock values stay 0.
  put_int(b, unlock_off(1), 201);
  return b;
}

// Expects a vector of exactly kNameBytes bytes, because the name goes to the end of it while the
// length goes to its fixed place. "Mira" gives length 4 and a file of 29104 bytes.
void append_name(Bytes& b, const std::string& name) {
  put_int(b, kNameLength, static_cast<int>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
}

// Counts newline characters, so a last line without one is not counted.
int count_lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}
// Counts lines and not occurrences, so a word found twice in one line adds 1. Unlike count_lines
// it also looks at a last line that has no newline.
int count_lines_with(const std::string& s, const std::string& word) {
  int n = 0;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find('\n', start);
    if (end == std::string::npos) end = s.size();
    if (s.substr(start, end - start).find(word) != std::string::npos) n++;
    start = end + 1;
  }
  return n;
}

// The game keeps its state in global records, so this fixture gives a test a fresh temporary
// folder and blank records, and the test then drives the save functions directly without starting
// the game.
class Profiles : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    dir = MakeTempFolder("tolvaro-prof-");
    // The fatal check leaves SetUp before user_path is built, since an empty folder name would
    // turn the path into "/". gtest then skips the test body.
    ASSERT_FALSE(dir.empty());
    Settings.user_path = FromUtf8(dir.string() + "/");
    // With no current player, a save of slots 1 to 15 takes no snapshot of a running level. Tests
    // that want one set the player themselves.
    Settings.current_player = -1;
    // The blank records are built once on the heap and then copied into the globals, so resetting
    // these large tables needs no temporary of their size on the stack.
    static const PlayerProfileRecord* blank_profile = new PlayerProfileRecord();
    static const Match3BoardRecord* blank_board = new Match3BoardRecord();
    PlayerProfile = *blank_profile;
    Match3Board = *blank_board;
    GameSession = GameSessionRecord{};
    StoneBoard = StoneBoardRecord{};
    ScreenState = ScreenStateRecord{};
    // Must follow the reset of ScreenState, which would overwrite it. The menu is also a screen on
    // which saving keeps no running level.
    ScreenState.screen_id = SCREEN_MENU;
    init_levels();
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path slot_path(int slot) const { return dir / ("players" + std::to_string(slot) + ".ppp"); }

  // Loads with only the given slots' files present; returns standard output.
  std::string load_all() {
    testing::internal::CaptureStdout();
    // The argument 0 loads without writing anything, where the first-run test passes 9999 and gets
    // its files created.
    loadplayers(0);
    return testing::internal::GetCapturedStdout();
  }

  // Checks a selection of fields that differ from zero in a new player plus some that must be
  // zero. Tests that need the whole slot compare its saved file with cleared_fixture instead.
  void expect_cleared(int slot) {
    EXPECT_EQ(PlayerProfile.name[slot], U"");
    EXPECT_EQ(PlayerProfile.difficulty[slot], 3);
    EXPECT_EQ(PlayerProfile.stone_set[slot], 1);
    EXPECT_EQ(PlayerProfile.player_id[slot], -9999);
    EXPECT_EQ(PlayerProfile.highest_level[slot], 1);
    EXPECT_EQ(PlayerProfile.current_level[slot], 0);
    EXPECT_EQ(PlayerProfile.score[slot], 0);
    EXPECT_EQ(PlayerProfile.level_unlock[slot][1], 201);
    EXPECT_EQ(PlayerProfile.level_unlock[slot][2], 0);
  }
};

TEST_F(Profiles, FirstRunWritesFifteenClearedFilesAndEmptyBestTimes) {
  testing::internal::CaptureStdout();
  // Both loaders get 9999 here, which makes them create the files in the empty folder. The
  // captured output must stay empty, as missing files are no fault on a first run.
  loadplayers(9999);
  loadbesttimes(9999);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");

  const Bytes want = cleared_fixture();
  for (int slot = 1; slot <= 15; slot++) {
    SCOPED_TRACE(slot);
    Bytes got = read_file(slot_path(slot));
    ASSERT_EQ(got.size(), 29100u);
    EXPECT_EQ(got, want);
    expect_cleared(slot);
  }
  // The tables have entries 0 and 16 beside the fifteen players, and neither of those may get a
  // file.
  EXPECT_FALSE(fs::exists(dir / "players0.ppp"));
  EXPECT_FALSE(fs::exists(dir / "players16.ppp"));

  Bytes times = read_file(dir / "besttimes.ppp");
  ASSERT_EQ(times.size(), 3200u);
  // A best time record is 16 bytes, a time of 4 bytes followed by a name of 12. An empty one holds
  // -1, which is four FF bytes, and twelve spaces, and 200 of them make 3200 bytes.
  Bytes want_times;
  for (int i = 0; i < 200; i++) {
    for (int k = 0; k < 4; k++) want_times.push_back(0xFF);
    for (int k = 0; k < 12; k++) want_times.push_back(' ');
  }
  EXPECT_EQ(times, want_times);
  EXPECT_EQ(BestTimes.time[1], -1);
  EXPECT_EQ(BestTimes.time[200], -1);
  EXPECT_EQ(BestTimes.name[200], U"");
}

TEST_F(Profiles, NamedProfileStoresTrimmedNameAfterItsLength) {
  clearplayer(4);
  PlayerProfile.name[4] = U"  Mira ";
  // The spaces around the name are dropped before the length is taken, so the stored length is 4
  // and not 7.
  saveplayer(4);
  Bytes want = cleared_fixture();
  append_name(want, "Mira");
  Bytes got = read_file(slot_path(4));
  EXPECT_EQ(got.size(), 29104u);
  EXPECT_EQ(got, want);

  // A name with a character outside 8 bits keeps its low byte.
  PlayerProfile.name[4] = U"\u00C5sa";
  saveplayer(4);
  got = read_file(slot_path(4));
  // Three characters take three bytes, 29100 + 3. As UTF-8 the first letter would need two bytes,
  // C3 85, and the file would be 29104 long.
  ASSERT_EQ(got.size(), 29103u);
  EXPECT_EQ(got[kNameBytes], 0xC5);

  // The byte C5 must come back as the character U+00C5, so the reader has to widen stored bytes
  // without treating them as negative numbers or as UTF-8.
  load_all();
  EXPECT_EQ(PlayerProfile.name[4], U"\u00C5sa");
}

// Distinct values at every integer of the file, within the ranges the loader
// accepts where a value indexes a table.
int fixture_value(int k) {
  const int item_types[] = {0, 1, 2, 3, 4, 5, 10, 999};
  if (k == 0) return 2;    // difficulty
  if (k == 3) return 57;   // current level
  if (k == 12) return 58;  // highest level
  if (k == 9 || k == 11 || k == 19 || k == 20) return 100000 + 3 * k;  // counts, never below 0
  // Runs from -245 at k = 474 to 250 at k = 573 in steps of 5. The loader rounds angles to
  // multiples of 5, so other values would not survive the round trip.
  if (k >= 474 && k < 574) return 5 * (k - 473) - 250;              // tile angles
  // Field 4 of a match-3 group is the item type, which the loader replaces by 0 unless it knows
  // the type. The eight accepted values repeat over the 200 entries.
  if (k >= 574 && k < 1774 && (k - 574) % 6 == 4) return item_types[((k - 574) / 6) % 8];
  if (k >= 1774 && k < 7274) {
    int entry = (k - 1774) / 11 + 1, field = (k - 1774) % 11;
    // Entry 74 gives 0 again, so types cover 0 to 73, and the groups below cover 0 to 100 in the
    // same way.
    if (field == 2) return entry % 74;   // stone type
    if (field == 5) return entry % 101;  // group
  }
  return (k % 2 ? -1 : 1) * (100000 + 3 * k);
}

TEST_F(Profiles, RoundTripKeepsEveryFieldInPlace) {
  Bytes file(kNameBytes, 0);
  for (int k = 0; k < 7274; k++) put_int(file, 4 * k, fixture_value(k));
  append_name(file, "Quirin Aldo");
  write_file(slot_path(7), file);

  std::string out = load_all();
  // The other fourteen slots have no file and do print lines, so the check looks for this slot's
  // file name and not for empty output.
  EXPECT_EQ(count_lines_with(out, "players7.ppp"), 0) << out;

  const int s = 7;
  const PlayerProfileRecord& p = PlayerProfile;
  auto at = [&file](int off) { return get_int(file, off); };
  // The table lists the per-slot arrays in file order, so items[n - 1][s] is item n of slot s. A
  // new order in the file has to be repeated here and in fill_slot.
  const int* items[23] = {p.difficulty, p.stone_set, p.play_mode, p.current_level, p.saved_game,
                          p.reserved_6, p.reserved_7, p.player_id, p.saved_timebar, p.level_seconds,
                          p.reserved_11, p.score, p.highest_level, p.reserved_14, p.reserved_15,
                          p.saved_level_points, p.saved_scroll, p.saved_base_line, p.reserved_19,
                          p.items_removed, p.marks_cleared, p.relics_collected, p.level_relics};
  for (int n = 1; n <= 23; n++) EXPECT_EQ(items[n - 1][s], at(item_off(n))) << "item " << n;
  // These three repeat known numbers, so that a fixture and a reader wrong in the same way would
  // still be noticed.
  EXPECT_EQ(p.difficulty[s], 2);
  EXPECT_EQ(p.current_level[s], 57);
  EXPECT_EQ(p.highest_level[s], 58);
  for (int i = 1; i <= 21; i++) EXPECT_EQ(p.artifact_state[s][i], at(artifact_off(i)));
  for (int i = 1; i <= 30; i++) EXPECT_EQ(p.reserved_table[s][i], at(reserved_off(i)));
  for (int l = 1; l <= 200; l++) {
    EXPECT_EQ(p.level_stars[s][l], at(stars_off(l)));
    EXPECT_EQ(p.level_unlock[s][l], at(unlock_off(l)));
  }
  for (int i = 1; i <= 100; i++) EXPECT_EQ(p.tile_angle[s][i], at(tile_off(i)));
  EXPECT_EQ(p.tile_angle[s][1], -245);
  for (int i = 1; i <= 200; i++) {
    EXPECT_EQ(p.saved_cell_mark[s][i], at(match3_off(i, 0)));
    EXPECT_EQ(p.saved_cell_lock[s][i], at(match3_off(i, 1)));
    EXPECT_EQ(p.saved_item_x[s][i], at(match3_off(i, 2)));
    EXPECT_EQ(p.saved_item_y[s][i], at(match3_off(i, 3)));
    EXPECT_EQ(p.saved_item_type[s][i], at(match3_off(i, 4)));
    EXPECT_EQ(p.saved_item_variant[s][i], at(match3_off(i, 5)));
  }
  for (int i = 1; i <= 500; i++) {
    EXPECT_EQ(p.stone_x[s][i], at(stone_off(i, 0)));
    EXPECT_EQ(p.stone_y[s][i], at(stone_off(i, 1)));
    EXPECT_EQ(p.stone_type[s][i], at(stone_off(i, 2)));
    EXPECT_EQ(p.stone_spare[s][i], at(stone_off(i, 3)));
    EXPECT_EQ(p.stone_falling[s][i], at(stone_off(i, 4)));
    EXPECT_EQ(p.stone_group[s][i], at(stone_off(i, 5)));
    EXPECT_EQ(p.stone_flash[s][i], at(stone_off(i, 6)));
    EXPECT_EQ(p.stone_shake[s][i], at(stone_off(i, 7)));
    for (int c = 1; c <= 3; c++) EXPECT_EQ(p.stone_chains[s][i][c], at(stone_off(i, 7 + c)));
  }
  EXPECT_EQ(p.name[s], U"Quirin Aldo");

  // The old file is removed first, so what is read back can only come from saveplayer. No player
  // is current and the live match-3 board belongs to slot 15, so the save adds no snapshot and
  // must reproduce the file byte for byte.
  fs::remove(slot_path(7));
  saveplayer(7);
  EXPECT_EQ(read_file(slot_path(7)), file);
}

// There is a single live match-3 board for fifteen slots. Loading in slot order leaves slot 15's
// entries on it, so slot 14's 111 gives way to 222 and the owner is 15.
TEST_F(Profiles, LoadingLeavesTheLiveMatch3BoardWithTheLastSlot) {
  Bytes a = cleared_fixture();
  put_int(a, match3_off(200, 2), 111);   // slot 14: item_x of entry 200
  append_name(a, "A");
  write_file(slot_path(14), a);
  Bytes b = cleared_fixture();
  put_int(b, match3_off(200, 2), 222);
  put_int(b, match3_off(3, 0), 1);
  append_name(b, "B");
  write_file(slot_path(15), b);
  load_all();
  EXPECT_EQ(Match3Board.item_x[200], 222);
  EXPECT_EQ(Match3Board.cell_mark[3], 1);
  EXPECT_EQ(Match3Board.owner_slot, 15);
}

// The fields are applied in a fixed order by the test: name bytes and length go into a whole
// fixture, which is then cut or padded with zeros to size. A size below 29100 therefore also cuts
// the length itself.
struct BadFile {
  const char* what;
  int size;          // bytes of the cleared fixture kept
  int name_length;   // written at 29096 when the file reaches it
  std::string name_bytes;
  const char* want_name;
  bool cleared;      // the slot falls back to a new player
  int lines;         // lines printed for the slot
};

// Lets gtest show the case by its short name in place of a byte dump of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }

class ProfileBadFiles : public Profiles, public ::testing::WithParamInterface<BadFile> {};

TEST_P(ProfileBadFiles, LoadSafely) {
  const BadFile& c = GetParam();
  Bytes full = cleared_fixture();
  // Byte 44 lies early in the file, so a reader that stopped halfway would already have taken the
  // score. A cleared slot must not show it.
  put_int(full, item_off(12), 4321);   // a score that shows whether the file was used
  put_int(full, tile_off(5), 90);
  // The vector has to grow before the copy, which writes past byte 29100 and does not extend it.
  full.resize(kNameBytes + c.name_bytes.size(), 0);
  put_int(full, kNameLength, c.name_length);
  std::copy(c.name_bytes.begin(), c.name_bytes.end(), full.begin() + kNameBytes);
  // With name_cut_short the size 29103 keeps "Bob" behind a length of 10, and the reader has to
  // take the three bytes that exist.
  full.resize(static_cast<size_t>(c.size));
  write_file(slot_path(3), full);

  std::string out = load_all();
  // The file name in the search word separates this slot's lines from those of the fourteen slots
  // without a file.
  EXPECT_EQ(count_lines_with(out, "players3.ppp"), c.lines) << out;
  EXPECT_EQ(PlayerProfile.name[3], FromUtf8(c.want_name));
  if (c.cleared) {
    expect_cleared(3);
    // Nothing of a partly read file stays behind.
    EXPECT_EQ(PlayerProfile.tile_angle[3][5], 0);
  } else {
    EXPECT_EQ(PlayerProfile.score[3], 4321);
    EXPECT_EQ(PlayerProfile.tile_angle[3][5], 90);
  }
}

// Twenty letters, eight more than a name can hold, so the load has to end at L. The size 29120 in
// the cases is 29100 plus these twenty bytes.
const std::string kLongName = "ABCDEFGHIJKLMNOPQRST";

// 29100 bytes is the limit between the two outcomes: anything shorter gives a new player, while
// from there on the numbers are used and a wrong length affects the name alone. A length of
// 2147483647 must neither be allocated nor added to an offset, and a negative one reads as an
// empty name without a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileBadFiles,
    ::testing::Values(
        BadFile{"empty", 0, 0, "", "", true, 1},
        BadFile{"one_int", 4, 0, "", "", true, 1},
        BadFile{"no_length", 29096, 0, "", "", true, 1},
        BadFile{"half_length", 29098, 0, "", "", true, 1},
        BadFile{"exact", 29100, 0, "", "", false, 0},
        BadFile{"negative_length", 29100, -7, "", "", false, 0},
        // Longer than any profile: read up to a full name, with a line for that.
        BadFile{"oversized_name", 29120, 500, kLongName, "ABCDEFGHIJKL", false, 2},
        BadFile{"length_13", 29120, 13, kLongName, "ABCDEFGHIJKL", false, 2},
        BadFile{"name_cut_short", 29103, 10, "Bob", "Bob", false, 1},
        BadFile{"huge_length_no_bytes", 29100, 2147483647, "", "", false, 1},
        BadFile{"padded_name", 29108, 8, "  Tove  ", "Tove", false, 0}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

TEST_F(Profiles, MissingFilesGiveNewPlayersWithOneLineEach) {
  write_file(slot_path(1), cleared_fixture());
  std::string out = load_all();
  // Fifteen slots less the one written leave 14 lines. The ending .ppp in the search words
  // matters, as plain "players1" would also match players10 to players15.
  EXPECT_EQ(count_lines(out), 14) << out;
  EXPECT_EQ(count_lines_with(out, "players1.ppp"), 0);
  EXPECT_EQ(count_lines_with(out, "players2.ppp"), 1);
  EXPECT_EQ(count_lines_with(out, "players15.ppp"), 1);
  for (int slot = 1; slot <= 15; slot++) expect_cleared(slot);
  // Loading writes nothing.
  EXPECT_FALSE(fs::exists(slot_path(2)));
}

// Two rules are at work. Difficulty and the two levels move to the nearest end of their range, 99
// to 4, -5 to 0 and 9999 to 200, while a bad stone type, group or item type becomes 0.
TEST_F(Profiles, IndexValuesAreClampedOnLoad) {
  Bytes b = cleared_fixture();
  put_int(b, item_off(1), 99);             // difficulty
  put_int(b, item_off(4), -5);             // current level
  put_int(b, item_off(13), 9999);          // highest level
  put_int(b, stone_off(1, 2), 1001);       // stone type
  put_int(b, stone_off(2, 2), -1);
  put_int(b, stone_off(3, 2), 1000);       // the largest a level file gives stays
  put_int(b, stone_off(4, 5), 101);        // group
  put_int(b, match3_off(1, 4), 7);         // item type
  put_int(b, match3_off(2, 4), 999);       // the stopper stays
  // Angles are brought to a multiple of 5, so 7 becomes 5. Both -270 and 450 lie outside 0 to 359
  // and still stay, so the loader must not reduce ordinary angles to one turn.
  put_int(b, tile_off(1), 7);
  put_int(b, tile_off(2), 2147483647);
  put_int(b, tile_off(3), -270);           // a real angle stays
  put_int(b, tile_off(4), 450);
  append_name(b, "Kai");
  write_file(slot_path(2), b);
  std::string out = load_all();
  // Ten values are corrected and one line is printed, so the report is per file and not per value.
  EXPECT_EQ(count_lines_with(out, "players2.ppp"), 1) << out;
  const int s = 2;
  EXPECT_EQ(PlayerProfile.difficulty[s], 4);
  EXPECT_EQ(PlayerProfile.current_level[s], 0);
  EXPECT_EQ(PlayerProfile.highest_level[s], 200);
  EXPECT_EQ(PlayerProfile.stone_type[s][1], 0);
  EXPECT_EQ(PlayerProfile.stone_type[s][2], 0);
  EXPECT_EQ(PlayerProfile.stone_type[s][3], 1000);
  EXPECT_EQ(PlayerProfile.stone_group[s][4], 0);
  EXPECT_EQ(PlayerProfile.saved_item_type[s][1], 0);
  EXPECT_EQ(PlayerProfile.saved_item_type[s][2], 999);
  EXPECT_EQ(PlayerProfile.tile_angle[s][1], 5);
  // For the huge angle the test asks for the properties the game relies on, a multiple of 5 below
  // 360, and leaves the exact result open.
  EXPECT_EQ(PlayerProfile.tile_angle[s][2] % 5, 0);
  EXPECT_LT(PlayerProfile.tile_angle[s][2], 360);
  EXPECT_EQ(PlayerProfile.tile_angle[s][3], -270);
  EXPECT_EQ(PlayerProfile.tile_angle[s][4], 450);
  EXPECT_EQ(PlayerProfile.name[s], U"Kai");
}

TEST_F(Profiles, CountsAreReadWithinTheirRangeAndCountingStopsAtItsEnd) {
  Bytes b = cleared_fixture();
  put_int(b, item_off(12), INT_MAX);   // score
  put_int(b, item_off(10), -5);        // level seconds
  put_int(b, item_off(20), INT_MAX);   // items removed
  put_int(b, item_off(21), INT_MIN);   // marks cleared
  append_name(b, "Kai");
  write_file(slot_path(2), b);
  std::string out = load_all();
  EXPECT_EQ(count_lines_with(out, "players2.ppp"), 1) << out;
  // Not const like in the other tests, because add_to_count changes the counts in place.
  PlayerProfileRecord& p = PlayerProfile;
  EXPECT_EQ(p.score[2], PROFILE_COUNT_MAX);
  EXPECT_EQ(p.level_seconds[2], 0);
  EXPECT_EQ(p.items_removed[2], PROFILE_COUNT_MAX);
  EXPECT_EQ(p.marks_cleared[2], 0);
  // The score already stands at PROFILE_COUNT_MAX, so adding 1500 leaves it there and does not
  // wrap. The seconds, raised from -5 to 0 on load, count on normally to 1.
  add_to_count(p.score[2], 1500);
  add_to_count(p.level_seconds[2], 1);
  EXPECT_EQ(p.score[2], PROFILE_COUNT_MAX);
  EXPECT_EQ(p.level_seconds[2], 1);
  // What counting reached reads back as it was.
  saveplayer(2);
  out = load_all();
  // A count stopped at its end is still inside the range the reader accepts, so loading it again
  // prints no line. A limit that differed between counting and reading would show up here.
  EXPECT_EQ(count_lines_with(out, "players2.ppp"), 0) << out;
  EXPECT_EQ(p.score[2], PROFILE_COUNT_MAX);
  EXPECT_EQ(p.level_seconds[2], 1);
}

// Damaged files of every kind: what the reader made of one, written, is what
// the reader takes back unchanged, so a save never changes with each start.
TEST_F(Profiles, ADamagedFileReadAndWrittenReadsBackTheSame) {
  // The fixed seed repeats the same damage on each run with a given standard library, so a failing
  // round can be reproduced from its trace.
  std::mt19937 rng(27);
  // Values at or next to the ends of the loader's ranges, where an off-by-one would show. There
  // are fourteen, and pick(0, 13) below has to follow if the list changes.
  const int extremes[] = {INT_MIN, INT_MAX, -1, 0, 1, 73, 74, 999, 1000, 1001, 36001, -36005, 380, 381};
  auto damaged = [&](Bytes b) {
    // The word index covers the whole file including the name length and most name bytes: a
    // 29110-byte profile gives 29110 / 4 - 1 = 7276 as the last index, whose four bytes end at
    // 29107. Without bounds, any draws from 0 to INT_MAX, so negative values come from the list of
    // extremes.
    std::uniform_int_distribution<int> word(0, static_cast<int>(b.size()) / 4 - 1), pick(0, 13), any;
    for (int n = std::uniform_int_distribution<int>(1, 40)(rng); n > 0; --n)
      put_int(b, 4 * word(rng), rng() % 2 ? extremes[pick(rng)] : any(rng));
    // About one file in four also changes its size, from empty up to 40 bytes too long, with A as
    // filler so that added bytes are neither zeros nor spaces.
    if (rng() % 4 == 0) b.resize(std::uniform_int_distribution<size_t>(0, b.size() + 40)(rng), 'A');
    return b;
  };
  Bytes profile = cleared_fixture();
  append_name(profile, "  Tove Lo ");
  Bytes times(3200, ' ');
  // Gives each 16-byte record a time of -1 and leaves its twelve name bytes as spaces, the form an
  // empty record is saved in.
  for (int i = 0; i < 200; ++i) put_int(times, 16 * i, -1);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    write_file(slot_path(1), damaged(profile));
    write_file(dir / "besttimes.ppp", damaged(times));
    testing::internal::CaptureStdout();
    loadplayers(0);
    loadbesttimes(0);
    // The first save turns whatever the reader made of the damage into a file, which is the
    // reference for the rest of the round.
    saveplayer(1);
    savebesttimes();
    testing::internal::GetCapturedStdout();
    const Bytes once = read_file(slot_path(1)), times_once = read_file(dir / "besttimes.ppp");
    // The comma expression starts a capture, loads the best times and yields the captured text, so
    // out holds the lines of both readers. Neither may complain about a file the game has just
    // written.
    const std::string out = load_all() + (testing::internal::CaptureStdout(), loadbesttimes(0),
                                           testing::internal::GetCapturedStdout());
    EXPECT_EQ(count_lines_with(out, "players1.ppp"), 0) << out;
    EXPECT_EQ(count_lines_with(out, "besttimes.ppp"), 0) << out;
    // The second save must equal the first. A correction that shifted a value again on each load
    // would pass the check for lines and fail here.
    saveplayer(1);
    savebesttimes();
    EXPECT_EQ(read_file(slot_path(1)), once);
    EXPECT_EQ(read_file(dir / "besttimes.ppp"), times_once);
  }
}

// Snapshot cases: which saves keep the running level for resuming.
struct SnapshotCase {
  const char* what;
  int screen;
  int won, lost;
  int slot;              // slot saved; the current player is 2
  int running_level;
  int play_started;
  bool want_saved_game;
  bool want_board;       // scroll and floor line kept, cannon stone dropped
};

void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.what; }

class ProfileSnapshot : public Profiles, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(ProfileSnapshot, TakenOnlyForTheRunningLevelOfTheCurrentPlayer) {
  const SnapshotCase& c = GetParam();
  const int s = c.slot;
  // Clears the slot before the stones are set up. Clearing leaves the stone table alone, so the
  // types written below are the ones saveplayer meets.
  clearplayer(s);
  Settings.current_player = 2;
  ScreenState.screen_id = c.screen;
  GameSession.won_counter = c.won;
  GameSession.lost_counter = c.lost;
  GameSession.running_level = c.running_level;
  GameSession.play_started = c.play_started;
  GameSession.level_points = 777;
  StoneBoard.scroll_left = -36;
  StoneBoard.base_line = 8;
  // Stone 5 is the one in the cannon. A stored board must lose it, while stone 6 shows that the
  // rest of the table stays.
  StoneBoard.cannon_stone = 5;
  PlayerProfile.stone_type[s][5] = 3;
  PlayerProfile.stone_type[s][6] = 4;

  saveplayer(s);

  const PlayerProfileRecord& p = PlayerProfile;
  // Checks the record in memory first and the file further down, since saveplayer changes the
  // profile itself and then writes it.
  EXPECT_EQ(p.saved_game[s], c.want_saved_game ? 1 : 0);
  EXPECT_EQ(p.saved_level_points[s], c.want_saved_game ? 777 : 0);
  EXPECT_EQ(p.saved_scroll[s], c.want_board ? -36 : 0);
  EXPECT_EQ(p.saved_base_line[s], c.want_board ? 8 : 0);
  EXPECT_EQ(p.stone_type[s][5], c.want_board ? 0 : 3);
  EXPECT_EQ(p.stone_type[s][6], 4);

  Bytes file = read_file(slot_path(s));
  ASSERT_EQ(file.size(), 29100u);
  EXPECT_EQ(get_int(file, item_off(5)), c.want_saved_game ? 1 : 0);
  EXPECT_EQ(get_int(file, item_off(16)), c.want_saved_game ? 777 : 0);
  EXPECT_EQ(get_int(file, item_off(17)), c.want_board ? -36 : 0);
  EXPECT_EQ(get_int(file, item_off(18)), c.want_board ? 8 : 0);
  EXPECT_EQ(get_int(file, stone_off(5, 2)), c.want_board ? 0 : 3);
}

// Starting from the first case, the others change one condition each. Not having started play
// drops the saved game but keeps the board; a match-3 or puzzle level, or a level number outside
// the table, does the opposite; a win or loss under way, another screen or another player drops
// both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileSnapshot,
    ::testing::Values(
        SnapshotCase{"main_mode_running", SCREEN_GAME, 0, 0, 2, 4, 1, true, true},
        SnapshotCase{"main_mode_not_started_from_menu", SCREEN_GAME, 0, 0, 2, 4, 0, false, true},
        SnapshotCase{"match3_level", SCREEN_GAME, 0, 0, 2, 10, 1, true, false},
        SnapshotCase{"puzzle_level", SCREEN_GAME, 0, 0, 2, 5, 1, true, false},
        SnapshotCase{"after_win_began", SCREEN_GAME, 1, 0, 2, 4, 1, false, false},
        SnapshotCase{"after_loss_began", SCREEN_GAME, 0, 3, 2, 4, 1, false, false},
        SnapshotCase{"on_the_map", SCREEN_MAP, 0, 0, 2, 4, 1, false, false},
        SnapshotCase{"on_the_menu", SCREEN_MENU, 0, 0, 2, 4, 1, false, false},
        SnapshotCase{"other_player", SCREEN_GAME, 0, 0, 3, 4, 1, false, false},
        SnapshotCase{"running_level_out_of_table", SCREEN_GAME, 0, 0, 2, 5000, 1, true, false}),
    [](const testing::TestParamInfo<SnapshotCase>& info) { return std::string(info.param.what); });

TEST_F(Profiles, Match3BoardGoesOnlyIntoItsOwnersProfile) {
  // On the map no running level is stored, so the match-3 board is tested apart from the level
  // snapshot and must still reach its owner's file.
  ScreenState.screen_id = SCREEN_MAP;
  Settings.current_player = 2;
  GameSession.play_started = 1;
  clearplayer(2);
  clearplayer(3);
  // Has to come after clearplayer(2), which sets owner_slot back to 0 when the cleared slot owns
  // the board.
  Match3Board.owner_slot = 2;
  Match3Board.cell_mark[1] = 1;
  Match3Board.cell_lock[2] = 6;
  Match3Board.item_x[150] = 233;
  Match3Board.item_y[200] = 647;
  Match3Board.item_type[200] = 5;
  Match3Board.item_variant[200] = -1;

  saveplayer(3);  // not the owner: slot 3 keeps its own (empty) board
  EXPECT_EQ(PlayerProfile.saved_item_type[3][200], 0);
  EXPECT_EQ(get_int(read_file(slot_path(3)), match3_off(200, 4)), 0);

  // Slot 2 is the current player, owns the board and has started play, so the six live fields go
  // into its saved tables and from there into the file.
  saveplayer(2);
  EXPECT_EQ(PlayerProfile.saved_cell_mark[2][1], 1);
  EXPECT_EQ(PlayerProfile.saved_cell_lock[2][2], 6);
  EXPECT_EQ(PlayerProfile.saved_item_x[2][150], 233);
  EXPECT_EQ(PlayerProfile.saved_item_y[2][200], 647);
  EXPECT_EQ(PlayerProfile.saved_item_type[2][200], 5);
  EXPECT_EQ(PlayerProfile.saved_item_variant[2][200], -1);
  Bytes file = read_file(slot_path(2));
  EXPECT_EQ(get_int(file, match3_off(1, 0)), 1);
  EXPECT_EQ(get_int(file, match3_off(2, 1)), 6);
  EXPECT_EQ(get_int(file, match3_off(150, 2)), 233);
  EXPECT_EQ(get_int(file, match3_off(200, 3)), 647);
  EXPECT_EQ(get_int(file, match3_off(200, 4)), 5);
  EXPECT_EQ(get_int(file, match3_off(200, 5)), -1);
}

TEST_F(Profiles, DeletedOwnerIsSavedClearedWithoutTheLiveBoard) {
  // The delete dialog clears the slot and saves it; the board left on screen
  // was the deleted player's and must not reach the new slot's file.
  ScreenState.screen_id = SCREEN_MENU;
  Settings.current_player = 2;
  GameSession.play_started = 1;
  Match3Board.owner_slot = 2;
  Match3Board.cell_mark[5] = 1;
  Match3Board.item_type[7] = 3;
  // Clearing takes the ownership away, which is what stops the following save from copying the
  // live board. The slot is still the current player and play has started, so no other condition
  // would stop it.
  clearplayer(2);
  saveplayer(2);
  EXPECT_EQ(Match3Board.owner_slot, 0);
  EXPECT_EQ(PlayerProfile.saved_item_type[2][7], 0);
  EXPECT_EQ(read_file(slot_path(2)), cleared_fixture());
  // Clearing another slot leaves the owner alone.
  Match3Board.owner_slot = 4;
  clearplayer(3);
  EXPECT_EQ(Match3Board.owner_slot, 4);
}

TEST_F(Profiles, Match3BoardIsNotCopiedBeforePlayStarted) {
  Settings.current_player = 2;
  clearplayer(2);
  // The owner and the current player both fit, so play_started = 0 is the one reason left for not
  // copying the board.
  Match3Board.owner_slot = 2;
  Match3Board.item_type[1] = 4;
  GameSession.play_started = 0;
  saveplayer(2);
  EXPECT_EQ(PlayerProfile.saved_item_type[2][1], 0);
}

TEST_F(Profiles, AfterLoadingAnotherPlayersSaveKeepsItsBoard) {
  // Slot 15's board is live after loading; saving player 2 must not take it.
  Bytes last = cleared_fixture();
  put_int(last, match3_off(1, 4), 3);
  write_file(slot_path(15), last);
  Bytes mine = cleared_fixture();
  put_int(mine, match3_off(1, 4), 1);
  write_file(slot_path(2), mine);
  // Afterwards the live board holds slot 15's type 3, while slot 2's own saved entry is 1. The
  // save must leave that 1 alone, because the owner is 15 although player 2 is current.
  load_all();
  Settings.current_player = 2;
  GameSession.play_started = 1;
  ScreenState.screen_id = SCREEN_MAP;
  saveplayer(2);
  EXPECT_EQ(PlayerProfile.saved_item_type[2][1], 1);
  EXPECT_EQ(get_int(read_file(slot_path(2)), match3_off(1, 4)), 1);
}

// Marks every field of a slot so clearing and restarting show what they keep.
void fill_slot(int s) {
  PlayerProfileRecord& p = PlayerProfile;
  p.name[s] = U"Ylva";
  int* items[23] = {p.difficulty, p.stone_set, p.play_mode, p.current_level, p.saved_game,
                    p.reserved_6, p.reserved_7, p.player_id, p.saved_timebar, p.level_seconds,
                    p.reserved_11, p.score, p.highest_level, p.reserved_14, p.reserved_15,
                    p.saved_level_points, p.saved_scroll, p.saved_base_line, p.reserved_19,
                    p.items_removed, p.marks_cleared, p.relics_collected, p.level_relics};
  // Item n gets 1000 + n, so an expected value names its field: 1018 is the saved base line and
  // 1023 the level relics. The values are not zero, which shows a reset that missed a field.
  for (int n = 1; n <= 23; n++) items[n - 1][s] = 1000 + n;
  p.difficulty[s] = 4;
  for (int i = 1; i <= 21; i++) p.artifact_state[s][i] = 302;
  for (int i = 1; i <= 30; i++) p.reserved_table[s][i] = 7;
  for (int l = 1; l <= 200; l++) {
    p.level_stars[s][l] = 5;
    p.level_unlock[s][l] = 90;
  }
  p.tile_angle[s][1] = 90;
  p.saved_item_type[s][200] = 2;
  p.saved_cell_mark[s][1] = 1;
  p.stone_type[s][1] = 10;
  p.stone_chains[s][1][3] = 1;
}

TEST_F(Profiles, ClearplayerResetsToANewPlayerAndKeepsTheLiveTables) {
  fill_slot(6);
  // Of the values from fill_slot, the base line, level relics, reserved table, tile angles and
  // stones survive clearing. A new field has to be put into one of the two groups here and in
  // after_reset.
  clearplayer(6);
  expect_cleared(6);
  const PlayerProfileRecord& p = PlayerProfile;
  EXPECT_EQ(p.reserved_6[6], 1);
  EXPECT_EQ(p.reserved_7[6], 3);
  EXPECT_EQ(p.reserved_11[6], 1);
  EXPECT_EQ(p.reserved_14[6], 1);
  EXPECT_EQ(p.reserved_15[6], 0);
  EXPECT_EQ(p.reserved_19[6], 0);
  EXPECT_EQ(p.saved_game[6], 0);
  EXPECT_EQ(p.saved_scroll[6], 0);
  EXPECT_EQ(p.artifact_state[6][21], 0);
  EXPECT_EQ(p.level_stars[6][200], 0);
  EXPECT_EQ(p.level_unlock[6][200], 0);
  EXPECT_EQ(p.saved_item_type[6][200], 0);
  EXPECT_EQ(p.saved_cell_mark[6][1], 0);
  // kept
  EXPECT_EQ(p.saved_base_line[6], 1018);
  EXPECT_EQ(p.level_relics[6], 1023);
  EXPECT_EQ(p.reserved_table[6][30], 7);
  EXPECT_EQ(p.tile_angle[6][1], 90);
  EXPECT_EQ(p.stone_type[6][1], 10);
  EXPECT_EQ(p.stone_chains[6][1][3], 1);
}

TEST_F(Profiles, RestartplayerKeepsThePlayerAndTheScoreFromLevel100) {
  for (int level : {99, 100}) {
    SCOPED_TRACE(level);
    // Filled again for each level, because the restart of the first pass has already wiped the
    // slot.
    fill_slot(5);
    PlayerProfile.current_level[5] = level;
    PlayerProfile.score[5] = 123456;
    restartplayer(5);
    const PlayerProfileRecord& p = PlayerProfile;
    // The score depends on the level reached before the restart, while current_level itself ends
    // at 0. restartplayer therefore has to look at the level before it resets it: 99 loses 123456
    // and 100 keeps it.
    EXPECT_EQ(p.score[5], level >= 100 ? 123456 : 0);
    EXPECT_EQ(p.current_level[5], 0);
    EXPECT_EQ(p.highest_level[5], 1);
    EXPECT_EQ(p.difficulty[5], 3);
    EXPECT_EQ(p.play_mode[5], 0);
    EXPECT_EQ(p.saved_game[5], 0);
    EXPECT_EQ(p.reserved_7[5], 3);
    EXPECT_EQ(p.reserved_14[5], 1);
    EXPECT_EQ(p.reserved_15[5], 0);
    EXPECT_EQ(p.saved_timebar[5], 0);
    EXPECT_EQ(p.level_seconds[5], 0);
    EXPECT_EQ(p.items_removed[5], 0);
    EXPECT_EQ(p.artifact_state[5][1], 0);
    EXPECT_EQ(p.level_stars[5][1], 0);
    EXPECT_EQ(p.level_unlock[5][1], 201);
    EXPECT_EQ(p.level_unlock[5][2], 0);
    EXPECT_EQ(p.saved_item_type[5][200], 0);
    // kept
    EXPECT_EQ(p.name[5], U"Ylva");
    EXPECT_EQ(p.stone_set[5], 1002);
    EXPECT_EQ(p.reserved_6[5], 1006);
    EXPECT_EQ(p.player_id[5], 1008);
    EXPECT_EQ(p.reserved_11[5], 1011);
    EXPECT_EQ(p.saved_base_line[5], 1018);
    EXPECT_EQ(p.reserved_19[5], 1019);
    EXPECT_EQ(p.level_relics[5], 1023);
    EXPECT_EQ(p.reserved_table[5][1], 7);
    EXPECT_EQ(p.tile_angle[5][1], 90);
    EXPECT_EQ(p.stone_type[5][1], 10);
  }
}

// A profile file with no zero anywhere, within the ranges the loader accepts
// where a value indexes a table; the current level is given.
Bytes busy_file(int current_level, const std::string& name) {
  const int item_types[] = {1, 2, 3, 4, 5, 10, 999};
  Bytes b(kNameBytes, 0);
  for (int k = 0; k < 7274; k++) {
    int v = (k % 2 ? -1 : 1) * (100000 + 3 * k);
    if (k == 0) v = 2;                                   // difficulty
    if (k == 3) v = current_level;
    if (k == 12) v = 58;                                 // highest level
    if (k == 9 || k == 11 || k == 19 || k == 20) v = 100000 + 3 * k;  // counts
    if (k >= 474 && k < 574) v = 5 * (k - 473);          // tile angles
    // Seven types here and not eight as in fixture_value, since 0 is left out. The stone types
    // below run from 1 to 73 and the groups from 1 to 100 for the same reason.
    if (k >= 574 && k < 1774 && (k - 574) % 6 == 4) v = item_types[((k - 574) / 6) % 7];
    if (k >= 1774) {
      const int entry = (k - 1774) / 11 + 1, field = (k - 1774) % 11;
      if (field == 2) v = 1 + entry % 73;                // stone type
      if (field == 5) v = 1 + entry % 100;               // group
    }
    put_int(b, 4 * k, v);
  }
  append_name(b, name);
  return b;
}

// The saved file of a slot after a reset, built from the reset table: a
// cleared profile with the fields the reset keeps copied from the slot's
// file as it was.
Bytes after_reset(const Bytes& before, bool restart, bool score_kept) {
  // Starts from a new player and copies the kept ranges back, so a field not listed below is
  // expected to be reset.
  Bytes want = cleared_fixture();
  // Copies to the same offsets in both files, with the end not included. Both vectors must reach
  // that end, which is why the name part resizes want first.
  auto keep = [&](int from, int to) {
    for (int off = from; off < to; off++) want[off] = before[off];
  };
  auto keep_item = [&](int item) { keep(item_off(item), item_off(item) + 4); };
  keep_item(18);               // saved base line
  keep_item(23);               // level relics
  keep(kReserved, kLevels);    // reserved table
  keep(kTiles, kMatch3);       // tile angles
  keep(kStones, kNameLength);  // stone table
  if (restart) {
    for (int item : {2, 6, 8, 11, 19}) keep_item(item);  // stone set, reserved, player id
    // Item 12 is the score. Leaving it out keeps the 0 of the cleared fixture, as for a restart
    // below level 100.
    if (score_kept) keep_item(12);
    // The name of the restarted player stays, so the expected file grows to the old size, 29111
    // bytes for "Ylva Brandt", and takes over the length as well. After a clear it remains at
    // 29100.
    want.resize(before.size());
    keep(kNameLength, static_cast<int>(before.size()));  // the name
  }
  return want;
}

// Covers the reset of every integer in the file, where the two tests above check picked fields in
// memory.
TEST_F(Profiles, ClearAndRestartSaveExactlyWhatTheResetTableSays) {
  const struct {
    const char* what;
    bool restart;
    int current_level;
    bool score_kept;
  } cases[] = {
      {"clear", false, 57, false},
      {"clear from level 100", false, 100, false},
      {"restart at level 99", true, 99, false},
      {"restart at level 100", true, 100, true},
      {"restart at level 200", true, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes before = busy_file(c.current_level, "Ylva Brandt");
    write_file(slot_path(9), before);
    // If the loader corrected anything, the expected file, built from the fixture's own bytes,
    // would no longer describe the loaded slot.
    ASSERT_EQ(count_lines_with(load_all(), "players9.ppp"), 0) << "the fixture loads as it is";
    ASSERT_EQ(PlayerProfile.current_level[9], c.current_level);
    if (c.restart) restartplayer(9);
    else clearplayer(9);
    saveplayer(9);
    const Bytes got = read_file(slot_path(9));
    const Bytes want = after_reset(before, c.restart, c.score_kept);
    ASSERT_EQ(got.size(), want.size());
    // Name the first integers that differ, so a fault points at its field.
    int reported = 0;
    // Reports at most five differences, as a shifted table would otherwise print thousands. It
    // works in whole integers, so the last three bytes of a 29111-byte file are left to the
    // comparison below.
    for (int off = 0; off + 4 <= static_cast<int>(want.size()) && reported < 5; off += 4) {
      if (get_int(got, off) == get_int(want, off)) continue;
      ADD_FAILURE() << "integer at byte " << off << ": " << get_int(got, off) << ", want " << get_int(want, off);
      reported++;
    }
    // Compares inside EXPECT_TRUE, so a failure doesn't print both files.
    EXPECT_TRUE(got == want);
  }
}

TEST_F(Profiles, SortplayersOrdersByScoreAndKeepsTiesInSlotOrder) {
  // With equal scores in all slots the order is the slot order itself.
  sortplayers();
  for (int i = 1; i <= 15; i++) EXPECT_EQ(PlayerNameEntry.player_order[i], i);

  PlayerProfile.score[4] = 50;
  PlayerProfile.score[2] = 50;
  PlayerProfile.score[9] = 70;
  PlayerProfile.score[15] = 10;
  PlayerProfile.score[11] = -5;
  sortplayers();
  // Entry 0 is unused. Slot 9 leads with 70, slots 2 and 4 share 50 and stay in slot order, 15
  // follows with 10, then the slots with 0, and slot 11 comes last because -5 is below an empty
  // score.
  const int want[16] = {0, 9, 2, 4, 15, 1, 3, 5, 6, 7, 8, 10, 12, 13, 14, 11};
  for (int i = 1; i <= 15; i++) EXPECT_EQ(PlayerNameEntry.player_order[i], want[i]) << i;
}

TEST_F(Profiles, SlotsOutsideOneToFifteenDoNothing) {
  PlayerProfile.difficulty[0] = 77;
  PlayerProfile.difficulty[16] = 78;
  PlayerProfile.score[0] = 5;
  PlayerProfile.score[16] = 6;
  PlayerProfile.level_unlock[16][1] = 9;
  // Makes slot -1 equal to the current player with play started, so in that case the range check
  // has to come before any decision about a snapshot.
  Settings.current_player = -1;
  GameSession.play_started = 1;
  // Slots 0 and 16 exist in the tables and would be changed silently, while -1 and 1000 lie
  // outside them.
  for (int slot : {0, 16, -1, 1000}) {
    saveplayer(slot);
    clearplayer(slot);
    restartplayer(slot);
  }
  EXPECT_EQ(PlayerProfile.difficulty[0], 77);
  EXPECT_EQ(PlayerProfile.difficulty[16], 78);
  EXPECT_EQ(PlayerProfile.score[0], 5);
  EXPECT_EQ(PlayerProfile.score[16], 6);
  EXPECT_EQ(PlayerProfile.level_unlock[16][1], 9);
  // No file may appear either, under any of the four slot numbers.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(Profiles, BestTimesReadTrimmedAndWrittenPadded) {
  Bytes b;
  for (int i = 1; i <= 200; i++) {
    Bytes rec(16, ' ');
    put_int(rec, 0, i == 1 ? 42 : -1);
    if (i == 1) {
      // Four characters with a space in front, the rest of the field stays spaces. Trimming has to
      // work at both ends to give "Ann".
      const std::string n = " Ann";
      std::copy(n.begin(), n.end(), rec.begin() + 4);
    }
    if (i == 200) {
      // Fills the twelve bytes completely, so no space or terminator marks the end of the name and
      // the reader has to stop at the field width.
      const std::string n = "ABCDEFGHIJKL";
      std::copy(n.begin(), n.end(), rec.begin() + 4);
    }
    b.insert(b.end(), rec.begin(), rec.end());
  }
  write_file(dir / "besttimes.ppp", b);
  testing::internal::CaptureStdout();
  loadbesttimes(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(BestTimes.time[1], 42);
  EXPECT_EQ(BestTimes.name[1], U"Ann");
  EXPECT_EQ(BestTimes.time[2], -1);
  EXPECT_EQ(BestTimes.name[2], U"");
  EXPECT_EQ(BestTimes.name[200], U"ABCDEFGHIJKL");

  savebesttimes();
  Bytes back = read_file(dir / "besttimes.ppp");
  ASSERT_EQ(back.size(), 3200u);
  // Record 1 comes back trimmed and padded at the end.
  const std::string rec1(back.begin() + 4, back.begin() + 16);
  EXPECT_EQ(rec1, "Ann         ");
  // Records 2 to 200 were already in the form the game writes, so from byte 16 on the file must be
  // unchanged.
  EXPECT_TRUE(std::equal(back.begin() + 16, back.end(), b.begin() + 16));
}

TEST_F(Profiles, ShortOrMissingBestTimesGiveEmptyRecords) {
  // Here -1 stands for no file at all, 15 is one byte less than a single record, and 3199 is one
  // byte less than the whole file.
  for (int size : {-1, 0, 15, 3199}) {
    SCOPED_TRACE(size);
    fs::remove(dir / "besttimes.ppp");
    if (size >= 0) {
      Bytes b(static_cast<size_t>(size), 0);
      // At size 3199 record 1 is complete and holds the time 42, yet the test expects -1: a short
      // file is given up as a whole, not read as far as it goes.
      if (size >= 4) put_int(b, 0, 42);
      write_file(dir / "besttimes.ppp", b);
    }
    // Old values in memory show that a failed load replaces the records and doesn't just leave
    // them.
    BestTimes.time[1] = 5;
    BestTimes.name[1] = U"x";
    testing::internal::CaptureStdout();
    loadbesttimes(0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_lines(out), 1) << out;
    for (int i : {1, 200}) {
      EXPECT_EQ(BestTimes.time[i], -1);
      EXPECT_EQ(BestTimes.name[i], U"");
    }
  }
}

// Through the real start-up: a first run writes the files, a later start
// reads them, and a short file costs one line and a new player.
TEST(ProfileStartup, FirstRunWritesEveryProfileAndTheBestTimes) {
  harness::Harness game;
  ASSERT_TRUE(game.start());
  const Bytes want = cleared_fixture();
  for (int slot = 1; slot <= 15; slot++) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(read_file(game.save_folder() / ("players" + std::to_string(slot) + ".ppp")), want);
    EXPECT_EQ(PlayerProfile.level_unlock[slot][1], 201);
  }
  EXPECT_EQ(read_file(game.save_folder() / "besttimes.ppp").size(), 3200u);
  // Output from other parts of the start is allowed, so only lines that mention player files count
  // as a failure.
  for (const std::string& line : game.output()) EXPECT_EQ(line.find("players"), std::string::npos) << line;
}

TEST(ProfileStartup, ShortProfileOnALaterStartGivesOneLine) {
  harness::Harness game;
  game.write_settings({"0", "1", "280", "280", "3", "1", "-1"});
  Bytes cleared = cleared_fixture();
  for (int slot = 1; slot <= 15; slot++) {
    Bytes b = cleared;
    put_int(b, item_off(12), 1000 + slot);  // score
    // The first 100 bytes still contain the score 1003 at byte 44. The slot must end with score 0
    // all the same, so nothing of the short file is used.
    if (slot == 3) b.resize(100);
    game.write_save_file("players" + std::to_string(slot) + ".ppp", std::string(b.begin(), b.end()));
  }
  // The file has its full size, so the best times don't take the path for a short file in this
  // test.
  game.write_save_file("besttimes.ppp", std::string(3200, ' '));
  ASSERT_TRUE(game.start());
  int lines = 0;
  for (const std::string& line : game.output()) {
    if (line.find("players") != std::string::npos) {
      lines++;
      EXPECT_NE(line.find("players3.ppp"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(PlayerProfile.score[3], 0);
  EXPECT_EQ(PlayerProfile.level_unlock[3][1], 201);
  // The neighbours on both sides of the short file keep their scores, so one bad file must not
  // stop the loop over the slots.
  EXPECT_EQ(PlayerProfile.score[2], 1002);
  EXPECT_EQ(PlayerProfile.score[15], 1015);
}

}  // namespace

// A file the reader could not use is kept aside before the first save
// replaces it, and a copy kept on an earlier start stays as it was.
TEST(ProfileStartup, AFileThatCouldNotBeUsedIsKeptAsideBeforeTheFirstSave) {
  harness::Harness game;
  game.write_settings({"0", "1", "280", "280", "3", "1", "-1"});
  Bytes short_profile = cleared_fixture();
  put_int(short_profile, item_off(12), 1234);
  short_profile.resize(100);
  game.write_save_file("players3.ppp", std::string(short_profile.begin(), short_profile.end()));
  // The first name for the kept copy is already taken, so the new copy has to go to .damaged-2.
  // The best times have no older copy and get the plain ending.
  game.write_save_file("players3.ppp.damaged", "kept on an earlier start");
  game.write_save_file("besttimes.ppp", std::string(15, 'x'));
  ASSERT_TRUE(game.start());
  const fs::path folder = game.save_folder();
  EXPECT_EQ(read_file(folder / "players3.ppp.damaged-2"), short_profile);
  EXPECT_EQ(harness::Harness::bytes_of(folder / "players3.ppp.damaged"), "kept on an earlier start");
  EXPECT_EQ(harness::Harness::bytes_of(folder / "besttimes.ppp.damaged"), std::string(15, 'x'));
  // Returns the first line that contains the word, or an empty string. A line that was not printed
  // thus fails the checks below, because nothing is found in an empty string.
  auto line_with = [&](const std::string& word) {
    for (const std::string& line : game.output())
      if (line.find(word) != std::string::npos) return line;
    return std::string();
  };
  EXPECT_EQ(line_with("players3.ppp"), "players3.ppp is too short, slot starts as a new player; the file is kept as " +
                                           (folder / "players3.ppp.damaged-2").string());
  EXPECT_NE(line_with("besttimes.ppp").find("kept as " + (folder / "besttimes.ppp.damaged").string()),
            std::string::npos);
  // The slot plays as a new player, and its first save writes a whole file.
  EXPECT_EQ(PlayerProfile.score[3], 0);
  // The save runs after the copy was made, so the folder ends up with a whole new players3.ppp
  // next to the untouched damaged one.
  game.call([] { saveplayer(3); });
  EXPECT_EQ(read_file(folder / "players3.ppp").size(), 29100u);
  EXPECT_EQ(read_file(folder / "players3.ppp.damaged-2"), short_profile);
}

// ---------------------------------------------------------------------------
// Damaged saves played: the values a saved game holds, at the ends of their
// range, read and then played on in the real frame loop, saved and read
// again, and shown on the map, in the tent and in the ranking. The checked
// build stops on any signed overflow or stray index, so these pass only when
// every value is brought into its range before the game counts with it.

struct Damage {
  const char* what;
  int level;  // resumed: 2 main mode, 5 tile puzzle, 10 match-3, 15 ball
  std::vector<std::pair<int, int>> values;  // byte offset, value
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class DamagedSave : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedSave, PlaysOnWithoutOverflow) {
  const Damage& d = GetParam();
  harness::Harness game;
  game.write_settings({"1", "3", "280", "280", "1", "1", "1"});
  game.full_screen(3, 1);
  Bytes b = cleared_fixture();
  put_int(b, item_off(4), d.level);  // current level
  put_int(b, item_off(5), 1);        // a saved game
  put_int(b, item_off(13), d.level);
  // Opens the levels up to the resumed one, so that the level can be entered. A case that damages
  // an unlock value overwrites it in the next loop.
  for (int level = 1; level <= d.level; ++level) put_int(b, unlock_off(level), 101);
  // Comes after the valid values so that the damage wins, for example when the levels case
  // replaces the current level that was set above.
  for (const auto& [off, value] : d.values) put_int(b, off, value);
  append_name(b, "Ana");
  game.write_save_file("players1.ppp", std::string(b.begin(), b.end()));
  ASSERT_TRUE(game.start());
  ASSERT_EQ(Settings.current_player, 1);

  gamelevel::GameLevel level(game);
  InputState.input_enabled = 1;
  // The level to play is taken from the case and not from the loaded profile, so the levels case
  // still plays level 2 although its file names another one.
  GameSession.selected_level = d.level;
  GameSession.play_started = 1;
  level.reenter();
  level.close_difficulty();
  game.call([] { add_points(100, 500, 400, 1, 0); });
  // Clicks over the whole play area, and the clock running.
  for (int i = 0; i < 40 && ScreenState.screen_id == SCREEN_GAME; ++i) {
    level.click_at(gamelevel::cx() - 300 + 15 * i, gamelevel::cy() - 200 + 10 * i);
    level.step(4);
    if (i % 10 == 0) AdvanceClock(1000000);
  }
  // Saved and read back, then the map and the tent show it.
  game.call([] { saveplayer(1); });
  game.call([] { loadplayers(0); });
  game.call([] { goto_screen(SCREEN_MAP, 0); });
  game.step(17 + 60);
  game.call([] { goto_screen(SCREEN_TENT, 0); });
  game.step(17 + 60);
  // The ranking orders the players by score, which score_highest has put at the top of the int
  // range.
  game.call([] { open_popup(POPUP_RANKING); });
  game.step(30);
}

constexpr int kMin = INT32_MIN, kMax = INT32_MAX;

// The two base line cases pair an end of the int range with a scroll of the opposite direction:
// the lowest value minus 40 and the highest minus -40 would both leave the range if the loader let
// them through. The levels 2, 5 and 10 send the damage through main mode, tile puzzle and match-3.
INSTANTIATE_TEST_SUITE_P(
    Values, DamagedSave,
    ::testing::Values(
        Damage{"base_line_lowest", 2, {{item_off(18), kMin}, {item_off(17), 40}}},
        Damage{"base_line_highest", 2, {{item_off(18), kMax}, {item_off(17), -40}}},
        Damage{"clock_highest", 2, {{item_off(10), kMax}}},
        Damage{"score_highest", 2, {{item_off(12), kMax}, {item_off(16), kMax}}},
        // Values that index tables or pictures, and places far off the board.
        Damage{"stars_and_unlocks", 2, {{stars_off(1), kMax}, {stars_off(2), kMin}, {unlock_off(3), kMax}, {unlock_off(4), kMin}}},
        Damage{"artifacts", 5, {{artifact_off(1), kMax}, {artifact_off(2), kMin}, {artifact_off(3), 299}}},
        Damage{"stones", 2, {{stone_off(1, 0), 36}, {stone_off(1, 1), 152}, {stone_off(1, 2), 3},
                             {stone_off(1, 6), kMax}, {stone_off(1, 7), kMax}, {stone_off(1, 4), kMin}}},
        Damage{"match3_items", 10, {{match3_off(1, 2), kMax}, {match3_off(1, 3), kMax}, {match3_off(1, 4), 1},
                                    {match3_off(1, 5), kMax}, {match3_off(2, 0), kMax}, {match3_off(2, 1), kMin}}},
        Damage{"tiles", 5, {{tile_off(1), kMax}, {tile_off(2), kMin}, {tile_off(3), 35995}}},
        Damage{"levels", 2, {{item_off(4), kMax}, {item_off(13), kMin}, {item_off(1), kMin}, {item_off(2), kMax}}}),
    [](const auto& info) { return std::string(info.param.what); });
