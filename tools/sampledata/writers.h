// The generator's parts, one a concern; each writes below the data folder
// and prints one line before it returns false.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sampledata {

// Creates the parent folders and writes the bytes.
bool write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
bool write_bytes(const std::filesystem::path& file, const std::string& bytes);

bool write_pictures(const std::filesystem::path& data);
bool write_fonts(const std::filesystem::path& data);
bool write_sounds(const std::filesystem::path& data);
bool write_music(const std::filesystem::path& data);
bool write_texts(const std::filesystem::path& data);
bool write_levels(const std::filesystem::path& data);
bool write_stones(const std::filesystem::path& data);
bool write_map(const std::filesystem::path& data);
bool write_story(const std::filesystem::path& data);
bool write_tent(const std::filesystem::path& data);
bool write_minigames(const std::filesystem::path& data);
bool write_ball(const std::filesystem::path& data);
bool write_splash(const std::filesystem::path& data);
bool write_menu(const std::filesystem::path& data);
bool write_match3(const std::filesystem::path& data);
bool write_game_hud(const std::filesystem::path& data);
bool write_backgrounds(const std::filesystem::path& data);
bool write_icon(const std::filesystem::path& program_folder);

}  // namespace sampledata
