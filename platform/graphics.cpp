#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/file.h"
#include "platform/picture.h"
#include "platform/placement.h"
#include "platform/video.h"

namespace {

// Pixels an opaque band must cover before it is worth a draw call of its own.
constexpr int kMinCopiedBand = 16384;

// Plain values only: pictures released during static destruction still read them.
struct DisplayData {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* back_buffer = nullptr;
  unsigned generation = 1;  // bumped when the renderer goes away
  bool software = false;
  bool real_display = false;  // vsync only where there is a screen to sync to
  int vsync = -1;
  int width = 0, height = 0;  // back buffer
  bool fullscreen = false;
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
FakeDesktop g_fake;
char g_title[256] = "Tolvaro";

// One diagnostic line with SDL's reason.
void Report(const char* what) { Print((std::string(what) + SDL_GetError()).c_str()); }

void ApplyClip() {
  if (!g_dd.renderer) return;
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
  SDL_SetRenderTarget(g_dd.renderer, g_dd.back_buffer);  // resets the clip
  ApplyClip();
}

bool DriverIsHeadless() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d && (std::strcmp(d, "offscreen") == 0 || std::strcmp(d, "dummy") == 0);
}

bool CreateRenderer() {
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const Uint32 vsync = g_dd.real_display ? SDL_RENDERER_PRESENTVSYNC : 0;
  // The software renderer draws into the window surface; left to itself SDL
  // backs that surface with an OpenGL texture, which costs more per frame
  // than all the drawing. The driver's own framebuffer is enough.
  auto plain_framebuffer = [] { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); };
  SDL_Renderer* r = nullptr;
  if (hint) {
    if (SDL_strcasecmp(hint, "software") == 0) {
      plain_framebuffer();
      SDL_SetHint(SDL_HINT_RENDER_BATCHING, "0");  // see below
    }
    r = SDL_CreateRenderer(g_dd.window, -1, SDL_RENDERER_TARGETTEXTURE | vsync);
  }
  if (!r) r = SDL_CreateRenderer(g_dd.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | vsync);
  if (!r) {
    plain_framebuffer();
    // Drawing switches a texture's sampling per draw on this one (see
    // DrawImage); unbatched, every copy runs with the mode it was given.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "0");
    r = SDL_CreateRenderer(g_dd.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) {
    Report("no renderer: ");
    return false;
  }
  SDL_RendererInfo info;
  g_dd.software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  g_dd.renderer = r;
  g_dd.vsync = vsync ? 1 : 0;
  return true;
}

bool OpenWindow(int width, int height, bool fullscreen) {
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g_dd.window = SDL_CreateWindow(g_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!g_dd.window && fullscreen) {
    flags &= ~static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP);
    g_dd.window = SDL_CreateWindow(g_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  }
  if (!g_dd.window) {
    Report("no window: ");
    return false;
  }
  return true;
}

// Reuses the one window: only its size and full-screen state change, so the
// renderer and every picture texture stay valid.
void ReshapeWindow(int width, int height, bool fullscreen) {
  if (fullscreen) {
    if (SDL_SetWindowFullscreen(g_dd.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) return;
  }
  SDL_SetWindowFullscreen(g_dd.window, 0);
  SDL_SetWindowSize(g_dd.window, width, height);
  SDL_SetWindowPosition(g_dd.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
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

int BytesForDepth(int depth) { return depth > 0 ? (depth + 7) / 8 : 0; }

// In software the back buffer is copied to the window surface every frame:
// in the window's own format that copy is a plain memory copy. Drawing onto
// it blends the same either way; its alpha is never shown.
Uint32 BackBufferFormat() {
  if (g_dd.software) {
    const Uint32 f = SDL_GetWindowPixelFormat(g_dd.window);
    if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) return f;
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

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

bool PlatformInitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  PlatformSetHints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Report("no video: ");
    return false;
  }
  return true;
}

void WindowToBackBuffer(int wx, int wy, int& bx, int& by) {
  bx = wx;
  by = wy;
  if (!g_dd.window || g_dd.width <= 0 || g_dd.height <= 0) return;
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(g_dd.window, &win_w, &win_h);
  OutputSize(out_w, out_h);
  if (win_w <= 0 || win_h <= 0) return;
  const SDL_Rect r = LetterboxRect(out_w, out_h);
  if (r.w <= 0 || r.h <= 0) return;
  // Window points -> drawable pixels -> back-buffer pixels.
  const double px = wx * static_cast<double>(out_w) / win_w;
  const double py = wy * static_cast<double>(out_h) / win_h;
  bx = static_cast<int>(std::floor((px - r.x) * g_dd.width / r.w));
  by = static_cast<int>(std::floor((py - r.y) * g_dd.height / r.h));
}

void BackBufferToWindow(int bx, int by, int& wx, int& wy) {
  wx = bx;
  wy = by;
  if (!g_dd.window || g_dd.width <= 0 || g_dd.height <= 0) return;
  int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
  SDL_GetWindowSize(g_dd.window, &win_w, &win_h);
  OutputSize(out_w, out_h);
  if (out_w <= 0 || out_h <= 0) return;
  const SDL_Rect r = LetterboxRect(out_w, out_h);
  // Aim at the middle of the back-buffer pixel so the round trip is exact.
  const double px = r.x + (bx + 0.5) * r.w / g_dd.width;
  const double py = r.y + (by + 0.5) * r.h / g_dd.height;
  wx = static_cast<int>(std::floor(px * win_w / out_w));
  wy = static_cast<int>(std::floor(py * win_h / out_h));
}

Uint32 IgnoreFocusUntil() { return g_dd.ignore_focus_until; }

// ---- Picture textures ---------------------------------------------------

PlatformImage::~PlatformImage() {
  for (PictureFrame& f : frames) {
    if (f.texture && g_dd.renderer && f.generation == g_dd.generation) SDL_DestroyTexture(f.texture);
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
  SDL_UpdateTexture(t, nullptr, f.rgba.data(), image.width * 4);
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
  if (!g_dd.renderer && !CreateRenderer()) {
    SDL_DestroyWindow(g_dd.window);
    g_dd.window = nullptr;
    return 0;
  }
  g_dd.fullscreen = (SDL_GetWindowFlags(g_dd.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowTitle(g_dd.window, g_title);

  // A new back buffer of the asked size; pictures keep their textures.
  SDL_SetRenderTarget(g_dd.renderer, nullptr);
  if (g_dd.back_buffer) SDL_DestroyTexture(g_dd.back_buffer);
  g_dd.back_buffer = SDL_CreateTexture(g_dd.renderer, BackBufferFormat(), SDL_TEXTUREACCESS_TARGET, width, height);
  if (g_dd.back_buffer) {
    SDL_SetTextureBlendMode(g_dd.back_buffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(g_dd.back_buffer, SDL_ScaleModeLinear);
  } else {
    Report("no back buffer: ");
  }
  g_dd.width = width;
  g_dd.height = height;
  UseBackBuffer();
  ResetViewToBackBuffer();
  Cls();

  // Our own reopen moves the focus about; input drops those events.
  g_dd.ignore_focus_until = SDL_GetTicks() + 500;
  return 1;
}

void CloseGraphics() {
  if (g_dd.back_buffer) SDL_DestroyTexture(g_dd.back_buffer);
  g_dd.back_buffer = nullptr;
  if (g_dd.renderer) SDL_DestroyRenderer(g_dd.renderer);  // takes every texture with it
  g_dd.renderer = nullptr;
  ++g_dd.generation;
  if (g_dd.window) SDL_DestroyWindow(g_dd.window);
  g_dd.window = nullptr;
  g_dd.width = g_dd.height = 0;
  g_dd.fullscreen = false;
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
  if (!g_dd.renderer) return;
  SDL_SetRenderDrawBlendMode(g_dd.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(g_dd.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_dd.renderer);  // the whole back buffer, whatever the clip
}

void Flip(int sync) {
  if (!g_dd.renderer) return;
  if (g_dd.real_display && (sync ? 1 : 0) != g_dd.vsync) {
    SDL_RenderSetVSync(g_dd.renderer, sync ? 1 : 0);
    g_dd.vsync = sync ? 1 : 0;
  }
  if (g_dd.back_buffer) {
    SDL_SetRenderTarget(g_dd.renderer, nullptr);
    int out_w = 0, out_h = 0;
    if (SDL_GetRendererOutputSize(g_dd.renderer, &out_w, &out_h) != 0) OutputSize(out_w, out_h);
    const SDL_Rect dst = LetterboxRect(out_w, out_h);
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
  if (!g_dd.back_buffer) OutputSize(w, h);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  if (SDL_RenderReadPixels(g_dd.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) return false;
  pixels = std::move(px);
  width = w;
  height = h;
  return true;
}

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
  if (!g_dd.renderer || !image || g_ds.clip_empty) return;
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
  SDL_Texture* tex = FrameTexture(*image, frame);
  if (!tex) return;
  // A fully opaque frame blended at full alpha covers what is below: the
  // copy gives the same pixels and skips the per-pixel blending.
  const bool plain = p.angle == 0 && !p.flip_x && !p.flip_y;
  if (plain && mode == SDL_BLENDMODE_BLEND && a8 == 255 && image->frames[frame].opaque) mode = SDL_BLENDMODE_NONE;
  SDL_SetTextureColorMod(tex, static_cast<Uint8>(g_ds.r), static_cast<Uint8>(g_ds.g), static_cast<Uint8>(g_ds.b));
  SDL_SetTextureAlphaMod(tex, static_cast<Uint8>(a8));
  SDL_SetTextureBlendMode(tex, mode);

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
  }
  if (plain && g_dd.software && mode != SDL_BLENDMODE_NONE && p.w == image->width && p.h == image->height) {
    // One to one on whole pixels: blending the clear margins changes
    // nothing, so only the box that holds visible pixels is copied.
    const PictureFrame& f = image->frames[frame];
    if (f.seen_x1 <= f.seen_x0) return;
    auto copy = [&](int y0, int y1) {
      if (y1 <= y0) return;
      const SDL_Rect src{f.seen_x0, y0, f.seen_x1 - f.seen_x0, y1 - y0};
      const SDL_FRect dst{p.x + src.x, p.y + src.y, static_cast<float>(src.w), static_cast<float>(src.h)};
      SDL_RenderCopyF(g_dd.renderer, tex, &src, &dst);
    };
    // Large opaque bands (background layers) at full alpha: copied, not blended.
    if (mode == SDL_BLENDMODE_BLEND && a8 == 255 && f.opaque_y1 > f.opaque_y0 &&
        (f.opaque_y1 - f.opaque_y0) * image->width >= kMinCopiedBand) {
      copy(f.seen_y0, f.opaque_y0);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
      copy(f.opaque_y0, f.opaque_y1);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      copy(f.opaque_y1, f.seen_y1);
    } else {
      copy(f.seen_y0, f.seen_y1);
    }
    return;
  }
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
