#include "app/body.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "frontend/map.h"
#include "frontend/menu.h"
#include "frontend/splash.h"
#include "gameplay/ball/ball.h"
#include "gameplay/match3/play.h"
#include "gameplay/puzzle/puzzle.h"
#include "gameplay/stones/level.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/rand.h"
#include "platform/system.h"
#include "platform/worker.h"
#include "services/artifacts.h"
#include "services/effects.h"
#include "services/fonts.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/nameentry.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"

namespace {

// Loaders at once at start-up: the fonts alone take as long as a few others.
constexpr unsigned kPreloadThreads = 4;

bool is_splash_or_loading(int screen) { return screen == SCREEN_SPLASH || screen == SCREEN_LOADING; }

void reload_texts() {
  loadmenutexts();
  loadstorytexts();
  loadgametexts();
}

void handle_suspend() {
  AppState.app_suspended = 2;
  AppState.pause_state = 1;
  const int screen = ScreenState.screen_id;
  // On the map, the tent and the story the profile holds nothing new.
  save_settled(screen == SCREEN_GAME || screen <= 0);
  minimize_window(Display.hwnd);
  if (SoundBank.music_channel) PauseChannel(SoundBank.music_channel);
}

// The display the pointer's place was last read for.
int g_pointer_display = 0;

void read_pointer() {
  float fx, fy;
  mouse_factors(fx, fy);
  // The products are taken in double precision, so 1.28f (just below 1.28)
  // turns window pixel 400 into 511, not 512.
  InputState.mouse_x = static_cast<int>(MouseX() * static_cast<double>(fx));
  InputState.mouse_y = static_cast<int>(MouseY() * static_cast<double>(fy));
  g_pointer_display = display_openings();
}

void draw_pause_overlay() {
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  SetScale(1, 1);
  draw_im(UiImages.popup_background, cx, cy);
  drawtext(FONT_BIG, menu_text(10, 1), cx, cy - 40, ALIGN_CENTRE, 0.5f, 0.4f, 0.2f, 0.1f);
  drawtext_wrapped(FONT_SMALL, menu_text(10, 2), cx, cy + 30, 350, 50, ALIGN_CENTRE, 1.0f, 0.15f, 0.11f, 0.1f);
  if (InputState.mouse_hit_1 == 1) AppState.pause_state = -1;
}

// Start-up work that runs on worker threads while the display opens: the
// saved state, the sound effects, and the start-up pictures, texts and
// fonts, loader by loader on several threads. No loader touches the display
// or another's records; what each prints is held and printed where the work
// used to stand, loader by loader in their order, so the lines keep their
// order.
class Preload {
 public:
  void start(std::vector<void (*)()> jobs, unsigned threads = 1) {
    jobs_ = std::move(jobs);
    lines_.assign(jobs_.size(), {});
    next_ = 0;
    threads = std::clamp<unsigned>(threads, 1, static_cast<unsigned>(jobs_.size()));
    for (unsigned i = 0; i < threads; ++i)
      workers_.push_back(WorkerThread([this] {
        for (size_t job; (job = next_++) < jobs_.size();) {
          // Each starts as the loaders find it in turn: centred handles on.
          SetAutoMidHandle(1);
          HoldPrints(&lines_[job]);
          jobs_[job]();
          HoldPrints(nullptr);
        }
      }));
  }
  // Waits for the work and prints its lines; false when it was never started.
  bool finish() {
    if (workers_.empty()) return false;
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    for (const std::vector<std::string>& job : lines_)
      for (const std::string& line : job) Print(line.c_str());
    lines_.clear();
    return true;
  }
  ~Preload() {
    for (std::thread& worker : workers_) worker.join();
  }

