// The save folder and "settings.txt": where the folder goes, the first run,
// reading hand-edited or damaged files, writing the seven lines.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/settings.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/system.h"
#include "services/sound.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

// Listed from largest to smallest, and the tests below number screen modes from 1 in this order:
// on a 1366x768 desktop the best mode is 1, on 1024x768 it is 3, on 1024x600 it is 4. Reordering
// the list changes those numbers.
const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};

// One value per line, each ended by CR LF, in the order fullscreen, screen_mode, music_volume,
// sfx_volume, current_player, layered_background, cursor_mode. A player of -1 means none is
// chosen.
const char kDefaults[] = "1\r\n1\r\n280\r\n280\r\n-1\r\n1\r\n-1\r\n";

// The fallback save folder as the game names it: "data\saves\" on Windows.
const std::string kDataSaves = "data" + ToUtf8(PathSeparator()) + "saves" + ToUtf8(PathSeparator());

std::string utf8(const Text& t) { return ToUtf8(t); }

// Runs makepath and loadsettings alone, with standard output captured.
std::vector<std::string> make_and_load() {
  // Started before both calls, so the lines keep their printed order: the save folder first, then
  // whatever the reader has to say about the file.
  harness::StdoutCapture capture;
  makepath();
  loadsettings();
  return harness::split_lines(capture.take());
}

// ---------------------------------------------------------------------------
// makepath

TEST(Makepath, FirstRunCreatesTheFolderWithItsParentsAndWritesTheDefaults) {
  Harness game;
  game.fake_desktop(1366, 768, kAllModes);
  // The parent must be absent too, or the test would not show that both levels of the folder are
  // created.
  ASSERT_FALSE(fs::exists(game.save_root() / "vendelhaus"));
  ASSERT_TRUE(game.start());
  EXPECT_EQ(Settings.first_run, 1);
  EXPECT_EQ(utf8(Settings.user_path), game.save_folder_line());
  EXPECT_TRUE(fs::is_directory(game.save_folder()));
  ASSERT_FALSE(game.output().empty());
  EXPECT_EQ(game.output().front(), game.save_folder_line());
  const std::string bytes = Harness::bytes_of(game.save_folder() / "settings.txt");
  // Line by line, with two bytes for each line end: 3 + 3 + 5 + 5 + 4 + 3 + 4 = 27.
  EXPECT_EQ(bytes.size(), 27u);
  EXPECT_EQ(bytes, kDefaults);
}

TEST(Makepath, AnExistingFolderIsNoFirstRunAndItsFileIsKept) {
  Harness game;
  game.fake_desktop(1366, 768, kAllModes);
  // Five of the seven values differ from the defaults, and those five are checked below, so a file
  // that was ignored or replaced cannot pass. Mode 2 is 1280x768, which fits the faked desktop and
  // is therefore kept.
  const std::string mine = "1\r\n2\r\n100\r\n200\r\n-1\r\n0\r\n1\r\n";
  game.write_save_file("settings.txt", mine);
  ASSERT_TRUE(game.start());
  EXPECT_EQ(Settings.first_run, 0);
  EXPECT_EQ(Harness::bytes_of(game.save_folder() / "settings.txt"), mine);
  EXPECT_EQ(Settings.screen_mode, 2);
  EXPECT_EQ(Settings.music_volume, 100);
  EXPECT_EQ(Settings.sfx_volume, 200);
  EXPECT_EQ(Settings.layered_background, 0);
  EXPECT_EQ(Settings.cursor_mode, 1);
  // A run that is not the first writes no profiles of its own.
  EXPECT_EQ(Harness::list_files(game.save_root()),
            std::vector<std::string>{"vendelhaus/Tolvaro-v-0-0-14/settings.txt"});
}

TEST(Makepath, WithoutXdgDataHomeTheFolderGoesUnderHome) {
  Harness game(Harness::Options{false});
  const char* old_home = std::getenv("HOME");
  // Copied at once, because the pointer from getenv may no longer be valid after the environment
  // changes.
  const std::string saved_home = old_home ? old_home : "";
  const fs::path home = game.root() / "home";
  fs::create_directories(home);
  SetEnvironment("HOME", home.string().c_str());
  // Null removes the variable; the same call below restores a HOME that was not set to begin with.
  SetEnvironment("XDG_DATA_HOME", nullptr);
  const std::vector<std::string> lines = make_and_load();
  // Restored ahead of the checks: a failed ASSERT returns from the test early and would leave
  // later tests with the temporary home.
  SetEnvironment("HOME", old_home ? saved_home.c_str() : nullptr);

  const fs::path folder = home / ".local" / "share" / "vendelhaus" / "Tolvaro-v-0-0-14";
  EXPECT_EQ(utf8(Settings.user_path), folder.string() + "/");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(Settings.first_run, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), folder.string() + "/");
}

