// Files and streams; every path goes through the one path layer here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>
#include "platform/text.h"

struct PlatformStream;
using TStream = std::shared_ptr<PlatformStream>;

// The folder relative paths start from (the executable's folder unless set;
// an empty folder goes back to that).
void SetProgramFolder(const std::filesystem::path& folder);
std::filesystem::path ProgramFolder();
// Mixed "\" and "/", empty components, names matched without regard to case.
std::filesystem::path ResolvePath(const Text& path);
// 1 when a relative path names something inside the folder it is taken from:
// no drive, no leading separator, no component that goes a folder up.
int PathStaysInside(const Text& path);
// The platform's folder separator, for building folder texts.
Text PathSeparator();

// Reading takes plain files only (no folder, device or pipe) and at most
// max_bytes of one, the most a data file of its kind can hold; a longer file
// is cut there. Both say so in a line. Without a size, the kind is told by
// the name's ending: pictures, sounds, icons.
constexpr size_t READ_CAP_PICTURE = size_t{64} << 20;
constexpr size_t READ_CAP_SOUND = size_t{256} << 20;
constexpr size_t READ_CAP_ICON = size_t{1} << 20;
TStream OpenFileRead(const Text& path, size_t max_bytes = 0);
// Writes go to a temporary file renamed over the old one by CloseStream.
TStream OpenFileWrite(const Text& path);
void CloseStream(TStream& stream);
int Eof(const TStream& stream);
// 1 once a read went past the end of the data.
int StreamError(const TStream& stream);
Text ReadLine(const TStream& stream);
void WriteLine(const TStream& stream, const Text& text);
int ReadInt(const TStream& stream);
void WriteInt(const TStream& stream, int value);
int ReadByte(const TStream& stream);
void WriteByte(const TStream& stream, int value);
Text ReadString(const TStream& stream, int length);
void WriteString(const TStream& stream, const Text& text);
int StreamSize(const TStream& stream);
int ReadDir(const Text& path);
int CreateDir(const Text& path, int recurse = 1);
int FileExists(const Text& path);
// A save file its reader could not use goes aside, under its name with
// ".damaged" added (".damaged-2" and on when that is taken), so the next save
// does not destroy what it still holds. Returns the new path, or empty when
// there was no such file or it could not be moved.
Text KeepAside(const Text& path);
// Whole file as bytes (decoders), within the same cap; false when it cannot be read.
bool ReadFileBytes(const Text& path, std::vector<uint8_t>& out, size_t max_bytes = 0);

void Print(const Text& line);
void Print(const char* line);
// While set, the lines the calling thread prints are kept in *lines instead
// (start-up work on a worker thread; its caller prints them in order later).
void HoldPrints(std::vector<std::string>* lines);