 private:
  std::vector<void (*)()> jobs_;
  std::vector<std::vector<std::string>> lines_;
  std::atomic<size_t> next_{0};
  std::vector<std::thread> workers_;
};

Preload g_saved, g_sounds, g_pictures;

// Whatever ends start-up early, no worker is left running.
struct PreloadGuard {
  ~PreloadGuard() {
    g_saved.finish();
    g_sounds.finish();
    g_pictures.finish();
  }
};

void load_cursor() {
  UiImages.cursor = LoadIm(U"data\\UI\\cursor.png");
  // The picture's top-left corner marks the pointer position.
  if (UiImages.cursor) SetImageHandle(UiImages.cursor, 0, 0);
}

// The splash pages' pictures, decoded ahead for instintro, which reads the
// list again and says what it has to say about it.
void decode_splash_pages() {
  std::vector<std::string> unsaid;
  HoldPrints(&unsaid);
  readintrosettings();
  HoldPrints(nullptr);
  std::vector<Text> pictures;
  for (int p = 1; p <= SplashPages.count; ++p) pictures.push_back(U"data\\branding\\" + SplashPages.file[p]);
  DecodeAhead(pictures);
}

// loadmaingraphics in its order; each fills records of its own.
void (*const kMainGraphics[])() = {load_cursor,     loadfonts,       reload_texts,          loadpuzzlestuff,
                                    loadballstuff,   loadeffects,     loadmenustuff,         loadmapstuff,
                                    loadmatch3stuff, loadkalderstuff, load_for_preview_kalder, loadartifacts};

void cursor_step() {
  const int screen = ScreenState.screen_id;
  const bool drawn = Settings.cursor_mode != -1 && !is_splash_or_loading(screen);
  if (InputState.cursor_visible == 0 && (PopupState.level > 0 || GameSession.won_counter > 290)) {
    InputState.cursor_visible = 1;
    if (Settings.cursor_mode == -1) ShowMouse();
  }
  SetAlpha(1);
  if (ScreenState.previous_screen == SCREEN_LOADING && screen == SCREEN_MENU &&
      ScreenState.menu_frame < 20) {
    // The cursor fades in from below the centre after the loading screen.
    SetAlpha(static_cast<float>(ScreenState.menu_frame) * 0.05f);
    InputState.mouse_x = Display.center_x;
    InputState.mouse_y = Display.screen_height - 100;
    float fx, fy;
    mouse_factors(fx, fy);
    MoveMouse(static_cast<int>(InputState.mouse_x / static_cast<double>(fx)),
              static_cast<int>(InputState.mouse_y / static_cast<double>(fy)));
  }
  if (drawn)
    DrawImage(UiImages.cursor, static_cast<float>(InputState.mouse_x),
              static_cast<float>(InputState.mouse_y), 0);
}

}  // namespace

void mouse_factors(float& fx, float& fy) {
  const int rw = Display.real_width, rh = Display.real_height;
  const int sw = Display.screen_width, sh = Display.screen_height;
  fx = fy = 1.0f;
  if (rw == sw && rh == sh) return;
  if (rw == 800 && rh == 600 && sw == 1024 && sh == 768) {
    fx = fy = 1.28f;
  } else if (rw == 1024 && rh == 600 && sw == 1366 && sh == 768) {
    fx = 1.33398f;  // not 1366 / 1024
    fy = 1.28f;
  } else if (rw == 600 && rh == 450 && sw == 1024 && sh == 768) {
    fx = 1024.0f / 600.0f;
    fy = 768.0f / 450.0f;
  } else if (rw > 0 && rh > 0) {
    fx = static_cast<float>(sw) / static_cast<float>(rw);
    fy = static_cast<float>(sh) / static_cast<float>(rh);
  }
}

void root() {
  if (!startup()) EndProgram();
  for (;;) {
    run_frame();
    if (AppState.quit_requested == 1) break;
  }
  EndProgram();
}

bool startup() {
  AppTitle(U"Tolvaro");
  check_single_instance(U"QZM");
  // The global tables have their fixed sizes in their records.
  FrameClock.frame_timer = CreateTimer(50);
  FrameClock.fps_timer = CreateTimer(1);
  FrameClock.level_timer = CreateTimer(1);
  KeepLargeBlocksApart();
  // The sounds and pictures read neither the saved state nor the display:
  // they load beside both (a first run writes its files meanwhile).
  PreloadGuard guard;
  // Only before any display exists: pictures the loaders replace hold no
  // texture that the display being opened could be using.
  if (GraphicsWidth() == 0) {
    std::vector<void (*)()> jobs{decode_splash_pages};
    jobs.insert(jobs.end(), std::begin(kMainGraphics), std::end(kMainGraphics));
    g_pictures.start(jobs, kPreloadThreads);
  }
  // SDL starts its audio part on this thread; initsound's own OpenAudio then does nothing.
  OpenAudio();
  const bool sounds_aside = AudioAvailable() != 0;
  if (sounds_aside) g_sounds.start({initsound});
  makepath();
  // The saved state is read (or written, on a first run) beside the video
  // system's start, which takes a while on a real display.
  g_saved.start({loadall});
  StartVideo();
  g_saved.finish();
  checkvideo();
  instgraphic();
  if (!sounds_aside) initsound();
  g_sounds.finish();
  instmain();
  return true;
}