TEST(Makepath, FallsBackToDataSavesWhenTheFolderCannotBeMade) {
  Harness game(Harness::Options{false});
  // The application-data folder is a file: nothing can be made inside it.
  const fs::path blocker = game.root() / "not-a-folder";
  std::ofstream(blocker) << "x";
  UseTestPlaces(blocker, game.lock_folder());
  game.fake_desktop(1366, 768, kAllModes);
  ASSERT_TRUE(game.start());
  EXPECT_EQ(utf8(Settings.user_path), kDataSaves);
  EXPECT_EQ(Settings.first_run, 1);
  ASSERT_FALSE(game.output().empty());
  EXPECT_EQ(game.output().front(), kDataSaves);
  const fs::path saves = game.program_folder() / "data" / "saves";
  EXPECT_EQ(Harness::bytes_of(saves / "settings.txt"), kDefaults);
  EXPECT_TRUE(fs::exists(saves / "players1.ppp"));
  EXPECT_TRUE(fs::exists(saves / "besttimes.ppp"));
}

TEST(Makepath, AnExistingDataSavesIsUsedWithoutWritingDefaults) {
  Harness game(Harness::Options{false});
  const fs::path blocker = game.root() / "not-a-folder";
  std::ofstream(blocker) << "x";
  UseTestPlaces(blocker, game.lock_folder());
  const fs::path saves = game.program_folder() / "data" / "saves";
  // Creating the folder by hand is what turns this into a later run: first_run depends on whether
  // the folder was there, not on which of the two places is used.
  fs::create_directories(saves);
  const std::string mine = "0\r\n4\r\n10\r\n20\r\n-1\r\n1\r\n1\r\n";
  // Binary mode keeps each CR LF as written; a text stream on Windows would write CR CR LF
  // instead.
  std::ofstream(saves / "settings.txt", std::ios::binary) << mine;
  const std::vector<std::string> lines = make_and_load();
  EXPECT_EQ(Settings.first_run, 0);
  EXPECT_EQ(lines, std::vector<std::string>{kDataSaves});
  EXPECT_EQ(Harness::bytes_of(saves / "settings.txt"), mine);
  EXPECT_EQ(Settings.screen_mode, 4);
  EXPECT_EQ(Settings.music_volume, 10);
}

// ---------------------------------------------------------------------------
// loadsettings

struct ReadCase {
  // Becomes the last part of the test's name through the lambda at the end of the table, so it has
  // to be unique and hold only letters, digits and underscores.
  const char* name;
  std::string bytes;
  // Eight slots for seven values: index 0 is a filler, so that values[3] is the third line of the
  // file.
  std::array<int, 8> values;  // entries 1..7 in file order
  int music_current;          // SoundBank.music_current_volume
  const char* line;           // the one line printed, "" for none
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; otherwise a
// failure would show the struct as raw bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Carries no state; it only ties ReadCase to the TEST_P body. Instantiated cases run under the
// prefix Files/, apart from the plain TESTs further down that share the suite name.
class ReadSettings : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettings, Values) {
  const ReadCase& c = GetParam();
  Harness game(Harness::Options{false});
  game.write_save_file("settings.txt", c.bytes);
  const std::vector<std::string> lines = make_and_load();
  EXPECT_EQ(Settings.first_run, 0);
  EXPECT_EQ(Settings.fullscreen, c.values[1]);
  EXPECT_EQ(Settings.screen_mode, c.values[2]);
  EXPECT_EQ(Settings.music_volume, c.values[3]);
  EXPECT_EQ(Settings.sfx_volume, c.values[4]);
  EXPECT_EQ(Settings.current_player, c.values[5]);
  EXPECT_EQ(Settings.layered_background, c.values[6]);
  EXPECT_EQ(Settings.cursor_mode, c.values[7]);
  EXPECT_EQ(SoundBank.music_current_volume, c.music_current);
  std::vector<std::string> expected{game.save_folder_line()};
  // The whole output is compared, so a reader that starts printing two complaints for one file
  // fails. For the empty file the player line reads as 0 and becomes -1, yet only the line count
  // is reported.
  if (*c.line) expected.push_back(c.line);
  EXPECT_EQ(lines, expected);
  // Reading never rewrites the file.
  EXPECT_EQ(Harness::bytes_of(game.save_folder() / "settings.txt"), c.bytes);
}

