// The mixer, driven by hand (MixAudio) so every sample is known: WAV fixtures
// carry exact PCM values, Ogg fixtures are sines checked by level and pitch.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/file.h"
#include "tests/support/pictures.h"
#include "tests/support/soundfiles.h"

namespace fs = std::filesystem;

// The sanitizers' allocator tells every allocation: what a load holds at
// most is measured in those builds.
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_MEASURED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature and GCC through __SANITIZE_ADDRESS__. The test
// is nested because a compiler without __has_feature could not parse it in the same condition.
#define HEAP_MEASURED 1
#endif
#endif
#ifdef HEAP_MEASURED
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_get_ownership(const volatile void* p);
}
#endif

namespace {

// The most heap held at once, above what was held at the start, while
// body runs; -1 where it cannot be measured.
#ifdef HEAP_MEASURED
std::atomic<long long> g_heap_now{0}, g_heap_peak{0};
// Allocations can come from several threads, so the totals are atomic. The hook itself must not
// allocate, or it would call itself again.
void OnMalloc(const volatile void*, size_t size) {
  // The compound assignment on an atomic returns the new total, so each thread compares the value
  // it produced itself.
  const long long now = g_heap_now += static_cast<long long>(size);
  long long peak = g_heap_peak;
  // A failed exchange loads the current peak into peak. The loop therefore ends once this total is
  // stored or another thread has stored one at least as high.
  while (now > peak && !g_heap_peak.compare_exchange_weak(peak, now)) {
  }
}
void OnFree(const volatile void* p) {
  // The allocator can give a size only for blocks it owns, so ownership is asked first.
  if (p && __sanitizer_get_ownership(p)) g_heap_now -= static_cast<long long>(__sanitizer_get_allocated_size(p));
}
#endif

[[maybe_unused]] bool HeapHooked() {
#ifdef HEAP_MEASURED
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  return hooked;
#else
  return false;
#endif
}

template <class F>
long long PeakHeap(F body) {
#ifdef HEAP_MEASURED
  if (!HeapHooked()) return -1;
  const long long start = g_heap_now;
  // The peak restarts at the current total, so memory held before the call is not charged to body
  // and the result cannot be negative.
  g_heap_peak = start;
  body();
  return g_heap_peak - start;
#else
  body();
  return -1;
#endif
}

using Bytes = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;

using testsounds::OggPages;
using testsounds::encode_ogg;
using testsounds::encode_ogg_pages;
using testsounds::sine;
using testsounds::wav;
using testsounds::wav16;

// ---------------------------------------------------------------------------
// Fixture files

Bytes WavFloat(const std::vector<float>& samples, int rate) {
  Bytes data(samples.size() * sizeof(float));
  std::memcpy(data.data(), samples.data(), data.size());
  return wav(3, 1, rate, 32, data);
}

Pcm Constant(int frames, int16_t v) { return Pcm(frames, v); }

// Mono ramp: frame i holds (i + 1) * 10, so a mixed sample tells its position.
Pcm Ramp(int frames) {
  Pcm p(frames);
  // Values fit 16 bits up to 3276 frames; the 1000 frames used here end at 10000.
  for (int i = 0; i < frames; ++i) p[i] = static_cast<int16_t>((i + 1) * 10);
  return p;
}

// A tenth of a second at 44100 Hz.
constexpr int kDcFrames = 4410;
constexpr int kRampFrames = 1000;
constexpr int kToneFrames = 22050;
// Long enough that the track is expected to stream even with flags 0, whereas the half-second tone
// is then decoded whole.
constexpr int kLongSeconds = 11;
constexpr int kLongRate = 22050;

testpics::TempDir* g_dir = nullptr;
fs::path g_root;
Bytes g_tone_ogg;
OggPages g_tone_pages;

// Creates the folders on the way and replaces a file of the same name, which lets a loop reuse one
// path for all its cases.
void Put(const fs::path& rel, const Bytes& bytes) {
  fs::create_directories((g_root / rel).parent_path());
  std::ofstream f(g_root / rel, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// ---------------------------------------------------------------------------
// Measuring mixed output

Pcm Mix(int frames) {
  Pcm out(2 * static_cast<size_t>(frames), 12345);  // MixAudio must overwrite all of it
  MixAudio(out.data(), frames);
  return out;
}

// side 0 left, 1 right; frames [from, to).
double Rms(const Pcm& p, int side, int from, int to) {
  // Interleaved stereo: frame i has its left sample at 2 * i and its right one at 2 * i + 1. In
  // the division below, an empty range counts as one frame and gives 0.
  double sum = 0;
  for (int i = from; i < to; ++i) sum += double(p[2 * i + side]) * p[2 * i + side];
  return std::sqrt(sum / std::max(1, to - from));
}

// Counts sign changes, with zero taken as positive. A sine changes sign twice a period, so the
// count over a known time gives its pitch.
int Crossings(const Pcm& p, int side, int from, int to) {
  int n = 0;
  for (int i = from + 1; i < to; ++i) {
    if ((p[2 * (i - 1) + side] < 0) != (p[2 * i + side] < 0)) ++n;
  }
  return n;
}

int MaxAbs(const Pcm& p) {
  int m = 0;
  // Widened to int because the magnitude of -32768 does not fit 16 bits.
  for (int16_t s : p) m = std::max(m, std::abs(int(s)));
  return m;
}

// One past the last frame with sound on either side.
int SoundEnd(const Pcm& p) {
  // Searches from the end, so silence in the middle does not cut the result short. A silent buffer
  // gives 0.
  for (int i = static_cast<int>(p.size() / 2) - 1; i >= 0; --i) {
    if (p[2 * i] != 0 || p[2 * i + 1] != 0) return i + 1;
  }
  return 0;
}

class AudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_dir = new testpics::TempDir();
    g_root = g_dir->path();
    ASSERT_FALSE(g_root.empty());
    Put("sfx/dc.wav", wav16(Constant(kDcFrames, 10000), 1, 44100));
    Put("sfx/ramp.wav", wav16(Ramp(kRampFrames), 1, 44100));
    Pcm stereo;
    for (int i = 0; i < 1000; ++i) {
      stereo.push_back(8000);
      stereo.push_back(-4000);
    }
    Put("sfx/stereo.wav", wav16(stereo, 2, 44100));
    Put("sfx/half.wav", wav16(Constant(2205, 10000), 1, 22050));
    g_tone_pages = encode_ogg_pages(sine(kToneFrames, 44100, 440, 0.5), 1, 44100, false);
    g_tone_ogg = g_tone_pages.head;
    for (const Bytes& p : g_tone_pages.audio) g_tone_ogg.insert(g_tone_ogg.end(), p.begin(), p.end());
    ASSERT_GT(g_tone_ogg.size(), 100u);
    Put("sfx/tone.ogg", g_tone_ogg);
    Put("sfx/tone22.ogg", encode_ogg(sine(11025, 22050, 440, 0.5), 1, 22050));
    std::vector<float> left_only;
    for (float s : sine(11025, 44100, 440, 0.5)) {
      left_only.push_back(s);
      left_only.push_back(0.0f);
    }
    Put("sfx/left.ogg", encode_ogg(left_only, 2, 44100));
    Put("Music/Long.ogg", encode_ogg(sine(kLongSeconds * kLongRate, kLongRate, 440, 0.5), 1, kLongRate));
    SetProgramFolder(g_root);
  }
  static void TearDownTestSuite() {
    delete g_dir;
    g_dir = nullptr;
  }
  void SetUp() override {
    CloseAudio();
    SetManualMix(true);
    Mix(1);  // no channel of an earlier test left over
  }
  void TearDown() override {
    SetManualMix(false);
    CloseAudio();
    EXPECT_EQ(OpenOggDecoders(), 0) << "a decoder left open";
  }
};

// ---------------------------------------------------------------------------

TEST_F(AudioTest, DecodesToTheMixerRate) {
  EXPECT_EQ(AudioRate(), 44100);
  // Lengths are counted at the mixer rate, whatever the file's own rate: 11025 frames at 22050 Hz
  // become 22050. With flags 1 the sound loops.
  const struct {
    const char32_t* path;
    int flags;
    int frames;
    int tolerance;
    int streamed;
  } cases[] = {
      {U"sfx/dc.wav", 0, kDcFrames, 0, 0},
      {U"sfx/stereo.wav", 0, 1000, 0, 0},
      {U"sfx/half.wav", 0, 4410, 0, 0},             // 22050 Hz doubled
      {U"sfx/tone.ogg", 0, kToneFrames, 0, 0},
      {U"SFX\\Tone.OGG", 0, kToneFrames, 0, 0},     // path layer: case and separators
      {U"sfx/tone22.ogg", 0, kToneFrames, 0, 0},
      {U"sfx/left.ogg", 0, 11025, 0, 0},
      {U"music\\long.ogg", 0, kLongSeconds * 44100, 0, 1},
      // Looping tracks are music: even a short one streams, so loading it
      // in a frame decodes nothing. WAV is always decoded whole.
      {U"sfx/tone.ogg", 1, kToneFrames, 0, 1},
      {U"sfx/tone22.ogg", 1, kToneFrames, 0, 1},
      {U"sfx/dc.wav", 1, kDcFrames, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << ToUtf8(c.path) << " flags " << c.flags);
    const TSound s = LoadSound(c.path, c.flags);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(SoundFrames(s), c.frames, c.tolerance);
    EXPECT_EQ(SoundStreamed(s), c.streamed);
  }
}

TEST_F(AudioTest, BadFilesGiveNothing) {
  Bytes garbage(3000);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 7919 >> 3);
  Bytes oggs_junk = {'O', 'g', 'g', 'S'};
  oggs_junk.insert(oggs_junk.end(), garbage.begin(), garbage.end());
  Bytes riff_junk = {'R', 'I', 'F', 'F'};
  riff_junk.insert(riff_junk.end(), garbage.begin(), garbage.end());
  const Bytes wav = wav16(Constant(100, 5000), 1, 44100);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"bad/empty.ogg", {}},
      {"bad/three.ogg", {'O', 'g', 'g'}},
      {"bad/garbage.ogg", garbage},
      {"bad/text.wav", {'h', 'e', 'l', 'l', 'o'}},
      {"bad/oggs_junk.ogg", oggs_junk},
      {"bad/riff_junk.wav", riff_junk},
      {"bad/ogg_head.ogg", Bytes(g_tone_ogg.begin(), g_tone_ogg.begin() + 60)},
      {"bad/ogg_headers_only.ogg", g_tone_pages.head},  // decodes to no sample
      {"bad/wav_head.wav", Bytes(wav.begin(), wav.begin() + 30)},
      {"bad/wav_nodata.wav", wav16({}, 1, 44100)},
      {"bad/wav_zero_channels.wav", wav16(Constant(100, 5000), 0, 44100)},
      {"bad/wav_zero_rate.wav", wav16(Constant(100, 5000), 1, 0)},
  };
  for (const auto& c : cases) Put(c.name, c.bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadSound(FromUtf8(c.name), 0), nullptr);
    EXPECT_EQ(LoadSound(FromUtf8(c.name), 1), nullptr) << "as music";
  }
  EXPECT_EQ(LoadSound(U"sfx/missing.ogg", 1), nullptr);
  EXPECT_EQ(LoadSound(U"sfx", 0), nullptr);  // a folder

  // Cut inside the audio: whatever decodes is shorter than the whole, or nothing.
  Put("bad/ogg_half.ogg", Bytes(g_tone_ogg.begin(), g_tone_ogg.begin() + g_tone_ogg.size() / 2));
  Put("bad/wav_short.wav", wav16(Constant(100, 5000), 1, 44100, 4000));
  const struct {
    const char32_t* path;
    int whole;
  } cut[] = {{U"bad/ogg_half.ogg", kToneFrames}, {U"bad/wav_short.wav", 2000}};
  for (const auto& c : cut) {
    SCOPED_TRACE(ToUtf8(c.path));
    const TSound s = LoadSound(c.path, 0);
    if (s) {
      EXPECT_LT(SoundFrames(s), c.whole);
      const TChannel ch = PlaySound(s);
      Mix(c.whole + 1000);
      EXPECT_EQ(ChannelPlaying(ch), 0);
    }
  }
}

