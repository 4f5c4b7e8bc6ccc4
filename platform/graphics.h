// The window, display modes and immediate 2D drawing.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/image.h"

void AppTitle(const Text& title);
// Starts the video system ahead of the display, quietly: a failure is said
// when the display is first asked for.
void StartVideo();
// depth 0: a centred window with that client size; 32: full screen of that size.
int OpenGraphics(int width, int height, int depth = 0, int hertz = 60, int flags = 0);
void CloseGraphics();
int GraphicsModeExists(int width, int height, int depth = 32, int hertz = 0);
int DesktopWidth();
int DesktopHeight();
int GraphicsWidth();   // back buffer
int GraphicsHeight();
int GraphicsIsFullscreen();

void SetVirtualResolution(float width, float height);
float VirtualWidth();
float VirtualHeight();
void SetViewport(int x, int y, int w, int h);
void Cls();
void Flip(int sync = 1);

void SetColor(int r, int g, int b);
void GetColor(int& r, int& g, int& b);
void SetAlpha(float a);
float GetAlpha();
constexpr int SOLIDBLEND = 2, ALPHABLEND = 3, LIGHTBLEND = 4;
void SetBlend(int mode);
int GetBlend();
void SetScale(float sx, float sy);
void GetScale(float& sx, float& sy);
void SetRotation(float degrees);
float GetRotation();
void DrawImage(const TImage& image, float x, float y, int frame = 0);

// Headless runs: the back buffer's pixels after drawing (0xAARRGGBB, row by row).
bool ReadBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height);
// A pretended desktop and mode list, for the display-mode tests.
struct FakeMode { int width, height, depth; };
void SetFakeDesktop(int width, int height, const std::vector<FakeMode>& modes);
void ClearFakeDesktop();
