// Other programs and this process's own environment: what the tools and the
// tests ask of the system beyond the game's services. One form a system
// (process_linux.cpp, process_windows.cpp).
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Sets an environment variable of this process, or removes it (value null).
void SetEnvironment(const char* name, const char* value);
// This program's own file.
std::filesystem::path ExecutablePath();
// The user this process runs as: the numeric id (Linux), the name (Windows).
std::string UserId();
// Whether a death test's status means an end by this signal (Windows has no
// signals: raise() ends the program with exit code 3).
bool EndedBySignal(int status, int signal);
// A new empty folder in the system's temporary folder, named prefix + a few
// characters; empty when none could be made.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// A program started with its standard output going into a pipe.
struct ChildProcess {
  intptr_t process = -1;
  intptr_t output = -1;  // read end of the pipe
};
// Starts `program` with `args` (after its own name); false when it could not start.
bool StartProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                  ChildProcess& child);
// Waits up to `limit`; true with its exit code once it has ended (a program
// ended by a signal gives 128 + the signal).
bool WaitProcess(ChildProcess& child, std::chrono::milliseconds limit, int& exit_code);
// Ends it at once and waits for it.
void KillProcess(ChildProcess& child);
// The rest of its standard output, until the program closes it.
std::string ReadProcessOutput(ChildProcess& child);
// Starts the program, waits up to `limit` and ends it when it still runs;
// true (with its exit code) when it ended by itself. `output` gets what it
// wrote to standard output. False at once when it could not start.
bool RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                std::chrono::milliseconds limit, int& exit_code, std::string& output);

// An exclusive lock between processes on a file (created when missing),
// held until destroyed.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& file);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return handle_ != -1; }

 private:
  intptr_t handle_ = -1;
};

// Sends this process's standard output (file descriptor 1) into a file until
// RestoreStdout; the value returned is for RestoreStdout (-1: not redirected).
int RedirectStdout(const std::filesystem::path& file);
void RestoreStdout(int saved);