TEST_F(AudioTest, WavRatesOutsideRealRecordingsAreRefused) {
  // 16-bit DC at 10000, a tenth of a second at each rate; 0 frames: refused.
  const struct {
    int rate;
    int want;
  } cases[] = {
      {1000, 0},  {3999, 0},     {4000, 4410},   {8000, 4410}, {11025, 4410},
      {48000, 4410}, {96000, 4410}, {192000, 4410}, {192001, 0},  {384000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    Put("rates/dc.wav", wav16(Constant(c.rate / 10, 10000), 1, c.rate));
    const TSound s = LoadSound(U"rates/dc.wav");
    if (c.want == 0) {
      EXPECT_EQ(s, nullptr);
      continue;
    }
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(SoundFrames(s), c.want, 2);
    // The level holds to the end: the resampler's tail is pushed through
    // (a band-limited step rings for a few of the file's frames at each end).
    const TChannel ch = PlaySound(s);
    const Pcm out = Mix(c.want);
    for (int i = 100; i < SoundFrames(s) - 100; i += 7) ASSERT_NEAR(out[2 * i], 10000, 800) << i;
    EXPECT_EQ(ChannelPlaying(ch), 0);
  }
  // One 8-bit sample at 1 Hz in 45 bytes: at the mixer rate once 361 M
  // frames (4 GB, 10 s).
  const Bytes one_hz = wav(1, 1, 1, 8, {0x90});
  ASSERT_EQ(one_hz.size(), 45u);
  Put("rates/one_hz.wav", one_hz);
  const long long held = PeakHeap([] { EXPECT_EQ(LoadSound(U"rates/one_hz.wav"), nullptr); });
  if (held >= 0) {
    EXPECT_LT(held, 1 << 20);
  }

  // The silence that pushes the resampler's tail out is no more than that
  // takes: once 8192 frames at the file's rate, 720 KB more at 4000 Hz.
  Put("rates/one_frame.wav", wav16({10000}, 1, 4000));
  TSound tiny;
  const long long padded = PeakHeap([&] { tiny = LoadSound(U"rates/one_frame.wav"); });
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(SoundFrames(tiny), 11);
  if (padded >= 0) {
    EXPECT_LT(padded, 512 << 10);
  }

  // A minute at the mixer rate is the most any sound decodes to.
  const struct {
    int seconds;
    bool loads;
  } lengths[] = {{59, true}, {61, false}};
  for (const auto& c : lengths) {
    SCOPED_TRACE(c.seconds);
    Put("rates/long.wav", wav(1, 1, 4000, 8, Bytes(static_cast<size_t>(c.seconds) * 4000, 0x80)));
    TSound s;
    const long long held = PeakHeap([&] { s = LoadSound(U"rates/long.wav"); });
    EXPECT_EQ(s != nullptr, c.loads);
    // The result (up to 21 MB) and little besides.
    if (held >= 0) {
      EXPECT_LT(held, static_cast<long long>(c.seconds) * 44100 * 8 + (4 << 20));
    }
    if (s) {
      EXPECT_EQ(SoundFrames(s), c.seconds * 44100);
    }
  }
}

TEST_F(AudioTest, AChunkStatingMoreThanTheFileHoldsGetsWhatIsThere) {
  // The data chunk of 100 frames states 4 GB; once that much was allocated.
  Bytes wav = wav16(Ramp(100), 1, 44100, 0xF0000000);
  Put("chunks/huge.wav", wav);
  TSound s;
  const long long held = PeakHeap([&] { s = LoadSound(U"chunks/huge.wav"); });
  if (held >= 0) {
    EXPECT_LT(held, 1 << 20);
  }
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SoundFrames(s), 100);
  PlaySound(s);
  const Pcm out = Mix(100);
  EXPECT_EQ(out[0], 10);
  EXPECT_EQ(out[2 * 99], 1000);
}

