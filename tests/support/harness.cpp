/*
 * Runs the game inside a test process without a real display or sound device, on a manual clock
 * and in a temporary folder tree of its own. The constructor prepares folders and platform,
 * start() runs the game's startup, and step() runs frames; both go through run_captured(), which
 * collects what is printed and turns the ProgramEnded exception into a flag. The game keeps its
 * state in global records, which the constructor and the destructor both reset, so two Harness
 * objects must not be alive at once. Sample data is prepared once per process and linked into each
 * test's program folder.
 */
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <system_error>
#include <thread>

#include "app/body.h"
#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/help.h"
#include "frontend/loading.h"
#include "frontend/logo.h"
#include "frontend/map.h"
#include "frontend/splash.h"
#include "frontend/story.h"
#include "frontend/tent.h"
#include "gameplay/ball/ball.h"
#include "gameplay/game.h"
#include "gameplay/match3/board.h"
#include "gameplay/match3/pictures.h"
#include "gameplay/minigame.h"
#include "gameplay/puzzle/puzzle.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/firebows.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/rand.h"
#include "platform/system.h"
#include "platform/video.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "services/artifacts.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/images.h"
#include "services/nameentry.h"
#include "services/popups.h"
#include "services/sound.h"

#if __has_include("tools/sampledata/sampledata.h")
#include "tools/sampledata/sampledata.h"
#define HARNESS_HAS_SAMPLE_DATA 1
#else
#define HARNESS_HAS_SAMPLE_DATA 0
#endif

namespace fs = std::filesystem;

namespace harness {

namespace {

fs::path make_temp_dir(const char* prefix) { return MakeTempFolder(prefix); }

// The sample data of this test binary. It is written once and kept beside the
// executable, keyed by the executable's time stamp, so that the many processes
// of one test run (ctest starts one per case) share it; a rebuilt binary
// writes it again and drops the old copy. Without a writable build folder a
// private copy is written and removed at exit.
struct SharedData {
  // Empty when no sample data could be had; the Harness constructor then links nothing.
  fs::path folder;
  // True for a copy private to this process, which the destructor deletes. The cached copy stays
  // for other processes.
  bool owned = false;
  SharedData() {
#if HARNESS_HAS_SAMPLE_DATA
    std::error_code ec;
    const fs::path exe = ExecutablePath();
    // An empty result, as when the lock is not held or the write failed, leads to the private copy
    // further down.
    if (!exe.empty()) folder = cached(exe);
    if (!folder.empty() && !symlinks_work()) {
      // Tests link their data folder to this one file by file where the system
      // makes no symbolic links (Windows). There a file cannot be opened while
      // another process deletes one of its links, so each process links to a
      // copy of its own, never to the copy every process shares.
      const fs::path own = make_temp_dir("tolvaro-sample-");
      fs::copy(folder, own, fs::copy_options::recursive, ec);
      // If the copy fails, the partly filled folder is dropped and `folder` goes on naming the
      // cached one.
      if (!own.empty() && !ec) {
        folder = own;
        owned = true;
      } else if (!own.empty()) {
        fs::remove_all(own, ec);
      }
    }
    if (folder.empty()) {
      folder = make_temp_dir("tolvaro-sample-");
      owned = true;
      if (!folder.empty() && !write_sample_data(folder)) {
        fs::remove_all(folder, ec);
        folder.clear();
      }
    }
#endif
  }
  ~SharedData() {
    std::error_code ec;
    if (owned && !folder.empty()) fs::remove_all(folder, ec);
  }

