// The 84 main-mode level files: 201 records (row by row, ten columns, row 0
// at the floor) of a stone code and a chain value, 32-bit little-endian.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

constexpr int kRecords = 201;
constexpr int kColumns = 10;
constexpr int kNoStone = -1, kNoChain = -1;

// First level ordinals at which the special stones come in, matching the
// help pages that introduce them (levels 6, 11, 16 and 21).
constexpr int kChainsFrom = 5, kSupergemFrom = 9, kGraniteFrom = 13, kColourerFrom = 17;

struct Lcg {
  uint32_t state;
  int next(int n) {  // 0..n-1
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
  }
};

void put_le32(std::vector<uint8_t>& out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

std::vector<uint8_t> level_file(int ordinal) {
  Lcg rng{static_cast<uint32_t>(ordinal) * 2654435761u + 12345u};
  const int colours = ordinal < 4 ? 3 : (ordinal < 12 ? 4 : (ordinal < 30 ? 5 : (ordinal < 55 ? 6 : 7)));
  const int rows = 2 + (ordinal * 4) / 84;  // 2..6 rows above the floor

  std::vector<int> code(kRecords, kNoStone), chains(kRecords, kNoChain);
  for (int col = 0; col < kColumns; ++col) {
    int height = rows - rng.next(2);
    for (int row = 1; row <= height; ++row) {
      int k = row * kColumns + col;
      // No two touching stones share a colour, so nothing crumbles before
      // the first shot.
      int left = col > 0 ? code[k - 1] : kNoStone;
      int below = row > 1 ? code[k - kColumns] : kNoStone;
      int c = rng.next(colours);
      while (c == left || c == below) c = (c + 1) % colours;
      code[k] = c;
    }
  }

  auto random_stone = [&]() {
    for (;;) {
      int k = kColumns + rng.next(rows * kColumns);
      if (code[k] >= 0 && code[k] <= 8) return k;
    }
  };
  if (ordinal >= kChainsFrom)
    for (int i = 0; i < 2 + ordinal / 12; ++i) chains[random_stone()] = rng.next(3) == 0 ? 1 : 0;
  if (ordinal >= kSupergemFrom) code[random_stone()] = 20 + rng.next(9);
  if (ordinal >= kGraniteFrom)
    for (int i = 0; i < 1 + ordinal / 30; ++i) {
      int k = random_stone();
      code[k] = rng.next(2) == 0 ? 70 : 72;
      chains[k] = kNoChain;
    }
  if (ordinal >= kColourerFrom)
    for (int i = 0; i < 1 + ordinal / 40; ++i) {
      int k = random_stone();
      code[k] = 60 + rng.next(colours);  // code 59 + colour; 61 picks its colour at random
      chains[k] = kNoChain;
    }

  std::vector<uint8_t> out;
  for (int k = 0; k < kRecords; ++k) {
    put_le32(out, code[k]);
    put_le32(out, chains[k]);
  }
  return out;
}

}  // namespace

bool write_levels(const std::filesystem::path& data) {
  for (int n = 1; n <= 84; ++n)
    if (!write_bytes(data / "levelz" / ("lvla" + std::to_string(n) + ".lvl"), level_file(n))) return false;
  return true;
}

}  // namespace sampledata
