// The system services' parts that both forms share: the SDL window frame and
// icon, and the end of the process.
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/audio.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/icon.h"
#include "platform/system_sdl.h"

void SdlWindowRect(SDL_Window* w, WindowRect& rect) {
  rect = {0, 0, 0, 0};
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

int SdlWindowIconFromFile(const Text& path, SDL_Window* w) {
  std::vector<uint8_t> bytes;
  Pixels px;
  if (!ReadFileBytes(path, bytes) || !DecodeIconBytes(bytes, px)) {
    Print(U"window icon not loaded: " + path);
    return 0;
  }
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
  // Runs first, while graphics and audio are still open for it to use.
  if (g_end_handler) g_end_handler();
  CloseGraphics();
  CloseAudio();
  std::fflush(stdout);
  // exit does not unwind the stack, so destructors of callers' local objects do not run. A held
  // instance lock ends with the process.
  std::exit(0);
}