// Each value is read as a leading integer: blanks and one sign may come first, reading stops at
// the first other character, and text without digits gives 0. So " 280 " and "+280" give 280,
// "12.5" gives 12 and "abc" gives 0. CR LF, a bare LF and a last line without an end are all
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadSettings,
    ::testing::Values(
        ReadCase{"defaults", kDefaults, {0, 1, 1, 280, 280, -1, 1, -1}, 280, ""},
        ReadCase{"spaces_plus_letters", "abc\r\n2\r\n 280 \r\n+280\r\n3\r\n1\r\n1\r\n", {0, 0, 2, 280, 280, 3, 1, 1}, 280, ""},
        ReadCase{"tab_minus", "\t1\r\n 6\r\n0\r\n350\r\n\t-1\r\n-1\r\n-1\r\n", {0, 1, 6, 0, 350, -1, -1, -1}, 0, ""},
        ReadCase{"digits_then_letters", "1\r\n3x\r\n280abc\r\n12.5\r\n15\r\n1\r\n-1\r\n", {0, 1, 3, 280, 12, 15, 1, -1}, 280, ""},
        ReadCase{"lf_only", "0\n5\n100\n90\n2\n0\n1\n", {0, 0, 5, 100, 90, 2, 0, 1}, 100, ""},
        ReadCase{"no_last_line_end", "1\r\n1\r\n280\r\n280\r\n-1\r\n1\r\n-1", {0, 1, 1, 280, 280, -1, 1, -1}, 280, ""},
        ReadCase{"extra_lines_ignored", "1\r\n1\r\n280\r\n280\r\n-1\r\n1\r\n1\r\n99\r\n98\r\n", {0, 1, 1, 280, 280, -1, 1, 1}, 280, ""},
        // Missing lines at the end read as 0; a cursor kind of 0 stays 0.
        ReadCase{"five_lines", "1\r\n1\r\n280\r\n280\r\n-1\r\n", {0, 1, 1, 280, 280, -1, 0, 0}, 280,
                 "settings.txt has 5 of 7 lines, the rest read as 0"},
        ReadCase{"empty_file", "", {0, 0, 0, 0, 0, -1, 0, 0}, 0,
                 "settings.txt has 0 of 7 lines, the rest read as 0"},
        // A player slot outside 1..15 must not index the player tables.
        ReadCase{"player16", "1\r\n1\r\n280\r\n280\r\n16\r\n1\r\n-1\r\n", {0, 1, 1, 280, 280, -1, 1, -1}, 280,
                 "settings.txt: player slot out of range, no player chosen"},
        ReadCase{"player0", "1\r\n1\r\n280\r\n280\r\n0\r\n1\r\n-1\r\n", {0, 1, 1, 280, 280, -1, 1, -1}, 280,
                 "settings.txt: player slot out of range, no player chosen"},
        ReadCase{"player_minus5", "1\r\n1\r\n280\r\n280\r\n-5\r\n1\r\n-1\r\n", {0, 1, 1, 280, 280, -1, 1, -1}, 280,
                 "settings.txt: player slot out of range, no player chosen"},
        // Volumes stay as written; the music starts clamped to 0..350.
        ReadCase{"loud", "1\r\n1\r\n999\r\n-20\r\n-1\r\n1\r\n-1\r\n", {0, 1, 1, 999, -20, -1, 1, -1}, 350, ""},
        ReadCase{"negative_music", "1\r\n1\r\n-20\r\n280\r\n-1\r\n1\r\n-1\r\n", {0, 1, 1, -20, 280, -1, 1, -1}, 0, ""},
        // The screen mode is brought into range when the display opens.
        ReadCase{"mode9", "1\r\n9\r\n280\r\n280\r\n-1\r\n1\r\n-1\r\n", {0, 1, 9, 280, 280, -1, 1, -1}, 280, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadSettings, MissingFileInAnExistingFolderGivesTheDefaultsAndWritesThem) {
  Harness game(Harness::Options{false});
  fs::create_directories(game.save_folder());
  // A value that is not the default, so that the 280 below must have come from loadsettings and
  // not from the harness.
  Settings.music_volume = 7;
  const std::vector<std::string> lines = make_and_load();
  EXPECT_EQ(Settings.first_run, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{game.save_folder_line(),
                                             "settings.txt not found, defaults written"}));
  EXPECT_EQ(Harness::bytes_of(game.save_folder() / "settings.txt"), kDefaults);
  EXPECT_EQ(Settings.music_volume, 280);
  EXPECT_EQ(Settings.cursor_mode, -1);
  EXPECT_EQ(SoundBank.music_current_volume, 280);
}

