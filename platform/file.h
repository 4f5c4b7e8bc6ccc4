// Files and streams; every path goes through the one path layer here.
#pragma once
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
// The platform's folder separator, for building folder texts.
Text PathSeparator();

TStream OpenFileRead(const Text& path);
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
// Whole file as bytes (decoders); false when it cannot be read.
bool ReadFileBytes(const Text& path, std::vector<uint8_t>& out);

void Print(const Text& line);
void Print(const char* line);
// While set, the lines the calling thread prints are kept in *lines instead
// (start-up work on a worker thread; its caller prints them in order later).
void HoldPrints(std::vector<std::string>* lines);
