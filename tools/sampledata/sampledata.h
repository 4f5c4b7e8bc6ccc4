// Writes a complete placeholder data folder (pictures, fonts, sounds, music,
// text tables, level files) and the window icon, so the game runs and the
// tests have files to read without the shipped assets.
#pragma once
#include <filesystem>

// Writes program_folder/"data"/... and program_folder/"icon32.ico".
// Returns false on failure after printing why. The same bytes every run.
bool write_sample_data(const std::filesystem::path& program_folder);
