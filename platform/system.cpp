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
#include "platform/video.h"

// Paths from the environment are bytes; what is not UTF-8 is taken as Latin-1,
// which the path layer matches back to the same bytes on disk.
static Text PathText(const std::string& bytes) {
  const Text t = FromUtf8(bytes);
  // Encoding the text back and comparing it with the input is the test for valid UTF-8: a lone
  // byte 0xE9 does not survive the round trip, so the whole path is read as Latin-1.
  return ToUtf8(t) == bytes ? t : FromLatin1(bytes);
}

// ---------------------------------------------------------------------------
// Single instance

static int g_lock_fd = -1;

// Keeps the name a single path component: "a/b" becomes "a_b", and an empty name becomes "lock".
static std::string SafeLockName(const Text& name) {
  std::string out;
  for (char c : ToUtf8(name)) out.push_back(c == '/' || c == '\0' ? '_' : c);
  return out.empty() ? std::string("lock") : out;
}

// Null and empty strings give false, so a getenv result can be passed straight in.
static bool IsDir(const char* p) {
  struct stat st;
  return p && *p && stat(p, &st) == 0 && S_ISDIR(st.st_mode);
}

// Competing copies must arrive at the same path, so it depends only on the name, the user and the
// environment. The temporary folder may be shared between users, hence the user id there: "game"
// for user 1000 gives /tmp/game-1000.lock.
static std::string LockPathBytes(const Text& name) {
  const std::string base = SafeLockName(name);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && IsDir(runtime)) return std::string(runtime) + "/" + base + ".lock";
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = tmp && tmp[0] == '/' && IsDir(tmp) ? tmp : "/tmp";
  return dir + "/" + base + "-" + std::to_string(getuid()) + ".lock";
}

Text NamedLockPath(const Text& name) { return PathText(LockPathBytes(name)); }

// Returns 0 only when the lock is held elsewhere. The process keeps at most one lock, and while it
// is held the name is not looked at.
int AcquireNamedLock(const Text& name) {
  if (g_lock_fd >= 0) return 1;
  const std::string path = LockPathBytes(name);
  // The file's existence means nothing; only the flock on it counts. O_CLOEXEC keeps a program
  // started from here from inheriting the descriptor and holding the lock on after we exit, and
  // O_NOFOLLOW refuses a symbolic link as the last path component.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    // Without a lock file we cannot tell; better one copy too many than none.
    Print(FromUtf8("single-instance lock unavailable: " + path));
    return 1;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, because close may overwrite errno.
    const int err = errno;
    close(fd);
    if (err == EWOULDBLOCK) return 0;
    Print(FromUtf8("single-instance lock unavailable: " + path));
    return 1;
  }
  // The descriptor must stay open, since closing it drops the lock. The kernel does the same when
  // the process dies, so a crash leaves no stale lock.
  g_lock_fd = fd;
  return 1;
}

// The file stays on disk: removing it could let two processes lock different files under one path.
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
  // A relative XDG_DATA_HOME is ignored. Otherwise HOME comes first, then the password database;
  // with neither the result is empty. A folder that is found always ends in a slash, but is not
  // created here.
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

// Gives the outer rectangle, frame included, with right and bottom just past the last pixel. An
// 800x600 client area at (100, 100) with the fallback borders gives 92, 69, 908, 708. A null
// window gives all zeros.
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
    // Success with four zero borders also counts as unknown, because this window is meant to have
    // a frame.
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

// Requests are counted even without a window, so the count can exceed the real minimisings.
void MinimizeWindow(WindowHandle window) {
  ++g_minimize_count;
  if (window) SDL_MinimizeWindow(static_cast<SDL_Window*>(window));
}

int WindowMinimizeCount() { return g_minimize_count; }

// ---------------------------------------------------------------------------
// Window icon