  // Whether this system makes symbolic links (Windows, under Wine too, does not).
  static bool symlinks_work() {
    std::error_code ec;
    const fs::path dir = make_temp_dir("tolvaro-link-");
    if (dir.empty()) return false;
    fs::create_directory(dir / "target", ec);
    fs::create_directory_symlink(dir / "target", dir / "link", ec);
    // Success needs both: the link call reported no error, and the entry really is a symbolic
    // link.
    const bool works = !ec && fs::is_symlink(dir / "link", ec);
    fs::remove_all(dir, ec);
    return works;
  }

#if HARNESS_HAS_SAMPLE_DATA
  // Returns a folder whose "data" is complete, or an empty path. The folder name joins the
  // executable's name and its time stamp in clock ticks, so a binary `t` stamped 500 uses `t-500`.
  static fs::path cached(const fs::path& exe) {
    std::error_code ec;
    const auto stamp = fs::last_write_time(exe, ec);
    if (ec) return fs::path();
    const fs::path cache = exe.parent_path() / "sampledata-cache";
    fs::create_directories(cache, ec);
    const std::string name = exe.filename().string();
    const fs::path final_dir =
        cache / (name + "-" + std::to_string(stamp.time_since_epoch().count()));
    // Held until the return, so the check, the clean-up, the write and the rename are one step for
    // other processes that take the same lock.
    const FileLock lock(cache / (name + ".lock"));
    if (!lock.held()) return fs::path();
    if (!fs::is_directory(final_dir / "data", ec)) {
      // Older copies of this binary's data go first.
      for (const auto& entry : fs::directory_iterator(cache, ec))
        if (entry.is_directory() && entry.path().filename().string().rfind(name + "-", 0) == 0)
          fs::remove_all(entry.path(), ec);
      // Data is written under a working name and renamed when complete, so final_dir does not
      // appear half filled. A process that dies while writing leaves just the working folder,
      // which the next one removes here.
      const fs::path work = cache / (name + ".writing");
      fs::remove_all(work, ec);
      fs::create_directories(work, ec);
      if (!ec && write_sample_data(work)) fs::rename(work, final_dir, ec);
      if (ec) fs::remove_all(work, ec);
    }
    // The folder itself is looked at again, which covers the data found ready, the data just
    // written, and a write or rename that failed.
    return fs::is_directory(final_dir / "data", ec) ? final_dir : fs::path();
  }
#endif
};

// Installed as the end-of-program handler: the exception unwinds out of the game's code up to
// run_captured(), so the test process lives on.
[[noreturn]] void throw_ended() { throw ProgramEnded{}; }

// A link to an entry of the shared sample data. Where the system makes no
// symbolic links (Windows), folders are made again with their files
// hard-linked: removing either kind leaves the shared data as it is.
void link_shared(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_symlink(from, to, ec);
  if (!ec) return;
  if (fs::is_directory(from)) {
    fs::create_directory(to);
    for (const auto& entry : fs::directory_iterator(from)) link_shared(entry.path(), to / entry.path().filename());
    return;
  }
  // Hard links cannot cross volumes, so a plain copy takes over. That last call has no error code
  // and throws if it fails as well.
  fs::create_hard_link(from, to, ec);
  if (ec) fs::copy_file(from, to);
}

// The routine tables as the game was built, so a test that plugs in its own
// routines does not leave them for the next.
struct Tables {
  std::array<ScreenRoutine, SCREEN_ROUTINE_COUNT> screens;
  std::array<PopupHandler, POPUP_HANDLER_COUNT> popups;
};
// The copy is taken at the first call, which comes from the first reset_records(). Routines
// plugged in before any Harness exists would be kept as the originals.
const Tables& original_tables() {
  static const Tables tables = [] {
    Tables t;
    std::copy(std::begin(ScreenRoutines), std::end(ScreenRoutines), t.screens.begin());
    std::copy(std::begin(PopupHandlers), std::end(PopupHandlers), t.popups.begin());
    return t;
  }();
  return tables;
}

// Puts each listed record back to its default values. A new global record has to be added here, or
// its state carries over from one test into the next.
void reset_records() {
  const Tables& t = original_tables();
  std::copy(t.screens.begin(), t.screens.end(), std::begin(ScreenRoutines));
  std::copy(t.popups.begin(), t.popups.end(), std::begin(PopupHandlers));
  AppState = AppStateRecord{};
  FrameClock = FrameClockRecord{};
  InputState = InputStateRecord{};
  Display = DisplayRecord{};
  Settings = SettingsRecord{};
  ScreenState = ScreenStateRecord{};
  PopupState = PopupStateRecord{};
  UiImages = UiImagesRecord{};
  ButtonWidgets = ButtonWidgetsRecord{};
  SoundBank = SoundBankRecord{};
  GameSession = GameSessionRecord{};
  MapState = MapStateRecord{};
  MapImages = MapImagesRecord{};
  StoryState = StoryStateRecord{};
  StoryImages = StoryImagesRecord{};
  TentState = TentStateRecord{};
  HelpDemo = HelpDemoRecord{};
  MinigameState = MinigameStateRecord{};
  MinigameFrameImages = MinigameFrameImagesRecord{};
  TilePuzzle = TilePuzzleRecord{};
  PuzzleImages = PuzzleImagesRecord{};
  BallGame = BallGameRecord{};
  BallImages = BallImagesRecord{};
  ArtifactImages = ArtifactImagesRecord{};
  SplashPages = SplashPagesRecord{};
  LoadScreen = LoadScreenRecord{};
  LogoImages = LogoImagesRecord{};
  TitleLogo = TitleLogoRecord{};
  PlayerNameEntry = PlayerNameEntryRecord{};
  StoneBoard = StoneBoardRecord{};
  FireBowPool = FireBowPoolRecord{};
  Match3Board = Match3BoardRecord{};
  Match3Images = Match3ImagesRecord{};
  GameHudImages = GameHudImagesRecord{};
  GameBackground = GameBackgroundRecord{};
  InsectPool = InsectPoolRecord{};
  ButterflyPool = ButterflyPoolRecord{};
}

}  // namespace

// Built on the first call and destroyed at process exit, so a private copy outlives each Harness
// that links to it.
fs::path shared_sample_data() {
  static SharedData data;
  return data.folder;
}

// ---------------------------------------------------------------------------

StdoutCapture::StdoutCapture() {
  // Text still buffered belongs to the time before the capture, so it goes out to the real stdout
  // first.
  std::cout.flush();
  folder_ = MakeTempFolder("tolvaro-out-");
  if (folder_.empty()) return;
  saved_fd_ = RedirectStdout(folder_ / "stdout");
  // With no redirection in place, take() is called just to delete the folder and leave the object
  // in its finished state.
  if (saved_fd_ < 0) take();
}

// Ends the capture and returns its text. The flush comes before the restore so that buffered text
// still lands in the file, and the file is read once stdout is back. An empty folder_ marks the
// capture as finished: a second call, such as the destructor's, returns an empty string and
// touches nothing.
std::string StdoutCapture::take() {
  if (folder_.empty()) return std::string();
  std::cout.flush();
  RestoreStdout(saved_fd_);
  saved_fd_ = -1;
  std::string text;
  Harness::read_bytes(folder_ / "stdout", text);
  std::error_code ec;
  fs::remove_all(folder_, ec);
  folder_.clear();
  return text;
}

StdoutCapture::~StdoutCapture() { take(); }

// A newline ends a line and does not start another: "a\r\n\r\nb\n" gives "a", "" and "b". Empty
// text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Checks that a play left exactly the expected save files, and can compare them byte for byte with
// those of a run on another system. One run exports its files to the folder in
// TOLVARO_SAME_PLAY_OUT, the other reads that folder through TOLVARO_SAME_PLAY_OTHER. A run
// exports only after its own wait, so two runs that wait for each other would both use up the ten
// minutes.
void same_play_files(const fs::path& save_folder) {
  std::vector<std::string> names{"settings.txt", "besttimes.ppp"};
  for (int slot = 1; slot <= 15; ++slot) names.push_back("players" + std::to_string(slot) + ".ppp");
  std::vector<std::string> expected = names;
  // list_files() sorts names as text, where players10.ppp comes before players2.ppp, so the
  // expected names need the same sort.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Harness::list_files(save_folder), expected) << "the save folder after the play";
  const char* out = std::getenv("TOLVARO_SAME_PLAY_OUT");
  const char* other = std::getenv("TOLVARO_SAME_PLAY_OTHER");
  std::error_code ec;
  // Written last: the other run's files are all there.
  const char* kComplete = "complete";
  if (out && *out) {
    // A marker left by an earlier run would let the reader start on old files, so the folder is
    // emptied first.
    fs::remove_all(out, ec);
    fs::create_directories(out, ec);
  }
  if (other && *other) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!fs::exists(fs::path(other) / kComplete) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(fs::exists(fs::path(other) / kComplete)) << "the other system's run left no files in " << other;
  }
  for (const std::string& name : names) {
    std::string bytes;
    EXPECT_TRUE(Harness::read_bytes(save_folder / name, bytes)) << name;
    if (out && *out) std::ofstream(fs::path(out) / name, std::ios::binary) << bytes;
    if (other && *other) {
      std::string theirs;
      EXPECT_TRUE(Harness::read_bytes(fs::path(other) / name, theirs)) << name << " of the other system's run";
      // Compared inside EXPECT_TRUE so that a failure prints the two sizes and not the files'
      // whole contents.
      EXPECT_TRUE(bytes == theirs) << name << " differs from the other system's (" << bytes.size() << " and "
                                   << theirs.size() << " bytes)";
    }
  }
  if (out && *out) std::ofstream(fs::path(out) / kComplete) << "written";
}

