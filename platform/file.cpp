#include "platform/file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/filesys.h"

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Program folder

static std::mutex g_path_mutex;  // the audio thread may open music files
static fs::path g_program_folder;
static bool g_program_folder_set = false;

// An empty folder clears the flag, so the next lookup works out the executable's folder again.
void SetProgramFolder(const fs::path& folder) {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  g_program_folder = folder;
  g_program_folder_set = !folder.empty();
}

static fs::path ProgramFolderLocked() {
  if (!g_program_folder_set) {
    g_program_folder = filesys::ExecutableFolder();
    g_program_folder_set = true;
  }
  return g_program_folder;
}

fs::path ProgramFolder() {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  return ProgramFolderLocked();
}

Text PathSeparator() {
#ifdef _WIN32
  return U"\\";
#else
  return U"/";
#endif
}

// ---------------------------------------------------------------------------
// Case-insensitive path resolution with cached directory listings

// Same capitals as Upper(): ASCII and Latin-1 letters.
static char32_t FoldChar(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  // 0xE9 becomes 0xC9. 0xF7 is the division sign, not a letter, so it stays.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  // The capital of this letter lies outside Latin-1; subtracting 32 would give 0xDF, a different
  // letter.
  if (c == 0xFF) return 0x178;
  return c;
}

// Valid here means that decoding and encoding again gives back the same bytes.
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

bool filesys::RecentAt(const FolderStamp& stamp, int64_t now_sec, int64_t now_nsec) {
  if (stamp.changed_nsec == 0) return now_sec <= stamp.changed_sec + 2;
  const int64_t since_ms = (now_sec - stamp.changed_sec) * 1000 + (now_nsec - stamp.changed_nsec) / 1000000;
  return since_ms < 100;
}

struct DirListing {
  filesys::FolderStamp stamp;
  // Stays false when the folder exists but cannot be opened; entries is then empty.
  bool readable = false;
  // Listed so soon after the folder's last change (filesys::Recent) that a
  // change in the same timestamp tick would not show: list again next time.
  bool racy = true;
  std::vector<std::pair<std::string, Text>> entries;  // name on disk, folded name
};

// Never destroyed, like the temp list below: paths may be resolved while the process ends.
static auto& g_dir_cache = *new std::unordered_map<fs::path::string_type, DirListing>;

static const DirListing* Listing(const fs::path& dir) {
  filesys::FolderStamp stamp;
  if (!filesys::StampOf(dir, stamp)) {
    g_dir_cache.erase(dir.native());
    return nullptr;
  }
  auto it = g_dir_cache.find(dir.native());
  if (it != g_dir_cache.end()) {
    const DirListing& l = it->second;
    if (l.stamp == stamp && !l.racy) return &l;
  }
  if (g_dir_cache.size() > 512) g_dir_cache.clear();
  DirListing l;
  l.stamp = stamp;
  l.racy = filesys::Recent(stamp);
  std::vector<std::string> names;
  if (filesys::List(dir, names)) {
    l.readable = true;
    for (std::string& name : names) {
      Text folded = Fold(DiskNameToText(name));
      l.entries.emplace_back(std::move(name), std::move(folded));
    }
    // Sorted, so that of several names differing only in case the same one always wins.
    std::sort(l.entries.begin(), l.entries.end());
  }
  return &(g_dir_cache[dir.native()] = std::move(l));
}

static void ForgetListing(const fs::path& dir) {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  g_dir_cache.erase(dir.native());
}

static bool IsSeparator(char32_t c) { return c == U'\\' || c == U'/'; }