TEST_F(AudioTest, NonFiniteFloatSamplesLoadAsSilence) {
  const float nan = NAN, inf = INFINITY;
  Put("float/odd.wav", WavFloat({0.5f, nan, inf, -inf, -0.5f, 1e30f, -1e30f, 0.25f}, 44100));
  const TSound s = LoadSound(U"float/odd.wav");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(SoundFrames(s), 8);
  PlaySound(s);
  const Pcm out = Mix(8);
  // Full scale is 32768, so 0.5 becomes 16384 and 0.25 becomes 8192. The three non-finite samples
  // turn into 0, while the huge but finite ones clip to the 16-bit limits.
  const int want[8] = {16384, 0, 0, 0, -16384, 32767, -32768, 8192};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(out[2 * i], want[i]) << i;
    EXPECT_EQ(out[2 * i + 1], want[i]) << i;
  }

  // Resampled, a NaN or an infinity would spread over the filter's width.
  std::vector<float> level(400, 0.25f);
  // Input frame 200 lands near output frame 400 once the rate is doubled. The level is then
  // checked at 100 and 700, well away from the gap on both sides.
  level[200] = nan;
  level[201] = inf;
  level[202] = -inf;
  Put("float/resampled.wav", WavFloat(level, 22050));
  const TSound r = LoadSound(U"float/resampled.wav");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SoundFrames(r), 800);
  PlaySound(r);
  const Pcm mixed = Mix(800);
  // The level is 8192, so this bound leaves room for the filter to overshoot around the gap but
  // not for a burst of full-scale samples.
  EXPECT_LT(MaxAbs(mixed), 10000);
  EXPECT_NEAR(mixed[2 * 100], 8192, 300);
  EXPECT_NEAR(mixed[2 * 700], 8192, 300);
}

