// The Windows form of the system services and of the path layer: the named
// mutex against a second copy of the real game, the save folder under the
// all-users application-data special folder and its two fallbacks, drives
// and backslashes. Windows only: the Linux build skips these by name.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/settings.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/system.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;
using harness::Harness;

namespace {

const std::vector<FakeMode> kAllModes = {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32},
                                         {1024, 600, 32}, {800, 600, 32},  {640, 480, 32}};
const char kDefaults[] = "1\r\n1\r\n280\r\n280\r\n-1\r\n1\r\n-1\r\n";

// The machine's own mutex and special folder belong to every process: the
// tests that use them run one at a time.
class WindowsSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = std::make_unique<FileLock>(fs::temp_directory_path() / "tolvaro-system-places.lock");
    ASSERT_TRUE(lock_->held());
  }
  void TearDown() override {
    ReleaseNamedLock();
    UseSystemPlaces();
  }
  std::unique_ptr<FileLock> lock_;
};

Text system_save_folder() { return AppDataFolder() + U"vendelhaus\\Tolvaro-v-0-0-14\\"; }

// The game executable: $TOLVARO_EXE, else tolvaro.exe beside this test.
fs::path game_exe() {
  const char* env = std::getenv("TOLVARO_EXE");
  const fs::path exe = env && *env ? fs::path(env) : ExecutablePath().parent_path() / "tolvaro.exe";
  return fs::exists(exe) ? fs::absolute(exe) : fs::path();
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const std::string& name : Harness::list_files(folder)) files[name] = Harness::bytes_of(folder / name);
  return files;
}

TEST_F(WindowsSystem, TheSpecialFolderIsTheAllUsersApplicationData) {
  UseSystemPlaces();
  const Text folder = AppDataFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), U'\\');
  EXPECT_EQ(folder[1], U':');
  // Windows names the same folder in the environment of every program.
  const char* named = std::getenv("ProgramData");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(Upper(folder), Upper(FromLatin1(named) + U"\\"));
  EXPECT_EQ(ReadDir(folder), 1);
}

TEST_F(WindowsSystem, TheGameKeepsItsFilesUnderTheSpecialFolder) {
  Harness game;
  UseSystemPlaces();
  game.fake_desktop(1366, 768, kAllModes);
  const fs::path folder = ResolvePath(system_save_folder());
  const bool existed = fs::is_directory(folder);
  ASSERT_TRUE(game.start());
  EXPECT_EQ(ToUtf8(Settings.user_path), ToUtf8(system_save_folder()));
  EXPECT_EQ(Settings.first_run, existed ? 0 : 1);
  ASSERT_FALSE(game.output().empty());
  EXPECT_EQ(game.output().front(), ToUtf8(system_save_folder()));
  EXPECT_TRUE(fs::is_regular_file(folder / "settings.txt"));
  EXPECT_TRUE(fs::is_regular_file(folder / "besttimes.ppp"));
  for (int slot = 1; slot <= 15; ++slot)
    EXPECT_TRUE(fs::is_regular_file(folder / ("players" + std::to_string(slot) + ".ppp"))) << slot;
}

TEST_F(WindowsSystem, ASecondCopyEndsAtOnceAndWritesNothing) {
  const fs::path exe = game_exe();
  ASSERT_FALSE(exe.empty()) << "no tolvaro.exe (TOLVARO_EXE)";
  UseSystemPlaces();
  const fs::path saves = ResolvePath(system_save_folder());
  const fs::path beside = exe.parent_path();
  const auto saves_before = contents(saves);
  const bool had_data = fs::exists(beside / "data"), had_vendelhaus = fs::exists(beside / "vendelhaus");

  // This process holds the mutex, as a first copy of the game would.
  ASSERT_EQ(AcquireNamedLock(U"QZM"), 1);
  EXPECT_EQ(NamedLockPath(U"QZM"), U"QZM");
  int code = -1;
  std::string out;
  const bool ended = RunProcess(exe, {}, std::chrono::seconds(30), code, out);
  ReleaseNamedLock();
  ASSERT_TRUE(ended) << "the second copy kept running";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(contents(saves) == saves_before) << "the second copy changed the save folder";
  EXPECT_EQ(fs::exists(beside / "data"), had_data);
  EXPECT_EQ(fs::exists(beside / "vendelhaus"), had_vendelhaus);

  // The control: with the mutex free the same program starts, takes it and
  // names its save folder first.
  ChildProcess child;
  ASSERT_TRUE(StartProcess(exe, {}, child));
  bool taken = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!taken && std::chrono::steady_clock::now() < until) {
    taken = AcquireNamedLock(U"QZM") == 0;
    ReleaseNamedLock();
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // It names its save folder right after taking the mutex; a loaded
  // machine gets time for that.
  if (taken) std::this_thread::sleep_for(std::chrono::seconds(10));
  KillProcess(child);
  const std::string started = ReadProcessOutput(child);
  EXPECT_TRUE(taken) << "the game never held the mutex";
  const std::vector<std::string> lines = harness::split_lines(started);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), ToUtf8(system_save_folder()));
}

