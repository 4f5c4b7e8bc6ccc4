// Other programs and the environment in their Linux form.
#ifndef _WIN32
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Starts and ends child programs through posix_spawn and a pipe, and covers environment variables,
// temporary folders, file locks and stdout redirection with POSIX calls. A ChildProcess carries
// the pid and the pipe's read end from StartProcess to the calls after it. Waiting or killing
// reaps the pid and reading closes the pipe; each then sets its own field to -1, so a repeated
// call does nothing. Output can therefore still be read after the process is gone.
extern char** environ;

namespace fs = std::filesystem;

void SetEnvironment(const char* name, const char* value) {
  if (value) setenv(name, value, 1);
  else unsetenv(name);
}

fs::path ExecutablePath() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe;
}

std::string UserId() { return std::to_string(getuid()); }

bool EndedBySignal(int status, int signal) { return WIFSIGNALED(status) && WTERMSIG(status) == signal; }

fs::path MakeTempFolder(const std::string& prefix) {
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / (prefix + "XXXXXX")).string();
  // mkdtemp overwrites the six X's in place, so it gets a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? fs::path(buf.data()) : fs::path();
}

bool StartProcess(const fs::path& program, const std::vector<std::string>& args, ChildProcess& child) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  const std::string exe = program.string();
  std::vector<char*> argv{const_cast<char*>(exe.c_str())};
  // The pointers borrow from exe and args, which both outlive the spawn call.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool ok = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&fa);
  // The parent's write end must go, or ReadProcessOutput would never reach end of file.
  close(fds[1]);
  if (!ok) {
    close(fds[0]);
    return false;
  }
  child.process = pid;
  child.output = fds[0];
  return true;
}

static int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program ended by SIGKILL (9) gives 128 + 9 = 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool WaitProcess(ChildProcess& child, std::chrono::milliseconds limit, int& exit_code) {
  if (child.process < 0) return false;
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // WNOHANG returns 0 while the child runs, so this polls every 10 ms; a limit of 0 still checks
    // once.
    const pid_t r = waitpid(static_cast<pid_t>(child.process), &status, WNOHANG);
    if (r == child.process) {
      exit_code = ExitCodeOf(status);
      // Once reaped, the pid may be given to another process, so KillProcess must not see it
      // again.
      child.process = -1;
      return true;
    }
    if (r < 0 || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void KillProcess(ChildProcess& child) {
  if (child.process < 0) return;
  kill(static_cast<pid_t>(child.process), SIGKILL);
  waitpid(static_cast<pid_t>(child.process), nullptr, 0);
  child.process = -1;
}

std::string ReadProcessOutput(ChildProcess& child) {
  std::string s;
  if (child.output < 0) return s;
  char buf[4096];
  ssize_t n;
  // A signal may interrupt the read before any data arrives; only 0 (all write ends closed) or
  // another error ends the loop.
  while ((n = read(static_cast<int>(child.output), buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) s.append(buf, static_cast<size_t>(n));
  close(static_cast<int>(child.output));
  child.output = -1;
  return s;
}

FileLock::FileLock(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // Blocks until the other holder lets go.
  if (flock(fd, LOCK_EX) != 0) {
    close(fd);
    return;
  }
  handle_ = fd;
}

FileLock::~FileLock() {
  if (handle_ < 0) return;
  flock(static_cast<int>(handle_), LOCK_UN);
  close(static_cast<int>(handle_));
}

int RedirectStdout(const fs::path& file) {
  // Text still buffered belongs to the old target, so it leaves before descriptor 1 changes.
  std::fflush(stdout);
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  return saved;
}

void RestoreStdout(int saved) {
  if (saved < 0) return;
  // Flushed while descriptor 1 is still the file, so redirected text does not spill into the
  // restored output.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
}
#endif