TEST_F(AudioTest, AnOggDecodingFarPastItsStatedLengthIsRefused) {
  // A second of silence, its audio pages repeated: the file still states
  // about a second, but every copy decodes again.
  const OggPages pages = encode_ogg_pages(std::vector<float>(44100, 0.0f), 1, 44100, true);
  ASSERT_GE(pages.audio.size(), 10u);
  auto repeated = [&](int copies) {
    Bytes b = pages.head;
    for (int k = 0; k < copies; ++k)
      for (size_t p = 0; p + 1 < pages.audio.size(); ++p) b.insert(b.end(), pages.audio[p].begin(), pages.audio[p].end());
    b.insert(b.end(), pages.audio.back().begin(), pages.audio.back().end());
    return b;
  };
  const struct {
    int copies;
    bool loads;
  } cases[] = {{20, true}, {70, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.copies);
    const Bytes file = repeated(c.copies);
    Put("repeat/pages.ogg", file);
    TSound s;
    const long long held = PeakHeap([&] { s = LoadSound(U"repeat/pages.ogg"); });
    EXPECT_EQ(s != nullptr, c.loads);
    // Never more than the bound's 21 MB of samples and some growing room.
    if (held >= 0) {
      EXPECT_LT(held, 40 << 20);
    }
    if (s) {
      EXPECT_EQ(SoundStreamed(s), 0) << "it states a short sound";
      EXPECT_GT(SoundFrames(s), (c.copies - 2) * 44100);
    }
    // As music it streams and keeps only the file.
    const TSound music = LoadSound(U"repeat/pages.ogg", 1);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(SoundStreamed(music), 1);
    EXPECT_LT(SoundFrames(music), 2 * 44100);
    const TChannel ch = CueSound(music);
    ResumeChannel(ch);
    Mix(3 * 44100);
    EXPECT_EQ(ChannelPlaying(ch), 1);
    StopChannel(ch);
  }
}

TEST_F(AudioTest, EveryOggDecoderOpenedIsClosed) {
  // A whole track, then the first page of a second one that never gets its
  // headers: libvorbisfile leaks a few bytes of its own when it refuses
  // this (overlooked by the leak checker), but nothing of ours stays open.
  const OggPages second = encode_ogg_pages(sine(4410, 44100, 220, 0.5), 1, 44100, false, 99);
  Bytes chained = g_tone_ogg;
  const size_t first_page = 27 + 1 + second.head[27];  // one lacing value: the body length
  ASSERT_EQ(second.head[26], 1);
  chained.insert(chained.end(), second.head.begin(), second.head.begin() + first_page);
  Put("chained/broken.ogg", chained);
  for (int flags : {0, 1}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(LoadSound(U"chained/broken.ogg", flags), nullptr);
    EXPECT_EQ(OpenOggDecoders(), 0);
  }
  // Loading decodes with a decoder of its own; each streaming channel holds
  // one until it stops or ends.
  const TSound effect = LoadSound(U"sfx/tone.ogg");
  const TSound music = LoadSound(U"music/long.ogg", 1);
  ASSERT_NE(effect, nullptr);
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(OpenOggDecoders(), 0);
  const TChannel a = CueSound(music);
  const TChannel b = PlaySound(music);
  EXPECT_EQ(OpenOggDecoders(), 2);
  StopChannel(a);
  EXPECT_EQ(OpenOggDecoders(), 1);
  const TChannel once = PlaySound(LoadSound(U"sfx/tone.ogg", 0));
  EXPECT_EQ(OpenOggDecoders(), 1) << "a decoded sound needs none";
  StopChannel(b);
  EXPECT_EQ(OpenOggDecoders(), 0);
}