TEST_F(WindowsSystem, WithoutTheSpecialFolderTheSaveFolderLiesInTheProgramFolder) {
  Harness game;
  UseTestPlaces(fs::path(), game.lock_folder());
  ASSERT_EQ(AppDataFolder(), Text());
  game.fake_desktop(1366, 768, kAllModes);
  ASSERT_TRUE(game.start());
  EXPECT_EQ(ToUtf8(Settings.user_path), "vendelhaus\\Tolvaro-v-0-0-14\\");
  EXPECT_EQ(Settings.first_run, 1);
  ASSERT_FALSE(game.output().empty());
  EXPECT_EQ(game.output().front(), "vendelhaus\\Tolvaro-v-0-0-14\\");
  const fs::path folder = game.program_folder() / "vendelhaus" / "Tolvaro-v-0-0-14";
  EXPECT_EQ(Harness::bytes_of(folder / "settings.txt"), kDefaults);
  EXPECT_TRUE(fs::is_regular_file(folder / "players15.ppp"));
  EXPECT_TRUE(fs::is_regular_file(folder / "besttimes.ppp"));
}

TEST_F(WindowsSystem, ASaveFolderThatCannotBeMadeGivesDataSaves) {
  Harness game;
  // The special folder is a file: nothing can be made inside it.
  const fs::path blocker = game.root() / "not-a-folder";
  std::ofstream(blocker) << "x";
  UseTestPlaces(blocker, game.lock_folder());
  game.fake_desktop(1366, 768, kAllModes);
  ASSERT_TRUE(game.start());
  EXPECT_EQ(ToUtf8(Settings.user_path), "data\\saves\\");
  EXPECT_EQ(Settings.first_run, 1);
  ASSERT_FALSE(game.output().empty());
  EXPECT_EQ(game.output().front(), "data\\saves\\");
  EXPECT_EQ(Harness::bytes_of(game.program_folder() / "data" / "saves" / "settings.txt"), kDefaults);
}

// ---------------------------------------------------------------------------
// Paths

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder("tolvaro-winfiles-");
    ASSERT_FALSE(root_.empty());
    SetProgramFolder(root_);
    fs::create_directories(root_ / "Abs");
    std::ofstream(root_ / "Abs" / "File.txt", std::ios::binary) << "A";
  }
  void TearDown() override {
    SetProgramFolder({});
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
};

TEST_F(WindowsFiles, DrivesBackslashesAndTheDrivesRoot) {
  const fs::path file = root_ / "Abs" / "File.txt";
  const std::u8string u8 = root_.u8string();
  const Text abs = FromUtf8(std::string(u8.begin(), u8.end()));
  ASSERT_GE(abs.size(), 3u);
  ASSERT_EQ(abs[1], U':');
  EXPECT_EQ(PathSeparator(), U"\\");
  const struct {
    const char* what;
    Text path;
  } cases[] = {
      {"absolute, backslashes", abs + U"\\abs\\FILE.TXT"},
      {"absolute, mixed and empty parts", abs + U"/ABS\\\\file.txt"},
      {"the drive in the other case", Text(1, abs[0] ^ 0x20) + abs.substr(1) + U"\\Abs\\File.txt"},
      {"from the program folder's drive's root", abs.substr(2) + U"\\abs\\file.TXT"},
      {"relative", U"abs\\file.txt"},
  };
  for (const auto& c : cases) {
    const fs::path got = ResolvePath(c.path);
    EXPECT_TRUE(fs::equivalent(got, file)) << c.what << ": " << got;
    EXPECT_EQ(FileExists(c.path), 1) << c.what;
  }
  EXPECT_TRUE(fs::equivalent(ResolvePath(Text(1, abs[0]) + U":\\"), root_.root_path()));
}

TEST_F(WindowsFiles, ASaveReplacesTheOldFileInOneStep) {
  // Windows does not rename over a file by itself: the write must still
  // replace it, and leave no temporary file.
  ASSERT_EQ(CreateDir(U"saves\\sub\\", 1), 1);
  for (const char* content : {"first", "second"}) {
    TStream s = OpenFileWrite(U"SAVES\\Sub\\settings.txt");
    ASSERT_TRUE(s);
    WriteLine(s, FromLatin1(content));
    CloseStream(s);
    EXPECT_EQ(Harness::bytes_of(root_ / "saves" / "sub" / "settings.txt"), std::string(content) + "\r\n");
    EXPECT_EQ(Harness::list_files(root_ / "saves"), std::vector<std::string>{"sub/settings.txt"});
  }
}

}  // namespace
