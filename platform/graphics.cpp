#include "platform/graphics.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/blit.h"
#include "platform/file.h"
#include "platform/picture.h"
#include "platform/placement.h"
#include "platform/probe.h"
#include "platform/video.h"

bool UseSoftwareInstead(const char* gl_renderer) {
  if (!gl_renderer) return false;
  std::string name(gl_renderer);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}

namespace {

// Smoothed copies of a frame larger than this are not kept; SDL scales those itself.
constexpr long long kMaxScaledPixels = 4LL * 1024 * 1024;

// Plain values only: pictures released during static destruction still read them.
struct DisplayData {
  SDL_Window* window = nullptr;
  // With a GPU: SDL's renderer for the window, drawing into a target texture.
  // In software: SDL's software renderer made for our own back-buffer surface
  // (frame), which our loops draw into as well; Flip copies it to the window.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* back_buffer = nullptr;
  SDL_Surface* frame = nullptr;
  // Bumped when the renderer goes away; pictures released by a loading
  // thread compare it while the display opens.
  std::atomic<unsigned> generation{1};
  bool chosen = false;      // the renderer kind is decided once a window exists
  bool software = false;
  unsigned scale_clock = 0;  // ages the smoothed copies
  bool real_display = false;  // vsync only where there is a screen to sync to
  int vsync = -1;
  int width = 0, height = 0;  // back buffer
  bool fullscreen = false;
  bool window_manager = true;  // one answers full-screen requests
  bool covering = false;       // full screen as a window over the display
  Uint32 ignore_focus_until = 0;
};

struct DrawState {
  float virtual_w = 0, virtual_h = 0;
  float factor_x = 1, factor_y = 1;
  float view_x = 0, view_y = 0, view_w = 0, view_h = 0;  // layout units
  SDL_Rect clip{0, 0, 0, 0};                             // back-buffer pixels
  bool clip_empty = false;
  int r = 255, g = 255, b = 255;
  float alpha = 1;
  int blend = ALPHABLEND;
  float scale_x = 1, scale_y = 1;
  float rotation = 0;
};

struct FakeDesktop {
  bool on = false;
  int width = 0, height = 0;
  FakeMode modes[64];
  int mode_count = 0;
};

DisplayData g_dd;
DrawState g_ds;
bool g_own_drawing = true;
bool g_skip_drawing = false;
FakeDesktop g_fake;
const GraphicsDevices* g_fake_devices = nullptr;
int g_fake_window_manager = -1;
char g_title[256] = "Tolvaro";

// One diagnostic line with SDL's reason.
void Report(const char* what) { Print((std::string(what) + SDL_GetError()).c_str()); }

void ApplyClip() {
  if (!g_dd.renderer || g_skip_drawing) return;
  SDL_RenderSetClipRect(g_dd.renderer, g_ds.clip_empty ? nullptr : &g_ds.clip);
}

void UpdateClip() {
  const int x0 = std::max(0, static_cast<int>(std::lround(g_ds.view_x * g_ds.factor_x)));
  const int y0 = std::max(0, static_cast<int>(std::lround(g_ds.view_y * g_ds.factor_y)));
  const int x1 = std::min(g_dd.width, static_cast<int>(std::lround((g_ds.view_x + g_ds.view_w) * g_ds.factor_x)));
  const int y1 = std::min(g_dd.height, static_cast<int>(std::lround((g_ds.view_y + g_ds.view_h) * g_ds.factor_y)));
  g_ds.clip_empty = x1 <= x0 || y1 <= y0;
  g_ds.clip = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  ApplyClip();
}

void UseBackBuffer() {
  if (!g_dd.renderer) return;
  if (!g_dd.software) SDL_SetRenderTarget(g_dd.renderer, g_dd.back_buffer);  // resets the clip
  ApplyClip();
}

bool DriverIsHeadless() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}

