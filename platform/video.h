// Inside the platform layer only: the one window and renderer shared by
// drawing, input and the system services.
#pragma once
#include <SDL.h>

SDL_Window* PlatformWindow();
SDL_Renderer* PlatformRenderer();
// Starts SDL's video (and events) once; safe to call repeatedly.
bool PlatformInitVideo();
// SDL hints that must be set before SDL_Init (signals stay ours, closing the
// window only reports a close request); PlatformInitVideo calls it first.
void PlatformSetHints();
// Window pixels <-> back-buffer pixels (differ when a full-screen back
// buffer is letterboxed in a larger window).
void WindowToBackBuffer(int wx, int wy, int& bx, int& by);
void BackBufferToWindow(int bx, int by, int& wx, int& wy);
// The same in fractions of a window point: the middle of a back-buffer pixel
// maps back onto that pixel at any scale.
void WindowToBackBuffer(double wx, double wy, int& bx, int& by);
void BackBufferToWindow(int bx, int by, double& wx, double& wy);
// The window's size as the window system has it (see window.cpp), in window
// points and in drawable pixels.
struct WindowArea {
  int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
};
WindowArea RealWindowArea();
// Asks the window system again; called once a frame and after every display
// change.
void RefreshWindowArea();
// True once after the window moved or changed size under the pointer, with
// the pointer's new place in the window.
bool TakePointerNews(int& x, int& y);
// Tests: pretend the window system keeps the window at w x h pixels with the
// pointer at that place in it, whatever SDL asked for (0 x 0: stop).
void PretendWindowSize(int w, int h, int pointer_x = 0, int pointer_y = 0);
// Focus events that arrive before this SDL tick come from our own display
// reopen and are not reported to the game.
Uint32 IgnoreFocusUntil();
// True when an OpenGL renderer string names one of Mesa's rasterisers that
// draw on the CPU (llvmpipe, softpipe, swrast): our software drawing is then
// the faster choice.
bool UseSoftwareInstead(const char* gl_renderer);
// Tests: the graphics devices the renderer choice reads in place of the
// machine's (nullptr: the machine's again).
struct GraphicsDevices;
void SetFakeGraphicsDevices(const GraphicsDevices* devices);
// Tests: 1 or 0 pretends the display has a window manager or none when the
// next window opens; -1 asks the display again.
void SetFakeWindowManager(int runs);
// Tests: with false, software drawing leaves every draw to SDL's software
// renderer (what our own loops must match pixel for pixel).
void UseOwnDrawing(bool on);
// Measuring only: with true, Cls, DrawImage and Flip return at once and a
// viewport change reaches only our own state, so a benchmark can time a
// frame's game logic without its drawing, whatever viewport the game sets.
void SkipDrawing(bool on);
