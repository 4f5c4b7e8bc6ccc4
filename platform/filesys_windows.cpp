// The file calls in their Windows form: wide-character calls on UTF-16 names.
#ifdef _WIN32
#include "platform/filesys.h"

#include <windows.h>

#include <algorithm>
#include <random>

namespace filesys {

fs::path FromUtf8(const std::string& name) {
  // The char8_t string tells fs::path that the bytes are UTF-8; a plain std::string would be read
  // in the system's own code page.
  return fs::path(std::u8string(name.begin(), name.end()));
}

std::string ToUtf8(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

// The backslash matters: "C:" alone means the current folder of that drive, "C:\" its root.
fs::path DriveRoot(char drive_letter) { return fs::path(std::string(1, drive_letter) + ":\\"); }

fs::path SeparatorRoot(const fs::path& program_folder) {
  // A program in "D:\games\bin" gives "D:\", so a path with a leading separator stays on the
  // program's drive.
  const fs::path root = program_folder.root_path();
  return root.empty() ? fs::path("\\") : root;
}

fs::path ExecutableFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) break;
    // A buffer that is too small is filled with a cut name and its full size is returned, so only
    // a smaller count is a whole path; otherwise the buffer doubles, from 260 to 520 and so on.
    if (n < buf.size()) return fs::path(buf.substr(0, n)).parent_path();
    buf.resize(buf.size() * 2);
  }
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("C:\\") : cwd;
}

Kind KindOf(const fs::path& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return Kind::None;
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

// The game makes no links of its own; a link is taken as what it points to.
Kind KindOfLink(const fs::path& path) { return KindOf(path); }

static int64_t Ticks(const FILETIME& t) {
  // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
  return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

bool StampOf(const fs::path& folder, FolderStamp& out) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &d) ||
      !(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return false;
  // The creation time tells a folder made again under the same name.
  out.id[0] = static_cast<uint64_t>(Ticks(d.ftCreationTime));
  out.id[1] = 0;
  const int64_t t = Ticks(d.ftLastWriteTime);  // 100 ns units
  // 15000001 units become 1 second and 5000001 * 100 = 500000100 nanoseconds. These seconds count
  // from 1601, not from 1970, so a stamp compares only with times split the same way, as Recent
  // does.
  out.changed_sec = t / 10000000;
  out.changed_nsec = (t % 10000000) * 100;
  return true;
}

bool Recent(const FolderStamp& stamp) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  const int64_t t = Ticks(now);
  return RecentAt(stamp, t / 10000000, (t % 10000000) * 100);
}

bool List(const fs::path& folder, std::vector<std::string>& names) {
  names.clear();
  WIN32_FIND_DATAW e;
  HANDLE h = FindFirstFileW((folder / L"*").c_str(), &e);
  // The root of an empty drive has not even a "." entry, so no match there means an empty list; a
  // folder that does not exist gives another error and false.
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring name = e.cFileName;
    if (name != L"." && name != L"..") names.push_back(ToUtf8(fs::path(name)));
  } while (FindNextFileW(h, &e));
  FindClose(h);
  return true;
}

ReadResult ReadUpTo(const fs::path& file, size_t cap, std::vector<uint8_t>& out, bool& more) {
  out.clear();
  more = false;
  const DWORD a = GetFileAttributesW(file.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return ReadResult::Missing;
  // Told apart before opening, since CreateFileW without backup semantics refuses a folder and the
  // result would be Failed.
  if (a & FILE_ATTRIBUTE_DIRECTORY) return ReadResult::Folder;
  // Sharing everything lets the open succeed while another program has the file open for writing,
  // and lets others rename or delete it during the read.
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ReadResult::Failed;
  // A device or a pipe under a file's name is looked at, never read.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return ReadResult::NotPlain;
  }
  LARGE_INTEGER size;
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0)
    out.reserve(std::min(static_cast<size_t>(size.QuadPart), cap));
  uint8_t chunk[65536];
  for (;;) {
    // One byte past the cap tells whether the file holds more.
    const DWORD want = static_cast<DWORD>(std::min(sizeof chunk, cap + 1 - out.size()));
    DWORD n = 0;
    if (!ReadFile(h, chunk, want, &n, nullptr)) {
      CloseHandle(h);
      out.clear();
      return ReadResult::Failed;
    }
    // A successful read of zero bytes is the end of the file.
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
    // With a cap of 65536 the first read asks for a full chunk and the second for 1 byte; if that
    // byte comes, the size is 65537, `more` is set and the extra byte is dropped.
    if (out.size() > cap) {
      more = true;
      out.resize(cap);
      break;
    }
  }
  CloseHandle(h);
  return ReadResult::Read;
}

bool CreateTemp(const fs::path& folder, const std::string& prefix, const fs::path&, TempFile& out) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // One generator for each thread, so no lock is needed; the process id keeps two processes apart
  // even if their random devices gave the same number.
  static thread_local std::mt19937 gen{std::random_device{}() ^ GetCurrentProcessId()};
  // sizeof counts the closing zero and the upper bound is included: 63 - 2 = 61, the index of the
  // last of 62 characters.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int k = 0; k < 6; ++k) name.push_back(kChars[pick(gen)]);
    const fs::path path = folder / FromUtf8(name);
    // CREATE_NEW fails on a name already there, so an existing file is never opened or emptied.
    // Share mode 0 keeps others out until the handle is closed, which must happen before Replace
    // can move the file.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      out.handle = reinterpret_cast<intptr_t>(h);
      out.path = path;
      return true;
    }
    // Only a name clash is worth another try; an error such as a missing folder would come back
    // each time.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool Write(TempFile& file, const uint8_t* data, size_t size) {
  HANDLE h = reinterpret_cast<HANDLE>(file.handle);
  size_t off = 0;
  while (off < size) {
    // WriteFile takes a 32-bit count, so large data goes in pieces of at most 1 GiB; 2.5 GiB takes
    // at least three calls.
    const DWORD want = static_cast<DWORD>(std::min<size_t>(size - off, 1u << 30));
    DWORD n = 0;
    // A call that writes nothing counts as a failure, or the loop would never end.
    if (!WriteFile(h, data + off, want, &n, nullptr) || n == 0) return false;
    off += n;
  }
  return true;
}

bool SyncAndClose(TempFile& file) {
  if (file.handle == -1) return false;
  HANDLE h = reinterpret_cast<HANDLE>(file.handle);
  // The handle is closed whether or not the flush worked; either failure makes the result false,
  // and the caller should then not put the file in the target's place.
  bool ok = FlushFileBuffers(h) != 0;
  if (!CloseHandle(h)) ok = false;
  file.handle = -1;
  return ok;
}

void Abandon(TempFile& file) {
  if (file.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
}

bool Replace(const fs::path& temp, const fs::path& target) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists. Copying is not
  // allowed for, so a move to another volume fails rather than turning into a slow copy.
  return MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void Remove(const fs::path& path) { DeleteFileW(path.c_str()); }

LinkResult HardLink(const fs::path& from, const fs::path& to) {
  // The new name comes first here, the reverse of link on Linux.
  if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr)) return LinkResult::Made;
  const DWORD e = GetLastError();
  return e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS ? LinkResult::Taken : LinkResult::Refused;
}

bool MakeFolder(const fs::path& path) {
  // Makes the last folder of the path only; a missing parent gives another error and false.
  return CreateDirectoryW(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace filesys
#endif
