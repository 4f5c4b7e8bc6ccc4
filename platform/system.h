// Operating-system services: single instance, data folder, icon, window frame.
#pragma once
#include <cstdint>
#include <vector>
#include "platform/image.h"
#include "platform/text.h"

using WindowHandle = void*;
struct WindowRect { int left, top, right, bottom; };

// Holds the named lock for the life of the process; 0 when another copy holds it.
int AcquireNamedLock(const Text& name);
void ReleaseNamedLock();
// The lock file that stands for the named lock.
Text NamedLockPath(const Text& name);
// The all-users application-data folder with a trailing separator, or empty.
Text AppDataFolder();
WindowHandle GetActiveWindow();
void GetWindowRect(WindowHandle window, WindowRect& rect);
void GetDesktopRect(WindowRect& rect);
void AddMinimizeBox(WindowHandle window);
void MinimizeWindow(WindowHandle window);
int WindowMinimizeCount();
// First image of an .ico file as the window icon; 0 when it could not be read.
int SetWindowIconFromFile(const Text& path, WindowHandle window);
// Closes display and audio, then ends the process with exit code 0.
[[noreturn]] void EndProgram();
// Tests replace the process exit (the handler must not return).
void SetEndProgramHandler(void (*handler)());