TEST(ReadSettings, AFolderNamedSettingsTxtIsAMissingFileThatCannotBeWritten) {
  Harness game(Harness::Options{false});
  fs::create_directories(game.save_folder() / "settings.txt");
  Settings.music_volume = 7;
  const std::vector<std::string> lines = make_and_load();
  EXPECT_EQ(Settings.music_volume, 280);
  EXPECT_EQ(SoundBank.music_current_volume, 280);
  // The line does not claim a write that did not happen.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "settings.txt not found and not writable, defaults used");
  EXPECT_TRUE(fs::is_directory(game.save_folder() / "settings.txt"));
}

#ifndef _WIN32
TEST(ReadSettings, AFileThatCannotBeReadIsKeptAsideAndTheDefaultsWritten) {
  Harness game(Harness::Options{false});
  fs::create_directories(game.save_folder());
  const fs::path file = game.save_folder() / "settings.txt";
  // Opening a pipe that has no writer normally blocks, so the loader has to look at the kind of
  // file before it tries to read, or the test would hang.
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);  // nothing ever to read
  const std::vector<std::string> lines = make_and_load();
  EXPECT_EQ(lines, (std::vector<std::string>{game.save_folder().string() + "/",
                                             file.string() + " is not a plain file, not read",
                                             "settings.txt could not be read, defaults written; the file is kept as " +
                                                 file.string() + ".damaged"}));
  EXPECT_TRUE(fs::is_fifo(file.string() + ".damaged"));
  EXPECT_EQ(Harness::bytes_of(file), kDefaults);
}
#endif

TEST(ReadSettings, AHandEditedScreenModeOpensTheBestMode) {
  // Six modes exist, so 9 and 7 lie above the range and 0 and -1 below it. Each falls to the best
  // mode for the desktop given beside it: with 1024x600 that is the fourth entry of kAllModes,
  // hence 4.
  const struct { const char* mode; int best_desktop_w, best_desktop_h, expect; } cases[] = {
      {"9", 1024, 768, 3}, {"0", 1366, 768, 1}, {"-1", 1024, 600, 4}, {"7", 1280, 768, 2}};
  for (const auto& c : cases) {
    Harness game;
    game.fake_desktop(c.best_desktop_w, c.best_desktop_h, kAllModes);
    game.write_settings({"1", c.mode, "280", "280", "-1", "1", "-1"});
    ASSERT_TRUE(game.start());
    EXPECT_EQ(Settings.screen_mode, c.expect) << c.mode;
    EXPECT_EQ(Display.best_mode, c.expect);
    EXPECT_EQ(Display.real_width, Display.mode_width[c.expect]);
  }
}

// ---------------------------------------------------------------------------
// savesettings

