// One frame of the game screen on the software renderer: the real start-up
// on the generated sample data, a main-mode level on background 0 (insects)
// or 4 (rain, with a lightning bolt and its flash kept going), 500 live
// particles, then Cls, doall (which runs showgame) and the present, as the
// frame loop does without its wait for the timer. Compare with
// BM_GraphicsBusyFrame from the same run:
//   tolvaro_bench --benchmark_filter='Game|GraphicsBusyFrame'
// Background 0 belongs to levels past 105 only: level 106 plays the sample
// board of level 4, copied to the level file it reads (lvla85.lvl), so both
// cases have the same board. The "logic" variant runs the same frame with
// the platform's draw calls switched off (SkipDrawing): what is left is the
// frame's game logic.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "app/body.h"
#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "gameplay/game.h"
#include "gameplay/stones/board.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "platform/video.h"
#include "services/backgrounds.h"
#include "services/effects.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace {

constexpr int kParticles = 500;

// The sample data, a save folder and a started game, once per run.
struct GameFolder {
  fs::path root;
  bool ok = false;
  GameFolder() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    std::string templ = (fs::temp_directory_path() / "tolvaro-gamebench-XXXXXX").string();
    if (!mkdtemp(templ.data())) return;
    root = templ;
    std::error_code ec;
    fs::create_directories(root / "xdg-data", ec);
    fs::create_directories(root / "xdg-run", ec);
    setenv("XDG_DATA_HOME", (root / "xdg-data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "xdg-run").c_str(), 1);
    if (!write_sample_data(root / "program")) return;
    const fs::path levels = root / "program" / "data" / "levelz";
    fs::copy_file(levels / "lvla4.lvl", levels / "lvla85.lvl", fs::copy_options::overwrite_existing, ec);
    if (ec) return;
    SetProgramFolder(root / "program");
    ok = startup();
  }
  ~GameFolder() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

GameFolder& Folder() {
  static GameFolder folder;
  return folder;
}

// Enters the level directly, past its opening frames and dialogs.
bool EnterLevel(int level) {
  if (!Folder().ok) return false;
  // Another benchmark may have opened a display and folder of its own.
  SetProgramFolder(Folder().root / "program");
  if (!OpenGraphics(Display.real_width, Display.real_height, 0)) return false;
  SetVirtualResolution(static_cast<float>(Display.screen_width), static_cast<float>(Display.screen_height));
  Settings.current_player = 1;
  Settings.layered_background = 1;
  PlayerProfile.name[1] = U"Bench";
  PlayerProfile.difficulty[1] = 3;
  PlayerProfile.current_level[1] = level;
  PlayerProfile.highest_level[1] = level;
  PlayerProfile.saved_game[1] = 0;
  InputState.input_enabled = 1;
  GameSession.selected_level = level;
  instgame();
  ScreenState.fade_level = 256;
  StoneBoard.stones_left = 100;  // a board with stones: not won by itself
  GameSession.game_frame = 300;  // the bar falls, the clock counts
  return true;
}

// Keeps the level running and 500 particles alive, as a busy board does.
void KeepBusy(bool storm) {
  GameSession.timebar = 380;
  PopupState.level = 0;
  if (storm && (GameBackground.lightning_timer == 0 || GameBackground.lightning_timer > 28)) {
    GameBackground.lightning_timer = 1;
    GameBackground.lightning_x = Display.center_x + 150;
    GameBackground.lightning_mirrored = 1;
    GameBackground.flash_timer = 1;
  }
  int live = 0;
  for (int s = 1; s <= EFFECT_SLOTS; ++s) live += EffectPool.kind[s] != 0;
  static const int kKinds[] = {3, 5, 864, 866, 843, 891, 905, 907, 102, 104};
  for (int i = 0; live < kParticles; ++i, ++live) {
    const int kind = kKinds[i % 10];
    const float vx = static_cast<float>(Rand(-30, 30)) * 0.1f, vy = static_cast<float>(Rand(-60, 0)) * 0.1f;
    addeff(static_cast<float>(Rand(40, Display.screen_width - 40)), static_cast<float>(Rand(120, 600)), kind, vx, vy);
  }
}

void GameFrame(benchmark::State& state, int level, bool storm, bool logic_only) {
  if (!EnterLevel(level)) return state.SkipWithError("no game");
  SeedRand(5);
  KeepBusy(storm);
  int board_stones = 0;
  for (int s = 1; s <= STONE_ENTRIES; ++s) board_stones += PlayerProfile.stone_type[1][s] > 0;
  if (board_stones <= STONE_COLUMNS) return state.SkipWithError("no stones on the board");
  SkipDrawing(logic_only);
  for (auto _ : state) {
    state.PauseTiming();
    KeepBusy(storm);
    state.ResumeTiming();
    Cls();
    doall();
    Flip(0);
  }
  SkipDrawing(false);
  if (ScreenState.screen_id != SCREEN_GAME || GameSession.won_counter != 0 || GameSession.lost_counter != 0)
    state.SkipWithError("the level did not keep running");
  state.counters["stones"] = board_stones;
  state.SetLabel("background " + std::to_string(GameBackground.number) + ", " + std::to_string(Display.screen_width) +
                 "x" + std::to_string(Display.screen_height) + (storm ? ", bolt and flash running" : "") +
                 ", main-mode board" + (logic_only ? ", no drawing" : ""));
}

void BM_GameFrameBackground0(benchmark::State& state) { GameFrame(state, 106, false, false); }
void BM_GameFrameBackground4(benchmark::State& state) { GameFrame(state, 4, true, false); }
void BM_GameLogicBackground0(benchmark::State& state) { GameFrame(state, 106, false, true); }
void BM_GameLogicBackground4(benchmark::State& state) { GameFrame(state, 4, true, true); }

BENCHMARK(BM_GameFrameBackground0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameFrameBackground4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GameLogicBackground0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GameLogicBackground4)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
