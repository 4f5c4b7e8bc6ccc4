// The file calls in their Linux form.
#ifndef _WIN32
#include "platform/filesys.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace filesys {

fs::path FromUtf8(const std::string& name) { return fs::path(name); }

std::string ToUtf8(const fs::path& path) { return path.string(); }

fs::path DriveRoot(char) { return "/"; }

fs::path SeparatorRoot(const fs::path&) { return "/"; }

fs::path ExecutableFolder() {
  std::error_code ec;
  // The kernel's link to the running program gives its folder whatever the working directory is;
  // that directory, then "/", stands in when the link cannot be read.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) return exe.parent_path();
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("/") : cwd;
}

static Kind KindOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return Kind::Folder;
  return S_ISREG(mode) ? Kind::File : Kind::Other;
}

// Follows links, so a link that points to nothing is None here but Other from KindOfLink.
Kind KindOf(const fs::path& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? KindOfMode(st.st_mode) : Kind::None;
}

Kind KindOfLink(const fs::path& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? KindOfMode(st.st_mode) : Kind::None;
}

bool StampOf(const fs::path& folder, FolderStamp& out) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // Inode numbers repeat between file systems, so it takes the device as well to tell one folder
  // from another.
  out.id[0] = static_cast<uint64_t>(st.st_dev);
  out.id[1] = static_cast<uint64_t>(st.st_ino);
  // Moves when a name in the folder is added, removed or renamed, not when a file in it is
  // rewritten in place.
  out.changed_sec = st.st_mtim.tv_sec;
  out.changed_nsec = st.st_mtim.tv_nsec;
  return true;
}

bool Recent(const FolderStamp& stamp) {
  struct timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return RecentAt(stamp, now.tv_sec, now.tv_nsec);
}

bool List(const fs::path& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* d = opendir(folder.c_str());
  if (!d) return false;
  while (struct dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(d);
  return true;
}

ReadResult ReadUpTo(const fs::path& file, size_t cap, std::vector<uint8_t>& out, bool& more) {
  out.clear();
  more = false;
  // Not blocking: a pipe or a device is looked at, never waited on.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // ENOTDIR means a part of the path is no folder, as in "a.txt/b", so nothing can be there.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
  struct stat st{};
  // Asked of the open descriptor, not of the path, so the answer is about the very file read
  // below.
  const bool known = fstat(fd, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    close(fd);
    return known && S_ISDIR(st.st_mode) ? ReadResult::Folder : ReadResult::NotPlain;
  }
  if (st.st_size > 0) out.reserve(std::min(static_cast<size_t>(st.st_size), cap));
  uint8_t chunk[65536];
  for (;;) {
    // One byte past the cap tells whether the file holds more.
    const size_t want = std::min(sizeof chunk, cap + 1 - out.size());
    ssize_t n = read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      out.clear();
      return ReadResult::Failed;
    }
    if (n == 0) break;
    out.insert(out.end(), chunk, chunk + n);
    // With a cap of 10, a file of 11 bytes is cut to 10 here and sets `more`; one of 10 bytes
    // passes, and the next read, for 1 byte, returns 0.
    if (out.size() > cap) {
      more = true;
      out.resize(cap);
      break;
    }
  }
  close(fd);
  return ReadResult::Read;
}

static mode_t NewFileMode() {
  static mode_t mode = [] {
    // umask can only be read by setting it, so the old mask is put back at once. A mask of 022
    // gives 0666 & ~022 = 0644.
    mode_t mask = umask(022);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

bool CreateTemp(const fs::path& folder, const std::string& prefix, const fs::path& like, TempFile& out) {
  std::string tmpl = (folder / (prefix + "XXXXXX")).string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  // mkostemp writes the chosen characters over the X's, so it needs a writable copy that ends in a
  // zero.
  buf.push_back('\0');
  const int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Keep the permissions the replaced file had.
  struct stat st;
  // mkostemp gives access to the owner only, hence the explicit mode; 07777 drops the file type
  // bits, so 0100644 becomes 0644.
  fchmod(fd, stat(like.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode());
  out.handle = fd;
  out.path = buf.data();
  return true;
}

bool Write(TempFile& file, const uint8_t* data, size_t size) {
  size_t off = 0;
  while (off < size) {
    const ssize_t n = write(static_cast<int>(file.handle), data + off, size - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than asked; the next one goes on from here.
    off += static_cast<size_t>(n);
  }
  return true;
}

bool SyncAndClose(TempFile& file) {
  if (file.handle < 0) return false;
  // Synced before Replace gives the file its final name, or a crash could leave that name on data
  // that never reached the disk.
  bool ok = fsync(static_cast<int>(file.handle)) == 0;
  if (close(static_cast<int>(file.handle)) != 0) ok = false;
  // Cleared after a failure too, so a later Abandon does not close a descriptor number that may be
  // in use again.
  file.handle = -1;
  return ok;
}

void Abandon(TempFile& file) {
  if (file.handle >= 0) close(static_cast<int>(file.handle));
  file.handle = -1;
}

// rename swaps the name in one step but only within one file system, so the temporary file has to
// be on the target's.
bool Replace(const fs::path& temp, const fs::path& target) {
  return rename(temp.c_str(), target.c_str()) == 0;
}

void Remove(const fs::path& path) { unlink(path.c_str()); }

// link never replaces an existing name, so Made means that this call created it.
LinkResult HardLink(const fs::path& from, const fs::path& to) {
  if (link(from.c_str(), to.c_str()) == 0) return LinkResult::Made;
  return errno == EEXIST ? LinkResult::Taken : LinkResult::Refused;
}

bool MakeFolder(const fs::path& path) { return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

}  // namespace filesys
#endif
