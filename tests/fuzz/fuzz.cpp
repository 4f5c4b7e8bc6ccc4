/*
 * Gives a fuzzing process one temporary folder and writes inputs into it as files. The folder is
 * made on the first call of folder(), and put and folder_text both go through that, so neither
 * needs a set-up call. The checksum functions change the caller's buffer in place and have to run
 * before its bytes are written or decoded.
 */
#include "tests/fuzz/fuzz.h"

#include <ogg/ogg.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/file.h"

namespace fuzz {

namespace {

std::filesystem::path make_folder() {
  // tmpfs where there is one: the targets write a file for every input.
  std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t && *t) base = t;
  std::string tmpl = base + "/tolvaro-fuzz-XXXXXX";
  // mkdtemp replaces the X's in the string itself, which then holds the real name.
  if (!mkdtemp(tmpl.data())) fail("no temporary folder");
  std::filesystem::path p = tmpl;
  SetProgramFolder(p);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder(), ec);
  });
  return p;
}

}  // namespace

const std::filesystem::path& folder() {
  static const std::filesystem::path p = make_folder();
  return p;
}

std::u32string folder_text() { return FromUtf8(folder().string()) + PathSeparator(); }

void put(const std::string& rel, const uint8_t* data, size_t size) {
  const std::filesystem::path file = folder() / rel;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the stream, so the check after it also catches late write errors.
  out.close();
  if (!out) fail("cannot write the input file");
}

namespace {

uint32_t be32(const uint8_t* p) {
  // Most significant byte first: 0, 0, 1, 2 gives 258.
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

}  // namespace

void fix_png_crcs(uint8_t* data, size_t size) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (size_t start = 0; start + 8 <= size; ++start) {
    if (std::memcmp(data + start, kSig, 8) != 0) continue;
    // Length, type, data, CRC over type and data.
    for (size_t at = start + 8; at + 12 <= size;) {
      const uint32_t len = be32(data + at);
      // Cannot wrap, since the loop condition ensures at + 12 <= size; adding a huge length to at
      // could.
      if (len > size - at - 12) break;
      const uint32_t crc = static_cast<uint32_t>(crc32(0, data + at + 4, len + 4));
      for (int i = 0; i < 4; ++i) data[at + 8 + len + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
      at += 12 + len;
    }
    // Stops after the chunks of the first signature found.
    return;
  }
}

void fix_ogg_crcs(uint8_t* data, size_t size) {
  for (size_t at = 0; at + 27 <= size;) {
    if (std::memcmp(data + at, "OggS", 4) != 0) {
      ++at;
      continue;
    }
    // Byte 26 counts the segment sizes that follow the 27 fixed bytes. With sizes 255 and 10 the
    // header is 29 bytes, the body 265, and the next page starts 294 further on.
    const size_t header = 27 + data[at + 26];
    if (at + header > size) return;
    size_t body = 0;
    for (size_t i = 27; i < header; ++i) body += data[at + i];
    if (at + header + body > size) return;
    ogg_page page{data + at, static_cast<long>(header), data + at + header, static_cast<long>(body)};
    ogg_page_checksum_set(&page);
    at += header + body;
  }
}

void fail(const char* what) {
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

}  // namespace fuzz
