// The system calls behind the Windows form of the system services.
#ifdef _WIN32
#include "platform/win32.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

namespace win32 {

namespace {
constexpr DWORD kAlreadyExists = 183;  // ERROR_ALREADY_EXISTS
constexpr int kStyleIndex = -16;       // GWL_STYLE
constexpr UINT kSetIcon = 0x80;        // WM_SETICON
constexpr WPARAM kBigIcon = 1;         // ICON_BIG
constexpr int kMinimize = 6;           // SW_MINIMIZE

// The icon the window shows now, kept here because the window uses the handle without owning it.
// SetBigIcon destroys it only after a successor has been sent.
HICON g_icon = nullptr;

void ToInts(const RECT& r, int rect[4]) {
  rect[0] = static_cast<int>(r.left);
  rect[1] = static_cast<int>(r.top);
  rect[2] = static_cast<int>(r.right);
  rect[3] = static_cast<int>(r.bottom);
}
}  // namespace

void* CreateNamedMutex(const std::string& name, bool& already_exists) {
  HANDLE m = CreateMutexA(nullptr, FALSE, name.c_str());
  // An existing name still yields a valid handle, so the caller has one to close in that case too,
  // as AcquireNamedLock does.
  already_exists = m != nullptr && GetLastError() == kAlreadyExists;
  return m;
}

void CloseNamedMutex(void* mutex) {
  if (mutex) CloseHandle(static_cast<HANDLE>(mutex));
}

bool SpecialFolderPath(int folder_id, std::string& path) {
  path.clear();
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, folder_id, &items)) || !items) return false;
  char buf[260] = {};
  const BOOL ok = SHGetPathFromIDListA(items, buf);
  // The shell allocated the item list for the caller, so it is freed whether or not the path
  // conversion worked.
  CoTaskMemFree(items);
  buf[sizeof buf - 1] = '\0';
  path = buf;
  return ok && !path.empty();
}

void* NativeWindow(void* sdl_window) {
  SDL_Window* w = static_cast<SDL_Window*>(sdl_window);
  if (!w) return nullptr;
  SDL_SysWMinfo info;
  // SDL checks this version field before it fills the structure, so it must be set before the
  // call.
  SDL_VERSION(&info.version);
  // The win member of the union below is valid only for the Windows subsystem. Under another
  // driver the null result sends callers to their SDL forms.
  if (SDL_GetWindowWMInfo(w, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) return nullptr;
  return info.info.win.window;
}

bool WindowRect(void* hwnd, int rect[4]) {
  RECT r;
  // With a null handle rect stays untouched and false is returned, which makes GetWindowRect fall
  // back on SDL's rectangle.
  if (!hwnd || !::GetWindowRect(static_cast<HWND>(hwnd), &r)) return false;
  ToInts(r, rect);
  return true;
}

bool DesktopRect(int rect[4]) {
  RECT r;
  if (!::GetWindowRect(::GetDesktopWindow(), &r)) return false;
  ToInts(r, rect);
  return true;
}

void AddStyleBits(void* hwnd, long bits) {
  HWND h = static_cast<HWND>(hwnd);
  // The old bits are read and kept, since SetWindowLongA replaces the whole style.
  const LONG style = GetWindowLongA(h, kStyleIndex) | static_cast<LONG>(bits);
  SetWindowLongA(h, kStyleIndex, style);
  DrawMenuBar(h);
}

void Minimize(void* hwnd) { ShowWindow(static_cast<HWND>(hwnd), kMinimize); }

bool SetBigIcon(void* hwnd, const std::wstring& file) {
  // ExtractIconA takes the path in the system's 8-bit code page.
  const int n = WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes n count the closing null as well, so an empty path still gives 1; 0 means
  // the conversion failed.
  if (n <= 0) return false;
  std::string ansi(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, file.c_str(), -1, ansi.data(), n, nullptr, nullptr);
  HICON icon = ExtractIconA(GetModuleHandleA(nullptr), ansi.c_str(), 0);
  // 1: the file is no icon, executable or library.
  if (icon == nullptr || icon == reinterpret_cast<HICON>(1)) return false;
  SendMessageA(static_cast<HWND>(hwnd), kSetIcon, kBigIcon, reinterpret_cast<LPARAM>(icon));
  // The window shows the new icon now; the one before can go.
  if (g_icon) DestroyIcon(g_icon);
  g_icon = icon;
  return true;
}

}  // namespace win32
#endif
