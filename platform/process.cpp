// What both forms of the process services share.
#include "platform/process.h"

// Runs a program to its end or the limit, then drains its pipe, so a killed program's partial
// output is kept while exit_code stays untouched.
bool RunProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                std::chrono::milliseconds limit, int& exit_code, std::string& output) {
  ChildProcess child;
  output.clear();
  if (!StartProcess(program, args, child)) return false;
  const bool ended = WaitProcess(child, limit, exit_code);
  if (!ended) KillProcess(child);
  output = ReadProcessOutput(child);
  return ended;
}
