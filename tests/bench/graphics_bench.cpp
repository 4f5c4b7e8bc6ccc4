// Picture decoding, sprite drawing in software, the overlap test, a busy
// frame in each window mode and during a fade, and the game itself in child
// processes: its start-up beside a plain SDL program's, the idle loop's CPU
// and the memory it holds on each screen. Run from a Release build:
//   tolvaro_bench --benchmark_filter=Graphics
//   tolvaro_bench --benchmark_filter='Plain|Game'
// With DISPLAY set (an Xvfb will do) the start-ups are also measured in a
// real X window.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/body.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frame/settings.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "platform/timer.h"
#include "platform/video.h"
#include "services/profiles.h"
#include "tools/sampledata/picture.h"
#include "tools/sampledata/sampledata.h"
#include "tools/sampledata/writers.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// One folder of pictures for the whole run.
struct BenchFolder {
  fs::path root;
  std::vector<Text> sample_pictures;  // paths relative to root
  bool ok = false;

  BenchFolder() {
    std::string templ = (fs::temp_directory_path() / "tolvaro-bench-XXXXXX").string();
    if (!mkdtemp(templ.data())) return;
    root = templ;
    const fs::path data = root / "data";
    if (!sampledata::write_pictures(data) || !sampledata::write_fonts(data)) return;
    WriteOwnPictures();
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(data, ec); it != fs::recursive_directory_iterator(); ++it) {
      const std::string ext = it->path().extension().string();
      if (ext == ".png" || ext == ".jpg" || ext == ".PNG" || ext == ".JPG")
        sample_pictures.push_back(FromUtf8(fs::relative(it->path(), root).string()));
    }
    ok = !sample_pictures.empty();
  }
  ~BenchFolder() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  void WriteOwnPictures() {
    // A full-layout background as JPEG, as the game ships its backgrounds.
    const int w = 1024, h = 768;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        p[0] = static_cast<uint8_t>(128 + 100 * std::sin(x * 0.02));
        p[1] = static_cast<uint8_t>(128 + 100 * std::cos(y * 0.03));
        p[2] = static_cast<uint8_t>((x ^ y) & 255);
      }
    sampledata::write_jpeg(root / "bench_bg.jpg", w, h, rgb);

    // Parallax layers as the backgrounds have them: an opaque back layer,
    // then hills in front of it, clear above, opaque below, soft edges; for
    // the 1024 and the 1366 wide layouts.
    for (int layer = 0; layer < 4; ++layer) WriteLayer(layer, 1024, "bench_layer");
    for (int layer = 0; layer < 4; ++layer) WriteLayer(layer, 1366, "bench_wide_layer");
    sampledata::Picture sheet(256, 32);  // 8 cells of 32 x 32
    sampledata::paint(sheet, [](float x, float y) {
      const float cx = std::fmod(x, 32.0f) - 16, cy = y - 16;
      const float d = std::sqrt(cx * cx + cy * cy);
      return sampledata::with_alpha(sampledata::palette(1 + static_cast<int>(x / 32)), d < 14 ? 1.0f : 0.0f);
    });
    sampledata::write_png(root / "bench_sprites.png", sheet);
    sampledata::Picture ring(128, 128);
    sampledata::paint(ring, [](float x, float y) {
      const float d = std::sqrt((x - 64) * (x - 64) + (y - 64) * (y - 64));
      return sampledata::with_alpha(sampledata::palette(2), (d > 54 && d < 62) ? 1.0f : 0.0f);
    });
    sampledata::write_png(root / "bench_ring.png", ring);
    sampledata::Picture disc(128, 128);
    sampledata::paint(disc, [](float x, float y) {
      const float d = std::sqrt((x - 64) * (x - 64) + (y - 64) * (y - 64));
      return sampledata::with_alpha(sampledata::palette(3), d < 40 ? 1.0f : 0.0f);
    });
    sampledata::write_png(root / "bench_disc.png", disc);
  }

  void WriteLayer(int layer, int w, const char* name) {
    const int h = 768;
    sampledata::Picture pic(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * w + x) * 4];
        const float ridge = 260 + layer * 120 + 60 * std::sin(x * (0.004f + layer * 0.003f) + layer);
        const float a = layer == 0 ? 1.0f : std::clamp((y - ridge) / 12.0f, 0.0f, 1.0f);
        p[0] = static_cast<uint8_t>(40 + layer * 50);
        p[1] = static_cast<uint8_t>(60 + (x & 63));
        p[2] = static_cast<uint8_t>(90 + (y & 63));
        p[3] = static_cast<uint8_t>(a * 255);
      }
    sampledata::write_png(root / (name + std::to_string(layer) + ".png"), pic);
  }
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