TEST(SaveSettings, WritesTheSevenCurrentValues) {
  Harness game(Harness::Options{false});
  // Run for its side effect: savesettings writes to the folder that makepath has settled.
  make_and_load();
  // Here values starts at index 0, unlike in ReadCase. The second case shows that writing clamps
  // nothing: -7 and 1234567 go out as they are. The third repeats the first with reset set, so its
  // values must give way to the defaults. It stays last, because the checks after the loop look at
  // what it leaves in memory.
  struct C {
    std::array<int, 7> values;
    int reset;
    std::string bytes;
  };
  const C cases[] = {
      {{0, 6, 0, 350, 15, 0, 1}, 0, "0\r\n6\r\n0\r\n350\r\n15\r\n0\r\n1\r\n"},
      {{1, 2, -7, 1234567, 3, -1, 0}, 0, "1\r\n2\r\n-7\r\n1234567\r\n3\r\n-1\r\n0\r\n"},
      {{0, 6, 0, 350, 15, 0, 1}, 1, kDefaults},
  };
  for (const C& c : cases) {
    Settings.fullscreen = c.values[0];
    Settings.screen_mode = c.values[1];
    Settings.music_volume = c.values[2];
    Settings.sfx_volume = c.values[3];
    Settings.current_player = c.values[4];
    Settings.layered_background = c.values[5];
    Settings.cursor_mode = c.values[6];
    savesettings(c.reset);
    EXPECT_EQ(Harness::bytes_of(game.save_folder() / "settings.txt"), c.bytes);
  }
  // reset 1 also resets the values in memory.
  EXPECT_EQ(Settings.screen_mode, 1);
  EXPECT_EQ(Settings.current_player, -1);
  // No temporary files are left beside it.
  EXPECT_EQ(Harness::list_files(game.save_folder()), std::vector<std::string>{"settings.txt"});
}

TEST(SaveSettings, ARoundTripKeepsEveryValue) {
  Harness game(Harness::Options{false});
  make_and_load();
  Settings.fullscreen = 0;
  Settings.screen_mode = 5;
  Settings.music_volume = 11;
  Settings.sfx_volume = 10;
  Settings.current_player = 12;
  Settings.layered_background = 0;
  Settings.cursor_mode = 1;
  savesettings(0);
  // Wiping the record leaves the file as the only source of the values. It clears user_path as
  // well, so makepath has to run again before the reading.
  Settings = SettingsRecord{};
  make_and_load();
  EXPECT_EQ(Settings.fullscreen, 0);
  EXPECT_EQ(Settings.screen_mode, 5);
  EXPECT_EQ(Settings.music_volume, 11);
  EXPECT_EQ(Settings.sfx_volume, 10);
  EXPECT_EQ(Settings.current_player, 12);
  EXPECT_EQ(Settings.layered_background, 0);
  EXPECT_EQ(Settings.cursor_mode, 1);
}

// A damaged file read and written is what the reader takes back unchanged.
TEST(SaveSettings, ADamagedFileReadAndWrittenReadsBackTheSame) {
  // No values are listed, only that one pass settles them. For the file holding just "1", the
  // missing lines read as 0 and player 0 becomes -1, so the first save writes 1, 0, 0, 0, -1, 0,
  // 0; a second read and save must leave that as it is.
  const std::string cases[] = {
      "",
      "1\r\n",
      "  +1x\n\n 99999999999999999999\r\n-99999999999999999999\r\n16\r\n\r\n-1",
      std::string("0\0" "5\n3\r\r\n-0\n7\n2147483648\n-2147483649\n9\n", 28),
      "a\nb\nc\nd\ne\nf\ng\nh\n",
      "\xff\xfe\r\n-\r\n+\r\n--3\r\n0015\r\n-15\r\n1 2\r\n",
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    Harness game(Harness::Options{false});
    game.write_settings({});
    game.write_save_file("settings.txt", bytes);
    make_and_load();
    savesettings(0);
    const std::string once = Harness::bytes_of(game.save_folder() / "settings.txt");
    const SettingsRecord first = Settings;
    make_and_load();
    for (auto field : {&SettingsRecord::fullscreen, &SettingsRecord::screen_mode, &SettingsRecord::music_volume,
                       &SettingsRecord::sfx_volume, &SettingsRecord::current_player,
                       &SettingsRecord::layered_background, &SettingsRecord::cursor_mode})
      EXPECT_EQ(Settings.*field, first.*field);
    savesettings(0);
    EXPECT_EQ(Harness::bytes_of(game.save_folder() / "settings.txt"), once);
  }
}

TEST(CurrentSlot, OnlySlotsOfThePlayerTables) {
  const struct { int player, slot; } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {15, 15}, {16, 0}, {-7, 0}};
  for (const auto& c : cases) {
    Settings.current_player = c.player;
    EXPECT_EQ(current_slot(), c.slot) << c.player;
  }
  // The record is global, so the -7 of the last case must not be left for later tests.
  Settings = SettingsRecord{};
}

}  // namespace
