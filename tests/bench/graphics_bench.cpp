// Picture decoding, sprite drawing with SDL's software renderer, the overlap
// test and a busy frame. Run from a Release build:
//   tolvaro_bench --benchmark_filter=Graphics
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/rand.h"
#include "platform/video.h"
#include "tools/sampledata/picture.h"
#include "tools/sampledata/writers.h"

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
    // then hills in front of it, clear above, opaque below, soft edges.
    for (int layer = 0; layer < 4; ++layer) {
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
      sampledata::write_png(root / ("bench_layer" + std::to_string(layer) + ".png"), pic);
    }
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

std::vector<Sprite> MakeSprites(int count, int rotated_percent, int seed) {
  SeedRand(seed);
  std::vector<Sprite> s(count);
  for (int i = 0; i < count; ++i) {
    s[i].x = static_cast<float>(Rand(0, 1024));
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

// 2000 scaled sprites; the argument is the share of them also rotated.
void BM_GraphicsDraw2000Sprites(benchmark::State& state) {
  if (!OpenSoftware(1024, 768)) return state.SkipWithError("no display");
  SetAutoMidHandle(1);
  TImage sheet = LoadAnimImage(U"bench_sprites.png", 32, 32, 0, 8);
  SetAutoMidHandle(0);
  if (!sheet) return state.SkipWithError("no sprites");
  const std::vector<Sprite> sprites = MakeSprites(2000, static_cast<int>(state.range(0)), 7);
  for (auto _ : state) {
    Cls();
    DrawSprites(sheet, sprites);
    FinishDrawing();
  }
  state.SetLabel(std::to_string(state.range(0)) + "% rotated");
}
BENCHMARK(BM_GraphicsDraw2000Sprites)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// Four blended full-layout layers, 1000 small sprites (half of them turned)
// and the present. Arguments: back-buffer width (1024: one to one; 800: the
// 800 x 600 window stretching the 1024 x 768 layout) and whether a screen
// fade tints everything (the colour is then multiplied into every draw).
void BM_GraphicsBusyFrame(benchmark::State& state) {
  const int bw = static_cast<int>(state.range(0));
  const int bh = bw * 3 / 4;
  const bool fading = state.range(1) != 0;
  if (!OpenSoftware(bw, bh)) return state.SkipWithError("no display");
  SetVirtualResolution(1024, 768);
  TImage layers[4];
  for (int i = 0; i < 4; ++i) {
    layers[i] = LoadImage(FromUtf8("bench_layer" + std::to_string(i) + ".png"));
    if (!layers[i]) return state.SkipWithError("no layer");
  }
  SetAutoMidHandle(1);
  TImage sheet = LoadAnimImage(U"bench_sprites.png", 32, 32, 0, 8);
  SetAutoMidHandle(0);
  if (!sheet) return state.SkipWithError("no sprites");
  std::vector<Sprite> sprites = MakeSprites(1000, 50, 11);
  for (Sprite& s : sprites) s.scale = 1;
  for (auto _ : state) {
    Cls();
    if (fading) SetColor(160, 160, 160);
    for (int i = 0; i < 4; ++i) DrawImage(layers[i], 0, 0);
    DrawSprites(sheet, sprites);
    SetColor(255, 255, 255);
    Flip(0);
  }
  state.SetLabel(std::to_string(bw) + "x" + std::to_string(bh) + (fading ? " back buffer, fading" : " back buffer"));
}
BENCHMARK(BM_GraphicsBusyFrame)
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Args({800, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