// glGetString(GL_RENDERER) of the current context, or "".
std::string GlRendererName() {
  if (!SDL_GL_GetCurrentContext()) return std::string();
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(0x1F01) : nullptr;  // GL_RENDERER
  return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// Decides once per window between SDL's renderer for the window (kept with a
// real GPU driver) and drawing in software; the line says which. Without a
// graphics card no OpenGL renderer is made at all: Mesa's CPU rasteriser and
// its compiler would stay loaded after being replaced.
bool ChooseRenderer() {
  // The software window surface is the driver's own framebuffer: backed by
  // an OpenGL texture it would cost more per frame than all the drawing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const RendererPlan plan = PlanRenderer(hint, g_fake_devices ? *g_fake_devices : MachineGraphicsDevices());
  const std::string asked_note = plan.asked ? std::string(", as SDL_RENDER_DRIVER asks") : std::string();
  if (plan.software) {
    g_dd.software = true;
    Print(("Renderer: software" + (plan.asked ? asked_note : std::string(", no graphics card found"))).c_str());
    return true;
  }
  const Uint32 vsync = g_dd.real_display ? SDL_RENDERER_PRESENTVSYNC : 0;
  SDL_Renderer* r = SDL_CreateRenderer(g_dd.window, -1,
                                       (plan.asked ? 0 : SDL_RENDERER_ACCELERATED) | SDL_RENDERER_TARGETTEXTURE | vsync);
  std::string line = "Renderer: software";
  if (r) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    const std::string name = info.name ? info.name : "?";
    const std::string gl = GlRendererName();
    const std::string on = gl.empty() ? std::string() : " on " + gl;
    if (info.flags & SDL_RENDERER_SOFTWARE) {
      // SDL's software renderer for the window: ours gives its pixels sooner.
      SDL_DestroyRenderer(r);
      r = nullptr;
    } else if (!plan.asked && UseSoftwareInstead(gl.c_str())) {
      // A card whose driver still draws on the CPU.
      SDL_DestroyRenderer(r);
      r = nullptr;
      line += ", in place of " + name + on;
    } else {
      line = "Renderer: " + name + on + asked_note;
    }
  }
  if (!r) {
    g_dd.software = true;
    Print(line.c_str());
    return true;
  }
  Print(line.c_str());
  g_dd.software = false;
  g_dd.renderer = r;
  g_dd.vsync = vsync ? 1 : 0;
  return true;
}

void DropSoftwareBackBuffer() {
  if (g_dd.renderer) SDL_DestroyRenderer(g_dd.renderer);  // takes every picture texture with it
  g_dd.renderer = nullptr;
  ++g_dd.generation;
  if (g_dd.frame) SDL_FreeSurface(g_dd.frame);
  g_dd.frame = nullptr;
}

// The software back buffer of that size, in the window surface's format so
// that showing it is a plain copy, with SDL's software renderer drawing into
// it what our own loops leave to it. Kept when the size stays.
bool SoftwareBackBuffer(int width, int height) {
  if (g_dd.frame && g_dd.frame->w == width && g_dd.frame->h == height && g_dd.renderer) return true;
  DropSoftwareBackBuffer();
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (SDL_Surface* shown = SDL_GetWindowSurface(g_dd.window)) {
    if (shown->format->format == SDL_PIXELFORMAT_RGB888) format = SDL_PIXELFORMAT_RGB888;
  }
  g_dd.frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  if (!g_dd.frame) {
    Report("no back buffer: ");
    return false;
  }
  SDL_SetSurfaceBlendMode(g_dd.frame, SDL_BLENDMODE_NONE);
  // A renderer for a surface runs every call when it is made (no batching),
  // as drawing needs: it switches a texture's sampling per draw (see
  // DrawImage) and our loops write between SDL's draws.
  g_dd.renderer = SDL_CreateSoftwareRenderer(g_dd.frame);
  if (!g_dd.renderer) {
    Report("no renderer: ");
    SDL_FreeSurface(g_dd.frame);
    g_dd.frame = nullptr;
    return false;
  }
  g_dd.vsync = 0;
  return true;
}

// Full screen as a borderless window over the whole display, for an X
// display without a window manager.
bool CoverDisplay() {
  SDL_Rect b;
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(g_dd.window)), &b) != 0) return false;
  SDL_SetWindowBordered(g_dd.window, SDL_FALSE);
  SDL_SetWindowPosition(g_dd.window, b.x, b.y);
  SDL_SetWindowSize(g_dd.window, b.w, b.h);
  g_dd.covering = true;
  return true;
}

