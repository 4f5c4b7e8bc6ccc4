/*
 * Opens the window or a full-screen mode and records the sizes used for drawing and for mapping
 * the mouse. checkvideo must run first: it measures the desktop and sets the mode table and
 * best_mode, which instgraphic and togglescreensize rely on. Both openers end in store_sizes,
 * which keeps the layout size apart from the real back buffer size. A full-screen mode that fails
 * ends in the window and clears Settings.fullscreen.
 */
#include "frame/display.h"

#include "frame/records.h"
#include "frame/settings.h"
#include "platform/file.h"
#include "platform/graphics.h"

DisplayRecord Display;

namespace {

// Row 0 is a filler so that modes count from 1. Larger sizes come first, so a lower number is a
// better mode, which best_mode and clamp_mode depend on.
constexpr int MODE_SIZES[7][2] = {{0, 0},     {1366, 768}, {1280, 768}, {1024, 768},
                                  {1024, 600}, {800, 600},  {640, 480}};

int g_openings = 0;

// Runs after the display has opened, since the real size is read from it. The count rises even
// when the sizes stay the same, which makes doall read the pointer again.
void store_sizes(int layout_w, int layout_h) {
  ++g_openings;
  Display.screen_width = layout_w;
  Display.screen_height = layout_h;
  Display.real_width = GraphicsWidth();
  Display.real_height = GraphicsHeight();
}

// The 800 x 600 window, or 600 x 450 when its frame does not fit the desktop.
void open_window() {
  OpenGraphics(800, 600, 0, 60, 0);
  SetVirtualResolution(1024, 768);
  enable_minimize_box(GetActiveWindow());
  if (check_window_size(GetActiveWindow()) == 0) {
    Print(U"Window Size ok");
  } else {
    Print(U"Reset Window size to 600x450");
    OpenGraphics(600, 450, 0, 60, 0);
    SetVirtualResolution(1024, 768);
    enable_minimize_box(GetActiveWindow());
  }
  // The layout is the same in both windows; only the mouse factor differs, 1024 / 800 = 1.28 or
  // 1024 / 600, about 1.707.
  store_sizes(1024, 768);
}

// Full screen in mode m (1..6); a mode the machine cannot open falls back to
// the window so that there is always something to draw into.
bool open_fullscreen(int m) {
  if (OpenGraphics(Display.mode_width[m], Display.mode_height[m], 32, 60, 0) == 0) {
    Print(U"Full screen " + IntToString(Display.mode_width[m]) + U"x" +
          IntToString(Display.mode_height[m]) + U" failed, using the window");
    Settings.fullscreen = 0;
    open_window();
    return false;
  }
  int layout_w = Display.mode_width[m], layout_h = Display.mode_height[m];
  // Modes 4 and 5 are 600 lines high and show a 768-line layout scaled down. In mode 4 the axes
  // scale differently: 1366 / 1024 is about 1.334, 768 / 600 is 1.28.
  if (m == 4) {
    SetVirtualResolution(1366, 768);
    layout_w = 1366;
    layout_h = 768;
  } else if (m == 5) {
    SetVirtualResolution(1024, 768);
    layout_w = 1024;
    layout_h = 768;
  } else {
    SetVirtualResolution(static_cast<float>(layout_w), static_cast<float>(layout_h));
  }
  store_sizes(layout_w, layout_h);
  return true;
}

// With best_mode 3, a request for 1 becomes 3 and one for 9 becomes 6.
int clamp_mode(int mode) {
  if (mode < Display.best_mode) mode = Display.best_mode;
  if (mode > 6) mode = 6;
  return mode;
}

}  // namespace

