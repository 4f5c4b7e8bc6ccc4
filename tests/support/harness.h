// Headless game harness: runs the real start-up and frame loop in-process on
// SDL's offscreen driver, with a temporary program folder (holding the sample
// data), save root ($XDG_DATA_HOME) and lock folder ($XDG_RUNTIME_DIR).
//
// A test creates one Harness (as a member of its fixture, or on the stack),
// prepares what it needs (save files, a fake desktop), calls start(), then
// feeds input and steps frames:
//
//   Harness game;
//   game.write_settings({0, 1, 280, 280, -1, 1, -1});   // optional
//   ASSERT_TRUE(game.start());
//   game.mouse_layout(512, 384);
//   game.click();
//   game.step(1);
//   EXPECT_EQ(InputState.mouse_x, 512);
//
// Clean state: the constructor resets the records of the frame (AppState,
// FrameClock, InputState, Display, Settings, ScreenState, PopupState), the
// screen and popup routine tables (to what they held when the first Harness
// was made), and the small service records UiImages, ButtonWidgets, SoundBank,
// GameSession, GameHudImages, the background's records and the game modes' and
// screens' records; it clears the platform's input, timers, fake desktop, pretended
// window and lock.
// The larger service records (profiles, text tables, fonts, effects, level
// catalogue) are rebuilt by the loaders that start() runs; a test that fills
// one of them without calling start() must reset it itself. Counters of the
// platform that only grow (WindowMinimizeCount) are compared as differences.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace harness {

// Thrown by the EndProgram handler in place of ending the test process.
struct ProgramEnded {};

// The sample data folder written once per test binary ("" when none).
std::filesystem::path shared_sample_data();

class Harness {
 public:
  struct Options {
    bool sample_data = true;  // link the sample data into the program folder
  };
  Harness();
  explicit Harness(Options options);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Folders of this run.
  std::filesystem::path root() const { return root_; }
  std::filesystem::path program_folder() const { return root_ / "program"; }
  std::filesystem::path save_root() const { return root_ / "xdg-data"; }   // $XDG_DATA_HOME
  std::filesystem::path lock_folder() const { return root_ / "xdg-runtime"; }  // $XDG_RUNTIME_DIR
  // Where the game keeps its save files with the default application-data folder.
  std::filesystem::path save_folder() const;
  // The save folder as the game prints it and keeps it (Settings.user_path).
  std::string save_folder_line() const;

  // Before start(): an existing save folder holding "settings.txt" with these lines
  // (each followed by CR LF), or with these exact bytes.
  void write_settings(const std::vector<std::string>& lines);
  void write_save_file(const std::string& name, const std::string& bytes);
  // Before start(): a pretended desktop and full-screen mode list (32 bit).
  void fake_desktop(int width, int height, const std::vector<FakeMode>& modes);
  // The window system keeps the window at w x h pixels with the pointer at
  // that place in it, whatever the game asks for (as a bare X server does with
  // a full-screen request); 0 x 0 stops pretending.
  void pretend_window(int w, int h, int pointer_x = 0, int pointer_y = 0);
  // Before start(): a 1366 x 768 desktop with all six modes and settings for
  // full screen in display mode `mode` (3: 1024 x 768, where layout and
  // back-buffer pixels are the same) with that current player (-1 none).
  void full_screen(int mode = 3, int player = -1);

  // Runs startup() with standard output captured, then seeds the generator
  // with a fixed value (TOLVARO_TEST_SEED when set), so a run replays its
  // draws; false when it failed or the program ended (ended() then tells).
  bool start();
  bool started() const { return started_; }
  // After start(): back on the black start-up screen that comes before the
  // first splash page, where no screen routine runs (for tests of the frame
  // itself).
  void to_startup_screen();
  bool ended() const { return ended_; }

  // Runs n frames (stopping after the frame that set the quit flag); before
  // each frame i (1-based) calls before_frame(i), where a test injects input.
  // Returns the frames run. Output of the frames is captured too.
  int step(int n = 1, const std::function<void(int)>& before_frame = {});
  int frames_run() const { return frames_run_; }

  // Input for the next frame; it goes through the platform's event queue.
  void mouse_window(int window_x, int window_y);  // window pixels
  void mouse_backbuffer(int x, int y);           // back-buffer pixels
  // Layout units: the smallest back-buffer pixel that reads as at least (x, y).
  void mouse_layout(int x, int y);
  void button(int b, bool down);
  void click(int b = 1);  // press and release before the next frame: one hit
  void key(int vk, bool down);
  void type(const char* utf8);
  void focus(bool gained);  // waits until the platform reports focus changes again
  void close_request();

  // Runs a routine of the game directly, its standard output added to output().
  void call(const std::function<void()>& body) { run_captured(body); }

  // Standard output of start(), the frames and call(), as lines, in order.
  const std::vector<std::string>& output() const { return output_; }
  void clear_output() { output_.clear(); }

  // Files: bytes of a file (empty and false when missing), the regular files
  // under a folder as sorted relative paths ("/" separated).
  static bool read_bytes(const std::filesystem::path& file, std::string& bytes);
  static std::string bytes_of(const std::filesystem::path& file);
  static std::vector<std::string> list_files(const std::filesystem::path& folder);

  // The back buffer after the last frame (0xAARRGGBB).
  bool back_buffer(std::vector<uint32_t>& pixels, int& width, int& height) const;
  uint32_t pixel(int x, int y) const;
  // How many back-buffer pixels are not black; -1 when there is no back buffer.
  int lit_pixels() const;

 private:
  void run_captured(const std::function<void()>& body);

  Options options_;
  std::filesystem::path root_;
  bool started_ = false;
  bool ended_ = false;
  int frames_run_ = 0;
  std::vector<std::string> output_;
};

// Captures everything written to standard output (file descriptor 1) between
// construction and take().
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  std::string take();

 private:
  int saved_fd_ = -1;
  std::filesystem::path folder_;
};

// Splits captured output into lines (without the line ends).
std::vector<std::string> split_lines(const std::string& text);

// The same play leaves the same save files on Linux and on Windows. Checks
// that the save folder holds the settings, the fifteen profiles and the best
// times; copies them into $TOLVARO_SAME_PLAY_OUT when set, and compares them
// byte for byte with those of the other system's run in
// $TOLVARO_SAME_PLAY_OTHER when set. The two runs may go on side by side:
// the comparison waits (up to ten minutes) until the other run has written
// all of its files.
void same_play_files(const std::filesystem::path& save_folder);

}  // namespace harness