TEST_F(AudioTest, VolumeAndPanScaleTheMix) {
  const TSound dc = LoadSound(U"sfx/dc.wav");
  const TSound st = LoadSound(U"sfx/stereo.wav");
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(st, nullptr);
  // Pan lowers only the side it moves away from: 0.5 leaves the right side whole and halves the
  // left. For the stereo file at volume 0.5 and pan 0.5, the left is 8000 * 0.5 * 0.5 = 2000 and
  // the right -4000 * 0.5 = -2000. Volume is held to 0..1 and pan to -1..1, and NaN becomes 0 for
  // both.
  const struct {
    bool stereo;
    float volume, pan;
    float got_volume, got_pan;  // after clamping
    int left, right;
  } cases[] = {
      {false, 1.0f, 0.0f, 1.0f, 0.0f, 10000, 10000},
      {false, 0.5f, 0.0f, 0.5f, 0.0f, 5000, 5000},
      {false, 1.0f, 1.0f, 1.0f, 1.0f, 0, 10000},
      {false, 1.0f, -1.0f, 1.0f, -1.0f, 10000, 0},
      {false, 1.0f, 0.5f, 1.0f, 0.5f, 5000, 10000},
      {false, 0.5f, -0.5f, 0.5f, -0.5f, 5000, 2500},
      {false, 2.0f, 0.0f, 1.0f, 0.0f, 10000, 10000},
      {false, -5.0f, 0.0f, 0.0f, 0.0f, 0, 0},
      {false, 1.0f, 2.0f, 1.0f, 1.0f, 0, 10000},
      {false, 1.0f, -5.0f, 1.0f, -1.0f, 10000, 0},
      {false, NAN, NAN, 0.0f, 0.0f, 0, 0},
      {true, 1.0f, 0.0f, 1.0f, 0.0f, 8000, -4000},
      {true, 0.5f, 0.5f, 0.5f, 0.5f, 2000, -2000},
      {true, 1.0f, -0.25f, 1.0f, -0.25f, 8000, -3000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "stereo " << c.stereo << " volume " << c.volume << " pan " << c.pan);
    const TChannel ch = PlaySound(c.stereo ? st : dc);
    SetChannelVolume(ch, c.volume);
    SetChannelPan(ch, c.pan);
    EXPECT_FLOAT_EQ(ChannelVolume(ch), c.got_volume);
    EXPECT_FLOAT_EQ(ChannelPan(ch), c.got_pan);
    const Pcm out = Mix(500);
    // The input is constant, so the start, middle and end of the block are enough to show that the
    // gain does not drift.
    for (int i : {0, 250, 499}) {
      EXPECT_NEAR(out[2 * i], c.left, 1) << i;
      EXPECT_NEAR(out[2 * i + 1], c.right, 1) << i;
    }
    StopChannel(ch);
  }
}

TEST_F(AudioTest, VoicesAddUpAndClip) {
  const TSound dc = LoadSound(U"sfx/dc.wav");
  ASSERT_NE(dc, nullptr);
  // The channels are not kept: an effect plays to its end on its own.
  PlaySound(dc);
  PlaySound(dc);
  Pcm out = Mix(10);
  EXPECT_EQ(out[0], 20000);
  // Index 19 is the right sample of the tenth frame, the last one mixed.
  EXPECT_EQ(out[19], 20000);
  EXPECT_EQ(ActiveVoices(), 2);
  PlaySound(dc);
  PlaySound(dc);
  out = Mix(10);
  // Four voices add up to 40000, which has to stop at the 16-bit limit and not wrap to a negative
  // value.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], 32767);
}

TEST_F(AudioTest, OneShotEndsAndLoopWraps) {
  const struct {
    int flags;
    // The lengths lie on both sides of the end: a one-shot still plays after 999 frames and has
    // stopped after exactly 1000, without needing another mix to notice.
    int mixed;  // frames mixed before looking
    int playing;
  } cases[] = {
      {0, kRampFrames - 1, 1},
      {0, kRampFrames, 0},
      {0, 3 * kRampFrames + 7, 0},
      {1, kRampFrames, 1},
      {1, 3 * kRampFrames + 7, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " mixed " << c.mixed);
    const TSound s = LoadSound(U"sfx/ramp.wav", c.flags);
    ASSERT_NE(s, nullptr);
    // Loop positions wrap by the remainder, so frame 1000 is 10 again. A one-shot is silent from
    // there on.
    auto want = [&](int i) { return (c.flags == 1 || i < kRampFrames) ? (i % kRampFrames + 1) * 10 : 0; };
    const TChannel ch = PlaySound(s);
    EXPECT_EQ(ChannelPlaying(ch), 1);
    const Pcm out = Mix(c.mixed);
    EXPECT_EQ(ChannelPlaying(ch), c.playing);
    for (int i = 0; i < c.mixed; ++i) {
      ASSERT_NEAR(out[2 * i], want(i), 1) << i;
      ASSERT_NEAR(out[2 * i + 1], want(i), 1) << i;
    }
    // A second call must go on exactly where the first stopped, so the position is carried between
    // calls to MixAudio.
    const Pcm next = Mix(100);
    for (int i = 0; i < 100; ++i) ASSERT_NEAR(next[2 * i], want(c.mixed + i), 1) << i;
    StopChannel(ch);
  }
}

