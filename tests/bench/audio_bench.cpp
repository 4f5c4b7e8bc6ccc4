// The mixer's cost with a streamed track at the mixer rate and at other
// rates (resampled as it plays), loading an effect at another rate, and
// loading an Ogg file with a long damaged tail. Run from a Release build
// beside the busy frame:
//   tolvaro_bench --benchmark_filter='Audio|GraphicsBusyFrame/0'
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/file.h"
#include "tests/support/soundfiles.h"

namespace fs = std::filesystem;
namespace ts = testsounds;

namespace {

constexpr int kFrameAudio = 882;  // one 50 Hz frame at the mixer rate

struct AudioFolder {
  fs::path root;
  bool ok = false;

  AudioFolder() {
    std::random_device rd;
    root = fs::temp_directory_path() / ("tolvaro-audio-bench-" + std::to_string(rd()));
    std::error_code ec;
    if (!fs::create_directories(root, ec)) return;
    for (int rate : {22050, 44100, 48000, 96000}) {
      // Music: ten seconds of stereo; an effect: two seconds.
      const std::vector<float> music =
          ts::interleave({ts::sine(rate * 10, rate, 440, 0.4), ts::sine(rate * 10, rate, 660, 0.4)});
      Write("music" + std::to_string(rate) + ".ogg", ts::encode_ogg(music, 2, rate));
      const std::vector<float> effect(music.begin(), music.begin() + 2 * 2 * rate);
      Write("effect" + std::to_string(rate) + ".ogg", ts::encode_ogg(effect, 2, rate));
    }
    // A two-second effect followed by a random tail of 1, 10 and 100 MB.
    const ts::Bytes clean = ts::encode_ogg(ts::sine(96000, 48000, 440, 0.4), 1, 48000);
    std::mt19937 random(7);
    for (int mb : {0, 1, 10, 100}) {
      ts::Bytes file = clean;
      file.resize(clean.size() + (static_cast<size_t>(mb) << 20));
      for (size_t i = clean.size(); i < file.size(); ++i) file[i] = static_cast<uint8_t>(random());
      Write("tail" + std::to_string(mb) + ".ogg", file);
    }
    ok = true;
  }
  ~AudioFolder() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  void Write(const std::string& name, const ts::Bytes& bytes) {
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

AudioFolder& Folder() {
  static AudioFolder folder;
  return folder;
}

// One game frame's worth of mixing with a looping track playing, streamed
// at the rate given (44100 needs no resampling) or, with rate 0, a decoded
// effect at the mixer rate: the plain mix.
void BM_AudioMixFrame(benchmark::State& state) {
  if (!Folder().ok) return state.SkipWithError("no sounds");
  SetProgramFolder(Folder().root);
  SetManualMix(true);
  const int rate = static_cast<int>(state.range(0));
  const TSound sound = rate == 0 ? LoadSound(U"effect44100.ogg", 0)
                                 : LoadSound(FromUtf8("music" + std::to_string(rate) + ".ogg"), 1);
  const TChannel ch = PlaySound(sound);
  if (!ch || ChannelPlaying(ch) != 1) return state.SkipWithError("not playing");
  std::vector<int16_t> out(2 * kFrameAudio);
  int frames = 0;
  for (auto _ : state) {
    MixAudio(out.data(), kFrameAudio);
    frames += kFrameAudio;
    // The decoded effect ends after two seconds: start it again.
    if (!ChannelPlaying(ch)) PlaySound(sound, ch);
  }
  StopChannel(ch);
  SetManualMix(false);
  state.SetLabel(rate == 0 ? "decoded at the mixer rate (plain mix)" : "streamed at " + std::to_string(rate) + " Hz");
  state.counters["audio s/s"] = benchmark::Counter(frames / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AudioMixFrame)->Arg(0)->Arg(44100)->Arg(48000)->Arg(22050)->Arg(96000)->Unit(benchmark::kMicrosecond);

// A two-second stereo effect decoded whole, at the mixer rate or resampled.
void BM_AudioLoadEffect(benchmark::State& state) {
  if (!Folder().ok) return state.SkipWithError("no sounds");
  SetProgramFolder(Folder().root);
  const Text path = FromUtf8("effect" + std::to_string(state.range(0)) + ".ogg");
  for (auto _ : state) {
    const TSound s = LoadSound(path, 0);
    if (!s) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(s);
  }
  state.SetLabel("2 s stereo at " + std::to_string(state.range(0)) + " Hz");
}
BENCHMARK(BM_AudioLoadEffect)->Arg(44100)->Arg(48000)->Arg(22050)->Arg(96000)->Unit(benchmark::kMillisecond);

// A valid two-second effect followed by 1, 10 or 100 MB of random bytes (0:
// the file alone), as an effect and as music.
void BM_AudioLoadDamagedTail(benchmark::State& state) {
  if (!Folder().ok) return state.SkipWithError("no sounds");
  SetProgramFolder(Folder().root);
  const Text path = FromUtf8("tail" + std::to_string(state.range(0)) + ".ogg");
  const int flags = static_cast<int>(state.range(1));
  for (auto _ : state) {
    const TSound s = LoadSound(path, flags);
    if (!s) return state.SkipWithError("load failed");
    benchmark::DoNotOptimize(s);
  }
  state.SetLabel((state.range(0) ? std::to_string(state.range(0)) + " MB tail, " : std::string("no tail, ")) +
                 (flags ? "music" : "effect"));
}
BENCHMARK(BM_AudioLoadDamagedTail)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({0, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
