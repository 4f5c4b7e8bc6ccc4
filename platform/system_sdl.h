// Inside the platform layer only: what both forms of the system services do
// through SDL, for a window that has no native handle of the system (SDL's
// offscreen driver) and on Linux always.
#pragma once
#include <SDL.h>

#include "platform/system.h"

// The window's outer rectangle: its client area and the frame SDL reports,
// or the usual frame of a desktop window when it reports none.
void SdlWindowRect(SDL_Window* window, WindowRect& rect);
// The first picture of the .ico file as the window's icon; 0 when it could
// not be read (a line on standard output says so).
int SdlWindowIconFromFile(const Text& path, SDL_Window* window);
