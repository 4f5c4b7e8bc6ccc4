#include "platform/input.h"

#include <cstring>
#include <deque>
#include <vector>

#include "platform/text.h"
#include "platform/video.h"

namespace {

struct InputData {
  // Where the pointer is in the window, in window points: mapped to the back
  // buffer when read, so that a display change moves it with the picture.
  double window_x = 0, window_y = 0;
  // The whole window point MoveMouse warped to: the motion the warp reports
  // does not replace the finer place MoveMouse keeps.
  bool warped = false;
  int warp_x = 0, warp_y = 0;
  int hits[4] = {0, 0, 0, 0};    // by our button number 1..3
  bool down[4] = {false, false, false, false};
  bool held[SDL_NUM_SCANCODES] = {};
  bool forgotten[SDL_NUM_SCANCODES] = {};  // held at FlushKeys: reads up until pressed again
  std::deque<int> chars;
  std::deque<int> events;
  int event_id = 0;
  bool terminate = false;
  bool text_started = false;
};

InputData g_in;

// Typed characters pile up while nothing reads them (GetChar is read only by the
// name entry); keep a bounded backlog like the window system's own queue.
constexpr size_t kMaxQueued = 256;

void QueueChar(int c) {
  if (g_in.chars.size() < kMaxQueued) g_in.chars.push_back(c);
}

void QueueEvent(int id) {
  if (g_in.events.size() < kMaxQueued) g_in.events.push_back(id);
}

// SDL button -> ours (1 left, 2 right, 3 middle) and back.
int OurButton(Uint8 sdl) {
  switch (sdl) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

Uint8 SdlButton(int ours) {
  switch (ours) {
    case 1: return SDL_BUTTON_LEFT;
    case 2: return SDL_BUTTON_RIGHT;
    case 3: return SDL_BUTTON_MIDDLE;
    default: return 0;
  }
}

// Windows virtual-key code -> the scancodes that count as that key (up to two).
struct KeyMap {
  SDL_Scancode a = SDL_SCANCODE_UNKNOWN, b = SDL_SCANCODE_UNKNOWN;
};

KeyMap MapKey(int vk) {
  if (vk >= 65 && vk <= 90) return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 65))};
  if (vk >= 49 && vk <= 57) return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - 49))};
  if (vk == 48) return {SDL_SCANCODE_0};
  if (vk >= 112 && vk <= 123) return {static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - 112))};
  if (vk >= 97 && vk <= 105) return {static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - 97))};
  switch (vk) {
    case 96: return {SDL_SCANCODE_KP_0};
    case 8: return {SDL_SCANCODE_BACKSPACE};
    case 9: return {SDL_SCANCODE_TAB};
    case 13: return {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER};
    case 16: return {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT};
    case 17: return {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL};
    case 18: return {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT};
    case 27: return {SDL_SCANCODE_ESCAPE};
    case 32: return {SDL_SCANCODE_SPACE};
    case 37: return {SDL_SCANCODE_LEFT};
    case 38: return {SDL_SCANCODE_UP};
    case 39: return {SDL_SCANCODE_RIGHT};
    case 40: return {SDL_SCANCODE_DOWN};
    case 46: return {SDL_SCANCODE_DELETE};
    default: return {};
  }
}

bool EventsRunning() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

void SetMouseFromWindow(double wx, double wy) {
  g_in.window_x = wx;
  g_in.window_y = wy;
}

void MouseInBackBuffer(int& bx, int& by) { WindowToBackBuffer(g_in.window_x, g_in.window_y, bx, by); }

void QueueText(const char* utf8) {
  for (char32_t c : FromUtf8(utf8)) {
    // Printable characters only: no DEL, no C1 controls, no replacement for broken input.
    if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0) || c == 0xFFFD) continue;
    QueueChar(static_cast<int>(c));
  }
}

// Focus changes made by our own display reopen: those that happened, or are
// read, before the end of the ignore window.
bool FocusIgnored(Uint32 timestamp) {
  const Uint32 until = IgnoreFocusUntil();
  return timestamp < until || SDL_GetTicks() < until;
}

void HandleWindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!FocusIgnored(w.timestamp)) QueueEvent(EVENT_APPSUSPEND);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
      if (!FocusIgnored(w.timestamp)) QueueEvent(EVENT_APPRESUME);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      g_in.terminate = true;
      break;
    default:
      break;
  }
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      g_in.terminate = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      break;
    case SDL_MOUSEMOTION:
      if (!(g_in.warped && e.motion.x == g_in.warp_x && e.motion.y == g_in.warp_y))
        SetMouseFromWindow(e.motion.x, e.motion.y);
      g_in.warped = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      SetMouseFromWindow(e.button.x, e.button.y);
      const int b = OurButton(e.button.button);
      if (b == 0) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        ++g_in.hits[b];
        g_in.down[b] = true;
      } else {
        g_in.down[b] = false;
      }
      break;
    }
    case SDL_KEYDOWN: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (sc > SDL_SCANCODE_UNKNOWN && sc < SDL_NUM_SCANCODES && !e.key.repeat) {
        g_in.held[sc] = true;
        g_in.forgotten[sc] = false;
      }
      // Backspace and Enter reach the typed characters as the codes 8 and 13,
      // auto-repeat included, like typed letters.
      if (sc == SDL_SCANCODE_BACKSPACE) QueueChar(8);
      if (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) QueueChar(13);
      break;
    }
    case SDL_KEYUP: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (sc > SDL_SCANCODE_UNKNOWN && sc < SDL_NUM_SCANCODES) {
        g_in.held[sc] = false;
        g_in.forgotten[sc] = false;
      }
      break;
    }
    case SDL_TEXTINPUT:
      QueueText(e.text.text);
      break;
    default:
      break;
  }
}

