// tolvaro-sampledata [folder]: writes the placeholder data folder and the
// window icon into folder (default: the folder of this executable).
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "tools/sampledata/sampledata.h"

int main(int argc, char** argv) {
  std::filesystem::path folder;
  if (argc > 1) {
    folder = argv[1];
  } else {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    folder = ec ? std::filesystem::current_path() : self.parent_path();
  }
  if (!write_sample_data(folder)) return 1;
  std::printf("sample data written to %s\n", (folder / "data").string().c_str());
  return 0;
}