fs::path ResolvePath(const Text& path) {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  size_t i = 0;
  fs::path base;
  // A drive ("C:") starts from its root (on Linux the root); so does a
  // leading separator.
  if (path.size() >= 2 && path[1] == U':' &&
      ((path[0] >= U'A' && path[0] <= U'Z') || (path[0] >= U'a' && path[0] <= U'z'))) {
    i = 2;
    base = filesys::DriveRoot(static_cast<char>(path[0]));
  } else if (!path.empty() && IsSeparator(path[0])) {
    base = filesys::SeparatorRoot(ProgramFolderLocked());
  } else {
    base = ProgramFolderLocked();
  }
  // Components below the base, each with whether it was found on disk; once one
  // is missing, the rest are taken as given.
  std::vector<std::pair<std::string, bool>> parts;
  auto current = [&] {
    fs::path p = base;
    for (const auto& part : parts) p /= filesys::FromUtf8(part.first);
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
      const DirListing* l = Listing(current());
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
static std::vector<fs::path>& g_open_temps = *new std::vector<fs::path>;

static void ForgetTemp(const fs::path& temp) {
  std::lock_guard<std::mutex> lock(g_path_mutex);
  g_open_temps.erase(std::remove(g_open_temps.begin(), g_open_temps.end(), temp), g_open_temps.end());
}

// A write cut short by a crash leaves its temporary file; the next good save of
// the same file clears it away.
static void RemoveStaleTemps(const fs::path& target) {
  // Built piecewise: GCC 12 warns falsely (-Wrestrict) on "." + string.
  std::string prefix = ".";
  prefix += filesys::ToUtf8(target.filename());
  prefix += ".";
  const fs::path dir = target.parent_path();
  std::vector<fs::path> stale;
  {
    std::lock_guard<std::mutex> lock(g_path_mutex);
    const DirListing* l = Listing(dir);
    if (!l) return;
    for (const auto& e : l->entries) {
      if (e.first.size() != prefix.size() + 6 || e.first.compare(0, prefix.size(), prefix) != 0) continue;
      const fs::path full = dir / filesys::FromUtf8(e.first);
      if (std::find(g_open_temps.begin(), g_open_temps.end(), full) == g_open_temps.end())
        stale.push_back(full);
    }
  }
  for (const fs::path& f : stale) filesys::Remove(f);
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
  filesys::TempFile temp;
  fs::path target_path;
  std::vector<uint8_t> buffer;
  // Counts bytes accepted by Put, including those still in the buffer.
  size_t written = 0;

  ~PlatformStream() {
    // Dropped without CloseStream: the old file stays as it was.
    if (writing && temp.handle != -1) {
      filesys::Abandon(temp);
      filesys::Remove(temp.path);
    }
    if (writing) ForgetTemp(temp.path);
  }

  void Flush() {
    if (temp.handle == -1 || buffer.empty()) return;
    if (!filesys::Write(temp, buffer.data(), buffer.size())) error = true;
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
static bool ReadWholeFile(const fs::path& path, size_t cap, std::vector<uint8_t>& out) {
  bool more = false;
  switch (filesys::ReadUpTo(path, cap, out, more)) {
    case filesys::ReadResult::Read:
      break;
    case filesys::ReadResult::NotPlain:
      Print(FromUtf8(filesys::ToUtf8(path) + " is not a plain file, not read"));
      return false;
    case filesys::ReadResult::Missing:
    case filesys::ReadResult::Folder:
    case filesys::ReadResult::Failed:
      return false;
  }
  if (more)
    Print(FromUtf8(filesys::ToUtf8(path) + " holds more than " + std::to_string(cap) + " bytes; only those are read"));
  return true;
}

TStream OpenFileRead(const Text& path, size_t max_bytes) {
  auto s = std::make_shared<PlatformStream>();
  const fs::path resolved = ResolvePath(path);
  if (!ReadWholeFile(resolved, max_bytes ? max_bytes : CapOfKind(filesys::ToUtf8(resolved)), s->data)) return nullptr;
  return s;
}

TStream OpenFileWrite(const Text& path) {
  const fs::path target = ResolvePath(path);
  if (filesys::KindOf(target) == filesys::Kind::Folder) return nullptr;
  const fs::path parent = target.parent_path();
  if (filesys::KindOf(parent) != filesys::Kind::Folder) return nullptr;

  std::string temp_prefix = ".";
  temp_prefix += filesys::ToUtf8(target.filename());
  temp_prefix += ".";
  filesys::TempFile temp;
  if (!filesys::CreateTemp(parent, temp_prefix, target, temp)) return nullptr;

  auto s = std::make_shared<PlatformStream>();
  s->writing = true;
  s->temp = temp;
  s->target_path = target;
  {
    std::lock_guard<std::mutex> lock(g_path_mutex);
    g_open_temps.push_back(s->temp.path);
  }
  return s;
}

void CloseStream(TStream& stream) {
  if (!stream) return;
  PlatformStream& s = *stream;
  if (s.writing && !s.closed && s.temp.handle != -1) {
    s.Flush();
    if (s.error) filesys::Abandon(s.temp);
    else if (!filesys::SyncAndClose(s.temp)) s.error = true;
    if (!s.error && !filesys::Replace(s.temp.path, s.target_path)) s.error = true;
    ForgetTemp(s.temp.path);
    if (s.error) {
      filesys::Remove(s.temp.path);
      Print(FromUtf8("error writing " + filesys::ToUtf8(s.target_path) + ": the old file is kept"));
    } else {
      // The rename is atomic: after a crash the folder holds the old file or the
      // new one, both whole (the data was synced before the rename).
      ForgetListing(s.target_path.parent_path());
      RemoveStaleTemps(s.target_path);
    }
  }
  s.closed = true;
  s.data.clear();
  s.data.shrink_to_fit();
  s.pos = 0;
  stream = nullptr;
}

// Null, writing and closed streams count as ended, so a read loop on them stops at once.
int Eof(const TStream& stream) {
  if (!stream || stream->writing || stream->closed) return 1;
  return stream->pos >= stream->data.size() ? 1 : 0;
}

int StreamError(const TStream& stream) {
  if (!stream) return 1;
  return stream->error ? 1 : 0;
}

// A line ends at a newline or a zero byte, and carriage returns are dropped wherever they stand.
// Each byte becomes one character. An empty line and the end of data both give an empty text, and
// no error is set, so ask Eof to tell them apart.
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

// Only the low 8 bits of each character are written. The CR LF ending reads back cleanly, as
// ReadLine drops the CR.
void WriteLine(const TStream& stream, const Text& text) {
  if (!stream) return;
  for (char32_t c : text) stream->Put(static_cast<uint8_t>(c & 0xFF));
  stream->Put('\r');
  stream->Put('\n');
}

// Low byte first: 01 02 00 00 gives 1 + 512 = 513. With fewer than four bytes left it jumps to the
// end and returns 0, which only StreamError tells from a stored 0.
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
  // Cut to what is left before reserving, so an absurd length read from a damaged file cannot
  // cause a huge allocation.
  if (n > s.Left()) {
    s.error = true;
    n = s.Left();
  }
  out.reserve(n);
  for (size_t k = 0; k < n; ++k) out.push_back(s.data[s.pos + k]);
  s.pos += n;
  return out;
}

// Writes neither length nor terminator; the reader must know the length to pass to ReadString.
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
  return filesys::KindOf(ResolvePath(path)) == filesys::Kind::Folder ? 1 : 0;
}

int CreateDir(const Text& path, int recurse) {
  const fs::path target = ResolvePath(path);
  std::vector<fs::path> missing;
  fs::path p = target;
  while (!p.empty()) {
    const filesys::Kind kind = filesys::KindOf(p);
    if (kind != filesys::Kind::None) {
      if (kind != filesys::Kind::Folder) return 0;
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
    if (!filesys::MakeFolder(*it)) return 0;
    ForgetListing(it->parent_path());
  }
  return ReadDir(path);
}

// Copies of one save file kept aside at most; past them the file is left in place.
constexpr int kKeptAsideCopies = 99;

Text KeepAside(const Text& path) {
  const fs::path from = ResolvePath(path);
  const filesys::Kind kind = filesys::KindOfLink(from);
  if (kind == filesys::Kind::None || kind == filesys::Kind::Folder) return Text();
  for (int n = 1; n <= kKeptAsideCopies; ++n) {
    fs::path to = from;
    to += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
    // A second name first, then the old one goes: a copy kept aside before
    // is never replaced.
    const filesys::LinkResult linked = filesys::HardLink(from, to);
    if (linked == filesys::LinkResult::Made) {
      filesys::Remove(from);
    } else if (linked == filesys::LinkResult::Taken) {
      continue;
    } else {
      // No hard links here (or not for this file): a rename, to a name that
      // is free.
      if (filesys::KindOfLink(to) != filesys::Kind::None) continue;
      if (!filesys::Replace(from, to)) return Text();
    }
    ForgetListing(from.parent_path());
    return FromUtf8(filesys::ToUtf8(to));
  }
  return Text();
}

int FileExists(const Text& path) {
  return filesys::KindOf(ResolvePath(path)) == filesys::Kind::File ? 1 : 0;
}

bool ReadFileBytes(const Text& path, std::vector<uint8_t>& out, size_t max_bytes) {
  const fs::path resolved = ResolvePath(path);
  return ReadWholeFile(resolved, max_bytes ? max_bytes : CapOfKind(filesys::ToUtf8(resolved)), out);
}

// ---------------------------------------------------------------------------
// Standard output

namespace {
// One pointer per thread, so holding lines on a worker leaves other threads printing. The vector
// belongs to the caller and must outlive the hold, which ends with HoldPrints(nullptr).
thread_local std::vector<std::string>* g_held_prints = nullptr;
}

void HoldPrints(std::vector<std::string>* lines) { g_held_prints = lines; }

// Null prints as an empty line. Flushing each line gets it out even if the process dies soon
// after.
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
