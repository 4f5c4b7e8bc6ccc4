/*
 * Runs the area writers in a fixed order on the data folder, then writes the icon beside it, and
 * stops at the first failure. Files finished before that stay on disk. Both write_bytes overloads,
 * for binary and for text, end in one routine that makes the parent folders and replaces the file.
 */
#include "tools/sampledata/sampledata.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

bool write_raw(const std::filesystem::path& file, const char* data, size_t size) {
  std::error_code ec;
  // An existing folder is no error but makes the call return false, so the error code is tested
  // instead.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    std::printf("sampledata: cannot create %s: %s\n", file.parent_path().string().c_str(), ec.message().c_str());
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so the one test below catches a failed open, write or flush.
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
  // One writer an area; each stops the run with its own line on failure.
  bool (*const writers[])(const std::filesystem::path&) = {
      write_texts, write_levels, write_stones, write_fonts, write_pictures, write_map,
      write_story, write_minigames, write_splash, write_menu, write_match3,
      write_game_hud, write_backgrounds, write_ball, write_tent,
      write_sounds, write_music,
  };
  for (auto* write : writers)
    if (!write(data)) return false;
  return write_icon(program_folder);
}
