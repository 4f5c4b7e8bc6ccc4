#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/filesys.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

// The write probe: this test binary started again in a program folder
// (TOLVARO_WRITE_PROBE) to begin a save there and end before closing it:
// "exit" ends at once, "abort" aborts, "wait" waits to be killed. It runs
// before the first test, once every file of the program is set up.
class WriteProbe : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* folder = std::getenv("TOLVARO_WRITE_PROBE");
    const char* how = std::getenv("TOLVARO_WRITE_PROBE_END");
    if (!folder || !how) return;
    SetProgramFolder(folder);
    TStream s = OpenFileWrite(U"save/besttimes.ppp");
    if (!s) std::_Exit(2);
    for (int i = 0; i < 100000; ++i) WriteInt(s, i);
    if (std::string(how) == "abort") std::abort();
    if (std::string(how) == "wait") {
      std::ofstream(fs::path(folder) / "writing") << "x";
      std::this_thread::sleep_for(std::chrono::seconds(120));
    }
    std::_Exit(0);  // ends without closing the stream
  }
};
::testing::Environment* const g_write_probe = ::testing::AddGlobalTestEnvironment(new WriteProbe);

using Bytes = std::vector<uint8_t>;

Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A relative path written in UTF-8, whatever the system's own 8-bit code page.
fs::path U8(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder("tolvaro-file-");
    ASSERT_FALSE(root_.empty());
    SetProgramFolder(root_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Put(std::string_view rel, const Bytes& bytes) {
    fs::create_directories((root_ / U8(rel)).parent_path());
    std::ofstream f(root_ / U8(rel), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Bytes Get(const fs::path& rel) {
    std::ifstream f(root_ / rel, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  std::vector<std::string> Names(const fs::path& rel) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root_ / rel)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path root_;
};

TEST(ProgramFolder, DefaultsToTheExecutablesFolder) {
  SetProgramFolder("/somewhere/else");
  EXPECT_EQ(ProgramFolder(), fs::path("/somewhere/else"));
  SetProgramFolder({});
  EXPECT_EQ(ProgramFolder(), ExecutablePath().parent_path());
  EXPECT_EQ(PathSeparator(), Text(1, static_cast<char32_t>(fs::path::preferred_separator)));
}

TEST_F(FileTest, ReadLineEndings) {
  static const char kLines[] = "a\r\nb\nc\0d\r\n\n\xe9x\r\r\ny\rz";
  // The length is passed explicitly because the data holds a zero byte. Taking off 1 removes just
  // the terminator the compiler adds to the literal.
  Put("lines.txt", B(std::string_view(kLines, sizeof kLines - 1)));
  TStream s = OpenFileRead(U"lines.txt");
  ASSERT_TRUE(s);
  const Text expected[] = {U"a", U"b", U"c", U"d", U"", U"\u00e9x", U"yz"};
  // LF and the zero byte each end a line, while CR is dropped wherever it stands: "\xe9x\r\r\n"
  // gives two characters and "y\rz" gives "yz". The last line has no terminator and still counts.
  // Eof must stay 0 before each line, including the empty fifth one, or a caller's loop would stop
  // early.
  for (const Text& line : expected) {
    EXPECT_EQ(Eof(s), 0);
    EXPECT_EQ(ReadLine(s), line);
  }
  EXPECT_EQ(Eof(s), 1);
  // At the end: empty text, again and again.
  EXPECT_EQ(ReadLine(s), Text());
  EXPECT_EQ(ReadLine(s), Text());
  // ReadLine at the end does not raise the error flag, unlike ReadInt, ReadByte and ReadString
  // when they run short.
  EXPECT_EQ(StreamError(s), 0);
  CloseStream(s);
  // CloseStream also clears the caller's handle, so it tests as false afterwards.
  EXPECT_FALSE(s);
}

TEST_F(FileTest, WriteLayoutsByteForByte) {
  TStream s = OpenFileWrite(U"out.bin");
  ASSERT_TRUE(s);
  WriteLine(s, U"1");
  WriteLine(s, U"-280");
  WriteLine(s, U"A\u00e9\u0141");  // low byte of each character
  WriteLine(s, U"");
  WriteInt(s, 1);
  WriteInt(s, -1);
  WriteInt(s, 0x12345678);
  WriteInt(s, INT_MIN);
  // 280 is 0x118, stored low byte first as 18 01 00 00.
  WriteInt(s, 280);
  WriteString(s, U"ab\u00ff");
  // Just the low eight bits are written: 0x1FE becomes 0xFE.
  WriteByte(s, 0x1FE);
  // The terms are the four lines with their CR LF, five 4-byte integers, the three-character
  // string and the single byte, 40 in all. The size is asked before closing, so it has to include
  // everything written so far.
  EXPECT_EQ(StreamSize(s), 3 + 6 + 5 + 2 + 20 + 3 + 1);
  CloseStream(s);
  const Bytes expected = {'1', 13, 10, '-', '2', '8', '0', 13, 10, 'A', 0xE9, 0x41, 13, 10, 13, 10,
                          0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12,
                          0x00, 0x00, 0x00, 0x80, 0x18, 0x01, 0x00, 0x00, 'a', 'b', 0xFF, 0xFE};
  EXPECT_EQ(Get("out.bin"), expected);
}

TEST_F(FileTest, ReadIntAndStringLayouts) {
  Put("in.bin", Bytes{0x18, 0x01, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 3,
                      'A', 'b', 0xE9, 'z'});
  TStream s = OpenFileRead(U"in.bin");
  ASSERT_TRUE(s);
  EXPECT_EQ(StreamSize(s), 17);
  EXPECT_EQ(ReadInt(s), 280);
  EXPECT_EQ(ReadInt(s), -2);
  EXPECT_EQ(ReadInt(s), INT_MIN);
  // The string carries no length of its own for ReadString: the byte 3 is read separately, and the
  // caller passes the count.
  EXPECT_EQ(ReadByte(s), 3);
  EXPECT_EQ(ReadString(s, 3), Text(U"Ab\u00e9"));
  EXPECT_EQ(ReadString(s, 0), Text());
  EXPECT_EQ(ReadString(s, 1), Text(U"z"));
  // Eof turns 1 as soon as the last byte is taken, without a failed read first, so the error flag
  // is still 0 here.
  EXPECT_EQ(Eof(s), 1);
  EXPECT_EQ(StreamError(s), 0);
}

TEST_F(FileTest, ReadsPastTheEndGiveZeroAndSetTheFlag) {
  const struct {
    const char* name;
    int (*read)(const TStream&);  // returns what the read gave, as a number
    int expected;
  } cases[] = {
      {"int", [](const TStream& s) { return ReadInt(s); }, 0},
      {"byte",
       [](const TStream& s) {
         // Separate declarators fix the order of the reads. The file has two bytes, so a is 120, b
         // is 121 and c is 0, which makes 121120; the weights keep the three results apart in one
         // number.
         const int a = ReadByte(s), b = ReadByte(s), c = ReadByte(s);
         return a + 1000 * b + 100000 * c;
       },
       'x' + 1000 * 'y'},
      {"string", [](const TStream& s) { return static_cast<int>(ReadString(s, 5).size()); }, 2},
  };
  for (const auto& c : cases) {
    Put("short.bin", B("xy"));
    TStream s = OpenFileRead(U"short.bin");
    ASSERT_TRUE(s);
    EXPECT_EQ(c.read(s), c.expected) << c.name;
    EXPECT_EQ(StreamError(s), 1) << c.name;
    // The integer case has two of its four bytes available, and they are used up although the
    // result is 0.
    EXPECT_EQ(Eof(s), 1) << c.name;
    // Nothing more comes out and nothing breaks.
    EXPECT_EQ(ReadInt(s), 0) << c.name;
    EXPECT_EQ(ReadLine(s), Text()) << c.name;
  }
  // A negative length is no read at all.
  Put("short.bin", B("xy"));
  TStream s = OpenFileRead(U"short.bin");
  EXPECT_EQ(ReadString(s, -3), Text());
  EXPECT_EQ(StreamError(s), 0);
  // The rejected read left the position at the start, so both bytes are still there.
  EXPECT_EQ(ReadString(s, 2), Text(U"xy"));
}

TEST_F(FileTest, NullStreamsAreHarmless) {
  TStream none;
  // A null stream counts as finished, so a loop that runs until Eof ends at once.
  EXPECT_EQ(Eof(none), 1);
  EXPECT_EQ(StreamError(none), 1);
  EXPECT_EQ(ReadLine(none), Text());
  EXPECT_EQ(ReadInt(none), 0);
  EXPECT_EQ(ReadString(none, 4), Text());
  WriteLine(none, U"x");
  WriteInt(none, 1);
  CloseStream(none);
}

TEST_F(FileTest, OpenFailures) {
  fs::create_directories(root_ / "Saves");
  EXPECT_FALSE(OpenFileRead(U"missing.txt"));
  EXPECT_FALSE(OpenFileRead(U"saves"));            // a folder is no file
  EXPECT_FALSE(OpenFileWrite(U"nofolder/x.txt"));  // parent missing: nothing created
  EXPECT_FALSE(OpenFileWrite(U"saves"));
  EXPECT_FALSE(fs::exists(root_ / "nofolder"));
  EXPECT_EQ(FileExists(U"saves"), 0);
  EXPECT_EQ(FileExists(U"missing.txt"), 0);
  Bytes out = {1};
  EXPECT_FALSE(ReadFileBytes(U"missing.txt", out));
  EXPECT_FALSE(ReadFileBytes(U"saves", out));
}

#ifndef _WIN32
// Whatever a path leads to, reading it ends: a pipe with no writer, a device
// that never runs dry, reached by a link or by climbing out of the folder.
TEST_F(FileTest, OnlyPlainFilesAreRead) {
  fs::create_directories(root_ / "saves");
  ASSERT_EQ(mkfifo((root_ / "pipe.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", root_ / "zero.png");
  struct Case {
    const char32_t* path;
    bool line;  // a folder is no file, and says nothing of it
  } cases[] = {{U"pipe.txt", true},
               {U"zero.png", true},
               {U"data\\..\\..\\..\\..\\..\\..\\..\\..\\dev\\zero", true},
               {U"saves", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    for (bool whole : {false, true}) {
      testing::internal::CaptureStdout();
      // On its own thread, so that a read without end fails the test instead of hanging it.
      auto read = std::make_shared<std::promise<bool>>();
      std::future<bool> done = read->get_future();
      std::thread([read, path = Text(c.path), whole] {
        Bytes out;
        read->set_value(whole ? ReadFileBytes(path, out) : OpenFileRead(path) != nullptr);
      }).detach();
      const bool ended = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
      const std::string out = testing::internal::GetCapturedStdout();
      ASSERT_TRUE(ended) << "the read ends";
      EXPECT_FALSE(done.get());
      EXPECT_EQ(out.find("not a plain file") != std::string::npos, c.line) << out;
    }
  }
}
#endif

TEST_F(FileTest, ALongerFileIsReadOnlyUpToItsKindsSize) {
  Bytes level(2000);
  for (size_t i = 0; i < level.size(); ++i) level[i] = static_cast<uint8_t>(i);
  Put("lvla1.lvl", level);
  Put("exact.lvl", Bytes(level.begin(), level.begin() + 1608));
  testing::internal::CaptureStdout();
  TStream s = OpenFileRead(U"lvla1.lvl", 1608);
  ASSERT_TRUE(s);
  EXPECT_EQ(StreamSize(s), 1608);
  EXPECT_EQ(ReadString(s, 1608).back(), 1607 % 256);
  EXPECT_EQ(Eof(s), 1);
  TStream exact = OpenFileRead(U"exact.lvl", 1608);
  ASSERT_TRUE(exact);
  EXPECT_EQ(StreamSize(exact), 1608);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("lvla1.lvl holds more than 1608 bytes"), std::string::npos) << out;
  EXPECT_EQ(out.find("exact.lvl"), std::string::npos) << out;

  // Without a size of its own, a reader gets the size of the file's kind.
  Put("icon32.ico", Bytes(READ_CAP_ICON + 10, 7));
  // A file far larger than any picture: only its first bytes are read.
  Put("huge.png", {});
  fs::resize_file(root_ / "huge.png", uintmax_t{5} << 30);
  testing::internal::CaptureStdout();
  Bytes bytes;
  ASSERT_TRUE(ReadFileBytes(U"icon32.ico", bytes));
  EXPECT_EQ(bytes.size(), READ_CAP_ICON);
  ASSERT_TRUE(ReadFileBytes(U"huge.png", bytes, 4096));
  EXPECT_EQ(bytes.size(), 4096u);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("icon32.ico holds more than"), std::string::npos) << out;
  EXPECT_NE(out.find("huge.png holds more than 4096 bytes"), std::string::npos) << out;
}

TEST_F(FileTest, KeepAsideMovesAFileToAFreeNameBesideIt) {
  Put("saves/players3.ppp", B("first"));
  // The copy's path, as the path layer names it.
  EXPECT_TRUE(fs::equivalent(U8(ToUtf8(KeepAside(U"saves/players3.ppp"))), root_ / "saves" / "players3.ppp.damaged"));
  EXPECT_FALSE(fs::exists(root_ / "saves/players3.ppp"));
  // A second damaged file never replaces the copy kept before.
  Put("saves/players3.ppp", B("second"));
  EXPECT_TRUE(
      fs::equivalent(U8(ToUtf8(KeepAside(U"SAVES\\Players3.ppp"))), root_ / "saves" / "players3.ppp.damaged-2"));
  EXPECT_EQ(Get("saves/players3.ppp.damaged"), B("first"));
  EXPECT_EQ(Get("saves/players3.ppp.damaged-2"), B("second"));
#ifndef _WIN32
  ASSERT_EQ(mkfifo((root_ / "saves/settings.txt").c_str(), 0600), 0);
  EXPECT_FALSE(KeepAside(U"saves/settings.txt").empty()) << "whatever stands there";
  EXPECT_TRUE(fs::is_fifo(root_ / "saves/settings.txt.damaged"));
#else
  Put("saves/settings.txt", B("x"));
  EXPECT_FALSE(KeepAside(U"saves/settings.txt").empty());
#endif
  // Nothing there, or a folder: nothing moves.
  EXPECT_TRUE(KeepAside(U"saves/players4.ppp").empty());
  EXPECT_TRUE(KeepAside(U"saves").empty());
  EXPECT_EQ(Names("saves"), (std::vector<std::string>{"players3.ppp.damaged", "players3.ppp.damaged-2",
                                                      "settings.txt.damaged"}));
  EXPECT_TRUE(fs::is_directory(root_ / "saves"));
}

TEST(PathStaysInside, NoDriveNoRootNoFolderUp) {
  struct Case {
    const char32_t* path;
    int inside;
  } cases[] = {{U"logo.png", 1},       {U"sub/logo.png", 1}, {U"sub\\.\\logo.png", 1}, {U"..logo.png", 1},
               {U"a..b.png", 1},       {U"", 0},             {U"../logo.png", 0},     {U"..\\logo.png", 0},
               {U"sub/../logo.png", 0}, {U"/etc/passwd", 0},  {U"\\logo.png", 0},      {U"C:logo.png", 0},
               {U"c:\\logo.png", 0},    {U"sub/.. /x.png", 0}, {U"sub/.../x.png", 0},   {U"a/b/..", 0}};
  for (const Case& c : cases) EXPECT_EQ(PathStaysInside(c.path), c.inside) << ToUtf8(c.path);
}

TEST_F(FileTest, CaseInsensitiveMixedSeparatorPaths) {
  Put("data/levelz/lvla1.lvl", B("L1"));
  Put("Data2/Sound/Click.OGG", B("S"));
  Put("data/\xc3\x84rger.txt", B("U"));  // "Ärger" on disk in UTF-8
  const struct {
    Text path;
    std::string on_disk;
  } cases[] = {
      {U"data\\/LevelZ//LVLA1.lvl", "data/levelz/lvla1.lvl"},
      {U"DATA\\LEVELZ\\lvla1.LVL", "data/levelz/lvla1.lvl"},
      {U"\\data/levelz/lvla1.lvl", ""},  // leading separator: from the root, not found there
      {U"data2\\sound\\click.ogg", "Data2/Sound/Click.OGG"},
      {U"data\\\\\\sound/..//levelz/lvla1.lvl", "data/levelz/lvla1.lvl"},
      {U"./data/./levelz/lvla1.lvl", "data/levelz/lvla1.lvl"},
      {U"data/\u00e4RGER.TXT", "data/\xc3\x84rger.txt"},
  };
  for (const auto& c : cases) {
    const fs::path got = ResolvePath(c.path);
    if (c.on_disk.empty()) {
      EXPECT_FALSE(fs::exists(got)) << ToUtf8(c.path);
      continue;
    }
    EXPECT_TRUE(fs::equivalent(got, root_ / U8(c.on_disk))) << ToUtf8(c.path) << " -> " << got;
    EXPECT_EQ(FileExists(c.path), 1) << ToUtf8(c.path);
  }
  TStream s = OpenFileRead(U"data\\/LevelZ//LVLA1.lvl");
  ASSERT_TRUE(s);
  EXPECT_EQ(ReadLine(s), Text(U"L1"));
}

TEST_F(FileTest, AbsoluteAndDrivePaths) {
  Put("Abs/File.txt", B("A"));
  const Text abs = FromUtf8(root_.string());
  EXPECT_EQ(ResolvePath(abs + U"/abs/FILE.TXT"), root_ / "Abs/File.txt");
  // The drive prefix is dropped and the rest is taken from the root. The plain path comparison
  // also demands the spelling found on disk, "Abs/File.txt", and not the one given.
  EXPECT_EQ(ResolvePath(U"C:" + abs + U"\\ABS\\file.txt"), root_ / "Abs/File.txt");
  EXPECT_EQ(ResolvePath(U"c:\\"), fs::path("/"));
}

TEST_F(FileTest, ExactMatchWinsOverOtherCase) {
  // The three names differ in case alone, so this test needs a file system that tells them apart.
  Put("pick/name.txt", B("lower"));
  Put("pick/NAME.txt", B("upper"));
  Put("pick/Name.txt", B("title"));
  const struct {
    Text path;
    const char* content;
  } cases[] = {{U"pick/name.txt", "lower"}, {U"pick/NAME.txt", "upper"}, {U"PICK/Name.txt", "title"}};
  // In the third case the folder is found by ignoring case while the file name matches exactly, so
  // the preference applies to each component by itself.
  for (const auto& c : cases) {
    TStream s = OpenFileRead(c.path);
    ASSERT_TRUE(s);
    EXPECT_EQ(ReadLine(s), FromLatin1(c.content)) << ToUtf8(c.path);
  }
  // No exact match: always the same one of the three.
  TStream a = OpenFileRead(U"pick/nAmE.txt");
  TStream b = OpenFileRead(U"pick/nAmE.txt");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(ReadLine(a), ReadLine(b));
}

TEST_F(FileTest, MissingComponentsKeepTheirGivenNames) {
  fs::create_directories(root_ / "Data");
  // The existing part takes its spelling from disk. From the first missing component on, the given
  // spelling stays, and separators become slashes.
  EXPECT_EQ(ResolvePath(U"data\\NoSuch/Sub/x.TXT"), root_ / "Data/NoSuch/Sub/x.TXT");
}

TEST_F(FileTest, ListingCacheSeesNewFiles) {
  fs::create_directories(root_ / "cache");
  EXPECT_EQ(FileExists(U"cache/new.txt"), 0);  // the folder is listed now
  // Created behind the path layer's back, under another case.
  Put("cache/NEW.TXT", B("n"));
  // The file may appear within the same timestamp tick as the listing above, so comparing folder
  // times alone could miss it.
  EXPECT_EQ(FileExists(U"cache/new.txt"), 1);
  // Created through the path layer.
  TStream s = OpenFileWrite(U"CACHE/Made.txt");
  ASSERT_TRUE(s);
  WriteLine(s, U"m");
  CloseStream(s);
  EXPECT_EQ(FileExists(U"cache/made.TXT"), 1);
  EXPECT_EQ(CreateDir(U"cache/Sub"), 1);
  EXPECT_EQ(ReadDir(U"CACHE/SUB"), 1);
  // Removed behind our back.
  fs::remove(root_ / "cache/NEW.TXT");
  EXPECT_EQ(FileExists(U"cache/new.txt"), 0);
}

TEST_F(FileTest, ListingCacheSeesChangesToOldFolders) {
  // A folder last changed long ago is trusted from its cache until its mtime moves.
  fs::create_directories(root_ / "old");
  Put("old/a.txt", B("a"));
  fs::last_write_time(root_ / "old", fs::last_write_time(root_ / "old") - std::chrono::hours(24 * 365 * 10));
  EXPECT_EQ(FileExists(U"OLD/A.TXT"), 1);
  EXPECT_EQ(FileExists(U"old/b.txt"), 0);
  Put("old/B.txt", B("b"));  // moves the folder's mtime
  EXPECT_EQ(FileExists(U"old/b.txt"), 1);
}

TEST(FolderStamp, RecentWithinTheGrainOfItsClock) {
  filesys::FolderStamp fine, whole;
  fine.changed_sec = 1000;
  fine.changed_nsec = 950000000;
  whole.changed_sec = 1000;
  const struct {
    const filesys::FolderStamp* stamp;
    int64_t sec, nsec;
    bool recent;
  } cases[] = {
      {&fine, 1000, 950000000, true},   {&fine, 1001, 40000000, true},   // 90 ms later
      {&fine, 1001, 60000000, false},   {&fine, 1005, 0, false},         // 110 ms, 4 s later
      {&whole, 1000, 0, true},          {&whole, 1002, 999999999, true},  // whole seconds: two of them
      {&whole, 1003, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(filesys::RecentAt(*c.stamp, c.sec, c.nsec), c.recent) << c.sec << "." << c.nsec;
}

TEST_F(FileTest, CreateDirRecursiveMatchesExistingCase) {
  fs::create_directories(root_ / "Vendelhaus");
  EXPECT_EQ(ReadDir(U"vendelhaus\\Tolvaro-v-0-0-14\\"), 0);
  // The existing parent is matched whatever its case, the new folder keeps the spelling given
  // here, and the trailing separator adds no further component.
  EXPECT_EQ(CreateDir(U"VENDELHAUS\\Tolvaro-v-0-0-14\\", 1), 1);
  EXPECT_EQ(ReadDir(U"vendelhaus/tolvaro-V-0-0-14"), 1);
  // A second folder named "VENDELHAUS" would show up here.
  EXPECT_EQ(Names(""), std::vector<std::string>{"Vendelhaus"});
  EXPECT_EQ(Names("Vendelhaus"), std::vector<std::string>{"Tolvaro-v-0-0-14"});
  // Already there: still success, nothing new.
  EXPECT_EQ(CreateDir(U"vendelhaus/TOLVARO-v-0-0-14", 1), 1);
  EXPECT_EQ(Names("Vendelhaus").size(), 1u);
  // Without recursion only the last folder may be missing.
  EXPECT_EQ(CreateDir(U"a/b/c", 0), 0);
  EXPECT_FALSE(fs::exists(root_ / "a"));
  EXPECT_EQ(CreateDir(U"a", 0), 1);
  // A file in the way is a failure, not a folder.
  Put("plain", B("x"));
  EXPECT_EQ(CreateDir(U"plain/sub", 1), 0);
  EXPECT_EQ(ReadDir(U"plain"), 0);
}

TEST_F(FileTest, ReplacingWriteKeepsOldFileUntilClosed) {
  Put("save/settings.txt", B("old\r\n"));
  // The upper-case folder name has to resolve to the existing "save", or the write would fail for
  // want of a parent.
  TStream s = OpenFileWrite(U"SAVE/settings.txt");
  ASSERT_TRUE(s);
  WriteLine(s, U"new");
  // Still the old content while the stream is open.
  EXPECT_EQ(Get("save/settings.txt"), B("old\r\n"));
  CloseStream(s);
  EXPECT_EQ(Get("save/settings.txt"), B("new\r\n"));
  // No temporary file stays behind.
  EXPECT_EQ(Names("save"), std::vector<std::string>{"settings.txt"});
}

TEST_F(FileTest, DroppedStreamLeavesOldFile) {
  Put("save/players1.ppp", B("OLD"));
  {
    TStream s = OpenFileWrite(U"save/players1.ppp");
    ASSERT_TRUE(s);
    // That is 400000 bytes.
    for (int i = 0; i < 100000; ++i) WriteInt(s, i);  // more than one buffer: the temp file has data
  }  // dropped without CloseStream
  EXPECT_EQ(Get("save/players1.ppp"), B("OLD"));
  EXPECT_EQ(Names("save"), std::vector<std::string>{"players1.ppp"});
  // A new file dropped unwritten does not appear at all.
  { TStream s = OpenFileWrite(U"save/fresh.txt"); }
  EXPECT_FALSE(fs::exists(root_ / "save/fresh.txt"));
}

TEST_F(FileTest, CrashMidWriteLeavesOldFile) {
  for (const char* how : {"exit", "wait", "abort"}) {
    Put("save/besttimes.ppp", B("KEEP"));
    SetEnvironment("TOLVARO_WRITE_PROBE", root_.string().c_str());
    SetEnvironment("TOLVARO_WRITE_PROBE_END", how);
    ChildProcess child;
    const bool started = StartProcess(ExecutablePath(), {}, child);
    SetEnvironment("TOLVARO_WRITE_PROBE", nullptr);
    SetEnvironment("TOLVARO_WRITE_PROBE_END", nullptr);
    ASSERT_TRUE(started) << how;
    if (std::string(how) == "wait") {
      // Killed in the middle of the write.
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!fs::exists(root_ / "writing") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      KillProcess(child);
      fs::remove(root_ / "writing");
    }
    int code = -1;
    if (!WaitProcess(child, std::chrono::seconds(60), code)) KillProcess(child);
    ReadProcessOutput(child);
    if (std::string(how) == "exit") {
      EXPECT_EQ(code, 0) << how;
    } else {
      EXPECT_NE(code, 0) << how;
    }
    EXPECT_EQ(Get("save/besttimes.ppp"), B("KEEP")) << how;
  }
  // The crashed writes left their temporary files behind...
  EXPECT_GT(Names("save").size(), 1u);
  // ...the next save still works, replaces the file and clears them away,
  // but not the temporary file of a write still open.
  Put("save/other.txt", B("o"));
  TStream open_write = OpenFileWrite(U"save/besttimes.ppp");
  ASSERT_TRUE(open_write);
  WriteString(open_write, U"LATER");
  TStream s = OpenFileWrite(U"save/besttimes.ppp");
  ASSERT_TRUE(s);
  WriteString(s, U"NEW");
  CloseStream(s);
  EXPECT_EQ(Get("save/besttimes.ppp"), B("NEW"));
  EXPECT_EQ(Names("save").size(), 3u);  // the file, other.txt and the open write's temp
  CloseStream(open_write);
  EXPECT_EQ(Get("save/besttimes.ppp"), B("LATER"));
  EXPECT_EQ(Names("save"), (std::vector<std::string>{"besttimes.ppp", "other.txt"}));
}

TEST_F(FileTest, ReplacedFileKeepsItsPermissions) {
  Put("perm.txt", B("x"));
  // Others get no read permission here, which differs from what a new file has under a common
  // umask, so a replacement that ignored the old mode would show.
  fs::permissions(root_ / "perm.txt", fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read);
  TStream s = OpenFileWrite(U"perm.txt");
  ASSERT_TRUE(s);
  WriteLine(s, U"y");
  CloseStream(s);
  EXPECT_EQ(fs::status(root_ / "perm.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileTest, ReadFileBytesWholeFile) {
  Bytes big(200000);
  // Multiplying by 7 modulo 256 runs through every byte value, including 0, 10 and 13, so text
  // conversion or stopping at a zero would change the result. Index 37, for example, gives 259,
  // stored as 3.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
  Put("Pics/Big.PNG", big);
  Bytes out;
  ASSERT_TRUE(ReadFileBytes(U"pics\\big.png", out));
  EXPECT_EQ(out, big);
}

// Standard output goes into a file of a temporary folder while it lives.
class StdoutFile {
 public:
  StdoutFile() : folder_(MakeTempFolder("tolvaro-print-")), saved_(RedirectStdout(folder_ / "out")) {}
  ~StdoutFile() {
    Restore();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  bool ok() const { return saved_ >= 0; }
  // What has reached the file so far, without flushing anything.
  std::string Read() const {
    std::ifstream f(folder_ / "out", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
  }
  void Restore() {
    RestoreStdout(saved_);
    saved_ = -1;
  }

 private:
  fs::path folder_;
  int saved_;
};

TEST(Print, Utf8LineFlushedAtOnce) {
  StdoutFile out;
  ASSERT_TRUE(out.ok());
  Print(U"caf\u00e9 1");
  Print("plain");
  // Read back before anything else flushes stdout.
  const std::string got = out.Read();
  out.Restore();
  EXPECT_EQ(got, "caf\xc3\xa9 1\nplain\n");
}

TEST(Print, HeldLinesStayWithTheirThreadUntilReleased) {
  StdoutFile out;
  ASSERT_TRUE(out.ok());
  std::vector<std::string> held;
  std::thread worker([&] {
    HoldPrints(&held);
    Print(U"held 1");
    Print("held 2");
    HoldPrints(nullptr);
    Print("worker, after");
  });
  worker.join();
  Print("main");  // this thread never held anything
  const std::string got = out.Read();
  out.Restore();
  EXPECT_EQ(held, (std::vector<std::string>{"held 1", "held 2"}));
  EXPECT_EQ(got, "worker, after\nmain\n");
}

}  // namespace
