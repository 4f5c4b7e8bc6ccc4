// Operating-system services: single instance, data folder, icon, window frame.
// One form a system (system_linux.cpp, system_windows.cpp); system.cpp holds
// what both share.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>
#include "platform/image.h"
#include "platform/text.h"

using WindowHandle = void*;
struct WindowRect { int left, top, right, bottom; };

// Holds the named lock for the life of the process; 0 when another copy holds it.
int AcquireNamedLock(const Text& name);
void ReleaseNamedLock();
// What stands for the named lock: the lock file (Linux), the mutex's name (Windows).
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

// Tests: places of this process's own in place of the machine-wide ones, so
// that test runs side by side do not meet: the all-users application-data
// folder and where named locks live. On Linux they are the environment the
// lookups read, so programs the test starts use them too; on Windows they
// hold for this process only, and an empty folder stands for a system
// without the special folder.
void UseTestPlaces(const std::filesystem::path& app_data, const std::filesystem::path& lock_folder);
void UseSystemPlaces();
