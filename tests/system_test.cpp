/*
 * Tests the platform layer against the running system: the single-instance lock, the data folder,
 * window rectangles, the icon reader and the end of the program. The lock tests need a second
 * process, so they start this same binary again with an environment variable set; a static
 * initialiser sees the variable and exits before any test runs. Environment changes go through a
 * guard that restores the old value, so tests don't affect each other. Icon files are built byte
 * by byte in memory, which lets a test damage one chosen field. The window tests share one window
 * opened for the whole suite.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <zlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/audio.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/icon.h"
#include "platform/process.h"
#include "platform/system.h"
#include "platform/video.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The lock probes: this test binary started again as another copy of the
// program. TOLVARO_LOCK_PROBE tries the lock and reports through the exit
// code; TOLVARO_LOCK_HOLD holds the lock file named, says so with a file
// beside it and waits to be ended.
const bool g_probe = [] {
  // The codes 10 and 11 can't be confused with the -1 that RunProbe returns when the probe did not
  // end, nor with a usual exit code of 0 or 1. _Exit skips destructors and exit handlers; the
  // system drops the lock with the process.
  if (const char* name = std::getenv("TOLVARO_LOCK_PROBE")) std::_Exit(AcquireNamedLock(FromUtf8(name)) ? 10 : 11);
  if (const char* file = std::getenv("TOLVARO_LOCK_HOLD")) {
    // A local object, so the lock is held for as long as the sleep below lasts.
    FileLock lock{fs::path(file)};
    if (!lock.held()) std::_Exit(1);
    // Written only once the lock is held, so a waiting test that sees the file knows the lock is
    // taken. The stream is a temporary and closes at the end of the statement.
    std::ofstream(std::string(file) + ".held") << "held";
    // Longer than the 60 seconds the test waits for the marker, but limited, so a holder that
    // nobody ends goes away by itself.
    std::this_thread::sleep_for(std::chrono::seconds(120));
    std::_Exit(0);
  }
  return false;
}();

// The lock holder: this binary started to hold the lock file named.
ChildProcess StartHolder(const std::string& file) {
  // The child inherits the environment, so the variable is set just for the start and removed
  // right after. Left in place, it would turn every later child of this binary into a holder as
  // well.
  SetEnvironment("TOLVARO_LOCK_HOLD", file.c_str());
  ChildProcess child;
  StartProcess(ExecutablePath(), {}, child);
  SetEnvironment("TOLVARO_LOCK_HOLD", nullptr);
  return child;
}

// The lock probe's exit code, or -1 when it did not end within a minute.
int RunProbe(const std::string& name) {
  SetEnvironment("TOLVARO_LOCK_PROBE", name.c_str());
  int code = -1;
  std::string out;
  const bool ended = RunProcess(ExecutablePath(), {}, std::chrono::seconds(60), code, out);
  SetEnvironment("TOLVARO_LOCK_PROBE", nullptr);
  // A probe that ran out of time has no usable exit code, so its value is not passed on.
  return ended ? code : -1;
}

// Gives the exit code of the command, or -1 when RunProcess reports failure, with a limit of 60
// seconds.
int RunShell(const std::string& cmd) {
  int code = -1;
  std::string out;
  return RunProcess("/bin/sh", {"-c", cmd}, std::chrono::seconds(60), code, out) ? code : -1;
}

// Remembers one environment variable and puts it back at the end of the scope, also when an ASSERT
// leaves the test early.
class Env {
 public:
  explicit Env(const char* name) : name_(name) {
    // The value is copied, since the pointer from getenv may go stale once the variable changes.
    // had_ keeps a variable that was set but empty apart from one that was not set, so each is
    // restored as it was.
    if (const char* v = std::getenv(name)) old_ = v, had_ = true;
  }
  ~Env() { SetEnvironment(name_, had_ ? old_.c_str() : nullptr); }
  void Set(const std::string& v) { SetEnvironment(name_, v.c_str()); }
  void Unset() { SetEnvironment(name_, nullptr); }

 private:
  // Only the pointer is kept, so the name has to outlive the object; the callers pass literals.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// Makes a new folder for one test. The caller removes it.
fs::path TempDir(const char* prefix) {
  const fs::path dir = MakeTempFolder(prefix);
  EXPECT_FALSE(dir.empty());
  return dir;
}

// ---------------------------------------------------------------------------
// Single instance

class LockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This process may still hold the lock from before, and asking again would then succeed
    // without testing anything.
    ReleaseNamedLock();
    dir_ = TempDir("tolvaro-lock-");
    // Puts the lock files into a folder of this test, away from the lock of a game running on the
    // same desktop.
    runtime_.Set(dir_.string());
  }
  void TearDown() override {
    ReleaseNamedLock();
    fs::remove_all(dir_);
  }
  // Takes the old value when the fixture is built, before SetUp changes it, and restores it after
  // TearDown when the fixture is destroyed.
  Env runtime_{"XDG_RUNTIME_DIR"};
  fs::path dir_;
};

TEST_F(LockTest, HeldLockMakesASecondCopyFail) {
  const fs::path file = dir_ / "QZM.lock";
  EXPECT_EQ(NamedLockPath(U"QZM"), FromUtf8(file.string()));
  // Nobody holds it: a second process gets it, and loses it when it ends.
  EXPECT_EQ(RunProbe("QZM"), 10);
  ASSERT_EQ(AcquireNamedLock(U"QZM"), 1);
  EXPECT_EQ(AcquireNamedLock(U"QZM"), 1);  // asking again in the same process is fine
  EXPECT_TRUE(fs::exists(file));
  // Now every other process is refused.
  EXPECT_EQ(RunProbe("QZM"), 11);
  // With -n the flock tool gives up at once with code 1 when the file is locked. This shows that
  // the lock is a real flock on that file, visible to other programs.
  EXPECT_EQ(RunShell("flock -n '" + file.string() + "' true"), 1);
  // A different name is a different lock.
  EXPECT_EQ(RunProbe("OTHER"), 10);
  ReleaseNamedLock();
  EXPECT_EQ(RunProbe("QZM"), 10);
}

TEST_F(LockTest, LockHeldElsewhereIsRefused) {
  // The holder gets the path that AcquireNamedLock will use for the same name, so both meet at one
  // file.
  const std::string file = ToUtf8(NamedLockPath(U"QZM"));
  ChildProcess holder = StartHolder(file);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits for the marker and not for the lock file, which may exist before the lock on it is
  // taken.
  while (!fs::exists(file + ".held") && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(file + ".held")) << "the holder did not take the lock";
  EXPECT_EQ(AcquireNamedLock(U"QZM"), 0);
  // Asked twice, so that a refused attempt can't leave something behind that makes the next one
  // succeed.
  EXPECT_EQ(AcquireNamedLock(U"QZM"), 0);
  // The lock ends with the process that holds it, so after this the name is free again.
  KillProcess(holder);
  ReadProcessOutput(holder);
  EXPECT_EQ(AcquireNamedLock(U"QZM"), 1);
}

TEST_F(LockTest, FallsBackToAPerUserFileInTheTempFolder) {
  const std::string uid = UserId();
  Env tmpdir("TMPDIR");
  // "DIR" stands for the folder of the test, which is known only at run time. An unset, empty or
  // missing runtime folder leads to the temp folder, where the user id becomes part of the name;
  // in the runtime folder the plain name is enough.
  const struct {
    const char* runtime;  // nullptr: unset
    const char* tmp;
    std::string expected;
  } cases[] = {
      {nullptr, nullptr, "/tmp/QZM-" + uid + ".lock"},
      {"", nullptr, "/tmp/QZM-" + uid + ".lock"},
      {"/no/such/folder", nullptr, "/tmp/QZM-" + uid + ".lock"},
      {nullptr, "DIR", (dir_ / ("QZM-" + uid + ".lock")).string()},
      {"DIR", nullptr, (dir_ / "QZM.lock").string()},
  };
  for (const auto& c : cases) {
    // Called only for values that are not null, as a std::string can't be built from a null
    // pointer.
    auto value = [&](const char* v) { return std::string(v) == "DIR" ? dir_.string() : std::string(v); };
    if (c.runtime) runtime_.Set(value(c.runtime));
    else runtime_.Unset();
    if (c.tmp) tmpdir.Set(value(c.tmp));
    else tmpdir.Unset();
    EXPECT_EQ(ToUtf8(NamedLockPath(U"QZM")), c.expected);
  }
  // The fallback file works as a lock too.
  runtime_.Unset();
  // The probe inherits both variables, so it works out the same fallback path and meets the lock
  // taken here.
  tmpdir.Set(dir_.string());
  ASSERT_EQ(AcquireNamedLock(U"QZM"), 1);
  EXPECT_EQ(RunProbe("QZM"), 11);
}

// ---------------------------------------------------------------------------
// Data folder

TEST(AppDataFolder, XdgDataHomeElseLocalShare) {
  Env xdg("XDG_DATA_HOME");
  Env home("HOME");
  // A slash at the end of the input makes no difference: "/data/home" and "/data/home/" both give
  // "/data/home/". An empty or relative XDG value counts as unset and falls back to the home
  // folder.
  const struct {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  } cases[] = {
      {"/data/home", "/home/u", "/data/home/"},
      {"/data/home/", "/home/u", "/data/home/"},
      {nullptr, "/home/u", "/home/u/.local/share/"},
      {nullptr, "/home/u/", "/home/u/.local/share/"},
      {"", "/home/u", "/home/u/.local/share/"},
      {"relative/dir", "/home/u", "/home/u/.local/share/"},  // only absolute paths count
  };
  for (const auto& c : cases) {
    if (c.xdg) xdg.Set(c.xdg);
    else xdg.Unset();
    home.Set(c.home);
    EXPECT_EQ(ToUtf8(AppDataFolder()), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
  xdg.Unset();
  home.Unset();
  const Text fallback = AppDataFolder();  // from the user database, or empty
  if (!fallback.empty()) {
    EXPECT_EQ(fallback.back(), U'/');
  }
}

// ---------------------------------------------------------------------------
// Window frame

class WindowTest : public ::testing::Test {
 protected:
  // Opened once for all tests of the suite, so a test that changes the window has to put it back.
  static void SetUpTestSuite() { ASSERT_EQ(OpenGraphics(800, 600, 0), 1); }
};

TEST_F(WindowTest, OuterRectAddsTheUsualFrameWhenTheSystemGivesNone) {
  // The offscreen system reports no frame sizes, so the usual desktop frame
  // (caption 31, edges 8) is added; full screen has no frame at all.
  if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen") GTEST_SKIP() << "frame sizes of this system unknown";
  WindowHandle w = GetActiveWindow();
  ASSERT_EQ(w, PlatformWindow());
  ASSERT_NE(w, nullptr);
  // For the window of 800 by 600 at 120,80: left 120 - 8 = 112, top 80 - 31 = 49, right 120 + 800
  // + 8 = 928, bottom 80 + 600 + 8 = 688.
  const struct {
    int x, y;
    bool fullscreen;
    WindowRect want;
  } cases[] = {
      {120, 80, false, {112, 49, 928, 688}},
      {0, 0, false, {-8, -31, 808, 608}},
      {0, 0, true, {0, 0, 1024, 768}},  // the offscreen desktop
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.fullscreen ? " full screen" : ""));
    SDL_SetWindowFullscreen(PlatformWindow(), c.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // Only after full screen has been left, and only for a windowed case, as the position belongs
    // to the normal window.
    if (!c.fullscreen) SDL_SetWindowPosition(PlatformWindow(), c.x, c.y);
    WindowRect r{};
    GetWindowRect(w, r);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  SDL_SetWindowFullscreen(PlatformWindow(), 0);
  // Filled with other numbers first, so the zeros below show that a null window clears the
  // rectangle and doesn't just leave it alone.
  WindowRect none{1, 2, 3, 4};
  GetWindowRect(nullptr, none);
  EXPECT_EQ(none.left, 0);
  EXPECT_EQ(none.top, 0);
  EXPECT_EQ(none.right, 0);
  EXPECT_EQ(none.bottom, 0);
}

TEST_F(WindowTest, DesktopRect) {
  WindowRect r{};
  GetDesktopRect(r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, DesktopWidth());
  EXPECT_EQ(r.bottom, DesktopHeight());
  EXPECT_GT(r.right, 0);
}

// ---------------------------------------------------------------------------
// Icon files

void Put16(Bytes& b, uint32_t v) {
  // Low byte first, as icon files and DIBs store numbers. PNG uses the other order and does its
  // own shifting in Chunk and Png.
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An icon file whose entries hold the given images, in order.
Bytes Ico(const std::vector<Bytes>& images) {
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(images.size()));
  // The image data starts after the 6-byte header and 16 bytes per entry: at 22 for one image, at
  // 38 for two. GarbageIsRefused relies on the 22.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const Bytes& img : images) {
    // Every entry claims 16 by 16, whatever the image holds. The sizes expected in the tests
    // therefore have to come from the image itself.
    b.insert(b.end(), {16, 16, 0, 0});
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, static_cast<uint32_t>(img.size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(img.size());
  }
  for (const Bytes& img : images) b.insert(b.end(), img.begin(), img.end());
  return b;
}

// A bottom-up DIB as icons store it: colour rows, then the AND mask rows.
// pixels are 0xAARRGGBB, top row first; mask: 1 = transparent, top row first.
Bytes Dib(int w, int h, int bits, const std::vector<uint32_t>& pixels, const std::vector<int>& mask) {
  Bytes b;
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  // An icon's DIB header counts the colour rows and the mask rows together, hence twice the
  // height.
  Put32(b, static_cast<uint32_t>(h * 2));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  // The remaining six fields, compression among them, are zero. They fill the header up to its 40
  // bytes.
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  // Rows are padded to a multiple of 4 bytes. At 24 bits, 33 pixels take 99 bytes, and (99 + 3) &
  // ~3 gives 100; 32-bit rows always fit.
  const int stride = bits == 32 ? w * 4 : (w * 3 + 3) & ~3;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[y * w + x];
      row.push_back(p & 0xFF);
      row.push_back((p >> 8) & 0xFF);
      row.push_back((p >> 16) & 0xFF);
      if (bits == 32) row.push_back(p >> 24);
    }
    row.resize(stride, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
  // One bit per pixel, rounded up to 32 bits: 3 pixels take 4 bytes, 33 pixels take 8.
  const int mstride = ((w + 31) / 32) * 4;
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(mstride, 0);
    // The leftmost pixel is the highest bit of its byte, so x = 1 sets 0x40.
    for (int x = 0; x < w; ++x)
      if (mask[y * w + x]) row[x / 8] |= 0x80 >> (x % 8);
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  // The length covers the data alone, while the checksum below also covers the four type letters.
  const uint32_t n = static_cast<uint32_t>(data.size());
  png.insert(png.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                         static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  png.insert(png.end(), body.begin(), body.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  png.insert(png.end(), {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                         static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
}

// An RGBA PNG built by hand (pixels 0xAARRGGBB, top row first).
Bytes Png(int w, int h, const std::vector<uint32_t>& pixels) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  // Only the low two bytes of each size are written, which is enough up to 65535: 1025 becomes 0,
  // 0, 4, 1.
  for (int v : {w, h}) ihdr.insert(ihdr.end(), {0, 0, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
  // 8 bits per channel, colour type 6 (RGBA), the standard compression and filter methods, no
  // interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    // Each row starts with its filter type; 0 means the bytes are stored as they are.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[y * w + x];
      raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                             static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)});
    }
  }
  // zlen goes in as the room available and comes back as the size used, so the buffer is cut to it
  // afterwards.
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(zlen);
  EXPECT_EQ(compress(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
  z.resize(zlen);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

TEST(IconReader, DecodesTheFirstEntry) {
  const std::vector<uint32_t> px3x2 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                       0xFFFFFFFF, 0xFF000000, 0xFF0A141E};
  const std::vector<uint32_t> alpha2x2 = {0x80102030, 0xFF405060, 0x00708090, 0x01A0B0C0};
  // Alpha is zero in every pixel. The reader then takes the mask instead, as the third case
  // expects: 0x00445566 with mask 0 becomes 0xFF445566.
  const std::vector<uint32_t> noalpha2x2 = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
  // A masked pixel loses its alpha but keeps its colour: in the first case the second pixel,
  // 0xFF00FF00, comes out as 0x0000FF00.
  const struct {
    const char* name;
    Bytes file;
    int w, h;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"24-bit with mask", Ico({Dib(3, 2, 24, px3x2, {0, 1, 0, 0, 0, 1})}), 3, 2,
       {0xFFFF0000, 0x0000FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x000A141E}},
      {"32-bit alpha, mask ignored", Ico({Dib(2, 2, 32, alpha2x2, {1, 1, 1, 1})}), 2, 2, alpha2x2},
      {"32-bit without alpha takes the mask", Ico({Dib(2, 2, 32, noalpha2x2, {1, 0, 0, 1})}), 2, 2,
       {0x00112233, 0xFF445566, 0xFF778899, 0x00AABBCC}},
      {"png", Ico({Png(2, 2, alpha2x2)}), 2, 2, alpha2x2},
      {"first of two", Ico({Dib(1, 1, 24, {0xFFABCDEF}, {0}), Png(2, 2, alpha2x2)}), 1, 1, {0xFFABCDEF}},
      {"png of the largest size", Ico({Png(1024, 1, std::vector<uint32_t>(1024, 0xFF102030))}), 1024, 1,
       std::vector<uint32_t>(1024, 0xFF102030)},
      {"wide row padding",
       Ico({Dib(33, 1, 24, std::vector<uint32_t>(33, 0xFF010203), std::vector<int>(33, 0))}), 33, 1,
       std::vector<uint32_t>(33, 0xFF010203)},
  };
  for (const auto& c : cases) {
    Pixels out;
    ASSERT_TRUE(DecodeIconBytes(c.file, out)) << c.name;
    EXPECT_EQ(out.width, c.w) << c.name;
    EXPECT_EQ(out.height, c.h) << c.name;
    EXPECT_EQ(out.rgba, c.expected) << c.name;
  }
}

TEST(IconReader, GarbageIsRefused) {
  // One entry, so the header is at 0, the entry at 6 and the DIB at 22. The patches below count
  // from there: 6 + 8 is the entry's size field, 22 + 4 the width, 22 + 8 the height, 22 + 14 the
  // bit depth.
  const Bytes good = Ico({Dib(2, 2, 32, {1, 2, 3, 4}, {0, 0, 0, 0})});
  auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes b = good;
    size_t i = at;
    for (uint8_t v : bytes) b[i++] = v;
    return b;
  };
  Bytes random(300);
  // A fixed formula, so the bytes are the same in every run.
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<uint8_t>(i * 131 + 7);
  Bytes png_garbage = Ico({Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3, 4, 5}});
  Bytes truncated = good;
  // The whole file has 22 + 40 + 16 + 8 = 86 bytes. Cutting 20 removes the mask and leaves 4 of
  // the 16 colour bytes.
  truncated.resize(good.size() - 20);
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"random", random},
      {"header only", Bytes(good.begin(), good.begin() + 6)},
      {"cursor type", patched(2, {2})},
      {"no entries", patched(4, {0, 0})},
      {"offset past end", patched(6 + 12, {0xF0, 0xFF, 0xFF, 0xFF})},
      {"size past end", patched(6 + 8, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"truncated pixels", truncated},
      {"8-bit palette", patched(22 + 14, {8})},
      {"zero width", patched(22 + 4, {0, 0, 0, 0})},
      {"huge height", patched(22 + 8, {0x00, 0x00, 0x10, 0x00})},
      {"negative height", patched(22 + 8, {0xFC, 0xFF, 0xFF, 0xFF})},
      {"compressed", patched(22 + 16, {1})},
      {"header size too big", patched(22, {0xFF, 0xFF, 0, 0})},
      {"broken png", png_garbage},
      // Sizes of a DIB icon at most, told by the header before decoding.
      {"png too wide", Ico({Png(1025, 1, std::vector<uint32_t>(1025, 0xFF102030))})},
      {"png too high", Ico({Png(1, 1025, std::vector<uint32_t>(1025, 0xFF102030))})},
  };
  for (const auto& c : cases) {
    Pixels out;
    EXPECT_FALSE(DecodeIconBytes(c.file, out)) << c.name;
    // A refused file must also leave the picture empty, not just return false.
    EXPECT_EQ(out.width, 0) << c.name;
  }
}

TEST_F(WindowTest, SetWindowIconFromFiles) {
  const fs::path dir = TempDir("tolvaro-icon-");
  // The files are named without a folder below, so they are looked up here.
  SetProgramFolder(dir);
  const std::vector<uint32_t> px = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
  const struct {
    const char* file;
    Bytes bytes;
    int expected;
  } cases[] = {
      {"icon32.ico", Ico({Dib(2, 2, 32, px, {0, 0, 0, 0})}), 1},
      {"png.ico", Ico({Png(2, 2, px)}), 1},
      {"bad.ico", Bytes{0, 0, 1, 0, 1, 0, 9, 9}, 0},
  };
  for (const auto& c : cases) {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read.
    std::ofstream(dir / c.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    EXPECT_EQ(SetWindowIconFromFile(FromUtf8(c.file), GetActiveWindow()), c.expected) << c.file;
  }
  // Found without regard to case, like every path.
  EXPECT_EQ(SetWindowIconFromFile(U"ICON32.ICO", GetActiveWindow()), 1);
  EXPECT_EQ(SetWindowIconFromFile(U"missing.ico", GetActiveWindow()), 0);
  EXPECT_EQ(SetWindowIconFromFile(U"icon32.ico", nullptr), 0);
  fs::remove_all(dir);
}

// ---------------------------------------------------------------------------
// Process end

void ThrowingHandler() { throw 42; }

TEST(EndProgram, TestHandlerReplacesTheExit) {
  // The handler throws, so control comes back to the test, where a normal EndProgram would end the
  // whole test run.
  SetEndProgramHandler(ThrowingHandler);
  EXPECT_THROW(EndProgram(), int);
  // Brings back the real exit, which the next test needs.
  SetEndProgramHandler(nullptr);
}

TEST(EndProgram, ClosesDisplayAndAudioThenExitsWithZero) {
  // This style starts the binary afresh for the child, so the child does not inherit the window
  // and the threads of tests that ran before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver unloaded on closing keeps a few blocks: not ours to check here.
        __lsan_disable();
#endif
        OpenGraphics(320, 240, 0);
        OpenAudio();
        // Runs inside exit(): the display and the audio device must be gone by then.
        std::atexit([] {
          // Exit handlers run in reverse order, so this one comes before those registered earlier.
          // EndProgram itself must have closed both by now, or the code 9 fails the test. _Exit is
          // used because calling exit() again from a handler is undefined.
          if (PlatformWindow() || AudioAvailable()) std::_Exit(9);
        });
        EndProgram();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
