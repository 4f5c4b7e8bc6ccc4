// The system services in their Linux form: a lock file for the single
// instance, the XDG data folder, and the window frame, icon and minimising
// through SDL.
#ifndef _WIN32
#include "platform/system.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/process.h"
#include "platform/system_sdl.h"
#include "platform/video.h"

// Paths from the environment are bytes; what is not UTF-8 is taken as Latin-1,
// which the path layer matches back to the same bytes on disk.
static Text PathText(const std::string& bytes) {
  const Text t = FromUtf8(bytes);
  return ToUtf8(t) == bytes ? t : FromLatin1(bytes);
}

// ---------------------------------------------------------------------------
// Single instance

static int g_lock_fd = -1;

static std::string SafeLockName(const Text& name) {
  std::string out;
  for (char c : ToUtf8(name)) out.push_back(c == '/' || c == '\0' ? '_' : c);
  return out.empty() ? std::string("lock") : out;
}

static bool IsDir(const char* p) {
  struct stat st;
  return p && *p && stat(p, &st) == 0 && S_ISDIR(st.st_mode);
}

static std::string LockPathBytes(const Text& name) {
  const std::string base = SafeLockName(name);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsDir(runtime)) return std::string(runtime) + "/" + base + ".lock";
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && tmp[0] == '/' && IsDir(tmp) ? tmp : "/tmp";
  return dir + "/" + base + "-" + std::to_string(getuid()) + ".lock";
}

Text NamedLockPath(const Text& name) { return PathText(LockPathBytes(name)); }

int AcquireNamedLock(const Text& name) {
  if (g_lock_fd >= 0) return 1;
  const std::string path = LockPathBytes(name);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // Without a lock file we cannot tell; better one copy too many than none.
    Print(FromUtf8("single-instance lock unavailable: " + path));
    return 1;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return 0;
    Print(FromUtf8("single-instance lock unavailable: " + path));
    return 1;
  }
  g_lock_fd = fd;
  return 1;
}

void ReleaseNamedLock() {
  if (g_lock_fd < 0) return;
  flock(g_lock_fd, LOCK_UN);
  close(g_lock_fd);
  g_lock_fd = -1;
}

// ---------------------------------------------------------------------------
// Data folder

Text AppDataFolder() {
  std::string dir;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    dir = xdg;
  } else {
    std::string home;
    const char* h = std::getenv("HOME");
    if (h && h[0]) {
      home = h;
    } else if (const struct passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0]) {
      home = pw->pw_dir;
    }
    if (home.empty()) return Text();
    if (home.back() != '/') home.push_back('/');
    dir = home + ".local/share";
  }
  if (dir.back() != '/') dir.push_back('/');
  return PathText(dir);
}

// ---------------------------------------------------------------------------
// Window frame

WindowHandle GetActiveWindow() { return PlatformWindow(); }

void GetWindowRect(WindowHandle window, WindowRect& rect) {
  SdlWindowRect(static_cast<SDL_Window*>(window), rect);
}

void GetDesktopRect(WindowRect& rect) { rect = {0, 0, DesktopWidth(), DesktopHeight()}; }

void AddMinimizeBox(WindowHandle) {}

static int g_minimize_count = 0;

void MinimizeWindow(WindowHandle window) {
  ++g_minimize_count;
  if (window) SDL_MinimizeWindow(static_cast<SDL_Window*>(window));
}

int WindowMinimizeCount() { return g_minimize_count; }

// ---------------------------------------------------------------------------
// Window icon

int SetWindowIconFromFile(const Text& path, WindowHandle window) {
  return SdlWindowIconFromFile(path, static_cast<SDL_Window*>(window));
}

// ---------------------------------------------------------------------------
// Test places: the environment the two lookups above read, which the
// programs a test starts inherit as well.

namespace {
const char* const kPlaceNames[2] = {"XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
std::string g_saved_places[2];
bool g_had_places[2] = {false, false};
bool g_test_places = false;
}  // namespace

void UseTestPlaces(const std::filesystem::path& app_data, const std::filesystem::path& lock_folder) {
  if (!g_test_places) {
    for (int i = 0; i < 2; ++i) {
      const char* old = std::getenv(kPlaceNames[i]);
      g_had_places[i] = old != nullptr;
      g_saved_places[i] = old ? old : "";
    }
  }
  g_test_places = true;
  SetEnvironment(kPlaceNames[0], app_data.string().c_str());
  SetEnvironment(kPlaceNames[1], lock_folder.string().c_str());
}

void UseSystemPlaces() {
  if (!g_test_places) return;
  for (int i = 0; i < 2; ++i) SetEnvironment(kPlaceNames[i], g_had_places[i] ? g_saved_places[i].c_str() : nullptr);
  g_test_places = false;
}
#endif