// Only the window's size and full-screen state change, so the renderer and
// every picture texture stay valid.
void ReshapeWindow(int width, int height, bool fullscreen) {
  if (fullscreen) {
    if (g_dd.window_manager) {
      if (SDL_SetWindowFullscreen(g_dd.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
        g_dd.covering = false;
        return;
      }
    } else if (CoverDisplay()) {
      return;
    }
  }
  SDL_SetWindowFullscreen(g_dd.window, 0);
  if (g_dd.covering) SDL_SetWindowBordered(g_dd.window, SDL_TRUE);
  g_dd.covering = false;
  SDL_SetWindowSize(g_dd.window, width, height);
  SDL_SetWindowPosition(g_dd.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// The one window of the run, made hidden so that it first shows in its
// full-screen or window shape.
bool OpenWindow(int width, int height, bool fullscreen) {
  g_dd.window = SDL_CreateWindow(g_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                 SDL_WINDOW_HIDDEN);
  if (!g_dd.window) {
    Report("no window: ");
    return false;
  }
  g_dd.window_manager = g_fake_window_manager >= 0 ? g_fake_window_manager == 1 : WindowManagerRuns(g_dd.window);
  ReshapeWindow(width, height, fullscreen);
  SDL_ShowWindow(g_dd.window);
  return true;
}

// Where the back buffer shows inside the window's drawable area: scaled to
// fit with its shape kept, centred.
SDL_Rect LetterboxRect(int out_w, int out_h) {
  if (g_dd.width <= 0 || g_dd.height <= 0 || out_w <= 0 || out_h <= 0) return {0, 0, out_w, out_h};
  if (out_w == g_dd.width && out_h == g_dd.height) return {0, 0, out_w, out_h};
  const double s = std::min(static_cast<double>(out_w) / g_dd.width, static_cast<double>(out_h) / g_dd.height);
  const int w = std::max(1, static_cast<int>(std::lround(g_dd.width * s)));
  const int h = std::max(1, static_cast<int>(std::lround(g_dd.height * s)));
  return {(out_w - w) / 2, (out_h - h) / 2, w, h};
}

// The window's drawable size in pixels (the renderer reports the back
// buffer's size while that is the target).
void OutputSize(int& w, int& h) {
  w = h = 0;
  if (g_dd.window) SDL_GetWindowSizeInPixels(g_dd.window, &w, &h);
}

// Where the back buffer shows in a drawable of out_w x out_h pixels (SDL's
// idea of the window): letterboxed in the part of it the window really has,
// which is all of it unless the window system left the window smaller.
SDL_Rect ShownRect(int out_w, int out_h) {
  const WindowArea real = RealWindowArea();
  return LetterboxRect(std::min(out_w, real.pixels_w), std::min(out_h, real.pixels_h));
}

int BytesForDepth(int depth) { return depth > 0 ? (depth + 7) / 8 : 0; }

void ResetViewToBackBuffer() {
  g_ds.virtual_w = static_cast<float>(g_dd.width);
  g_ds.virtual_h = static_cast<float>(g_dd.height);
  g_ds.factor_x = g_ds.factor_y = 1;
  g_ds.view_x = g_ds.view_y = 0;
  g_ds.view_w = g_ds.virtual_w;
  g_ds.view_h = g_ds.virtual_h;
  UpdateClip();
}

}  // namespace

// ---- Shared with input and system services ------------------------------

SDL_Window* PlatformWindow() { return g_dd.window; }
SDL_Renderer* PlatformRenderer() { return g_dd.renderer; }
void UseOwnDrawing(bool on) { g_own_drawing = on; }
void SkipDrawing(bool on) {
  g_skip_drawing = on;
  if (!on) ApplyClip();  // the viewport may have changed meanwhile
}

void StartVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return;
  PlatformSetHints();
  SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool PlatformInitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  PlatformSetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Report("no video: ");
    return false;
  }
  return true;
}

void WindowToBackBuffer(double wx, double wy, int& bx, int& by) {
  bx = static_cast<int>(std::floor(wx));
  by = static_cast<int>(std::floor(wy));
  if (!g_dd.window || g_dd.width <= 0 || g_dd.height <= 0) return;
  const WindowArea real = RealWindowArea();
  int out_w = 0, out_h = 0;
  OutputSize(out_w, out_h);
  if (real.points_w <= 0 || real.points_h <= 0) return;
  const SDL_Rect r = ShownRect(out_w, out_h);
  if (r.w <= 0 || r.h <= 0) return;
  // Window points -> drawable pixels -> back-buffer pixels.
  const double px = wx * real.pixels_w / real.points_w;
  const double py = wy * real.pixels_h / real.points_h;
  bx = static_cast<int>(std::floor((px - r.x) * g_dd.width / r.w));
  by = static_cast<int>(std::floor((py - r.y) * g_dd.height / r.h));
}

void WindowToBackBuffer(int wx, int wy, int& bx, int& by) { WindowToBackBuffer(double(wx), double(wy), bx, by); }

void BackBufferToWindow(int bx, int by, double& wx, double& wy) {
  // The middle of the back-buffer pixel, so the way back lands on it.
  wx = bx + 0.5;
  wy = by + 0.5;
  if (!g_dd.window || g_dd.width <= 0 || g_dd.height <= 0) return;
  const WindowArea real = RealWindowArea();
  int out_w = 0, out_h = 0;
  OutputSize(out_w, out_h);
  if (real.pixels_w <= 0 || real.pixels_h <= 0) return;
  const SDL_Rect r = ShownRect(out_w, out_h);
  const double px = r.x + (bx + 0.5) * r.w / g_dd.width;
  const double py = r.y + (by + 0.5) * r.h / g_dd.height;
  wx = px * real.points_w / real.pixels_w;
  wy = py * real.points_h / real.pixels_h;
}

