#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Program folder

static std::mutex g_path_mutex;  // the audio thread may open music files
static fs::path g_program_folder;
static bool g_program_folder_set = false;

static fs::path ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) return exe.parent_path();
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("/") : cwd;
}

void SetProgramFolder(const fs::path& folder) {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  g_program_folder = folder;
  g_program_folder_set = !folder.empty();
}

static fs::path ProgramFolderLocked() {
  if (!g_program_folder_set) {
    g_program_folder = ExecutableFolder();
    g_program_folder_set = true;
  }
  return g_program_folder;
}

fs::path ProgramFolder() {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  return ProgramFolderLocked();
}

Text PathSeparator() { return U"/"; }

// ---------------------------------------------------------------------------
// Case-insensitive path resolution with cached directory listings

// Same capitals as Upper(): ASCII and Latin-1 letters.
static char32_t FoldChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  return c;
}

static bool ValidUtf8(const std::string& s) {
  return ToUtf8(FromUtf8(s)) == s;
}

// Names on disk are usually UTF-8; anything else is read as Latin-1 bytes.
static Text DiskNameToText(const std::string& name) {
  return ValidUtf8(name) ? FromUtf8(name) : FromLatin1(name);
}

static Text Fold(const Text& t) {
  Text out(t);
  for (char32_t& c : out) c = FoldChar(c);
  return out;
}

struct DirListing {
  struct timespec mtime{};
  dev_t dev = 0;
  ino_t ino = 0;
  bool readable = false;
  // Listed within a second or so of the folder's last change: a change made in
  // the same timestamp tick would not show in the mtime, so list again next time.
  bool racy = true;
  std::vector<std::pair<std::string, Text>> entries;  // name on disk, folded name
};

// Never destroyed, like the temp list below: paths may be resolved while the process ends.
static auto& g_dir_cache = *new std::unordered_map<std::string, DirListing>;

static const DirListing* Listing(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    g_dir_cache.erase(dir);
    return nullptr;
  }
  auto it = g_dir_cache.find(dir);
  if (it != g_dir_cache.end()) {
    const DirListing& l = it->second;
    if (l.dev == st.st_dev && l.ino == st.st_ino && l.mtime.tv_sec == st.st_mtim.tv_sec &&
        l.mtime.tv_nsec == st.st_mtim.tv_nsec && !l.racy)
      return &l;
  }
  if (g_dir_cache.size() > 512) g_dir_cache.clear();
  DirListing l;
  l.mtime = st.st_mtim;
  l.dev = st.st_dev;
  l.ino = st.st_ino;
  struct timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  l.racy = now.tv_sec <= st.st_mtim.tv_sec + 1;
  if (DIR* d = opendir(dir.c_str())) {
    l.readable = true;
    while (struct dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      l.entries.emplace_back(name, Fold(DiskNameToText(name)));
    }
    closedir(d);
    // Sorted, so that of several names differing only in case the same one always wins.
    std::sort(l.entries.begin(), l.entries.end());
  }
  return &(g_dir_cache[dir] = std::move(l));
}

static void ForgetListing(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  g_dir_cache.erase(dir.string());
}

static bool IsSeparator(char32_t c) { return c == U'\\' || c == U'/'; }

fs::path ResolvePath(const Text& path) {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  size_t i = 0;
  fs::path base;
  // "C:" is tolerated and means the root; so does a leading separator.
  if (path.size() >= 2 && path[1] == U':' &&
      ((path[0] >= U'A' && path[0] <= U'Z') || (path[0] >= U'a' && path[0] <= U'z'))) {
    i = 2;
    base = "/";
  } else if (!path.empty() && IsSeparator(path[0])) {
    base = "/";
  } else {
    base = ProgramFolderLocked();
  }
  // Components below the base, each with whether it was found on disk; once one
  // is missing, the rest are taken as given.
  std::vector<std::pair<std::string, bool>> parts;
  auto current = [&] {
    fs::path p = base;
    for (const auto& part : parts) p /= part.first;
    return p;
  };
  while (i <= path.size()) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    const Text comp = path.substr(i, j - i);
    i = j + 1;
    if (comp.empty() || comp == U".") continue;
    if (comp == U"..") {
      if (!parts.empty()) parts.pop_back();
      else if (base.has_relative_path()) base = base.parent_path();
      continue;
    }
    const std::string wanted = ToUtf8(comp);
    const bool on_disk = parts.empty() || parts.back().second;
    const std::string* match = nullptr;
    if (on_disk) {
      const DirListing* l = Listing(current().string());
      if (l && l->readable) {
        for (const auto& e : l->entries)
          if (e.first == wanted) { match = &e.first; break; }
        if (!match) {
          const Text folded = Fold(comp);
          for (const auto& e : l->entries)
            if (e.second == folded) { match = &e.first; break; }
        }
      }
    }
    if (match) parts.emplace_back(*match, true);
    else parts.emplace_back(wanted, false);
  }
  return current();
}