void run_frame() {
  Cls();
  get_input();
  doall();
  Flip(1);
  WaitTimer(FrameClock.frame_timer);
}

void loadall() {
  const int first = Settings.first_run == 1;
  if (first) savesettings(1);
  loadsettings();
  loadplayers(first ? 9999 : 0);
  loadbesttimes(first ? 9999 : 0);
}

void instmain() {
  AppState.pause_state = -1;
  FrameClock.frame_count = 0;
  InputState.input_enabled = 0;
  SeedRand(static_cast<uint32_t>(Millisecs()));
  // The start-up pictures load from before the display opens (startup); the
  // glyph queue they leave is as empty as this clear leaves it.
  const bool preloaded = g_pictures.finish();
  clear_glyph_queue();
  ScreenState.fade_level = 0;
  InputState.esc_delay = 0;
  ScreenState.screen_id = SCREEN_STARTUP;
  SetAutoMidHandle(1);
  if (!preloaded) loadmaingraphics();
  init_levels();
  // The first splash page is entered directly, without a fade-out.
  instintro(1);
  // What start-up decoded and dropped goes back to the system.
  DropDecodedAhead();
  ReturnFreeMemory();
}

void loadmaingraphics() {
  for (void (*step)() : kMainGraphics) step();
}

void get_input() {
  InputState.mouse_hit_1 = 0;
  InputState.mouse_hit_2 = 0;
  InputState.mouse_down_1 = 0;
  InputState.key_esc = InputState.key_f2 = InputState.key_f3 = InputState.key_f4 = InputState.key_f7 = 0;

  if (InputState.input_enabled == 1) {
    read_pointer();
    InputState.mouse_hit_1 = MouseHit(1);
    InputState.mouse_hit_2 = MouseHit(2);
    InputState.mouse_down_1 = MouseDown(1) ? 1 : 0;
    InputState.mouse_held_1 = InputState.mouse_down_1 == 1 ? InputState.mouse_held_1 + 1 : 0;
  }

  if (InputState.esc_delay > 0) --InputState.esc_delay;
  if (KeyDown(KEY_ESC)) InputState.key_esc = 1;
  if (InputState.key_esc == 1 && InputState.esc_delay == 0) InputState.esc_delay = 30;
  if (KeyDown(KEY_F4)) InputState.key_f4 = 1;
  if (KeyDown(KEY_F3)) InputState.key_f3 = 1;
  if (KeyDown(KEY_F2)) InputState.key_f2 = 1;
  if (KeyDown(KEY_F7)) InputState.key_f7 = 1;

  // F7 held shows edited text tables at once.
  if (InputState.key_f7 == 1) reload_texts();

  if (AppTerminate()) open_popup(POPUP_QUIT);

  while (PeekEvent()) {
    PollEvent();
    const int id = EventID();
    if (id == EVENT_APPSUSPEND) AppState.app_suspended = 1;
    else if (id == EVENT_APPRESUME) AppState.app_suspended = 0;
  }

  if (AppState.app_suspended == 1 && AppState.pause_state == -1) handle_suspend();
}

void doall() {
  SetViewport(0, 0, Display.screen_width, Display.screen_height);
  Display.center_x = Display.screen_width / 2;
  Display.center_y = Display.screen_height / 2;
  Display.layout_x_offset =
      Display.screen_width == 1280 ? -43 : (Display.screen_width == 1024 ? -171 : 0);
  stattime();
  FrameClock.frame_count += 1;
  switchscreen();

  const ScreenRoutine* screen = screen_routine(ScreenState.screen_id);
  if (screen && screen->show) screen->show();

  if (FrameClock.frame_count > 30) updatemusic();

  if (AppState.app_suspended == 0 && AppState.pause_state == 1 &&
      !is_splash_or_loading(ScreenState.screen_id))
    draw_pause_overlay();

  // A display changed in this frame maps the pointer anew: the cursor is
  // drawn where the mouse is, not where the old layout had it.
  if (InputState.input_enabled == 1 && g_pointer_display != display_openings()) read_pointer();
  if (UiImages.cursor) cursor_step();
}

void stattime() {
  FrameClock.frames_this_second += 1;
  const int ticks = TimerTicks(FrameClock.fps_timer);
  if (ticks > FrameClock.last_tick) {
    FrameClock.last_tick = ticks;
    FrameClock.fps = FrameClock.frames_this_second;
    FrameClock.frames_this_second = 0;
  }
}