void BackBufferToWindow(int bx, int by, int& wx, int& wy) {
  double x, y;
  BackBufferToWindow(bx, by, x, y);
  wx = static_cast<int>(std::floor(x));
  wy = static_cast<int>(std::floor(y));
}

Uint32 IgnoreFocusUntil() { return g_dd.ignore_focus_until; }

// ---- Picture textures ---------------------------------------------------

PlatformImage::~PlatformImage() {
  for (PictureFrame& f : frames) {
    if (f.texture && f.generation == g_dd.generation && g_dd.renderer) SDL_DestroyTexture(f.texture);
    f.texture = nullptr;
  }
}

SDL_Texture* FrameTexture(PlatformImage& image, int frame) {
  if (!g_dd.renderer || frame < 0 || frame >= static_cast<int>(image.frames.size())) return nullptr;
  PictureFrame& f = image.frames[frame];
  if (f.texture && f.generation == g_dd.generation) return f.texture;
  f.texture = nullptr;
  SDL_Texture* t = SDL_CreateTexture(g_dd.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     image.width, image.height);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, f.px, f.pitch * 4);
  SDL_SetTextureScaleMode(t, image.filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  f.texture = t;
  f.generation = g_dd.generation;
  return t;
}

// ---- Window and display modes -------------------------------------------

void AppTitle(const Text& title) {
  const std::string utf8 = ToUtf8(title);
  std::snprintf(g_title, sizeof g_title, "%s", utf8.c_str());
  if (g_dd.window) SDL_SetWindowTitle(g_dd.window, g_title);
}