int PathStaysInside(const Text& path) {
  if (path.empty() || IsSeparator(path[0])) return 0;
  if (path.size() >= 2 && path[1] == U':') return 0;  // a drive
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    const Text comp = path.substr(i, j - i);
    i = j + 1;
    // Two dots or more and nothing but blanks besides: a folder up (Windows
    // drops the dots and blanks at the end of a name).
    int dots = 0;
    bool others = false;
    for (char32_t c : comp) {
      if (c == U'.') ++dots;
      else if (c != U' ') others = true;
    }
    if (dots >= 2 && !others) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Streams

// Temporary files of writes still open in this process.
// Never destroyed: a stream may still be dropped while the process ends.
static std::vector<std::string>& g_open_temps = *new std::vector<std::string>;

static void ForgetTemp(const std::string& temp) {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  g_open_temps.erase(std::remove(g_open_temps.begin(), g_open_temps.end(), temp), g_open_temps.end());
}

// A write cut short by a crash leaves its temporary file; the next good save of
// the same file clears it away.
static void RemoveStaleTemps(const fs::path& target) {
  // Built piecewise: GCC 12 warns falsely (-Wrestrict) on "." + string.
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".";
  const fs::path dir = target.parent_path();
  std::vector<std::string> stale;
  {
    std::lock_guard<std::mutex> lock(g_path_mutex);
    const DirListing* l = Listing(dir.string());
    if (!l) return;
    for (const auto& e : l->entries) {
      if (e.first.size() != prefix.size() + 6 || e.first.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string full = (dir / e.first).string();
      if (std::find(g_open_temps.begin(), g_open_temps.end(), full) == g_open_temps.end())
        stale.push_back(full);
    }
  }
  for (const std::string& f : stale) unlink(f.c_str());
  if (!stale.empty()) ForgetListing(dir);
}

struct PlatformStream {
  bool writing = false;
  bool error = false;
  bool closed = false;
  // reading
  std::vector<uint8_t> data;
  size_t pos = 0;
  // writing
  int fd = -1;
  std::string temp_path;
  std::string target_path;
  std::vector<uint8_t> buffer;
  size_t written = 0;

  ~PlatformStream() {
    // Dropped without CloseStream: the old file stays as it was.
    if (writing && fd >= 0) {
      close(fd);
      unlink(temp_path.c_str());
    }
    if (writing) ForgetTemp(temp_path);
  }

  void Flush() {
    if (fd < 0 || buffer.empty()) return;
    size_t off = 0;
    while (off < buffer.size()) {
      ssize_t n = write(fd, buffer.data() + off, buffer.size() - off);
      if (n < 0) {
        if (errno == EINTR) continue;
        error = true;
        break;
      }
      off += static_cast<size_t>(n);
    }
    buffer.clear();
  }

  void Put(uint8_t b) {
    if (!writing || closed) {
      error = true;
      return;
    }
    buffer.push_back(b);
    ++written;
    if (buffer.size() >= 65536) Flush();
  }

  // Reading: how many bytes are left.
  size_t Left() const { return writing ? 0 : data.size() - pos; }
};

// The most a data file of a kind can hold, told by the name's ending, for
// the readers that name no size of their own (the picture, sound and icon
// decoders).
static size_t CapOfKind(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  std::string ending = dot == std::string::npos || path.find('/', dot) != std::string::npos ? "" : path.substr(dot);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == ".ico") return READ_CAP_ICON;
  if (ending == ".ogg" || ending == ".wav") return READ_CAP_SOUND;
  return READ_CAP_PICTURE;
}

// Reads a plain file, at most `cap` bytes of it. Anything else (a folder, a
// device, a pipe) is refused without waiting on it, and a longer file is cut
// at the cap: no file can make a reader read without end. Both say so in a
// line; a missing file says nothing (its reader does).
static bool ReadWholeFile(const std::string& path, size_t cap, std::vector<uint8_t>& out) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st{};
  const bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    const bool folder = known && S_ISDIR(st.st_mode);
    close(fd);
    if (!folder) Print(FromUtf8(path + " is not a plain file, not read"));
    return false;
  }
  if (st.st_size > 0) out.reserve(std::min(static_cast<size_t>(st.st_size), cap));
  uint8_t chunk[65536];
  bool more = false;
  for (;;) {
    // One byte past the cap tells whether the file holds more.
    const size_t want = std::min(sizeof chunk, cap + 1 - out.size());
    ssize_t n = read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      out.clear();
      return false;
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
    if (out.size() > cap) {
      more = true;
      out.resize(cap);
      break;
    }
  }
  close(fd);
  if (more) Print(FromUtf8(path + " holds more than " + std::to_string(cap) + " bytes; only those are read"));
  return true;
}