// ---------------------------------------------------------------------------

Harness::Harness() : Harness(Options{}) {}

Harness::Harness(Options options) : options_(options) {
  // The driver choices have to be in place before SDL opens video or audio, which reads them at
  // that point.
  SetEnvironment("SDL_VIDEODRIVER", "offscreen");
  SetEnvironment("SDL_AUDIODRIVER", "dummy");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  const fs::path data = options_.sample_data ? shared_sample_data() : fs::path();

  // Whatever an earlier test left in the process-wide state is cleared before the folders and the
  // clock are set up.
  reset_records();
  ResetInput();
  ResetTimers();
  ClearFakeDesktop();
  PretendWindowSize(0, 0);
  ReleaseNamedLock();

  root_ = make_temp_dir("tolvaro-run-");
  fs::create_directories(program_folder() / "data");
  fs::create_directories(save_root());
  fs::create_directories(lock_folder());
  if (!data.empty()) {
    // Each test gets its own data folder of links, so what the game writes
    // there (the fallback save folder) stays with the test.
    for (const auto& entry : fs::directory_iterator(data / "data"))
      link_shared(entry.path(), program_folder() / "data" / entry.path().filename());
    // Entries beside "data" go next to the program's data folder, the place they have in the
    // sample data.
    for (const auto& entry : fs::directory_iterator(data))
      if (entry.path().filename() != "data") link_shared(entry.path(), program_folder() / entry.path().filename());
  }

  UseTestPlaces(save_root(), lock_folder());

  SetProgramFolder(program_folder());
  SetManualClock(true);
  SetEndProgramHandler(throw_ended);
}

