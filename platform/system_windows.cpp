// The system services in their Windows form: the named mutex, the all-users
// application-data special folder, and the window's icon, style, rectangles
// and minimising through the window's own handle. A window without one (SDL's
// offscreen driver) gets the SDL forms that Linux uses.
#ifdef _WIN32
#include "platform/system.h"

#include <SDL.h>

#include <string>

#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/system_sdl.h"
#include "platform/video.h"
#include "platform/win32.h"

namespace {

constexpr int kCommonAppData = 35;      // CSIDL_COMMON_APPDATA
constexpr long kMinimizeBox = 0x20000;  // WS_MINIMIZEBOX

void* g_mutex = nullptr;
int g_minimize_count = 0;

// Test places (UseTestPlaces).
bool g_test_places = false;
Text g_test_app_data;
std::string g_lock_space;

std::string MutexName(const Text& name) {
  std::string n = ToLatin1(name);
  if (!g_lock_space.empty()) n += "@" + g_lock_space;
  return n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Single instance

int AcquireNamedLock(const Text& name) {
  if (g_mutex) return 1;
  bool taken = false;
  void* m = win32::CreateNamedMutex(MutexName(name), taken);
  if (taken) {
    win32::CloseNamedMutex(m);
    return 0;
  }
  if (!m) {
    // Without the mutex we cannot tell; better one copy too many than none.
    Print(U"single-instance mutex unavailable: " + name);
    return 1;
  }
  g_mutex = m;
  return 1;
}

void ReleaseNamedLock() {
  if (!g_mutex) return;
  win32::CloseNamedMutex(g_mutex);
  g_mutex = nullptr;
}

Text NamedLockPath(const Text& name) { return FromLatin1(MutexName(name)); }

// ---------------------------------------------------------------------------
// Data folder

Text AppDataFolder() {
  if (g_test_places) return g_test_app_data;
  // No path at all would put the save folder at the drive's root.
  std::string path;
  if (!win32::SpecialFolderPath(kCommonAppData, path)) return Text();
  return FromLatin1(path) + U"\\";
}

// ---------------------------------------------------------------------------
// Window frame

WindowHandle GetActiveWindow() { return PlatformWindow(); }

void GetWindowRect(WindowHandle window, WindowRect& rect) {
  int r[4];
  if (win32::WindowRect(win32::NativeWindow(window), r)) {
    rect = {r[0], r[1], r[2], r[3]};
    return;
  }
  SdlWindowRect(static_cast<SDL_Window*>(window), rect);
}

void GetDesktopRect(WindowRect& rect) {
  int r[4];
  // Under SDL's offscreen driver (the tests') the desktop is the one SDL
  // reports, or the one a test pretends.
  if (win32::NativeWindow(PlatformWindow()) && win32::DesktopRect(r)) {
    rect = {r[0], r[1], r[2], r[3]};
    return;
  }
  rect = {0, 0, DesktopWidth(), DesktopHeight()};
}

void AddMinimizeBox(WindowHandle window) {
  if (void* h = win32::NativeWindow(window)) win32::AddStyleBits(h, kMinimizeBox);
}

void MinimizeWindow(WindowHandle window) {
  ++g_minimize_count;
  if (void* h = win32::NativeWindow(window)) win32::Minimize(h);
  else if (window) SDL_MinimizeWindow(static_cast<SDL_Window*>(window));
}

int WindowMinimizeCount() { return g_minimize_count; }

// ---------------------------------------------------------------------------
// Window icon

int SetWindowIconFromFile(const Text& path, WindowHandle window) {
  void* h = win32::NativeWindow(window);
  if (!h) return SdlWindowIconFromFile(path, static_cast<SDL_Window*>(window));
  if (!win32::SetBigIcon(h, ResolvePath(path).wstring())) {
    Print(U"window icon not loaded: " + path);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Test places: held in this process, since the special folder and the
// mutex's namespace belong to the whole machine.

void UseTestPlaces(const std::filesystem::path& app_data, const std::filesystem::path& lock_folder) {
  g_test_places = true;
  if (app_data.empty()) {
    g_test_app_data.clear();
  } else {
    const std::u8string u8 = app_data.u8string();
    g_test_app_data = FromUtf8(std::string(u8.begin(), u8.end()));
    if (g_test_app_data.back() != U'\\' && g_test_app_data.back() != U'/') g_test_app_data += U"\\";
  }
  // A backslash in the name would name a namespace of the object manager.
  std::u8string space = lock_folder.u8string();
  g_lock_space.assign(space.begin(), space.end());
  for (char& c : g_lock_space)
    if (c == '\\') c = '/';
}

void UseSystemPlaces() {
  g_test_places = false;
  g_test_app_data.clear();
  g_lock_space.clear();
}
#endif
