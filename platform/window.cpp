// What the window system really made of the window, which is not always what
// SDL believes: SDL takes a full-screen request as done at once and reports the
// desktop's size, and with no window manager to carry it out (a bare X server)
// the window keeps the size it had.
#include "platform/video.h"

#include <SDL_syswm.h>

namespace {

struct Shape {
  bool known = false;  // the window system was asked and answered
  int x = 0, y = 0, w = 0, h = 0;
};

struct Pretended {
  bool on = false;
  int w = 0, h = 0;
  int pointer_x = 0, pointer_y = 0;
};

Shape g_asked;       // the answer of the last RefreshWindowArea
Pretended g_pretend;
bool g_pointer_news = false;
int g_pointer_x = 0, g_pointer_y = 0;

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(_WIN32)
// SDL's X11 video runs on the X library; two calls of it are borrowed from
// the copy SDL has loaded, so the game needs no build dependency of its own.
using GetGeometryFn = decltype(&XGetGeometry);
using QueryPointerFn = decltype(&XQueryPointer);

struct XCalls {
  bool tried = false;
  GetGeometryFn get_geometry = nullptr;
  QueryPointerFn query_pointer = nullptr;
};
XCalls g_x;

bool LoadXCalls() {
  if (!g_x.tried) {
    g_x.tried = true;
    if (void* lib = SDL_LoadObject("libX11.so.6")) {
      g_x.get_geometry = reinterpret_cast<GetGeometryFn>(SDL_LoadFunction(lib, "XGetGeometry"));
      g_x.query_pointer = reinterpret_cast<QueryPointerFn>(SDL_LoadFunction(lib, "XQueryPointer"));
    }
  }
  return g_x.get_geometry && g_x.query_pointer;
}

// The X display and window under SDL's window, with the calls loaded.
bool XWindowOf(SDL_Window* window, Display*& display, Window& xwin) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !LoadXCalls()) return false;
  display = info.info.x11.display;
  xwin = info.info.x11.window;
  return true;
}

// The X window's size and its place in its parent (the screen, or a window
// manager's frame).
bool AskX(SDL_Window* window, Shape& shape) {
  Display* display = nullptr;
  Window xwin = 0, root = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XWindowOf(window, display, xwin) || !g_x.get_geometry(display, xwin, &root, &x, &y, &w, &h, &border, &depth))
    return false;
  shape.known = true;
  shape.x = x;
  shape.y = y;
  shape.w = static_cast<int>(w);
  shape.h = static_cast<int>(h);
  return true;
}

// Where the pointer is in the X window.
bool AskXPointer(SDL_Window* window, int& x, int& y) {
  Display* display = nullptr;
  Window xwin = 0, root = 0, child = 0;
  int root_x = 0, root_y = 0;
  unsigned mask = 0;
  return XWindowOf(window, display, xwin) &&
         g_x.query_pointer(display, xwin, &root, &child, &root_x, &root_y, &x, &y, &mask);
}
#else
// Elsewhere SDL learns every change of the window from the window system.
bool AskX(SDL_Window*, Shape&) { return false; }
bool AskXPointer(SDL_Window*, int&, int&) { return false; }
#endif

}  // namespace

WindowArea RealWindowArea() {
  WindowArea a;
  SDL_Window* window = PlatformWindow();
  if (!window) return a;
  SDL_GetWindowSize(window, &a.points_w, &a.points_h);
  SDL_GetWindowSizeInPixels(window, &a.pixels_w, &a.pixels_h);
  if (g_pretend.on) {
    a.points_w = a.pixels_w = g_pretend.w;
    a.points_h = a.pixels_h = g_pretend.h;
  } else if (g_asked.known) {
    // Where the window system answers, a point is a pixel.
    a.points_w = a.pixels_w = g_asked.w;
    a.points_h = a.pixels_h = g_asked.h;
  }
  return a;
}

void RefreshWindowArea() {
  SDL_Window* window = PlatformWindow();
  Shape now;
  if (g_pretend.on) {
    now.known = true;
    now.w = g_pretend.w;
    now.h = g_pretend.h;
  } else if (!window || !AskX(window, now)) {
    g_asked = Shape{};
    return;
  }
  // A window that moved or changed its size under a still pointer gets no
  // motion event, though the pointer now lies elsewhere in it.
  if (g_asked.known && (now.x != g_asked.x || now.y != g_asked.y || now.w != g_asked.w || now.h != g_asked.h)) {
    if (g_pretend.on) {
      g_pointer_x = g_pretend.pointer_x;
      g_pointer_y = g_pretend.pointer_y;
      g_pointer_news = true;
    } else {
      g_pointer_news = AskXPointer(window, g_pointer_x, g_pointer_y);
    }
  }
  g_asked = now;
}

bool TakePointerNews(int& x, int& y) {
  if (!g_pointer_news) return false;
  g_pointer_news = false;
  x = g_pointer_x;
  y = g_pointer_y;
  return true;
}

void PretendWindowSize(int w, int h, int pointer_x, int pointer_y) {
  g_pretend.on = w > 0 && h > 0;
  g_pretend.w = w;
  g_pretend.h = h;
  g_pretend.pointer_x = pointer_x;
  g_pretend.pointer_y = pointer_y;
  if (!g_pretend.on) g_asked = Shape{};
}
