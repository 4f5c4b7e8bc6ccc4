// The 84 main-mode level files: 201 records (row by row, ten columns, row 0
// at the floor) of a stone code and a chain value, 32-bit little-endian.
//
// Every level can be cleared by the rules of the board: the stones stand in
// columns on the floor row (none floats, none lies in row 0), every colour
// on the board is one the cannon offers, chains come off in groups, granite
// cracks under landing stones, and a supergem stands on colour stones only,
// so it reaches the floor row, where it fires, once they are gone.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

constexpr int kRecords = 201;
constexpr int kColumns = 10;
constexpr int kNoStone = -1, kNoChain = -1;
// A resting stone above row 6 makes the board scroll; row 9 (height 728)
// stays within the band where falling stones are kept.
constexpr int kTallestRow = 9;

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

bool is_colour(int code) { return code >= 0 && code <= 8; }

struct Board {
  std::vector<int> code = std::vector<int>(kRecords, kNoStone);
  std::vector<int> chains = std::vector<int>(kRecords, kNoChain);
  int height[kColumns] = {};  // rows 1..height hold stones
  static int at(int col, int row) { return row * kColumns + col; }
};

// A plain colour stone (no chain) picked at random, or -1.
int pick_plain(Board& b, Lcg& rng, bool chained_too) {
  for (int tries = 0; tries < 400; ++tries) {
    const int col = rng.next(kColumns);
    if (b.height[col] == 0) continue;
    const int k = Board::at(col, 1 + rng.next(b.height[col]));
    if (is_colour(b.code[k]) && (chained_too || b.chains[k] == kNoChain)) return k;
  }
  return -1;
}

std::vector<uint8_t> level_file(int ordinal) {
  Lcg rng{static_cast<uint32_t>(ordinal) * 2654435761u + 12345u};
  const int colours = ordinal < 4 ? 3 : (ordinal < 12 ? 4 : (ordinal < 30 ? 5 : (ordinal < 55 ? 6 : 7)));
  const int rows = 2 + (ordinal * 4) / 84;  // 2..6 rows above the floor

  Board b;
  for (int col = 0; col < kColumns; ++col) b.height[col] = rows - rng.next(2);
  // Now and then one or two tall columns that scroll the board down.
  if (ordinal >= 10 && ordinal % 7 == 3) {
    const int tall = 1 + rng.next(2);
    for (int i = 0; i < tall; ++i) b.height[rng.next(kColumns)] = 7 + rng.next(kTallestRow - 6);
  }

  for (int col = 0; col < kColumns; ++col)
    for (int row = 1; row <= b.height[col]; ++row) {
      const int k = Board::at(col, row);
      // No two touching stones share a colour, so no group stands ready
      // before the first shot.
      const int left = col > 0 && row <= b.height[col - 1] ? b.code[k - 1] : kNoStone;
      const int below = row > 1 ? b.code[k - kColumns] : kNoStone;
      int c = rng.next(colours);
      while (c == left || c == below) c = (c + 1) % colours;
      b.code[k] = c;
    }

  if (ordinal >= kChainsFrom)
    for (int i = 0; i < 2 + ordinal / 12; ++i) {
      const int k = pick_plain(b, rng, false);
      if (k >= 0) b.chains[k] = rng.next(3) == 0 ? 1 : 0;  // two chains or one
    }
  if (ordinal >= kGraniteFrom)
    for (int i = 0; i < 1 + ordinal / 30; ++i) {
      const int k = pick_plain(b, rng, false);
      static const int kGranite[3] = {70, 71, 72};  // none, none (read as 70), two cracks
      if (k >= 0) b.code[k] = kGranite[rng.next(3)];
    }
  if (ordinal >= kColourerFrom)
    for (int i = 0; i < 1 + ordinal / 40; ++i) {
      const int k = pick_plain(b, rng, false);
      // Code 59 + colour; 61 picks its colour when the level starts.
      if (k >= 0) b.code[k] = 60 + rng.next(colours);
    }
  if (ordinal >= kSupergemFrom) {
    for (int tries = 0; tries < 200; ++tries) {
      const int col = rng.next(kColumns);
      if (b.height[col] < 2) continue;
      const int row = 2 + rng.next(b.height[col] - 1);
      bool clear_way = true;
      for (int r = 1; r < row; ++r) clear_way = clear_way && is_colour(b.code[Board::at(col, r)]);
      if (!clear_way) continue;
      const int k = Board::at(col, row);
      // Codes 10..19 read as 20, the first supergem.
      b.code[k] = rng.next(4) == 0 ? 10 + rng.next(10) : 20 + rng.next(9);
      b.chains[k] = kNoChain;
      break;
    }
  }

  std::vector<uint8_t> out;
  for (int k = 0; k < kRecords; ++k) {
    put_le32(out, b.code[k]);
    put_le32(out, b.chains[k]);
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
