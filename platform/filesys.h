// Inside the platform layer only: the operating system's file calls under
// the file layer, one form a system (filesys_linux.cpp, filesys_windows.cpp).
// Names are UTF-8 texts; on Linux a name on disk that is not UTF-8 is kept as
// its bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace filesys {

namespace fs = std::filesystem;

// A name or relative path in UTF-8 as a path of this system, and back.
fs::path FromUtf8(const std::string& name);
std::string ToUtf8(const fs::path& path);
// The root a path that begins with a drive ("C:") or with a separator starts
// from; relative paths start from `program_folder`.
fs::path DriveRoot(char drive_letter);
fs::path SeparatorRoot(const fs::path& program_folder);

fs::path ExecutableFolder();

// What is at a path: a plain file, a folder, or something else (a device,
// a pipe); KindOfLink does not follow a symbolic link at the end.
enum class Kind { None, File, Folder, Other };
Kind KindOf(const fs::path& path);
Kind KindOfLink(const fs::path& path);

// Tells when a folder's entries may have changed: equal stamps, same entries
// (unless the change fell within the stamp's own tick, see `recent`).
struct FolderStamp {
  uint64_t id[2] = {0, 0};  // which folder
  int64_t changed_sec = 0, changed_nsec = 0;
  bool operator==(const FolderStamp& o) const {
    return id[0] == o.id[0] && id[1] == o.id[1] && changed_sec == o.changed_sec &&
           changed_nsec == o.changed_nsec;
  }
};
// False when the path is not a folder.
bool StampOf(const fs::path& folder, FolderStamp& out);
// True when the folder changed so lately that a further change in the same
// tick of its clock would not show in its stamp: within 100 ms for stamps of
// fine grain, within two seconds for stamps of whole seconds (FAT and older
// file systems).
bool Recent(const FolderStamp& stamp);
// The same for a stamp and the time now, both in seconds and nanoseconds.
bool RecentAt(const FolderStamp& stamp, int64_t now_sec, int64_t now_nsec);
// The names in a folder, without "." and ".."; false when it cannot be read.
bool List(const fs::path& folder, std::vector<std::string>& names);

// Reads a plain file, at most `cap` bytes; `more` when it holds more. Never
// waits on something that is not a plain file.
enum class ReadResult { Read, Missing, Folder, NotPlain, Failed };
ReadResult ReadUpTo(const fs::path& file, size_t cap, std::vector<uint8_t>& out, bool& more);

// A new file beside the target, written and then put in the target's place
// in one step.
struct TempFile {
  intptr_t handle = -1;
  fs::path path;
};
// A new file named folder/prefix + 6 characters; keeps the permissions of
// `like` when that file exists.
bool CreateTemp(const fs::path& folder, const std::string& prefix, const fs::path& like, TempFile& out);
bool Write(TempFile& file, const uint8_t* data, size_t size);
// Writes the data through to the disk and closes; false on any error.
bool SyncAndClose(TempFile& file);
// Closes without caring for the data (the file is about to go).
void Abandon(TempFile& file);
bool Replace(const fs::path& temp, const fs::path& target);
// A second name for a file; Taken when the new name exists, Refused when
// the file system makes no hard links (or not for this file).
enum class LinkResult { Made, Taken, Refused };
LinkResult HardLink(const fs::path& from, const fs::path& to);
void Remove(const fs::path& path);
// One folder; true when it exists afterwards.
bool MakeFolder(const fs::path& path);

}  // namespace filesys
