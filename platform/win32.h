// Inside the platform layer only, on Windows: the system calls behind the
// Windows form of the system services, kept in a file of their own because
// <windows.h> declares some of the platform's own names (GetActiveWindow).
#pragma once
#include <string>

namespace win32 {

// CreateMutexA (no security attributes, not owned); `already_exists` when
// GetLastError gives ERROR_ALREADY_EXISTS (183) right after it.
void* CreateNamedMutex(const std::string& name, bool& already_exists);
void CloseNamedMutex(void* mutex);
// The path of a special folder (SHGetSpecialFolderLocation and
// SHGetPathFromIDListA into 260 bytes); false when it cannot be found.
bool SpecialFolderPath(int folder_id, std::string& path);
// The window's native handle, or null when SDL's driver has none.
void* NativeWindow(void* sdl_window);
// Outer rectangles (left, top, right, bottom) of a window and of the desktop window.
bool WindowRect(void* hwnd, int rect[4]);
bool DesktopRect(int rect[4]);
// GetWindowLongA / SetWindowLongA of the style with `bits` added, then DrawMenuBar.
void AddStyleBits(void* hwnd, long bits);
// ShowWindow with SW_MINIMIZE (6).
void Minimize(void* hwnd);
// Icon index 0 of the file by ExtractIconA, sent as the big icon with
// WM_SETICON; false when the file gave no icon.
bool SetBigIcon(void* hwnd, const std::wstring& file);

}  // namespace win32
