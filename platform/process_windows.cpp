// Other programs and the environment in their Windows form.
#ifdef _WIN32
#include "platform/process.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace fs = std::filesystem;

void SetEnvironment(const char* name, const char* value) {
  // The C library keeps its own copy of the environment beside the system's
  // (which SDL reads): both are set.
  const std::string entry = std::string(name) + "=" + (value ? value : "");
  // An entry ending in "=" removes the variable from the C library's copy; the system's copy is
  // removed by the null value.
  _putenv(entry.c_str());
  SetEnvironmentVariableA(name, value);
}

fs::path ExecutablePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return fs::path();
    // A path that was cut off returns n equal to the buffer size, so only a smaller n is complete.
    // Otherwise the buffer doubles: 260, 520, 1040.
    if (n < buf.size()) return fs::path(buf.substr(0, n));
    buf.resize(buf.size() * 2);
  }
}

std::string UserId() {
  char name[256];
  DWORD n = sizeof name;
  return GetUserNameA(name, &n) ? std::string(name) : std::string();
}

bool EndedBySignal(int status, int) { return status == 3; }

fs::path MakeTempFolder(const std::string& prefix) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 gen{std::random_device{}() ^ GetCurrentProcessId() ^ GetTickCount()};
  // sizeof counts the terminating null, 37 in all, so the last valid index is 35.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  std::error_code ec;
  const fs::path dir = fs::temp_directory_path(ec);
  if (ec) return fs::path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int k = 0; k < 6; ++k) name.push_back(kChars[pick(gen)]);
    const fs::path p = dir / name;
    // Creation fails on an existing name, so success proves the folder is new. Only a name clash
    // is worth another draw; other errors would repeat.
    if (CreateDirectoryW(p.c_str(), nullptr)) return p;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return fs::path();
  }
  return fs::path();
}

// One argument as the C library of the started program splits it again.
static std::wstring Quoted(const std::wstring& arg) {
  // An empty argument needs its quotes too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are special only in front of a quote. One backslash before a quote becomes 1 * 2
    // + 1 = 3: a doubled one plus the quote's escape. Before other characters the run is copied
    // unchanged.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out.push_back(c);
  }
  // A trailing run stands before the closing quote, so it is doubled to keep that quote from being
  // escaped.
  out.append(slashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

bool StartProcess(const fs::path& program, const std::vector<std::string>& args, ChildProcess& child) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &sa, 0)) return false;
  // The security attributes made both ends inheritable; the child should get only the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  std::wstring cmd = Quoted(program.wstring());
  // Arguments are taken as UTF-8, whatever the system's code page.
  for (const std::string& a : args) cmd += L" " + Quoted(fs::path(std::u8string(a.begin(), a.end())).wstring());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = write_end;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
  // must be on for the child to receive the pipe.
  const BOOL ok = CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  // While this copy stays open the pipe never reports its end, and ReadProcessOutput would hang.
  CloseHandle(write_end);
  if (!ok) {
    CloseHandle(read_end);
    return false;
  }
  CloseHandle(pi.hThread);
  child.process = reinterpret_cast<intptr_t>(pi.hProcess);
  child.output = reinterpret_cast<intptr_t>(read_end);
  return true;
}

bool WaitProcess(ChildProcess& child, std::chrono::milliseconds limit, int& exit_code) {
  if (child.process == -1) return false;
  HANDLE h = reinterpret_cast<HANDLE>(child.process);
  // After a timeout the handle stays open in child, so the caller can wait again or call
  // KillProcess.
  if (WaitForSingleObject(h, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(h, &code);
  exit_code = static_cast<int>(code);
  CloseHandle(h);
  child.process = -1;
  return true;
}

void KillProcess(ChildProcess& child) {
  if (child.process == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(child.process);
  // The same number as 128 + SIGKILL in the Linux form.
  TerminateProcess(h, 137);
  // TerminateProcess only requests the end; the wait makes sure the process is gone on return.
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  child.process = -1;
}

std::string ReadProcessOutput(ChildProcess& child) {
  std::string s;
  if (child.output == -1) return s;
  HANDLE h = reinterpret_cast<HANDLE>(child.output);
  char buf[4096];
  // ReadFile fails once the last write end is closed and the pipe is empty, which ends the loop.
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) s.append(buf, n);
  CloseHandle(h);
  child.output = -1;
  return s;
}

FileLock::FileLock(const fs::path& file) {
  // Sharing lets other processes open the file as well and queue at the lock, instead of failing
  // here.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  OVERLAPPED o{};
  // Waits for the lock, as no fail-immediately flag is given. It covers one byte at offset 0,
  // which may lie past the end of an empty file.
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &o)) {
    CloseHandle(h);
    return;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
}

FileLock::~FileLock() {
  if (handle_ == -1) return;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  OVERLAPPED o{};
  // The range must match the one locked: one byte at offset 0.
  UnlockFileEx(h, 0, 1, 0, &o);
  CloseHandle(h);
}

int RedirectStdout(const fs::path& file) {
  // Buffered text goes to the old output before the switch.
  std::fflush(stdout);
  // Binary mode keeps line ends as written, without turning \n into \r\n.
  const int fd = _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return -1;
  const int saved = _dup(1);
  _dup2(fd, 1);
  _close(fd);
  return saved;
}

void RestoreStdout(int saved) {
  if (saved < 0) return;
  // Pushes the remaining text into the file before descriptor 1 points back.
  std::fflush(stdout);
  _dup2(saved, 1);
  _close(saved);
}
#endif