TStream OpenFileRead(const Text& path, size_t max_bytes) {
  auto s = std::make_shared<PlatformStream>();
  const std::string resolved = ResolvePath(path).string();
  if (!ReadWholeFile(resolved, max_bytes ? max_bytes : CapOfKind(resolved), s->data)) return nullptr;
  return s;
}

static mode_t NewFileMode() {
  static mode_t mode = [] {
    mode_t mask = umask(022);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

TStream OpenFileWrite(const Text& path) {
  const fs::path target = ResolvePath(path);
  const std::string target_s = target.string();
  struct stat st;
  const bool exists = stat(target_s.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return nullptr;
  const fs::path parent = target.parent_path();
  struct stat pst;
  if (stat(parent.c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode)) return nullptr;

  std::string temp_name = ".";
  temp_name += target.filename().string();
  temp_name += ".XXXXXX";
  std::string tmpl = (parent / temp_name).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Keep the permissions the replaced file had.
  fchmod(fd, exists ? (st.st_mode & 07777) : NewFileMode());

  auto s = std::make_shared<PlatformStream>();
  s->writing = true;
  s->fd = fd;
  s->temp_path = buf.data();
  s->target_path = target_s;
  {
    std::lock_guard<std::mutex> lock(g_path_mutex);
    g_open_temps.push_back(s->temp_path);
  }
  return s;
}

void CloseStream(TStream& stream) {
  if (!stream) return;
  PlatformStream& s = *stream;
  if (s.writing && !s.closed && s.fd >= 0) {
    s.Flush();
    if (!s.error && fsync(s.fd) != 0) s.error = true;
    if (close(s.fd) != 0) s.error = true;
    s.fd = -1;
    if (!s.error && rename(s.temp_path.c_str(), s.target_path.c_str()) != 0) s.error = true;
    ForgetTemp(s.temp_path);
    if (s.error) {
      unlink(s.temp_path.c_str());
      Print(FromUtf8("error writing " + s.target_path + ": the old file is kept"));
    } else {
      // The rename is atomic: after a crash the folder holds the old file or the
      // new one, both whole (the data was synced before the rename).
      const fs::path parent = fs::path(s.target_path).parent_path();
      ForgetListing(parent);
      RemoveStaleTemps(fs::path(s.target_path));
    }
  }
  s.closed = true;
  s.data.clear();
  s.data.shrink_to_fit();
  s.pos = 0;
  stream = nullptr;
}

int Eof(const TStream& stream) {
  if (!stream || stream->writing || stream->closed) return 1;
  return stream->pos >= stream->data.size() ? 1 : 0;
}

int StreamError(const TStream& stream) {
  if (!stream) return 1;
  return stream->error ? 1 : 0;
}

Text ReadLine(const TStream& stream) {
  Text out;
  if (!stream || stream->writing) return out;
  PlatformStream& s = *stream;
  while (s.pos < s.data.size()) {
    const uint8_t b = s.data[s.pos++];
    if (b == '\n' || b == 0) break;
    if (b == '\r') continue;
    out.push_back(b);
  }
  return out;
}

void WriteLine(const TStream& stream, const Text& text) {
  if (!stream) return;
  for (char32_t c : text) stream->Put(static_cast<uint8_t>(c & 0xFF));
  stream->Put('\r');
  stream->Put('\n');
}

int ReadInt(const TStream& stream) {
  if (!stream) return 0;
  PlatformStream& s = *stream;
  if (s.Left() < 4) {
    s.error = true;
    s.pos = s.data.size();
    return 0;
  }
  const uint32_t v = static_cast<uint32_t>(s.data[s.pos]) |
                     (static_cast<uint32_t>(s.data[s.pos + 1]) << 8) |
                     (static_cast<uint32_t>(s.data[s.pos + 2]) << 16) |
                     (static_cast<uint32_t>(s.data[s.pos + 3]) << 24);
  s.pos += 4;
  return static_cast<int>(v);
}

void WriteInt(const TStream& stream, int value) {
  if (!stream) return;
  const uint32_t v = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) stream->Put(static_cast<uint8_t>((v >> (8 * k)) & 0xFF));
}

int ReadByte(const TStream& stream) {
  if (!stream) return 0;
  PlatformStream& s = *stream;
  if (s.Left() < 1) {
    s.error = true;
    return 0;
  }
  return s.data[s.pos++];
}

void WriteByte(const TStream& stream, int value) {
  if (stream) stream->Put(static_cast<uint8_t>(value & 0xFF));
}

Text ReadString(const TStream& stream, int length) {
  Text out;
  if (!stream || length <= 0) return out;
  PlatformStream& s = *stream;
  size_t n = static_cast<size_t>(length);
  if (n > s.Left()) {
    s.error = true;
    n = s.Left();
  }
  out.reserve(n);
  for (size_t k = 0; k < n; ++k) out.push_back(s.data[s.pos + k]);
  s.pos += n;
  return out;
}

void WriteString(const TStream& stream, const Text& text) {
  if (!stream) return;
  for (char32_t c : text) stream->Put(static_cast<uint8_t>(c & 0xFF));
}

int StreamSize(const TStream& stream) {
  if (!stream) return 0;
  const size_t n = stream->writing ? stream->written : stream->data.size();
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// Folders and whole files

int ReadDir(const Text& path) {
  struct stat st;
  return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int CreateDir(const Text& path, int recurse) {
  const fs::path target = ResolvePath(path);
  std::vector<fs::path> missing;
  fs::path p = target;
  while (!p.empty()) {
    struct stat st;
    if (stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return 0;
      break;
    }
    missing.push_back(p);
    if (!recurse && missing.size() > 1) return 0;
    const fs::path parent = p.parent_path();
    if (parent == p) break;
    p = parent;
  }
  if (!recurse && missing.size() > 1) return 0;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0777) != 0 && errno != EEXIST) return 0;
    ForgetListing(it->parent_path());
  }
  return ReadDir(path);
}

// Copies of one save file kept aside at most; past them the file is left in place.
constexpr int kKeptAsideCopies = 99;

Text KeepAside(const Text& path) {
  const fs::path from = ResolvePath(path);
  struct stat st;
  if (lstat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return Text();
  for (int n = 1; n <= kKeptAsideCopies; ++n) {
    fs::path to = from;
    to += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
    // A second name first, then the old one goes: a copy kept aside before
    // is never replaced.
    if (link(from.c_str(), to.c_str()) == 0) {
      unlink(from.c_str());
    } else if (errno == EEXIST) {
      continue;
    } else {
      // No hard links here (or not for this file): a rename, to a name that
      // is free.
      struct stat taken;
      if (lstat(to.c_str(), &taken) == 0) continue;
      if (rename(from.c_str(), to.c_str()) != 0) return Text();
    }
    ForgetListing(from.parent_path());
    return FromUtf8(to.string());
  }
  return Text();
}

int FileExists(const Text& path) {
  struct stat st;
  return stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

bool ReadFileBytes(const Text& path, std::vector<uint8_t>& out, size_t max_bytes) {
  const std::string resolved = ResolvePath(path).string();
  return ReadWholeFile(resolved, max_bytes ? max_bytes : CapOfKind(resolved), out);
}

// ---------------------------------------------------------------------------
// Standard output

namespace {
thread_local std::vector<std::string>* g_held_prints = nullptr;
}

void HoldPrints(std::vector<std::string>* lines) { g_held_prints = lines; }

void Print(const char* line) {
  if (g_held_prints) {
    g_held_prints->push_back(line ? line : "");
    return;
  }
  std::fputs(line ? line : "", stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Print(const Text& line) { Print(ToUtf8(line).c_str()); }
