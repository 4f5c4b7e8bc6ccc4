#include "tools/sampledata/sampledata.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

bool write_raw(const std::filesystem::path& file, const char* data, size_t size) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    std::printf("sampledata: cannot create %s: %s\n", file.parent_path().string().c_str(), ec.message().c_str());
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    std::printf("sampledata: cannot write %s\n", file.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

bool write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
  return write_raw(file, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  return write_raw(file, bytes.data(), bytes.size());
}

}  // namespace sampledata

bool write_sample_data(const std::filesystem::path& program_folder) {
  using namespace sampledata;
  const std::filesystem::path data = program_folder / "data";
  return write_texts(data) && write_levels(data) && write_fonts(data) && write_pictures(data) && write_map(data) && write_story(data) &&
         write_tent(data) && write_sounds(data) && write_music(data) && write_icon(program_folder) &&
         write_help(data);
}