int OpenGraphics(int width, int height, int depth, int hertz, int flags) {
  (void)hertz;
  (void)flags;
  if (width <= 0 || height <= 0) return 0;
  if (!PlatformInitVideo()) return 0;
  const bool fullscreen = depth != 0;
  g_dd.real_display = !DriverIsHeadless();

  if (!g_dd.window) {
    if (!OpenWindow(width, height, fullscreen)) return 0;
  } else {
    ReshapeWindow(width, height, fullscreen);
  }
  if (!g_dd.chosen) {
    if (!ChooseRenderer()) {
      SDL_DestroyWindow(g_dd.window);
      g_dd.window = nullptr;
      return 0;
    }
    g_dd.chosen = true;
  }
  g_dd.fullscreen = (SDL_GetWindowFlags(g_dd.window) & SDL_WINDOW_FULLSCREEN) != 0 || g_dd.covering;
  SDL_SetWindowTitle(g_dd.window, g_title);

  if (g_dd.software) {
    // Pictures get new textures on a new size (they are made on first draw).
    if (!SoftwareBackBuffer(width, height)) {
      g_dd.width = g_dd.height = 0;
      return 0;
    }
  } else {
    // A new back buffer of the asked size; pictures keep their textures.
    SDL_SetRenderTarget(g_dd.renderer, nullptr);
    if (g_dd.back_buffer) SDL_DestroyTexture(g_dd.back_buffer);
    g_dd.back_buffer =
        SDL_CreateTexture(g_dd.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (g_dd.back_buffer) {
      SDL_SetTextureBlendMode(g_dd.back_buffer, SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(g_dd.back_buffer, SDL_ScaleModeLinear);
    } else {
      Report("no back buffer: ");
    }
  }
  g_dd.width = width;
  g_dd.height = height;
  UseBackBuffer();
  ResetViewToBackBuffer();
  Cls();

  // Our own reopen moves the focus about; input drops those events.
  g_dd.ignore_focus_until = SDL_GetTicks() + 500;
  RefreshWindowArea();
  return 1;
}

void CloseGraphics() {
  if (g_dd.back_buffer) SDL_DestroyTexture(g_dd.back_buffer);
  g_dd.back_buffer = nullptr;
  DropSoftwareBackBuffer();  // the renderer, whichever kind, and its textures
  if (g_dd.window) SDL_DestroyWindow(g_dd.window);
  g_dd.window = nullptr;
  g_dd.chosen = false;
  g_dd.software = false;
  g_dd.width = g_dd.height = 0;
  g_dd.fullscreen = false;
  g_dd.covering = false;
  g_dd.vsync = -1;
}

int GraphicsModeExists(int width, int height, int depth, int hertz) {
  (void)hertz;
  const int bytes = BytesForDepth(depth);
  if (g_fake.on) {
    for (int i = 0; i < g_fake.mode_count; ++i) {
      const FakeMode& m = g_fake.modes[i];
      if (m.width == width && m.height == height && (bytes == 0 || BytesForDepth(m.depth) == bytes)) return 1;
    }
  } else if (PlatformInitVideo()) {
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
      if (m.w == width && m.h == height && (bytes == 0 || static_cast<int>(SDL_BYTESPERPIXEL(m.format)) == bytes))
        return 1;
    }
  }
  // Full screen is shown on the desktop, scaled: any size up to it works.
  return (width > 0 && height > 0 && width <= DesktopWidth() && height <= DesktopHeight()) ? 1 : 0;
}

int DesktopWidth() {
  if (g_fake.on) return g_fake.width;
  SDL_DisplayMode m;
  if (!PlatformInitVideo() || SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
  return m.w;
}

int DesktopHeight() {
  if (g_fake.on) return g_fake.height;
  SDL_DisplayMode m;
  if (!PlatformInitVideo() || SDL_GetDesktopDisplayMode(0, &m) != 0) return 0;
  return m.h;
}

void SetFakeDesktop(int width, int height, const std::vector<FakeMode>& modes) {
  g_fake.on = true;
  g_fake.width = width;
  g_fake.height = height;
  g_fake.mode_count = static_cast<int>(std::min<size_t>(modes.size(), std::size(g_fake.modes)));
  std::copy(modes.begin(), modes.begin() + g_fake.mode_count, g_fake.modes);
}

void ClearFakeDesktop() { g_fake = FakeDesktop{}; }

void SetFakeGraphicsDevices(const GraphicsDevices* devices) { g_fake_devices = devices; }
void SetFakeWindowManager(int runs) { g_fake_window_manager = runs; }

int GraphicsWidth() { return g_dd.width; }
int GraphicsHeight() { return g_dd.height; }
int GraphicsIsFullscreen() { return g_dd.fullscreen ? 1 : 0; }

// ---- Frame --------------------------------------------------------------

void SetVirtualResolution(float width, float height) {
  if (!(width > 0) || !(height > 0)) return;
  g_ds.virtual_w = width;
  g_ds.virtual_h = height;
  g_ds.factor_x = g_dd.width > 0 ? g_dd.width / width : 1.0f;
  g_ds.factor_y = g_dd.height > 0 ? g_dd.height / height : 1.0f;
  g_ds.view_x = g_ds.view_y = 0;
  g_ds.view_w = width;
  g_ds.view_h = height;
  UpdateClip();
}

float VirtualWidth() { return g_ds.virtual_w; }
float VirtualHeight() { return g_ds.virtual_h; }

void SetViewport(int x, int y, int w, int h) {
  g_ds.view_x = static_cast<float>(x);
  g_ds.view_y = static_cast<float>(y);
  g_ds.view_w = static_cast<float>(w);
  g_ds.view_h = static_cast<float>(h);
  UpdateClip();
}

void Cls() {
  if (!g_dd.renderer || g_skip_drawing) return;
  SDL_SetRenderDrawBlendMode(g_dd.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(g_dd.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_dd.renderer);  // the whole back buffer, whatever the clip
}

namespace {

// Shows the software back buffer: copied, or scaled into the middle of a
// larger window with black bars (smoothed, as SDL shows a scaled texture).
void ShowSoftwareFrame() {
  SDL_Surface* shown = SDL_GetWindowSurface(g_dd.window);
  if (!shown || !g_dd.frame) return;
  const SDL_Rect dst = ShownRect(shown->w, shown->h);
  if (dst.w == g_dd.frame->w && dst.h == g_dd.frame->h) {
    if (dst.x > 0 || dst.y > 0 || dst.w < shown->w || dst.h < shown->h)
      SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
    SDL_Rect at = dst;
    SDL_BlitSurface(g_dd.frame, nullptr, shown, &at);  // a row copy in the same format
  } else {
    SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
    SDL_Rect at = dst;
    if (shown->format->format == g_dd.frame->format->format)
      SDL_SoftStretchLinear(g_dd.frame, nullptr, shown, &at);
    else
      SDL_BlitScaled(g_dd.frame, nullptr, shown, &at);
  }
  SDL_UpdateWindowSurface(g_dd.window);
}

// OpenGL counts the drawable's rows from its bottom edge, at the height the
// window really has: SDL, placing by its own idea of that height, puts a
// rectangle too low by the difference.
bool RowsFromTheBottom() {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(g_dd.renderer, &info) == 0 && info.name && SDL_strncmp(info.name, "opengl", 6) == 0;
}

}  // namespace

void Flip(int sync) {
  if (!g_dd.renderer || g_skip_drawing) return;
  RefreshWindowArea();
  if (g_dd.software) {
    ShowSoftwareFrame();
    return;
  }
  if (g_dd.real_display && (sync ? 1 : 0) != g_dd.vsync) {
    SDL_RenderSetVSync(g_dd.renderer, sync ? 1 : 0);
    g_dd.vsync = sync ? 1 : 0;
  }
  if (g_dd.back_buffer) {
    SDL_SetRenderTarget(g_dd.renderer, nullptr);
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(g_dd.renderer, &out_w, &out_h) != 0) OutputSize(out_w, out_h);
    SDL_Rect dst = ShownRect(out_w, out_h);
    const int missing_rows = out_h - std::min(out_h, RealWindowArea().pixels_h);
    if (missing_rows > 0 && RowsFromTheBottom()) dst.y += missing_rows;
    if (dst.x > 0 || dst.y > 0 || dst.w < out_w || dst.h < out_h) {  // black bars
      SDL_SetRenderDrawColor(g_dd.renderer, 0, 0, 0, 255);
      SDL_RenderClear(g_dd.renderer);
    }
    SDL_RenderCopy(g_dd.renderer, g_dd.back_buffer, nullptr, &dst);
  }
  SDL_RenderPresent(g_dd.renderer);
  UseBackBuffer();
}

bool ReadBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height) {
  width = height = 0;
  pixels.clear();
  if (!g_dd.renderer || g_dd.width <= 0 || g_dd.height <= 0) return false;
  int w = g_dd.width, h = g_dd.height;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  if (g_dd.software) {
    if (SDL_ConvertPixels(w, h, g_dd.frame->format->format, g_dd.frame->pixels, g_dd.frame->pitch,
                          SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0)
      return false;
  } else {
    if (!g_dd.back_buffer) OutputSize(w, h);
    px.resize(static_cast<size_t>(w) * h);
    if (SDL_RenderReadPixels(g_dd.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) return false;
  }
  pixels = std::move(px);
  width = w;
  height = h;
  return true;
}

namespace {

// The software back buffer as our loops draw into it, within the clip.
BlitTarget ClippedBackBuffer(SDL_Surface* fb) {
  BlitTarget t{static_cast<uint32_t*>(fb->pixels), fb->pitch / 4, 0, 0, fb->w, fb->h};
  t.clip_x0 = std::max(0, g_ds.clip.x);
  t.clip_y0 = std::max(0, g_ds.clip.y);
  t.clip_x1 = std::min(fb->w, g_ds.clip.x + g_ds.clip.w);
  t.clip_y1 = std::min(fb->h, g_ds.clip.y + g_ds.clip.h);
  return t;
}

// The drawing colour with the alpha as a byte.
BlitMod DrawingMod(int a8) {
  return BlitMod{static_cast<uint8_t>(g_ds.r), static_cast<uint8_t>(g_ds.g), static_cast<uint8_t>(g_ds.b),
                 static_cast<uint8_t>(a8)};
}

// The frame smoothed to w x h exactly as SDL's software renderer scales it
// before blending (its own stretch, on the whole frame); the last two sizes
// drawn are kept, since a picture is mostly drawn at one size.
const ScaledFrame* SmoothedCopy(const PlatformImage& image, PictureFrame& f, int w, int h) {
  ++g_dd.scale_clock;
  for (ScaledFrame& s : f.scaled) {
    if (s.w == w && s.h == h) {
      // Drawn again at this size: worth finding its clear margins and opaque rows.
      if (!s.measured) s.cover = Measure(s.px.data(), w, h, w);
      s.measured = true;
      s.used = g_dd.scale_clock;
      return &s;
    }
  }
  // A new size takes a free place (never used yet) or the older copy's place
  // and buffer: sprites drawn at a new size every frame reuse their buffers.
  if (f.scaled.empty()) f.scaled.reserve(2);
  if (f.scaled.size() < 2) f.scaled.emplace_back();
  ScaledFrame& made = f.scaled.size() == 1 || f.scaled[1].used <= f.scaled[0].used ? f.scaled.back() : f.scaled[0];
  made.w = w;
  made.h = h;
  made.px.resize(static_cast<size_t>(w) * h);
  made.cover = Coverage{};
  made.cover.seen_x1 = w;  // all of it, until measured
  made.cover.seen_y1 = h;
  made.measured = false;
  made.used = g_dd.scale_clock;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(f.px), image.width, image.height, 32,
                                                         f.pitch * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(made.px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
  const bool ok = from && to && SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0;
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  if (!ok) {
    made.w = made.h = 0;  // matches no size
    return nullptr;
  }
  return &made;
}

// Unturned software draws that our loops give exactly as SDL would: one to
// one, or smoothed and scaled where SDL scales the whole frame first (when
// it pokes out of the back buffer, or lies inside the clip). False leaves
// the draw to SDL.
bool DrawOwnCopy(PlatformImage& image, int frame, const Placement& p, SDL_BlendMode mode, int a8) {
  SDL_Surface* fb = g_dd.frame;
  if (!fb) return false;
  SDL_RenderFlush(g_dd.renderer);  // nothing queued, but SDL's draws must come first
  PictureFrame& f = image.frames[frame];
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  const int w = static_cast<int>(p.w), h = static_cast<int>(p.h);
  const BlitTarget t = ClippedBackBuffer(fb);
  const BlitOp op = mode == SDL_BLENDMODE_NONE  ? BlitOp::kCopy
                    : mode == SDL_BLENDMODE_ADD ? BlitOp::kAdd
                                                : BlitOp::kBlend;
  const BlitMod mod = DrawingMod(a8);
  if (w == image.width && h == image.height) {
    BlitPicture(t, f.px, f.pitch, w, h, f.cover, x, y, op, mod);
    return true;
  }
  if (!image.filtered || static_cast<long long>(w) * h > kMaxScaledPixels) return false;
  const bool pokes_out = x < 0 || y < 0 || x + w > fb->w || y + h > fb->h;
  const bool inside_clip = x >= t.clip_x0 && y >= t.clip_y0 && x + w <= t.clip_x1 && y + h <= t.clip_y1;
  if (!pokes_out && !inside_clip) return false;  // SDL scales just the part inside the clip
  const ScaledFrame* s = SmoothedCopy(image, f, w, h);
  if (!s) return false;
  BlitPicture(t, s->px.data(), w, w, h, s->cover, x, y, op, mod);
  return true;
}

// Turned (or mirrored) draws that are blended or added, by our own loop: the
// frame's pixels land where SDL's software renderer puts them, stretched to
// the drawn size by nearest pixels or, smoothed, by SDL's own stretch of the
// whole frame. False leaves the draw to SDL.
bool DrawTurnedOwn(PlatformImage& image, int frame, const Placement& p, SDL_BlendMode mode, int a8, bool smoothed) {
  SDL_Surface* fb = g_dd.frame;
  if (!fb || mode == SDL_BLENDMODE_NONE) return false;
  // Within the 16.16 steps of the turn.
  if (image.width > 4096 || image.height > 4096 || p.w > 8192 || p.h > 8192) return false;
  SDL_RenderFlush(g_dd.renderer);  // nothing queued, but SDL's draws must come first
  PictureFrame& f = image.frames[frame];
  const int w = static_cast<int>(p.w), h = static_cast<int>(p.h);
  const uint32_t* src = f.px;
  int pitch = f.pitch, src_w = image.width, src_h = image.height;
  Coverage cover = f.cover;
  if (smoothed && (w != src_w || h != src_h)) {
    if (static_cast<long long>(w) * h > kMaxScaledPixels) return false;
    const ScaledFrame* s = SmoothedCopy(image, f, w, h);
    if (!s) return false;
    src = s->px.data();
    pitch = src_w = w;
    src_h = h;
    cover = s->cover;
  }
  const BlitTarget t = ClippedBackBuffer(fb);
  TurnPlacement turn;
  turn.x = static_cast<int>(p.x);
  turn.y = static_cast<int>(p.y);
  turn.w = w;
  turn.h = h;
  turn.cx = p.cx;
  turn.cy = p.cy;
  turn.angle = p.angle;
  turn.flip_x = p.flip_x;
  turn.flip_y = p.flip_y;
  const BlitMod mod = DrawingMod(a8);
  BlitTurned(t, src, pitch, src_w, src_h, cover, turn, mode == SDL_BLENDMODE_ADD ? BlitOp::kAdd : BlitOp::kBlend, mod);
  return true;
}

}  // namespace

// ---- Drawing state ------------------------------------------------------

void SetColor(int r, int g, int b) {
  g_ds.r = std::clamp(r, 0, 255);
  g_ds.g = std::clamp(g, 0, 255);
  g_ds.b = std::clamp(b, 0, 255);
}

void GetColor(int& r, int& g, int& b) {
  r = g_ds.r;
  g = g_ds.g;
  b = g_ds.b;
}

void SetAlpha(float a) { g_ds.alpha = a; }
float GetAlpha() { return g_ds.alpha; }
void SetBlend(int mode) { g_ds.blend = mode; }
int GetBlend() { return g_ds.blend; }

void SetScale(float sx, float sy) {
  g_ds.scale_x = sx;
  g_ds.scale_y = sy;
}

void GetScale(float& sx, float& sy) {
  sx = g_ds.scale_x;
  sy = g_ds.scale_y;
}

void SetRotation(float degrees) { g_ds.rotation = degrees; }
float GetRotation() { return g_ds.rotation; }

void DrawImage(const TImage& image, float x, float y, int frame) {
  if (!g_dd.renderer || !image || g_ds.clip_empty || g_skip_drawing) return;
  if (frame < 0 || frame >= static_cast<int>(image->frames.size())) return;
  const float alpha = std::clamp(std::isnan(g_ds.alpha) ? 0.0f : g_ds.alpha, 0.0f, 1.0f);
  const int a8 = static_cast<int>(std::lround(alpha * 255.0f));
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  if (g_ds.blend == SOLIDBLEND) mode = SDL_BLENDMODE_NONE;
  else if (g_ds.blend == LIGHTBLEND) mode = SDL_BLENDMODE_ADD;
  if (a8 == 0 && mode != SDL_BLENDMODE_NONE) return;  // adds or blends nothing

  Placement p = PlaceFrame(image->width, image->height, image->handle_x, image->handle_y, x, y, g_ds.scale_x,
                           g_ds.scale_y, g_ds.rotation, g_ds.factor_x, g_ds.factor_y);
  if (!(p.w > 0) || !(p.h > 0) || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
  // Nothing of it on the back buffer: skip (this also keeps wild positions
  // away from the renderer's integer maths).
  float bx0, by0, bx1, by1;
  PlacementBounds(p, bx0, by0, bx1, by1);
  if (!(bx1 > 0 && by1 > 0 && bx0 < g_dd.width && by0 < g_dd.height)) return;
  if (!(bx0 > -1e7f && by0 > -1e7f && bx1 < 1e7f && by1 < 1e7f)) return;
  const bool plain = p.angle == 0 && !p.flip_x && !p.flip_y;
  if (g_dd.software) {
    // The software renderer cuts positions to whole pixels; round them
    // instead so a pixel is drawn when its centre is covered.
    const float ax = std::round(p.x + p.cx), ay = std::round(p.y + p.cy);
    const float x1 = std::round(p.x + p.w), y1 = std::round(p.y + p.h);
    p.x = std::round(p.x);
    p.y = std::round(p.y);
    p.w = x1 - p.x;
    p.h = y1 - p.y;
    if (p.w <= 0 || p.h <= 0) return;
    if (p.angle != 0) {
      p.cx = ax - p.x;
      p.cy = ay - p.y;
    }
    if (plain && g_own_drawing && DrawOwnCopy(*image, frame, p, mode, a8)) return;
    // Smoothed pictures are sampled nearest at other angles than quarter
    // turns, as SDL's copy below is asked to.
    const bool smoothed = image->filtered && std::fmod(p.angle, 90.0) == 0.0;
    if (!plain && g_own_drawing && DrawTurnedOwn(*image, frame, p, mode, a8, smoothed)) return;
  }
  SDL_Texture* tex = FrameTexture(*image, frame);
  if (!tex) return;
  // A fully opaque frame blended at full alpha covers what is below: the
  // copy gives the same pixels and skips the per-pixel blending.
  if (plain && mode == SDL_BLENDMODE_BLEND && a8 == 255 && image->frames[frame].opaque) mode = SDL_BLENDMODE_NONE;
  SDL_SetTextureColorMod(tex, static_cast<Uint8>(g_ds.r), static_cast<Uint8>(g_ds.g), static_cast<Uint8>(g_ds.b));
  SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(a8));
  SDL_SetTextureBlendMode(tex, mode);
  const SDL_FRect dst{p.x, p.y, p.w, p.h};
  if (plain) {
    SDL_RenderCopyF(g_dd.renderer, tex, nullptr, &dst);
  } else {
    const SDL_FPoint centre{p.cx, p.cy};
    const int flip = (p.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (p.flip_y ? SDL_FLIP_VERTICAL : 0);
    // SDL's software rotation costs three to four times as much smoothed;
    // there turned sprites are sampled nearest to keep a frame in budget.
    const bool sharpen = g_dd.software && image->filtered && std::fmod(p.angle, 90.0) != 0.0;
    if (sharpen) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    SDL_RenderCopyExF(g_dd.renderer, tex, nullptr, &dst, p.angle, &centre, static_cast<SDL_RendererFlip>(flip));
    if (sharpen) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
  }
}
