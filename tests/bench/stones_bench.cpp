// The main mode's board step and stone drawing on a board of 100 stones
// with a cascade in progress. Run from a Release build beside the busy frame:
//   tolvaro_bench --benchmark_filter='Stones|BusyFrame'
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/stones/board.h"
#include "gameplay/stones/drawing.h"
#include "gameplay/stones/level.h"
#include "gameplay/stones/pictures.h"
#include "gameplay/stones/step.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "platform/video.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/profiles.h"
#include "tools/sampledata/writers.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSlot = 1;

struct StonePictures {
  fs::path root;
  bool ok = false;
  StonePictures() {
    std::string templ = (fs::temp_directory_path() / "tolvaro-stones-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) return;
    root = templ;
    ok = sampledata::write_stones(root / "data") && sampledata::write_pictures(root / "data");
  }
  ~StonePictures() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

StonePictures& Pictures() {
  static StonePictures pictures;
  return pictures;
}

// The stone table and the board state of one moment, to start each run from.
struct Board {
  int x[STONE_ENTRIES + 1], y[STONE_ENTRIES + 1], type[STONE_ENTRIES + 1], falling[STONE_ENTRIES + 1];
  int group[STONE_ENTRIES + 1], flash[STONE_ENTRIES + 1], shake[STONE_ENTRIES + 1];
  int chains[STONE_ENTRIES + 1][4];
  StoneBoardRecord board;

  void take() {
    PlayerProfileRecord& p = PlayerProfile;
    for (int s = 0; s <= STONE_ENTRIES; ++s) {
      x[s] = p.stone_x[kSlot][s], y[s] = p.stone_y[kSlot][s], type[s] = p.stone_type[kSlot][s];
      falling[s] = p.stone_falling[kSlot][s], group[s] = p.stone_group[kSlot][s];
      flash[s] = p.stone_flash[kSlot][s], shake[s] = p.stone_shake[kSlot][s];
      for (int c = 0; c < 4; ++c) chains[s][c] = p.stone_chains[kSlot][s][c];
    }
    board = StoneBoard;
  }
  void put() const {
    PlayerProfileRecord& p = PlayerProfile;
    for (int s = 0; s <= STONE_ENTRIES; ++s) {
      p.stone_x[kSlot][s] = x[s], p.stone_y[kSlot][s] = y[s], p.stone_type[kSlot][s] = type[s];
      p.stone_falling[kSlot][s] = falling[s], p.stone_group[kSlot][s] = group[s];
      p.stone_flash[kSlot][s] = flash[s], p.stone_shake[kSlot][s] = shake[s];
      for (int c = 0; c < 4; ++c) p.stone_chains[kSlot][s][c] = chains[s][c];
    }
    StoneBoard = board;
  }
};

int count_stones() {
  int n = 0;
  for (int s = 1; s <= STONE_ENTRIES; ++s) n += PlayerProfile.stone_type[kSlot][s] > 0;
  return n;
}

// 100 stones: the floor, nine rows of colours with a few chains, bombs,
// colourers, granite and a supergem. Column 4 has lost its bottom stone, so
// the column falls; its lowest stone lands between a colour 2 stone and a
// bomb of colour 2, and the three vanish with the bomb's blast. Step 0 is the
// moment of that landing; step 1 a frame later, the column falling again.
Board& Cascade(int step) {
  static Board boards[2];
  static bool made = false;
  if (made) return boards[step];
  made = true;
  Settings.current_player = kSlot;
  Display = DisplayRecord{};
  StoneBoard = StoneBoardRecord{};
  StoneBoard.board_x = 150;
  StoneBoard.base_line = StoneBoard.floor_y;
  StoneBoard.cannon_x = 512;
  StoneBoard.cannon_y = StoneBoard.floor_y + 618;
  StoneBoard.target_x = 474;
  StoneBoard.image_row = 1;
  StoneBoard.glint_x = -317;
  StoneBoard.shot_x = column_x(4);
  PlayerProfile.difficulty[kSlot] = 3;
  for (int s = 1; s <= STONE_ENTRIES; ++s) PlayerProfile.stone_type[kSlot][s] = 0;
  for (int j = 0; j < 10; ++j) add_stone(column_x(j), StoneBoard.floor_y, STONE_FLOOR, 0);
  int lander = 0;
  for (int row = 1; row <= 10; ++row)
    for (int col = 0; col < 10; ++col) {
      if (count_stones() == 100) break;
      if (col == 4 && row == 1) continue;  // the gap
      int type = 1 + (col * 3 + row * 5) % 7;
      if (row == 2 && col % 4 == 1) type += 10;  // bombs
      if (row == 4 && col % 5 == 2) type = 63;   // colourers
      if (row == 3 && col == 8) type = 72;       // granite
      if (row == 6 && col == 6) type = 24;       // a supergem
      if (row == 1 && col == 3) type = 2;
      if (row == 1 && col == 5) type = 12;
      if (row == 2 && col == 4) type = 2;
      const int s = add_stone(column_x(col), StoneBoard.floor_y + 72 * row, type, (row + col) % 7 == 0 ? 1 : 0);
      if (row == 2 && col == 4) lander = s;
    }
  for (int guard = 0; guard < 100; ++guard) {
    Board before;
    before.take();
    update_stones();
    if (PlayerProfile.stone_type[kSlot][lander] == 0) {
      boards[0] = before;
      update_stones();
      boards[1].take();
      break;
    }
  }
  return boards[step];
}

void BM_StonesBoardStep(benchmark::State& state) {
  const Board& start = Cascade(static_cast<int>(state.range(0)));
  int stones = 0;
  for (auto _ : state) {
    state.PauseTiming();
    start.put();
    clear_effects();
    clear_glows();
    state.ResumeTiming();
    update_stones();
    stones = StoneBoard.stones_left;
  }
  start.put();
  state.counters["stones"] = count_stones();
  state.counters["stones_left"] = stones;
  state.SetLabel(state.range(0) == 0 ? "a group lands and vanishes" : "a column falls");
}
BENCHMARK(BM_StonesBoardStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StonesDrawBoard(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (!Pictures().ok) return state.SkipWithError("no pictures");
  SetProgramFolder(Pictures().root);
  if (!OpenGraphics(1024, 768, 0)) return state.SkipWithError("no display");
  SetVirtualResolution(1024, 768);
  SetAutoMidHandle(1);
  loadkalderstuff();
  loadeffects();
  // The 100 stones of the moment before the landing.
  const Board& drawn = Cascade(0);
  for (auto _ : state) {
    state.PauseTiming();
    drawn.put();
    clear_glows();
    Cls();
    SDL_RenderFlush(PlatformRenderer());
    state.ResumeTiming();
    SetColor(255, 255, 255);
    drawkarostonesflat();
    SDL_RenderFlush(PlatformRenderer());
  }
  state.counters["stones"] = count_stones();
  StoneImages = StoneImagesRecord{};
  EffectImages = EffectImagesRecord{};
}
BENCHMARK(BM_StonesDrawBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
