// Shared by the fuzz targets: a program folder of their own, where each
// input is written as the file a reader opens, and checks that end the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fuzz {

// The folder every target works in (made on first use, removed at exit);
// relative game paths start here.
const std::filesystem::path& folder();
// The folder as a game path text, ending in the separator.
std::u32string folder_text();
// Writes the input as folder()/rel.
void put(const std::string& rel, const uint8_t* data, size_t size);
// Checksums made right again after a mutation, so that changes inside PNG
// chunks (anywhere a PNG signature starts) and Ogg pages reach the decoders
// instead of stopping at the checksum test.
void fix_png_crcs(uint8_t* data, size_t size);
void fix_ogg_crcs(uint8_t* data, size_t size);

// A broken promise of a reader: prints what and aborts, so the fuzzer keeps the input.
[[noreturn]] void fail(const char* what);
inline void check(bool ok, const char* what) {
  if (!ok) fail(what);
}

}  // namespace fuzz