Harness::~Harness() {
  // The throwing handler goes first: an exception leaving a destructor would terminate the whole
  // test process.
  SetEndProgramHandler(nullptr);
  ReleaseNamedLock();
  CloseAudio();
  CloseGraphics();
  ClearFakeDesktop();
  PretendWindowSize(0, 0);
  ResetInput();
  ResetTimers();
  reset_records();
  UseSystemPlaces();
  std::error_code ec;
  // Links are deleted as links, so the shared sample data stays. The error code keeps a file that
  // cannot be deleted from throwing here.
  if (!root_.empty()) fs::remove_all(root_, ec);
}

fs::path Harness::save_folder() const { return save_root() / "vendelhaus" / "Tolvaro-v-0-0-14"; }

std::string Harness::save_folder_line() const { return save_folder().string() + ToUtf8(PathSeparator()); }

// Each line, the last one too, ends in \r\n. The file is opened in binary mode, so these bytes
// arrive unchanged on every system.
void Harness::write_settings(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  write_save_file("settings.txt", bytes);
}

void Harness::write_save_file(const std::string& name, const std::string& bytes) {
  fs::create_directories(save_folder());
  std::ofstream out(save_folder() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Harness::fake_desktop(int width, int height, const std::vector<FakeMode>& modes) {
  SetFakeDesktop(width, height, modes);
}

void Harness::pretend_window(int w, int h, int pointer_x, int pointer_y) {
  PretendWindowSize(w, h, pointer_x, pointer_y);
}

// `mode` becomes the second settings line and `player` the fifth: full_screen(2, 1) writes 1, 2,
// 280, 280, 1, 1, -1.
void Harness::full_screen(int mode, int player) {
  fake_desktop(1366, 768,
               {{1366, 768, 32}, {1280, 768, 32}, {1024, 768, 32}, {1024, 600, 32}, {800, 600, 32}, {640, 480, 32}});
  write_settings({"1", std::to_string(mode), "280", "280", std::to_string(player), "1", "-1"});
}

// The capture sits outside the try block, so text printed before the program ended is still
// collected. Other exceptions pass through, and the capture's destructor then gives stdout back.
void Harness::run_captured(const std::function<void()>& body) {
  StdoutCapture capture;
  try {
    body();
  } catch (const ProgramEnded&) {
    ended_ = true;
  }
  for (std::string& line : split_lines(capture.take())) output_.push_back(std::move(line));
}

bool Harness::start() {
  bool ok = false;
  // If startup ends the program, the assignment does not happen and `ok` stays false.
  run_captured([&] { ok = startup(); });
  started_ = ok && !ended_;
  // The game seeds from the clock; a run replays the same draws unless
  // TOLVARO_TEST_SEED asks for others.
  if (started_) {
    // Seeding comes after startup, which would otherwise replace the seed with its own. A value
    // that is not a number is read as 0.
    const char* seed = std::getenv("TOLVARO_TEST_SEED");
    SeedRand(seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 20261226u);
  }
  return started_;
}

// Sets the screen id directly and not through goto_screen(), so no screen change is requested.
void Harness::to_startup_screen() { ScreenState.screen_id = SCREEN_STARTUP; }

// Returns the frames run, counting the one in which the program ended or asked to quit: step(5)
// with a quit in frame 3 returns 3. A quit request ends just this call, while ended_ also keeps
// later calls from running frames. before_frame gets numbers from 1 and runs outside the capture,
// so its output is not collected.
int Harness::step(int n, const std::function<void(int)>& before_frame) {
  int run = 0;
  for (int i = 1; i <= n && !ended_; ++i) {
    if (before_frame) before_frame(i);
    run_captured([] { run_frame(); });
    ++run;
    ++frames_run_;
    if (AppState.quit_requested == 1) break;
  }
  return run;
}

void Harness::mouse_window(int window_x, int window_y) { InjectMouseMove(window_x, window_y); }

void Harness::mouse_backbuffer(int x, int y) {
  int wx = x, wy = y;
  BackBufferToWindow(x, y, wx, wy);
  // When the back buffer is scaled into a larger window, take a window pixel
  // that the platform maps back onto exactly this back-buffer pixel.
  auto lands = [&](int cx, int cy) {
    int bx = 0, by = 0;
    WindowToBackBuffer(cx, cy, bx, by);
    return bx == x && by == y;
  };
  if (!lands(wx, wy)) {
    // Rounding puts the first guess at most slightly off, so the 5 by 5 pixels around it are
    // tried. wx and wy change only on a hit, which also ends both loops; with no hit the first
    // guess is used.
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy)
      for (int dx = -2; dx <= 2 && !found; ++dx)
        if (lands(wx + dx, wy + dy)) {
          wx += dx;
          wy += dy;
          found = true;
        }
  }
  InjectMouseMove(wx, wy);
}

void Harness::mouse_layout(int x, int y) {
  float fx, fy;
  mouse_factors(fx, fy);
  // Finds the smallest back-buffer pixel whose scaled, truncated position reaches the layout
  // point. With factor 0.75 and layout 100 the first guess is 133, which maps to 99, so it moves
  // up to 134, which maps to 100. With a factor above 1 some layout points are skipped: at 1.5,
  // layout 101 takes pixel 68, which maps to 102.
  auto pixel_for = [](int layout, float f) {
    const double fd = static_cast<double>(f);
    int b = static_cast<int>(std::floor(layout / fd));
    while (static_cast<int>(b * fd) < layout) ++b;
    while (b > 0 && static_cast<int>((b - 1) * fd) >= layout) --b;
    return b;
  };
  mouse_backbuffer(pixel_for(x, fx), pixel_for(y, fy));
}

void Harness::button(int b, bool down) { InjectMouseButton(b, down); }

// No frame runs between press and release. A button held over several frames needs button() with
// step() in between.
void Harness::click(int b) {
  InjectMouseButton(b, true);
  InjectMouseButton(b, false);
}

void Harness::key(int vk, bool down) { InjectKey(vk, down); }

void Harness::type(const char* utf8) { InjectText(utf8); }

void Harness::focus(bool gained) {
  // The platform drops focus changes right after its own display reopen.
  while (SDL_GetTicks() < IgnoreFocusUntil()) SDL_Delay(5);
  InjectFocus(gained);
}

void Harness::close_request() { InjectCloseRequest(); }

// `bytes` is emptied first, so it holds nothing old when the file cannot be opened. An empty file
// returns true; bytes_of() does not tell these two cases apart.
bool Harness::read_bytes(const fs::path& file, std::string& bytes) {
  bytes.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

std::string Harness::bytes_of(const fs::path& file) {
  std::string bytes;
  read_bytes(file, bytes);
  return bytes;
}

// Lists regular files as sorted paths relative to the folder, with forward slashes on every system
// so that tests can compare them directly. Symbolic links are left out and linked folders are not
// entered. A missing folder gives an empty list.
std::vector<std::string> Harness::list_files(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && !it->is_symlink(ec))
      files.push_back(fs::relative(it->path(), folder, ec).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool Harness::back_buffer(std::vector<uint32_t>& pixels, int& width, int& height) const {
  return ReadBackBuffer(pixels, width, height);
}

// Returns 0 outside the picture or without a back buffer, the same value a pixel of all zero bits
// has. Each call reads the whole buffer, so back_buffer() suits many pixels better.
uint32_t Harness::pixel(int x, int y) const {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!ReadBackBuffer(pixels, w, h) || x < 0 || y < 0 || x >= w || y >= h) return 0;
  return pixels[static_cast<size_t>(y) * w + x];
}

// Counts pixels with a colour other than black; the mask drops the top byte, so 0xFF000000 is not
// lit and 0xFF000001 is. The result -1 means the back buffer could not be read, as opposed to 0
// for an all-black one.
int Harness::lit_pixels() const {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!ReadBackBuffer(pixels, w, h)) return -1;
  int n = 0;
  for (uint32_t p : pixels)
    if (p & 0x00FFFFFF) ++n;
  return n;
}

}  // namespace harness
