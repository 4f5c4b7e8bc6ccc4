// What a player hears: the game's mixer running in its device callback
// through SDL's disk audio driver, which writes everything the device plays
// to a file at the device's own pace. Where in the file a sound starts
// depends on timing, so it is found in the output; what follows must be the
// sound resampled to the device rate, at the volume and pan the sound rules
// give.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frame/records.h"
#include "frame/display.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "services/sound.h"
#include "tests/support/pictures.h"
#include "tests/support/soundfiles.h"

namespace fs = std::filesystem;
namespace ts = testsounds;

namespace {

constexpr int kDeviceRate = 44100;
constexpr float kVolumeUnit = 0.0028571f;
constexpr auto kPatience = std::chrono::seconds(60);  // the driver plays in real time; a loaded machine is slower

class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    bool disk = false;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) disk = disk || std::string(SDL_GetAudioDriver(i)) == "disk";
    if (!disk) GTEST_SKIP() << "this SDL has no disk audio driver";
    SetProgramFolder(dir_.path());
    CloseAudio();
    output_ = dir_.path() / "device.raw";
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", output_.string().c_str(), 1);
    AppState = AppStateRecord{};
    Settings = SettingsRecord{};
    ScreenState = ScreenStateRecord{};
    Display = DisplayRecord{};
    SoundBank = SoundBankRecord{};
    Display.center_x = 512;
    ScreenState.screen_id = SCREEN_MENU;
    ScreenState.fade_level = 256;
    OpenAudio();
    ASSERT_EQ(AudioAvailable(), 1) << "SDL's disk audio driver";
    SoundBank.music_channel = AllocChannel();
  }
  void TearDown() override {
    stopmusic();
    CloseAudio();
    SoundBank = SoundBankRecord{};
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  void Put(const std::string& name, const ts::Bytes& bytes) { ASSERT_TRUE(testpics::write_bytes(dir_.path() / name, bytes)); }

  // Bytes the device has written so far.
  uintmax_t Written() {
    std::error_code ec;
    const uintmax_t n = fs::file_size(output_, ec);
    return ec ? 0 : n;
  }

  // Waits until the device has played frames more since now.
  void AwaitPlayed(int frames) {
    const uintmax_t until = Written() + static_cast<uintmax_t>(frames) * 2 * sizeof(float);
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (Written() < until && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(Written(), until) << "the device did not play on";
  }

  // Everything the device played, as stereo float (closes the device).
  std::vector<float> Played() {
    CloseAudio();
    const std::vector<uint8_t> bytes = testpics::read_bytes(output_);
    std::vector<float> out(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), out.size() * sizeof(float), reinterpret_cast<uint8_t*>(out.data()));
    return out;
  }

  // Where want starts in the output: near the first sound after silence,
  // at the offset that matches best.
  static size_t Onset(const std::vector<float>& out, const std::vector<float>& want) {
    size_t first = 0;
    while (2 * first < out.size() && out[2 * first] == 0.0f && out[2 * first + 1] == 0.0f) ++first;
    size_t best = first;
    double best_snr = -1e9;
    const std::vector<float> head(want.begin(), want.begin() + std::min<size_t>(want.size(), 2 * 4410));
    for (size_t at = first > 16 ? first - 16 : 0; at <= first + 16 && 2 * at < out.size(); ++at) {
      const std::vector<float> got(out.begin() + 2 * at, out.end());
      const double snr = ts::snr_db(head, got, 0);
      if (snr > best_snr) {
        best_snr = snr;
        best = at;
      }
    }
    return best;
  }

  testpics::TempDir dir_;
  fs::path output_;
};

TEST_F(DiskAudio, AnEffectAtAnotherRatePlaysAtTheRulesVolumeAndPan) {
  const int rate = 48000;
  const ts::Bytes ogg = ts::encode_ogg(ts::sine(rate * 2 / 5, rate, 440, 0.5), 1, rate);
  Put("effect.ogg", ogg);
  const std::vector<float> want = ts::resample_whole(ts::decode_ogg(ogg).at(0).stereo, rate);
  SoundBank.sounds[13] = LoadSound(U"effect.ogg", 0);
  ASSERT_TRUE(SoundBank.sounds[13]);
  Settings.sfx_volume = 280;
  playsfx(13, 712.0f);  // 200 to the right of the centre
  ASSERT_EQ(ActiveVoices(), 1);
  const int frames = static_cast<int>(want.size() / 2);
  AwaitPlayed(frames + kDeviceRate / 2);
  EXPECT_EQ(ActiveVoices(), 0) << "played to its end";
  const std::vector<float> out = Played();

  const float volume = 280 * kVolumeUnit, pan = 200 * 0.00085f;
  const size_t at = Onset(out, want);
  ASSERT_GE(out.size(), 2 * (at + frames + kDeviceRate / 4));
  const std::vector<float> heard(out.begin() + 2 * at, out.end());
  EXPECT_GE(ts::snr_db(want, heard, 0, volume * (1 - pan)), 60.0) << "left, away from the sound";
  EXPECT_GE(ts::snr_db(want, heard, 1, volume), 60.0) << "right";
  // Its length exactly: silence after it, and none of it cut.
  for (size_t i = frames; i < static_cast<size_t>(frames + kDeviceRate / 4); ++i) {
    ASSERT_EQ(heard[2 * i], 0.0f) << i;
    ASSERT_EQ(heard[2 * i + 1], 0.0f) << i;
  }
  EXPECT_NE(heard[2 * (frames - 1) + 1], 0.0f);
}

TEST_F(DiskAudio, MusicAtAnotherRatePlaysAtItsVolume) {
  const int rate = 32000;
  const ts::Bytes ogg = ts::encode_ogg(
      ts::interleave({ts::sine(rate / 2, rate, 440, 0.5), ts::sine(rate / 2, rate, 660, 0.5)}), 2, rate);
  fs::create_directories(dir_.path() / "data" / "music");
  ASSERT_TRUE(testpics::write_bytes(dir_.path() / "data" / "music" / "track.ogg", ogg));
  // Half a second of track, looping: three rounds, resampled as one stream.
  std::vector<float> looped;
  const std::vector<float> once = ts::decode_ogg(ogg).at(0).stereo;
  for (int round = 0; round < 3; ++round) looped.insert(looped.end(), once.begin(), once.end());
  const std::vector<float> want = ts::resample_whole(looped, rate);
  Settings.music_volume = 175;
  SoundBank.music_current_volume = 175;  // already ramped up
  playmusic(U"/music/track.ogg");
  ASSERT_TRUE(SoundBank.music_sound);
  updatemusic();  // starts the cued track
  ASSERT_EQ(ChannelPlaying(SoundBank.music_channel), 1);
  const int frames = static_cast<int>(want.size() / 2) - kDeviceRate / 10;  // short of the third round's end
  AwaitPlayed(frames + kDeviceRate / 2);
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 1) << "still looping";
  const std::vector<float> out = Played();

  const size_t at = Onset(out, want);
  ASSERT_GE(out.size(), 2 * (at + frames));
  const std::vector<float> heard(out.begin() + 2 * at, out.end());
  const std::vector<float> part(want.begin(), want.begin() + 2 * frames);
  const float volume = 175 * kVolumeUnit;
  EXPECT_GE(ts::snr_db(part, heard, 0, volume), 60.0);
  EXPECT_GE(ts::snr_db(part, heard, 1, volume), 60.0);
}

}  // namespace