void checkvideo() {
  Display.desktop_width = DesktopWidth();
  Display.desktop_height = DesktopHeight();
  // Height per 1000 of width in whole numbers: 1024 x 768 gives 750, 1366 x 768 gives 562. From
  // 750 up the two widest modes are dropped below.
  const int shape =
      Display.desktop_width > 0 ? Display.desktop_height * 1000 / Display.desktop_width : 1;
  for (int m = 1; m <= 6; ++m) {
    Display.mode_width[m] = MODE_SIZES[m][0];
    Display.mode_height[m] = MODE_SIZES[m][1];
    Display.mode_ok[m] = GraphicsModeExists(Display.mode_width[m], Display.mode_height[m], 32, 0) ? 1 : 0;
  }
  if (shape >= 750) Display.mode_ok[1] = Display.mode_ok[2] = 0;
  if (Display.desktop_width == 1280 && Display.desktop_height == 768) Display.mode_ok[1] = 0;
  if (Display.desktop_width == 1024 && Display.desktop_height == 600)
    Display.mode_ok[1] = Display.mode_ok[2] = Display.mode_ok[3] = 0;
  // Counting down leaves the lowest available number; 6 stays when modes 1 to 5 are all
  // unavailable.
  Display.best_mode = 6;
  for (int m = 5; m >= 1; --m)
    if (Display.mode_ok[m] == 1) Display.best_mode = m;
}

void instgraphic() {
  // A hand-edited mode outside the table starts at the best mode.
  if (Settings.screen_mode < 1 || Settings.screen_mode > 6) Settings.screen_mode = Display.best_mode;
  if (Display.best_mode > Settings.screen_mode) Settings.screen_mode = Display.best_mode;
  if (Settings.fullscreen == 0)
    open_window();
  else
    open_fullscreen(Settings.screen_mode);
  Display.hwnd = GetActiveWindow();
  set_window_icon(U"icon32.ico", Display.hwnd);
}

int display_openings() { return g_openings; }

void togglescreensize(int mode, int fullsc) {
  AppState.pause_state = 1;
  const bool windowed = Settings.fullscreen == 0;
  if (fullsc == 0 && !windowed) {
    open_window();
    Settings.fullscreen = 0;
  } else if (fullsc == 1 && (windowed || mode != Settings.screen_mode)) {
    // Only a full-screen request opens full screen: (0, 0) in the window is no change.
    mode = clamp_mode(mode);
    // On failure the old screen_mode stays, and open_fullscreen has already set fullscreen to 0.
    if (open_fullscreen(mode)) {
      Settings.screen_mode = mode;
      Settings.fullscreen = 1;
    }
  }
  Display.hwnd = GetActiveWindow();
  set_window_icon(U"icon32.ico", Display.hwnd);
  savesettings(0);
}

// Returns 1 when the window is higher than the desktop. Widths are printed but not compared: a
// height of 630 against 600 gives 1, an equal height 0.
int check_window_size(WindowHandle window) {
  WindowRect desk{}, win{};
  GetDesktopRect(desk);
  GetWindowRect(window, win);
  auto corners = [](const WindowRect& r) {
    return IntToString(r.left) + U"x" + IntToString(r.top) + U"," + IntToString(r.right) + U"x" +
           IntToString(r.bottom);
  };
  auto size = [](const WindowRect& r) {
    return IntToString(r.right - r.left) + U"x" + IntToString(r.bottom - r.top);
  };
  Print(U"Desktop (X1xY1,X2xY2): " + corners(desk));
  Print(U"Window  (X1xY1,X2xY2): " + corners(win));
  Print(U"Desktop (WxH): " + size(desk));
  Print(U"Window  (WxH): " + size(win));
  return (win.bottom - win.top) > (desk.bottom - desk.top) ? 1 : 0;
}

void check_single_instance(const Text& name) {
  if (AcquireNamedLock(name) == 0) EndProgram();
}

void set_window_icon(const Text& file, WindowHandle window) { SetWindowIconFromFile(file, window); }

void enable_minimize_box(WindowHandle window) { AddMinimizeBox(window); }

void minimize_window(WindowHandle window) { MinimizeWindow(window); }