namespace {

uint32_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
// Little-endian, without a bounds check: the caller must know that four bytes exist. The casts
// keep a high byte of 128 or more from overflowing a signed int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// PNG stores its sizes most significant byte first.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
         (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

constexpr int32_t kMaxIconSide = 1024;

// The caller guarantees that off + size lies inside b. Every check comes before the first write to
// out, so a refusal leaves it untouched.
bool DecodeDib(const std::vector<uint8_t>& b, size_t off, size_t size, Pixels& out) {
  if (size < 40) return false;
  const uint32_t header = U32(b, off);
  if (header < 40 || header > size) return false;
  const int32_t width = static_cast<int32_t>(U32(b, off + 4));
  const int32_t height2 = static_cast<int32_t>(U32(b, off + 8));
  const uint32_t bits = U16(b, off + 14);
  const uint32_t compression = U32(b, off + 16);
  const uint32_t colours_used = U32(b, off + 32);
  // The stored height covers the colour rows and the AND mask below them.
  const int32_t height = height2 / 2;
  // A 32x32 icon stores height 64. Negative heights, which mark top-down bitmaps, are refused here
  // too.
  if (width <= 0 || width > kMaxIconSide || height <= 0 || height > kMaxIconSide) return false;
  if (bits != 32 && bits != 24) return false;
  if (compression != 0 && !(compression == 3 && bits == 32)) return false;
  if (colours_used > 256) return false;

  uint64_t data = header + static_cast<uint64_t>(colours_used) * 4;
  // Longer headers contain the masks themselves, so only the 40-byte one is followed by them.
  if (compression == 3 && header == 40) data += 12;  // the three colour masks
  // Rows are padded to four bytes: 17 pixels at 24 bits take 51 bytes, stored as 52. The mask has
  // one bit per pixel, padded likewise, so its row takes 4.
  const uint64_t stride = bits == 32 ? static_cast<uint64_t>(width) * 4
                                     : (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t(3);
  const uint64_t mask_stride = ((static_cast<uint64_t>(width) + 31) / 32) * 4;
  const uint64_t colour_end = data + stride * height;
  if (colour_end > size) return false;
  // A missing or cut-off mask is not an error; the pixels that would need it become opaque.
  const bool has_mask = colour_end + mask_stride * height <= size;

  out.width = width;
  out.height = height;
  out.has_alpha = true;
  out.rgba.assign(static_cast<size_t>(width) * height, 0);
  bool any_alpha = false;
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom-up, so the top output row comes from the last stored one.
    const size_t row = off + data + stride * static_cast<uint64_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t a = 255, r, g, bl;
      if (bits == 32) {
        const size_t p = row + static_cast<size_t>(x) * 4;
        bl = b[p]; g = b[p + 1]; r = b[p + 2]; a = b[p + 3];
        if (a) any_alpha = true;
      } else {
        const size_t p = row + static_cast<size_t>(x) * 3;
        bl = b[p]; g = b[p + 1]; r = b[p + 2];
      }
      out.rgba[static_cast<size_t>(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | bl;
    }
  }
  // 24-bit pictures, and 32-bit ones whose alpha is all zero, take the AND mask.
  if (bits == 24 || !any_alpha) {
    for (int32_t y = 0; y < height; ++y) {
      const size_t row = off + colour_end + mask_stride * static_cast<uint64_t>(height - 1 - y);
      for (int32_t x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
        const bool transparent = has_mask && (b[row + x / 8] & (0x80 >> (x % 8)));
        uint32_t& px = out.rgba[static_cast<size_t>(y) * width + x];
        px = (px & 0x00FFFFFF) | (transparent ? 0u : 0xFF000000u);
      }
    }
  }
  return true;
}

}  // namespace

bool DecodeIconBytes(const std::vector<uint8_t>& b, Pixels& out) {
  out = Pixels();
  if (b.size() < 6 + 16) return false;
  // Type 1 means icon. Only the first directory entry is used, even when the file holds several
  // sizes.
  if (U16(b, 0) != 0 || U16(b, 2) != 1 || U16(b, 4) < 1) return false;
  const uint64_t size = U32(b, 6 + 8);
  const uint64_t off = U32(b, 6 + 12);
  // The sum is taken in 64 bits, so two large 32-bit values cannot wrap past the check. The
  // minimum of 8 keeps the signature comparison inside the buffer.
  if (size < 8 || off + size > b.size()) return false;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::equal(kPng, kPng + 8, b.begin() + off)) {
    // An icon is at most as big as a DIB icon may be: the size in the
    // header is looked at before a picture of any size is decoded.
    if (size < 24) return false;
    const uint32_t most = kMaxIconSide;
    // After the 8-byte signature and the chunk's length and type, width sits at byte 16 and height
    // at byte 20.
    if (Be32(b, off + 16) > most || Be32(b, off + 20) > most) return false;
    std::vector<uint8_t> png(b.begin() + off, b.begin() + off + size);
    if (!DecodePictureBytes(png, out)) {
      out = Pixels();
      return false;
    }
    return out.width > 0 && out.height > 0 &&
           out.rgba.size() == static_cast<size_t>(out.width) * out.height;
  }
  if (!DecodeDib(b, static_cast<size_t>(off), static_cast<size_t>(size), out)) {
    out = Pixels();
    return false;
  }
  return true;
}

// Returns 1 only when the icon was handed to SDL. Decoding comes before the window test, so a bad
// file is reported even without a window.
int SetWindowIconFromFile(const Text& path, WindowHandle window) {
  std::vector<uint8_t> bytes;
  Pixels px;
  if (!ReadFileBytes(path, bytes) || !DecodeIconBytes(bytes, px)) {
    Print(U"window icon not loaded: " + path);
    return 0;
  }
  SDL_Window* w = static_cast<SDL_Window*>(window);
  if (!w) return 0;
  // The surface borrows the pixels of px, which must outlive it. ARGB8888 matches their 0xAARRGGBB
  // layout.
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
  // Runs first, while graphics and audio are still open for it to use.
  if (g_end_handler) g_end_handler();
  CloseGraphics();
  CloseAudio();
  std::fflush(stdout);
  // exit does not unwind the stack, so destructors of callers' local objects do not run. A held
  // instance lock ends with the process.
  std::exit(0);
}