TEST_F(AudioTest, CuePauseResumeAndStop) {
  const TSound s = LoadSound(U"sfx/ramp.wav", 1);
  ASSERT_NE(s, nullptr);
  const int at_start = 10;  // first sample of the ramp
  // One action on the channel and what must hold after it. The expected first sample follows from
  // the ramp: after 300 mixed frames the next one is 3010, and frames mixed while paused do not
  // count.
  struct Step {
    enum Op { kMix, kPause, kResume, kStop } op;
    int frames;      // kMix: frames mixed
    int first;       // kMix: expected first sample (0 silent)
    int playing;     // ChannelPlaying after the step
  };
  const struct {
    const char* name;
    bool cue;
    std::vector<Step> steps;
  } cases[] = {
      {"cue waits at its start",
       true,
       {{Step::kMix, 300, 0, 0}, {Step::kResume, 0, 0, 1}, {Step::kMix, 5, at_start, 1}}},
      {"pause keeps the position",
       false,
       {{Step::kMix, 300, at_start, 1},
        {Step::kPause, 0, 0, 0},
        {Step::kMix, 200, 0, 0},
        {Step::kPause, 0, 0, 0},
        {Step::kResume, 0, 0, 1},
        {Step::kMix, 5, 3010, 1}}},
      {"stop is final",
       false,
       {{Step::kMix, 100, at_start, 1},
        {Step::kStop, 0, 0, 0},
        {Step::kResume, 0, 0, 0},
        {Step::kMix, 100, 0, 0}}},
      {"stopping a cued channel is final",
       true,
       {{Step::kStop, 0, 0, 0}, {Step::kResume, 0, 0, 0}, {Step::kMix, 100, 0, 0}}},
      {"stopping a paused channel is final",
       false,
       {{Step::kPause, 0, 0, 0}, {Step::kStop, 0, 0, 0}, {Step::kResume, 0, 0, 0}, {Step::kMix, 50, 0, 0}}},
      {"resume of a playing channel changes nothing",
       false,
       {{Step::kMix, 10, at_start, 1}, {Step::kResume, 0, 0, 1}, {Step::kMix, 5, 110, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TChannel ch = c.cue ? CueSound(s) : PlaySound(s);
    ASSERT_NE(ch, nullptr);
    // A cued channel holds its sound but does not count as playing until it is resumed.
    EXPECT_EQ(ChannelPlaying(ch), c.cue ? 0 : 1);
    int n = 0;
    for (const Step& st : c.steps) {
      SCOPED_TRACE(testing::Message() << "step " << ++n);
      if (st.op == Step::kMix) {
        const Pcm out = Mix(st.frames);
        EXPECT_EQ(out[0], st.first);
        EXPECT_EQ(out[1], st.first);
        // A silent step is checked over its whole block, since a first sample of 0 would not
        // exclude sound later in it.
        if (st.first == 0) {
          EXPECT_EQ(MaxAbs(out), 0);
        }
      } else if (st.op == Step::kPause) {
        PauseChannel(ch);
      } else if (st.op == Step::kResume) {
        ResumeChannel(ch);
      } else {
        StopChannel(ch);
      }
      EXPECT_EQ(ChannelPlaying(ch), st.playing);
    }
    StopChannel(ch);
  }
}

TEST_F(AudioTest, IdleAndFinishedChannelsStayQuiet) {
  const TSound s = LoadSound(U"sfx/ramp.wav", 0);
  ASSERT_NE(s, nullptr);
  // A channel that was never given a sound: pausing and resuming it change nothing, and it starts
  // at full volume in the centre.
  const TChannel idle = AllocChannel();
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(ChannelPlaying(idle), 0);
  ResumeChannel(idle);
  PauseChannel(idle);
  EXPECT_EQ(ChannelPlaying(idle), 0);
  EXPECT_FLOAT_EQ(ChannelVolume(idle), 1.0f);
  EXPECT_FLOAT_EQ(ChannelPan(idle), 0.0f);

  const TChannel done = PlaySound(s);
  Mix(kRampFrames + 10);
  EXPECT_EQ(ChannelPlaying(done), 0);
  ResumeChannel(done);  // a finished one-shot does not start over
  EXPECT_EQ(ChannelPlaying(done), 0);
  EXPECT_EQ(MaxAbs(Mix(100)), 0);
  // A finished one-shot gives its voice back on its own, without a call to StopChannel.
  EXPECT_EQ(ActiveVoices(), 0);
}

TEST_F(AudioTest, ThirtyThirdEffectVoiceIsDropped) {
  const TSound dc = LoadSound(U"sfx/dc.wav");
  const TSound music = LoadSound(U"music/long.ogg", 1);
  ASSERT_NE(dc, nullptr);
  ASSERT_NE(music, nullptr);
  std::vector<TChannel> voices;
  for (int i = 0; i < 33; ++i) {
    voices.push_back(PlaySound(dc));
    // At this volume each voice adds 100, so 32 of them reach 3200 and stay far from clipping. A
    // 33rd voice would show in the sum.
    SetChannelVolume(voices.back(), 0.01f);
  }
  for (int i = 0; i < 32; ++i) EXPECT_EQ(ChannelPlaying(voices[i]), 1) << i;
  ASSERT_NE(voices[32], nullptr);
  // The dropped effect still gets a channel, so callers can use the result of PlaySound without a
  // special case.
  EXPECT_EQ(ChannelPlaying(voices[32]), 0);
  ResumeChannel(voices[32]);  // dropped means stopped
  EXPECT_EQ(ChannelPlaying(voices[32]), 0);
  EXPECT_EQ(ActiveVoices(), 32);
  EXPECT_NEAR(Mix(1)[0], 32 * 100, 32);

  // Music is not an effect voice.
  const TChannel m = CueSound(music);
  ResumeChannel(m);
  EXPECT_EQ(ChannelPlaying(m), 1);
  // ActiveVoices counts the music too, 32 effects and one track, although the limit of 32 applies
  // to effects alone.
  EXPECT_EQ(ActiveVoices(), 33);

  // A paused effect still holds its voice; a stopped one frees it.
  PauseChannel(voices[0]);
  EXPECT_EQ(ChannelPlaying(PlaySound(dc)), 0);
  StopChannel(voices[0]);
  EXPECT_EQ(ChannelPlaying(PlaySound(dc)), 1);

  // Once they have ended, new effects start again.
  Mix(kDcFrames);
  // Mixing one full effect length ends all the effects, including the one just started, and leaves
  // the music as the one voice.
  EXPECT_EQ(ActiveVoices(), 1);
  EXPECT_EQ(ChannelPlaying(PlaySound(dc)), 1);
  StopChannel(m);
}

TEST_F(AudioTest, LongTrackStreams) {
  const int total = kLongSeconds * 44100;
  // The RMS of a sine is its amplitude divided by the square root of 2: 0.5 / 1.414 * 32768 is
  // about 11585.
  const int expected_rms = static_cast<int>(0.5 / std::sqrt(2.0) * 32768);
  const struct {
    int flags;
    // The one-shot is mixed 20000 frames past its end to show the silence after it, the loop one
    // second past it to show the track starting over.
    int mixed;
  } cases[] = {{0, total + 20000}, {1, total + 44100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags);
    const TSound s = LoadSound(U"Music/Long.ogg", c.flags);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SoundStreamed(s), 1);
    const TChannel ch = CueSound(s);
    SetChannelPan(ch, -1.0f);
    EXPECT_EQ(ChannelPlaying(ch), 0);
    ResumeChannel(ch);
    const Pcm out = Mix(c.mixed);
    EXPECT_EQ(ChannelPlaying(ch), c.flags);
    EXPECT_EQ(Rms(out, 1, 0, c.mixed), 0.0);  // panned full left
    // Level and pitch one second in and, for the loop, again after the wrap.
    std::vector<int> windows = {44100};
    // A quarter of a second after the wrap, so this window lies wholly in the second pass.
    if (c.flags) windows.push_back(total + 22050 / 2);
    for (int from : windows) {
      SCOPED_TRACE(from);
      EXPECT_NEAR(Rms(out, 0, from, from + 22050), expected_rms, expected_rms / 10);
      // Half a second of 440 Hz holds 220 periods with two sign changes each.
      EXPECT_NEAR(Crossings(out, 0, from, from + 22050), 440, 6);  // half a second of 440 Hz
    }
    // The sine ends near zero, so its last samples may round to 0 and the last audible frame can
    // fall slightly short of the total.
    if (c.flags == 0) EXPECT_NEAR(SoundEnd(out), total, 5);
    else EXPECT_GT(Rms(out, 0, c.mixed - 4410, c.mixed), expected_rms * 0.9);
    StopChannel(ch);
  }
}

TEST_F(AudioTest, ShortLoopStreamsTheSameSamplesAndWraps) {
  const TSound whole = LoadSound(U"sfx/tone.ogg", 0);
  const TSound looped = LoadSound(U"sfx/tone.ogg", 1);
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(looped, nullptr);
  ASSERT_EQ(SoundStreamed(looped), 1);
  const TChannel a = PlaySound(whole);
  // Each version is panned fully to one side, so a single mix holds both and they can be compared
  // frame by frame.
  SetChannelPan(a, -1.0f);
  const TChannel b = PlaySound(looped);
  SetChannelPan(b, 1.0f);
  const int frames = kToneFrames * 2 + 1000;
  const Pcm out = Mix(frames);
  // Decoded whole or as it plays: the same samples, then the loop starts over.
  for (int i = 0; i < kToneFrames; ++i) ASSERT_EQ(out[2 * i + 1], out[2 * i]) << i;
  // After kToneFrames the right side has wrapped and must repeat the first samples, still present
  // on the left at the start of the block.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[2 * (kToneFrames + i) + 1], out[2 * i]) << i;
  EXPECT_EQ(ChannelPlaying(a), 0);
  EXPECT_EQ(ChannelPlaying(b), 1);
  StopChannel(b);
}

TEST_F(AudioTest, EachChannelOfAStreamDecodesOnItsOwn) {
  const TSound s = LoadSound(U"music/long.ogg", 0);
  ASSERT_NE(s, nullptr);
  const TChannel a = PlaySound(s);
  SetChannelPan(a, -1.0f);
  const Pcm first = Mix(4410);
  // Moves a on to frame 24410, so that a decoder shared between the channels would start b in the
  // wrong place.
  Mix(20000);
  const TChannel b = PlaySound(s);
  SetChannelPan(b, 1.0f);
  const Pcm later = Mix(4410);
  // b starts at the beginning of the track, however far a has got.
  for (int i = 0; i < 4410; ++i) ASSERT_EQ(later[2 * i + 1], first[2 * i]) << i;
  // Channel a must still sound on the left, as b would otherwise have taken its stream away.
  EXPECT_GT(Rms(later, 0, 0, 4410), 1000.0);
  StopChannel(a);
  // Stopping a silences the left side only; b goes on with its own decoder.
  EXPECT_EQ(Rms(Mix(1000), 0, 0, 1000), 0.0);
  EXPECT_EQ(ChannelPlaying(b), 1);
  StopChannel(b);
}

TEST_F(AudioTest, OggChannelsAndRatesKeepPitchAndSide) {
  const struct {
    const char32_t* path;
    double left_rms, right_rms;
  } cases[] = {
      {U"sfx/tone.ogg", 11585, 11585},
      {U"sfx/tone22.ogg", 11585, 11585},
      {U"sfx/left.ogg", 11585, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    const TSound s = LoadSound(c.path);
    ASSERT_NE(s, nullptr);
    const TChannel ch = PlaySound(s);
    const Pcm out = Mix(11025);
    // The window skips the first 1000 frames and stops before the end, where encoding and
    // resampling disturb the level most.
    EXPECT_NEAR(Rms(out, 0, 1000, 10000), c.left_rms, 1200);
    // The silent side gets a narrower tolerance, enough for coding noise but not for a leak from
    // the left.
    EXPECT_NEAR(Rms(out, 1, 1000, 10000), c.right_rms, c.right_rms ? 1200 : 100);
    // The window holds 9000 frames, and integer division gives 179 expected sign changes.
    EXPECT_NEAR(Crossings(out, 0, 1000, 10000), 2 * 440 * 9000 / 44100, 4);
    StopChannel(ch);
  }
}

TEST_F(AudioTest, WithoutDeviceEverythingIsSilent) {
  // SetUp has closed the device, so with manual mixing off as well there is nothing left to play
  // through.
  SetManualMix(false);
  ASSERT_EQ(AudioAvailable(), 0);
  const TSound s = LoadSound(U"sfx/dc.wav", 1);
  ASSERT_NE(s, nullptr);  // sounds still load, to play once a device opens
  const TChannel a = PlaySound(s);
  const TChannel b = CueSound(s);
  const TChannel c = AllocChannel();
  for (const TChannel& ch : {a, b, c}) {
    ASSERT_NE(ch, nullptr);
    ResumeChannel(ch);
    EXPECT_EQ(ChannelPlaying(ch), 0);
    // Volume and pan are still stored and read back, so callers need not ask whether a device
    // exists.
    SetChannelVolume(ch, 0.25f);
    SetChannelPan(ch, 0.5f);
    EXPECT_FLOAT_EQ(ChannelVolume(ch), 0.25f);
    EXPECT_FLOAT_EQ(ChannelPan(ch), 0.5f);
    PauseChannel(ch);
    StopChannel(ch);
  }
  EXPECT_EQ(ActiveVoices(), 0);
  EXPECT_EQ(MaxAbs(Mix(100)), 0);

  // Playing channels are dropped when manual mixing ends without a device.
  SetManualMix(true);
  const TChannel p = PlaySound(s);
  EXPECT_EQ(ChannelPlaying(p), 1);
  SetManualMix(false);
  EXPECT_EQ(ChannelPlaying(p), 0);
  SetManualMix(true);
  // Switching manual mixing back on does not revive the channel: it was stopped, not paused.
  EXPECT_EQ(ChannelPlaying(p), 0);
  EXPECT_EQ(MaxAbs(Mix(100)), 0);
}

TEST_F(AudioTest, NothingIsSafe) {
  const TSound none;
  const TChannel nobody;
  // Everything runs once with a working mixer and once without, since the two may take different
  // paths.
  for (bool manual : {true, false}) {
    SCOPED_TRACE(manual);
    SetManualMix(manual);
    const TChannel p = PlaySound(none);
    // A missing sound still gives a channel that remembers its volume. The empty handle below is
    // different: setting it does nothing and it reads back 0.
    const TChannel q = CueSound(none);
    EXPECT_EQ(ChannelPlaying(p), 0);
    EXPECT_EQ(ChannelPlaying(q), 0);
    ResumeChannel(q);  // a music track that did not load stays silent
    EXPECT_EQ(ChannelPlaying(q), 0);
    SetChannelVolume(q, 0.5f);
    EXPECT_FLOAT_EQ(ChannelVolume(q), 0.5f);
    StopChannel(nobody);
    PauseChannel(nobody);
    ResumeChannel(nobody);
    SetChannelVolume(nobody, 1.0f);
    SetChannelPan(nobody, 1.0f);
    EXPECT_EQ(ChannelPlaying(nobody), 0);
    EXPECT_EQ(ChannelVolume(nobody), 0.0f);
    EXPECT_EQ(ChannelPan(nobody), 0.0f);
    EXPECT_EQ(SoundFrames(none), 0);
    EXPECT_EQ(SoundStreamed(none), 0);
    // A null buffer must be ignored, not written to.
    MixAudio(nullptr, 100);
    EXPECT_EQ(MaxAbs(Mix(10)), 0);
    EXPECT_EQ(ActiveVoices(), 0);
  }
}

TEST_F(AudioTest, DummyDeviceMixesInItsCallback) {
  SetManualMix(false);
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  OpenAudio();
  ASSERT_EQ(AudioAvailable(), 1);
  OpenAudio();  // a second open keeps the device
  EXPECT_EQ(AudioAvailable(), 1);
  const TSound dc = LoadSound(U"sfx/dc.wav");  // 0.1 s
  ASSERT_NE(dc, nullptr);
  const TChannel ch = PlaySound(dc);
  EXPECT_EQ(ChannelPlaying(ch), 1);
  // The callback plays it to its end in real time.
  for (int i = 0; i < 300 && ChannelPlaying(ch); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ChannelPlaying(ch), 0);

  // Manual mixing takes over from the callback, deterministically.
  SetManualMix(true);
  const TSound ramp = LoadSound(U"sfx/ramp.wav");
  const TChannel r = PlaySound(ramp);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the callback must not run
  EXPECT_EQ(Mix(1)[0], 10);
  EXPECT_EQ(ChannelPlaying(r), 1);

  CloseAudio();
  EXPECT_EQ(AudioAvailable(), 0);
  EXPECT_EQ(ChannelPlaying(r), 0);  // closing stops everything for good
  ResumeChannel(r);
  EXPECT_EQ(MaxAbs(Mix(100)), 0);
}

}  // namespace
