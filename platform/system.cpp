// Windows-only services in their Linux form: single instance, data folder,
// window frame, icon, minimise, process end.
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

#include "platform/audio.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/icon.h"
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
  rect = {0, 0, 0, 0};
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (!w) return;
  int x = 0, y = 0, cw = 0, ch = 0;
  SDL_GetWindowPosition(w, &x, &y);
  SDL_GetWindowSize(w, &cw, &ch);
  int top = 0, left = 0, bottom = 0, right = 0;
  const Uint32 flags = SDL_GetWindowFlags(w);
  if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS))) {
    const bool known = SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0 &&
                       (top | left | bottom | right) != 0;
    if (!known) {
      // The usual frame of a desktop window when the system does not say.
      top = 31;
      left = right = bottom = 8;
    }
  }
  rect.left = x - left;
  rect.top = y - top;
  rect.right = x + cw + right;
  rect.bottom = y + ch + bottom;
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
  std::vector<uint8_t> bytes;
  Pixels px;
  if (!ReadFileBytes(path, bytes) || !DecodeIconBytes(bytes, px)) {
    Print(U"window icon not loaded: " + path);
    return 0;
  }
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (!w) return 0;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.rgba.data(), px.width, px.height, 32,
                                                      px.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return 0;
  SDL_SetWindowIcon(w, s);  // SDL keeps its own copy
  SDL_FreeSurface(s);
  return 1;
}

// ---------------------------------------------------------------------------
// Process end

static void (*g_end_handler)() = nullptr;

void SetEndProgramHandler(void (*handler)()) { g_end_handler = handler; }

void EndProgram() {
  if (g_end_handler) g_end_handler();
  CloseGraphics();
  CloseAudio();
  std::fflush(stdout);
  std::exit(0);
}