Uint32 OurWindowId() {
  SDL_Window* w = PlatformWindow();
  return w ? SDL_GetWindowID(w) : 0;
}

void Push(SDL_Event& e) {
  if (!EventsRunning()) return;
  SDL_PushEvent(&e);
}

}  // namespace

void PumpEvents() {
  if (!EventsRunning()) return;
  if (!g_in.text_started && SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_StartTextInput();
    g_in.text_started = true;
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  int x, y;
  if (TakePointerNews(x, y)) SetMouseFromWindow(x, y);
}

int MouseX() {
  PumpEvents();
  int bx, by;
  MouseInBackBuffer(bx, by);
  return bx;
}

int MouseY() {
  PumpEvents();
  int bx, by;
  MouseInBackBuffer(bx, by);
  return by;
}

int MouseHit(int button) {
  if (button < 1 || button > 3) return 0;
  PumpEvents();
  const int n = g_in.hits[button];
  g_in.hits[button] = 0;
  return n;
}

int MouseDown(int button) {
  if (button < 1 || button > 3) return 0;
  PumpEvents();
  return g_in.down[button] ? 1 : 0;
}

int KeyDown(int vk) {
  const KeyMap m = MapKey(vk);
  if (m.a == SDL_SCANCODE_UNKNOWN) return 0;
  PumpEvents();
  auto down = [](SDL_Scancode sc) {
    return sc != SDL_SCANCODE_UNKNOWN && g_in.held[sc] && !g_in.forgotten[sc];
  };
  return down(m.a) || down(m.b) ? 1 : 0;
}

int GetChar() {
  PumpEvents();
  if (g_in.chars.empty()) return 0;
  const int c = g_in.chars.front();
  g_in.chars.pop_front();
  return c;
}

void FlushKeys() {
  // Take in what is already waiting, so a press made before the flush is forgotten too.
  PumpEvents();
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
    if (g_in.held[sc]) g_in.forgotten[sc] = true;
  g_in.chars.clear();
}

void MoveMouse(int x, int y) {
  double wx, wy;
  BackBufferToWindow(x, y, wx, wy);
  SetMouseFromWindow(wx, wy);
  SDL_Window* w = PlatformWindow();
  if (!w) return;
  g_in.warped = true;
  g_in.warp_x = static_cast<int>(wx);
  g_in.warp_y = static_cast<int>(wy);
  SDL_WarpMouseInWindow(w, g_in.warp_x, g_in.warp_y);
}

void ShowMouse() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
}

void HideMouse() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
}

int AppTerminate() {
  PumpEvents();
  if (!g_in.terminate) return 0;
  g_in.terminate = false;
  return 1;
}

int PeekEvent() {
  PumpEvents();
  return g_in.events.empty() ? 0 : g_in.events.front();
}

int PollEvent() {
  PumpEvents();
  if (g_in.events.empty()) {
    g_in.event_id = 0;
    return 0;
  }
  g_in.event_id = g_in.events.front();
  g_in.events.pop_front();
  return g_in.event_id;
}

int EventID() { return g_in.event_id; }

void InjectMouseMove(int window_x, int window_y) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = OurWindowId();
  e.motion.x = window_x;
  e.motion.y = window_y;
  Push(e);
}

void InjectMouseButton(int button, bool down) {
  const Uint8 b = SdlButton(button);
  if (b == 0) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = OurWindowId();
  e.button.button = b;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  // The press happens where the pointer is; pump first so earlier moves count.
  PumpEvents();
  e.button.x = static_cast<int>(g_in.window_x);
  e.button.y = static_cast<int>(g_in.window_y);
  Push(e);
}

void InjectKey(int vk, bool down) {
  const KeyMap m = MapKey(vk);
  if (m.a == SDL_SCANCODE_UNKNOWN) return;
  SDL_Event e;
  SDL_zero(e);
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = OurWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = 0;
  e.key.keysym.scancode = m.a;
  e.key.keysym.sym = SDL_GetKeyFromScancode(m.a);
  Push(e);
}

void InjectText(const char* utf8) {
  if (!utf8) return;
  // SDL's text event holds at most 31 bytes; split on character boundaries.
  const size_t cap = sizeof(SDL_TextInputEvent::text) - 1;
  const size_t n = std::strlen(utf8);
  size_t i = 0;
  while (i < n) {
    size_t len = n - i < cap ? n - i : cap;
    while (len > 0 && i + len < n && (static_cast<unsigned char>(utf8[i + len]) & 0xC0) == 0x80)
      --len;
    if (len == 0) len = n - i < cap ? n - i : cap;
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = OurWindowId();
    std::memcpy(e.text.text, utf8 + i, len);
    e.text.text[len] = '\0';
    Push(e);
    i += len;
  }
}

void InjectFocus(bool gained) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = OurWindowId();
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  Push(e);
}

void InjectCloseRequest() {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = OurWindowId();
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(e);
}

void ResetInput() {
  if (EventsRunning()) {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  const bool text_started = g_in.text_started;
  g_in = InputData();
  g_in.text_started = text_started;
}