bool OpenSoftware(int w, int h) {
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (!Folder().ok) return false;
  SetProgramFolder(Folder().root);
  if (!OpenGraphics(w, h, 0)) return false;
  SetColor(255, 255, 255);
  SetAlpha(1);
  SetBlend(ALPHABLEND);
  SetScale(1, 1);
  SetRotation(0);
  return true;
}

// Drawing is queued by SDL; count the work, not the queueing.
void FinishDrawing() { SDL_RenderFlush(PlatformRenderer()); }

void BM_GraphicsDecodeSamplePictures(benchmark::State& state) {
  if (!Folder().ok) return state.SkipWithError("no pictures");
  SetProgramFolder(Folder().root);
  int64_t pixels = 0;
  for (auto _ : state) {
    for (const Text& path : Folder().sample_pictures) {
      Pixels px;
      if (!DecodePictureFile(path, px)) return state.SkipWithError("decode failed");
      pixels += static_cast<int64_t>(px.width) * px.height;
    }
  }
  state.counters["pictures"] = static_cast<double>(Folder().sample_pictures.size());
  state.counters["Mpixel/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GraphicsDecodeSamplePictures)->Unit(benchmark::kMillisecond);

void BM_GraphicsDecodeBackground(benchmark::State& state) {
  if (!Folder().ok) return state.SkipWithError("no pictures");
  SetProgramFolder(Folder().root);
  const Text path = state.range(0) == 0 ? Text(U"bench_bg.jpg") : Text(U"bench_layer0.png");
  for (auto _ : state) {
    TImage image = LoadImage(path);
    if (!image) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image);
  }
  state.SetLabel(state.range(0) == 0 ? "1024x768 JPEG" : "1024x768 RGBA PNG");
}
BENCHMARK(BM_GraphicsDecodeBackground)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct Sprite {
  float x, y, scale, rotation;
  int frame;
};

std::vector<Sprite> MakeSprites(int count, int rotated_percent, int seed, int layout_w = 1024) {
  SeedRand(seed);
  std::vector<Sprite> s(count);
  for (int i = 0; i < count; ++i) {
    s[i].x = static_cast<float>(Rand(0, layout_w));
    s[i].y = static_cast<float>(Rand(0, 768));
    s[i].scale = Rand(75, 125) / 100.0f;
    s[i].rotation = (i * 100 / count) < rotated_percent ? static_cast<float>(Rand(1, 359)) : 0.0f;
    s[i].frame = Rand(0, 7);
  }
  return s;
}

void DrawSprites(const TImage& sheet, const std::vector<Sprite>& sprites) {
  for (const Sprite& s : sprites) {
    SetScale(s.scale, s.scale);
    SetRotation(s.rotation);
    DrawImage(sheet, s.x, s.y, s.frame);
  }
  SetScale(1, 1);
  SetRotation(0);
}

// 2000 scaled sprites; the first argument is the share of them also turned,
// the second their look: plain, faded (the screen fade's grey) or tinted
// and half seen. Each is given against the unturned sprites of its look
// and the plain busy frame of the run.
double g_busy_frame_ms = 0;  // the plain busy frame of this run, for the ratios
const char* const kSpriteLooks[] = {"plain", "faded", "tinted"};
double g_unturned_ms[3] = {0, 0, 0};

void BM_GraphicsDraw2000Sprites(benchmark::State& state) {
  if (!OpenSoftware(1024, 768)) return state.SkipWithError("no display");
  SetAutoMidHandle(1);
  TImage sheet = LoadAnimImage(U"bench_sprites.png", 32, 32, 0, 8);
  SetAutoMidHandle(0);
  if (!sheet) return state.SkipWithError("no sprites");
  const int look = static_cast<int>(state.range(1));
  const std::vector<Sprite> sprites = MakeSprites(2000, static_cast<int>(state.range(0)), 7);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Cls();
    if (look == 1) SetColor(160, 160, 160);
    if (look == 2) {
      SetColor(230, 140, 60);
      SetAlpha(0.6f);
    }
    DrawSprites(sheet, sprites);
    SetColor(255, 255, 255);
    SetAlpha(1);
    FinishDrawing();
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  if (state.range(0) == 0) g_unturned_ms[look] = ms;
  if (g_unturned_ms[look] > 0) state.counters["x unturned"] = ms / g_unturned_ms[look];
  if (g_busy_frame_ms > 0) state.counters["x busy"] = ms / g_busy_frame_ms;
  state.SetLabel(std::to_string(state.range(0)) + "% turned, " + kSpriteLooks[look]);
}

// Two 128 x 128 frames on the same centre: two rings (their bands meet in
// the first rows tested), or a ring around a disc in its hole (no shared
// pixel, so every pixel of the shared box is tested), also scaled and turned.
void BM_GraphicsImagesCollide128(benchmark::State& state) {
  if (!Folder().ok) return state.SkipWithError("no pictures");
  SetProgramFolder(Folder().root);
  SetAutoMidHandle(1);
  TImage ring = LoadImage(U"bench_ring.png");
  TImage other = LoadImage(state.range(0) == 0 ? U"bench_ring.png" : U"bench_disc.png");
  SetAutoMidHandle(0);
  if (!ring || !other) return state.SkipWithError("no ring");
  SetScale(state.range(0) == 2 ? 0.8f : 1.0f, state.range(0) == 2 ? 0.8f : 1.0f);
  SetRotation(state.range(0) == 2 ? 30.0f : 0.0f);
  const int want = state.range(0) == 0 ? 1 : 0;
  int wrong = 0;
  for (auto _ : state) wrong += ImagesCollide(ring, 200, 200, 0, other, 201, 199, 0) != want;
  SetScale(1, 1);
  SetRotation(0);
  if (wrong) return state.SkipWithError("unexpected result");
  static const char* kLabels[] = {"rings, hit", "ring and disc, miss", "ring and disc, scaled and turned, miss"};
  state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_GraphicsImagesCollide128)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The frames of a busy screen: four full-layout layers (the back one drawn
// solid, as the backgrounds do), 1000 small sprites (half of them turned)
// and the present, on each kind of back buffer the game opens.
struct FrameKind {
  const char* label;
  int back_w, back_h;      // back buffer
  int layout_w, layout_h;  // virtual resolution
  bool fading;             // a screen fade: the colour multiplies every draw
};
const FrameKind kFrames[] = {
    {"busy frame, 1024x768", 1024, 768, 1024, 768, false},
    {"fading, 1024x768", 1024, 768, 1024, 768, true},
    {"800x600 window, 1024x768 layout", 800, 600, 1024, 768, false},
    {"1366x768 (mode 1)", 1366, 768, 1366, 768, false},
    {"1024x600 showing 1366x768 (mode 4)", 1024, 600, 1366, 768, false},
    {"800x600 window, fading", 800, 600, 1024, 768, true},
};

void DrawBusyFrame(const FrameKind& kind, const TImage* layers, const TImage& sheet,
                   const std::vector<Sprite>& sprites) {
  const float cx = kind.layout_w / 2.0f, cy = kind.layout_h / 2.0f;
  if (kind.fading) SetColor(160, 160, 160);
  for (int i = 0; i < 4; ++i) {
    SetBlend(i == 0 ? SOLIDBLEND : ALPHABLEND);
    DrawImage(layers[i], cx, cy);
  }
  SetBlend(ALPHABLEND);
  DrawSprites(sheet, sprites);
  SetColor(255, 255, 255);
}

void BM_GraphicsBusyFrame(benchmark::State& state) {
  const FrameKind& kind = kFrames[state.range(0)];
  if (!OpenSoftware(kind.back_w, kind.back_h)) return state.SkipWithError("no display");
  SetVirtualResolution(static_cast<float>(kind.layout_w), static_cast<float>(kind.layout_h));
  const char* layer_name = kind.layout_w == 1366 ? "bench_wide_layer" : "bench_layer";
  TImage layers[4];
  SetAutoMidHandle(1);
  for (int i = 0; i < 4; ++i) {
    layers[i] = LoadImage(FromUtf8(layer_name + std::to_string(i) + ".png"));
    if (!layers[i]) return state.SkipWithError("no layer");
  }
  TImage sheet = LoadAnimImage(U"bench_sprites.png", 32, 32, 0, 8);
  SetAutoMidHandle(0);
  if (!sheet) return state.SkipWithError("no sprites");
  std::vector<Sprite> sprites = MakeSprites(1000, 50, 11, kind.layout_w);
  for (Sprite& s : sprites) s.scale = 1;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Cls();
    DrawBusyFrame(kind, layers, sheet, sprites);
    Flip(0);
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / state.iterations();
  if (state.range(0) == 0) g_busy_frame_ms = ms;
  if (g_busy_frame_ms > 0) state.counters["x busy"] = ms / g_busy_frame_ms;
  state.SetLabel(kind.label);
}
BENCHMARK(BM_GraphicsBusyFrame)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GraphicsDraw2000Sprites)
    ->ArgsProduct({{0, 50, 100}, {0, 1, 2}})
    ->ArgNames({"turned", "look"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The draw calls of the plain busy frame on SDL's OpenGL renderer, as main
// thread CPU: what the game spends queuing a frame for a graphics card (here
// Mesa draws it on the CPU in its own threads, so the frame itself is slow).
void BM_GraphicsBusyFrameOpenGlMainThread(benchmark::State& state) {
  if (!Folder().ok) return state.SkipWithError("no pictures");
  CloseGraphics();  // choose again
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // as SDL batches when the game picks no driver
  SetProgramFolder(Folder().root);
  const bool open = OpenGraphics(1024, 768, 0) != 0;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (!open) return state.SkipWithError("no OpenGL renderer");
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(PlatformRenderer(), &info);
  if (!info.name || std::string(info.name) != "opengl") {
    CloseGraphics();
    return state.SkipWithError("no OpenGL renderer");
  }
  const FrameKind& kind = kFrames[0];
  SetVirtualResolution(1024, 768);
  TImage layers[4];
  SetAutoMidHandle(1);
  for (int i = 0; i < 4; ++i) layers[i] = LoadImage(FromUtf8("bench_layer" + std::to_string(i) + ".png"));
  TImage sheet = LoadAnimImage(U"bench_sprites.png", 32, 32, 0, 8);
  SetAutoMidHandle(0);
  std::vector<Sprite> sprites = MakeSprites(1000, 50, 11);
  for (Sprite& s : sprites) s.scale = 1;
  double queue_cpu = 0, flush_cpu = 0;
  auto ms = [](const timespec& a, const timespec& b) {
    return (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
  };
  for (auto _ : state) {
    Cls();
    timespec t0, t1, t2;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    DrawBusyFrame(kind, layers, sheet, sprites);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    SDL_RenderFlush(PlatformRenderer());  // the GL calls, which Mesa partly runs on this thread
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t2);
    queue_cpu += ms(t0, t1);
    flush_cpu += ms(t1, t2);
    Flip(0);
  }
  state.counters["queue ms"] = queue_cpu / state.iterations();
  state.counters["GL calls ms"] = flush_cpu / state.iterations();
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* gl = get ? get(0x1F01) : nullptr;  // GL_RENDERER
  state.SetLabel(std::string("opengl on ") + (gl ? reinterpret_cast<const char*>(gl) : "?"));
  layers[0] = layers[1] = layers[2] = layers[3] = nullptr;
  sheet = nullptr;
  CloseGraphics();
}
BENCHMARK(BM_GraphicsBusyFrameOpenGlMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// ---- The game itself, in a child process of its own ----------------------

// A program folder with the sample data and a save folder, for the children.
struct GameFolder {
  fs::path root;
  bool ok = false;
  GameFolder() {
    std::string templ = (fs::temp_directory_path() / "tolvaro-bench-game-XXXXXX").string();
    if (!mkdtemp(templ.data())) return;
    root = templ;
    std::error_code ec;
    fs::create_directories(root / "save", ec);
    fs::create_directories(root / "run", ec);
    ok = write_sample_data(root / "program");
  }
  ~GameFolder() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
};

GameFolder& Game() {
  static GameFolder folder;
  return folder;
}

struct ChildResult {
  bool ok = false;
  std::string report;  // what the child wrote on descriptor 3
  std::string output;  // its standard output (the game's lines)
};

std::string ReadAll(int fd) {
  std::string s;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
  close(fd);
  return s;
}

// How a child runs: its mode, the renderer asked for (empty leaves the
// choice to the game), SDL's video driver, and whether its save folder is
// removed first (the game's first run).
struct ChildRun {
  const char* mode;
  const char* renderer = "";
  const char* video = "offscreen";
  bool first_run = false;
};

// Runs this executable as the game ("--child" mode), headless on SDL's
// offscreen driver or in the X display of DISPLAY.
ChildResult RunChild(const ChildRun& run) {
  ChildResult r;
  if (!Game().ok) return r;
  if (run.first_run) {
    std::error_code ec;
    fs::remove_all(Game().root / "save", ec);
    fs::create_directories(Game().root / "save", ec);
  }
  // Close-on-exec everywhere; the child gets its copies at 1 and 3 only.
  int out[2], rep[2];
  if (pipe2(out, O_CLOEXEC) != 0) return r;
  if (pipe2(rep, O_CLOEXEC) != 0) return r;
  for (int* fd : {&out[1], &rep[1]}) {
    const int high = fcntl(*fd, F_DUPFD_CLOEXEC, 10);  // never 1 or 3 itself
    close(*fd);
    *fd = high;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("SDL_RENDER_DRIVER=", 0) == 0 || v.rfind("XDG_DATA_HOME=", 0) == 0 ||
        v.rfind("XDG_RUNTIME_DIR=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
        v.rfind("SDL_AUDIODRIVER=", 0) == 0)
      continue;
    env.push_back(v);
  }
  env.push_back(std::string("SDL_VIDEODRIVER=") + run.video);
  env.push_back("SDL_AUDIODRIVER=dummy");
  env.push_back("XDG_DATA_HOME=" + (Game().root / "save").string());
  env.push_back("XDG_RUNTIME_DIR=" + (Game().root / "run").string());
  if (run.renderer && *run.renderer) env.push_back(std::string("SDL_RENDER_DRIVER=") + run.renderer);
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string exe = fs::read_symlink("/proc/self/exe").string();
  std::string folder = (Game().root / "program").string();
  char child_flag[] = "--child";
  char* argv[] = {exe.data(), child_flag, const_cast<char*>(run.mode), folder.data(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&fa, rep[1], 3);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(rep[1]);
  if (spawned != 0) {
    close(out[0]);
    close(rep[0]);
    return r;
  }
  r.output = ReadAll(out[0]);
  r.report = ReadAll(rep[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !r.report.empty();
  return r;
}

std::string RendererLine(const std::string& output) {
  const size_t at = output.find("Renderer: ");
  if (at == std::string::npos) return "renderer not said";
  return output.substr(at + 10, output.find('\n', at) - at - 10);
}

double Seconds(const timespec& t) { return t.tv_sec + t.tv_nsec / 1e9; }

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Seconds(t) * 1e3;
}

// What this process holds in memory now, in MB.
double ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024.0) / 1024.0;
}

// One frame of the loop without its wait for the timer.
void QuickFrame() {
  Cls();
  get_input();
  doall();
  Flip(0);
}

// A player who has reached the end: every level open, every artifact seen.
void MakeSeasonedPlayer() {
  const int slot = 1;
  Settings.current_player = slot;
  PlayerProfile.name[slot] = U"Bench";
  PlayerProfile.difficulty[slot] = 3;
  PlayerProfile.highest_level[slot] = 105;
  for (int level = 1; level <= 105; ++level) {
    PlayerProfile.level_unlock[slot][level] = 100;
    PlayerProfile.level_stars[slot][level] = 3;
  }
  for (int i = 1; i <= PROFILE_ARTIFACTS; ++i) PlayerProfile.artifact_state[slot][i] = 302;
}

// In the child: each screen in turn, entered through the screen switch and
// run for two seconds' worth of frames; the resident set after each.
std::string VisitScreens() {
  struct Stop {
    const char* name;
    int screen, argument, level;
  };
  static const Stop kStops[] = {
      {"splash", SCREEN_SPLASH, 0, 0},
      {"loading", SCREEN_LOADING, 0, 0},
      {"menu", SCREEN_MENU, 0, 0},
      {"map", SCREEN_MAP, 0, 0},
      {"main-mode level", SCREEN_GAME, 0, 2},
      {"puzzle level", SCREEN_GAME, 0, 5},
      {"match-3 level", SCREEN_GAME, 0, 10},
      {"ball level", SCREEN_GAME, 0, 15},
      {"tent", SCREEN_TENT, 0, 0},
      {"story", SCREEN_STORY, 1, 0},
      {"tent story", SCREEN_STORY, 5, 0},
      {"menu again", SCREEN_MENU, 0, 0},
  };
  std::string report;
  MakeSeasonedPlayer();
  InputState.input_enabled = 1;
  for (const Stop& stop : kStops) {
    if (stop.screen != SCREEN_SPLASH) {
      if (stop.level) GameSession.selected_level = PlayerProfile.current_level[1] = stop.level;
      goto_screen(stop.screen, stop.argument);
    }
    for (int i = 0; i < 100; ++i) QuickFrame();
    const bool there = ScreenState.screen_id == stop.screen;
    report += std::string(stop.name) + "=" + std::to_string(there ? ResidentMb() : -1.0) + "\n";
  }
  return report;
}

// In the child: a plain SDL program's start-up to its first presented frame.
int PlainSdlMain(double begun) {
  // Its window surface stays the driver's own (SDL would back it with an
  // OpenGL texture otherwise).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 2;
  SDL_Window* window =
      SDL_CreateWindow("plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, SDL_WINDOW_SHOWN);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) return 2;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  const double ms = NowMs() - begun;
  const std::string report = std::to_string(ms) + " " + std::to_string(ResidentMb()) + "\n";
  if (write(3, report.data(), report.size()) < 0) return 3;
  close(3);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

// In the child: the game's start-up to its first presented frame, the real
// loop on the start-up screen for five seconds (CPU seconds per second), or
// the resident set on each screen.
int ChildMain(const std::string& mode, const char* folder) {
  const double begun = NowMs();
  if (mode == "plain") return PlainSdlMain(begun);
  SetProgramFolder(folder);
  if (!startup()) return 2;
  // The frame loop's first pass, timed when its frame is presented (before
  // the loop's wait for the next tick).
  Cls();
  get_input();
  doall();
  Flip(1);
  const double first_frame = NowMs();
  WaitTimer(FrameClock.frame_timer);
  std::string report;
  if (mode == "startup") {
    report = std::to_string(first_frame - begun);
  } else if (mode == "screens") {
    report = VisitScreens();
  } else {
    rusage u0, u1;
    getrusage(RUSAGE_SELF, &u0);  // every thread: ours, SDL's, the driver's
    double wall = 0;
    while (wall < 5.0) {
      run_frame();
      wall = (NowMs() - first_frame) / 1e3;
    }
    getrusage(RUSAGE_SELF, &u1);
    auto cpu = [](const rusage& u) {
      return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    report = std::to_string((cpu(u1) - cpu(u0)) / wall) + " " + std::to_string(ResidentMb());
  }
  report += "\n";
  if (write(3, report.data(), report.size()) < 0) return 3;
  close(3);
  std::fflush(stdout);
  CloseGraphics();
  CloseAudio();
  return 0;
}

const char* kRendererArgs[] = {"", "opengl"};  // the game's choice; what SDL picks by itself
const char* kVideoArgs[] = {"offscreen", "x11"};  // x11 needs DISPLAY (an Xvfb will do)

bool VideoAvailable(int video) { return video == 0 || getenv("DISPLAY") != nullptr; }

// The middle one of some times (the machine is shared: a few runs are slow).
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The plain SDL program of this run, per video driver: its start-up and resident set.
double g_plain_startup_ms[2] = {0, 0};
double g_plain_mb = 0;

// A plain SDL program's start-up to its first frame (a window and SDL's
// software renderer, cleared and presented), the reference for the game's.
void BM_PlainSdlStartup(benchmark::State& state) {
  const int video = static_cast<int>(state.range(0));
  if (!VideoAvailable(video)) return state.SkipWithError("no DISPLAY");
  std::vector<double> times;
  double mb = 0;
  for (auto _ : state) {
    const ChildResult r = RunChild({"plain", "", kVideoArgs[video]});
    if (!r.ok) return state.SkipWithError("SDL did not start");
    double ms = 0;
    std::sscanf(r.report.c_str(), "%lf %lf", &ms, &mb);
    state.SetIterationTime(ms / 1e3);
    times.push_back(ms);
  }
  g_plain_startup_ms[video] = Median(times);
  if (video == 0) g_plain_mb = mb;
  state.counters["ms to first frame"] = g_plain_startup_ms[video];
  state.counters["MB held"] = mb;
  state.SetLabel(kVideoArgs[video]);
}
BENCHMARK(BM_PlainSdlStartup)->DenseRange(0, 1)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// Start-up to the first presented frame with the sample data, as the game
// measures it from main (the middle of seven runs): arguments renderer (the game's choice, or OpenGL
// as SDL picks by itself), video driver, and 1 for a first run each time
// (no save folder yet) or 0 for later runs.
void BM_GameStartupToFirstFrame(benchmark::State& state) {
  const int video = static_cast<int>(state.range(1));
  if (!VideoAvailable(video)) return state.SkipWithError("no DISPLAY");
  const ChildRun run{"startup", kRendererArgs[state.range(0)], kVideoArgs[video], state.range(2) == 1};
  if (!RunChild(run).ok) return state.SkipWithError("the game did not start");
  std::vector<double> times;
  std::string line;
  for (auto _ : state) {
    const ChildResult r = RunChild(run);
    if (!r.ok) return state.SkipWithError("the game did not start");
    const double ms = std::stod(r.report);
    state.SetIterationTime(ms / 1e3);
    times.push_back(ms);
    line = RendererLine(r.output);
  }
  const double ms = Median(times);
  state.counters["ms to first frame"] = ms;
  if (g_plain_startup_ms[video] > 0) state.counters["x plain SDL"] = ms / g_plain_startup_ms[video];
  state.SetLabel(std::string(kVideoArgs[video]) + (run.first_run ? ", first run, " : ", later run, ") + line);
}
BENCHMARK(BM_GameStartupToFirstFrame)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->UseManualTime()
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond);

// The real frame loop on the start-up screen for 5 s: CPU seconds per wall
// second, and the CPU of one such frame against the plain busy frame.
void BM_GameIdleLoopCpu(benchmark::State& state) {
  const char* renderer = kRendererArgs[state.range(0)];
  ChildResult r;
  for (auto _ : state) r = RunChild({"idle", renderer});
  if (!r.ok) return state.SkipWithError("the game did not run");
  double cores = 0, mb = 0;
  std::sscanf(r.report.c_str(), "%lf %lf", &cores, &mb);
  state.counters["CPU cores"] = cores;
  state.counters["MB held"] = mb;
  if (g_busy_frame_ms > 0) state.counters["frame CPU x busy"] = cores * 20.0 / g_busy_frame_ms;
  state.SetLabel(RendererLine(r.output));
}
BENCHMARK(BM_GameIdleLoopCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The resident set on every screen with the sample data (each entered
// through the screen switch and run 100 frames), against a plain SDL
// program's: arguments renderer and video driver, as for the start-up.
void BM_GameMemoryPerScreen(benchmark::State& state) {
  const char* renderer = kRendererArgs[state.range(0)];
  const int video = static_cast<int>(state.range(1));
  if (!VideoAvailable(video)) return state.SkipWithError("no DISPLAY");
  ChildResult r;
  for (auto _ : state) r = RunChild({"screens", renderer, kVideoArgs[video]});
  if (!r.ok) return state.SkipWithError("the game did not run");
  double most = 0;
  size_t at = 0;
  while (at < r.report.size()) {
    const size_t end = r.report.find('\n', at);
    const std::string line = r.report.substr(at, end - at);
    at = end == std::string::npos ? r.report.size() : end + 1;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const double mb = std::stod(line.substr(eq + 1));
    if (mb < 0) return state.SkipWithError(("did not reach " + line.substr(0, eq)).c_str());
    state.counters[line.substr(0, eq)] = mb;
    most = std::max(most, mb);
  }
  state.counters["most"] = most;
  if (g_plain_mb > 0) state.counters["most x plain SDL"] = most / g_plain_mb;
  state.SetLabel(std::string("MB resident, ") + kVideoArgs[video] + ", " + RendererLine(r.output));
}
BENCHMARK(BM_GameMemoryPerScreen)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--child") return ChildMain(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
