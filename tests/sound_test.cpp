// The sound bank, effect starts with their volume and pan, and the music
// step, run against the platform mixer in manual mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "services/sound.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"
#include "tests/support/soundfiles.h"
#include "tools/sampledata/audio.h"

namespace fs = std::filesystem;

namespace {

// Effect files by id, "" for the ids without one.
const char* const kFiles[71] = {
    "",
    "selectPU.ogg", "stonecrack.ogg", "mark1.ogg", "mark2.ogg", "turnup.ogg",
    "turndown.ogg", "bell1.ogg", "shootkaro.ogg", "hint.ogg", "failure.ogg",
    "gamebutt1.ogg", "mo.ogg", "click.ogg", "bomb.ogg", "liane.ogg",
    "pucollect.ogg", "colorer.ogg", "flash.ogg", "match.ogg", "puready.ogg",
    "mapstar.ogg", "pucollect2.ogg", "contact.ogg", "alarm.ogg", "explosion.ogg",
    "logoappear.ogg", "lose.ogg", "bell1.ogg", "puhit.ogg", "",
    "buildcrystal.ogg", "levelselection.ogg", "buildsuperstone.ogg", "pustart.ogg", "stone2.ogg",
    "butt.ogg", "karocrash.ogg", "lettercontact.ogg", "lightning2.ogg", "moss2.ogg",
    "", "scratch.ogg", "logogem.ogg", "startimeout.ogg", "ballburn.ogg",
    "templedoor.ogg", "artifactunlock.ogg", "ball1.ogg", "ball2.ogg", "select.ogg",
    "match3.ogg", "match4.ogg", "match5.ogg", "match6.ogg", "match7.ogg",
    "match8.ogg", "superstoneexplosion.ogg", "lightning.ogg", "winstar1.ogg", "winstar2.ogg",
    "winstar3.ogg", "winstar4.ogg", "winstar5.ogg", "winstrike.ogg", "templedoorfinished.ogg",
    "balleat.ogg", "ballappear.ogg", "mapliane.ogg", "granite1.ogg", "granite2.ogg",
};

// Samples at 44100 Hz with a peak of 0.4, well short of clipping. 441 frames last a hundredth of a
// second, two full waves at 200 Hz.
std::vector<float> Tone(int frames, float hz) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = 0.4f * std::sin(6.2831853f * hz * i / 44100.0f);
  return s;
}

// A tiny Ogg Vorbis tone for each effect file.
void WriteEffects(const fs::path& program) {
  const fs::path sound = program / "data" / "sound";
  fs::create_directories(sound);
  for (int id = 1; id <= 70; ++id) {
    // Skips the ids without a file and names already written. Ids 7 and 28 share bell1.ogg, so it
    // is made once, with the pitch of id 7: 200 + 10 * 7 = 270 Hz.
    if (kFiles[id][0] == 0 || fs::exists(sound / kFiles[id])) continue;
    auto ogg = sampledata::encode_ogg(Tone(441, 200.0f + 10.0f * id), 0.0f, 1000u + static_cast<uint32_t>(id));
    ASSERT_FALSE(ogg.empty());
    ASSERT_TRUE(testpics::write_bytes(sound / kFiles[id], ogg));
  }
}

// The records are globals shared by the tests, so each test starts and ends with fresh ones.
// Clearing SoundBank also drops the music channel, which is why SetUp allocates one afterwards.
void ResetRecords() {
  AppState = AppStateRecord{};
  Settings = SettingsRecord{};
  ScreenState = ScreenStateRecord{};
  Display = DisplayRecord{};
  SoundBank = SoundBankRecord{};
}

// Gives each test a mixer that advances only when the test calls Mix, so playing time is counted
// in frames and no result depends on the clock. The folder and its files are made once for the
// suite, the records and the music channel anew for each test.
class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testpics::TempDir();
    const fs::path d = dir_->path();
    fs::create_directories(d / "data" / "music");
    // A constant level, so the mixed output shows the channel's gains.
    testpics::write_bytes(d / "level.wav", sampledata::encode_wav(std::vector<float>(8192, 0.5f)));
    testpics::write_bytes(d / "data" / "music" / "loop.ogg", sampledata::encode_ogg(Tone(4410, 330), 0.0f, 7));
    // Starts with the Ogg page mark but breaks off after a few bytes, so it fails in the headers,
    // unlike the two files below, whose headers are whole.
    testpics::write_bytes(d / "data" / "music" / "broken.ogg", {'O', 'g', 'g', 'S', 0, 1, 2});
    // Whole headers, but no sample: once a track of 0 frames, silent without a line.
    const testsounds::OggPages pages =
        testsounds::encode_ogg_pages(Tone(4410, 330), 1, 44100, true, 8);
    testpics::write_bytes(d / "data" / "music" / "empty.ogg", pages.head);
    std::vector<uint8_t> cut = pages.head;
    cut.insert(cut.end(), pages.audio[0].begin(), pages.audio[0].begin() + pages.audio[0].size() / 2);
    testpics::write_bytes(d / "data" / "music" / "cut.ogg", cut);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    SetProgramFolder(dir_->path());
    CloseAudio();
    SetManualMix(true);
    Mix(44100);  // nothing of an earlier test left playing
    ResetRecords();
    SoundBank.music_channel = AllocChannel();
    // updatemusic does nothing on the splash pages, so the tests need an ordinary screen, and a
    // fade_level of 256 leaves the volume unscaled.
    ScreenState.screen_id = SCREEN_GAME;
    ScreenState.fade_level = 256;
    level_ = LoadSound(U"level.wav");
    ASSERT_TRUE(level_);
    // The sample value as the mixer hands it out at full volume.
    TChannel ch = PlaySound(level_);
    std::vector<int16_t> out = Mix(64);
    // Output is interleaved stereo, so index 2 * 32 is the left sample of frame 32. Later checks
    // read the same frame and compare it with this measured value, not with a computed one, which
    // takes the mixer's own scaling into account.
    sample_ = out[2 * 32];
    StopChannel(ch);
    ASSERT_GT(sample_, 16000);
  }
  void TearDown() override {
    stopmusic();
    SetManualMix(false);
    CloseAudio();
    ResetRecords();
  }

  // Pulls the given number of stereo frames and so moves playback forward: Mix(44100) is one
  // second of play.
  static std::vector<int16_t> Mix(int frames) {
    std::vector<int16_t> out(2 * static_cast<size_t>(frames));
    MixAudio(out.data(), frames);
    return out;
  }

  static testpics::TempDir* dir_;
  TSound level_;
  int sample_ = 0;
};
testpics::TempDir* SoundTest::dir_ = nullptr;

// ---------------------------------------------------------------------------
// The bank

std::vector<int> EveryIdBut(int kept) {
  std::vector<int> ids;
  for (int id = 1; id <= 70; ++id)
    if (id != kept) ids.push_back(id);
  return ids;
}

// The probe is click.ogg, id 13: when it is missing or garbled, all slots stay empty, while the
// loss of another file empties just the slots that name it.
TEST_F(SoundTest, InitsoundFillsTheSlotsThatHaveFilesOnlyWhenTheProbeLoads) {
  const struct {
    const char* what;
    std::function<void(const fs::path& sound)> change;
    std::vector<int> absent;  // besides 30 and 41; {-1} for all
  } cases[] = {
      {"every file", [](const fs::path&) {}, {}},
      {"no click.ogg", [](const fs::path& s) { fs::remove(s / "click.ogg"); }, {-1}},
      {"click.ogg garbled", [](const fs::path& s) { testpics::write_bytes(s / "click.ogg", {'O', 'g', 'g', 'S', 9}); },
       {-1}},
      {"one missing, one garbled, one empty",
       [](const fs::path& s) {
         fs::remove(s / "bomb.ogg");
         testpics::write_bytes(s / "hint.ogg", {'R', 'I', 'F', 'F', 1, 2, 3});
         testpics::write_bytes(s / "granite2.ogg", {});
       },
       {9, 14, 70}},
      {"the shared bell missing", [](const fs::path& s) { fs::remove(s / "bell1.ogg"); }, {7, 28}},
      // Every load but the probe's fails (and SDL says why) on whichever
      // thread decodes it: nothing is left behind by those threads.
      {"every effect but the probe garbled",
       [](const fs::path& s) {
         for (const auto& f : fs::directory_iterator(s))
           if (f.path().filename() != "click.ogg") testpics::write_bytes(f.path(), {'R', 'I', 'F', 'F', 1, 2, 3});
       },
       EveryIdBut(13)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testpics::TempDir program;
    WriteEffects(program.path());
    c.change(program.path() / "data" / "sound");
    SetProgramFolder(program.path());
    SoundBank = SoundBankRecord{};
    SoundBank.played[5] = 1;
    harness::StdoutCapture capture;
    initsound();
    EXPECT_EQ(capture.take(), "") << "a sound that fails is silent, not reported";
    EXPECT_TRUE(SoundBank.music_channel);
    EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0);
    EXPECT_EQ(SoundBank.played[5], 0);
    for (int id = 1; id <= 70; ++id) {
      bool expected = id != 30 && id != 41;
      // An entry of -1 makes the condition false for every id, which covers the cases where the
      // probe fails; other entries rule out their own id.
      for (int a : c.absent) expected = expected && a != -1 && a != id;
      EXPECT_EQ(static_cast<bool>(SoundBank.sounds[id]), expected) << "id " << id;
    }
    if (c.absent.empty()) {
      // Each slot holds its own file, played once: 441 frames of tone.
      EXPECT_NE(SoundBank.sounds[7], SoundBank.sounds[28]);
      // Both slots name bell1.ogg: the lengths agree, but the handles differ, so each id has a
      // sound of its own.
      EXPECT_EQ(SoundFrames(SoundBank.sounds[7]), SoundFrames(SoundBank.sounds[28]));
      TChannel ch = PlaySound(SoundBank.sounds[13]);
      Mix(2000);
      EXPECT_EQ(ChannelPlaying(ch), 0) << "effects do not loop";
    }
  }
  SetProgramFolder(dir_->path());
}

TEST_F(SoundTest, LoadsfxReadsFromTheSoundFolderWithTheLoopFlag) {
  testpics::TempDir program;
  WriteEffects(program.path());
  SetProgramFolder(program.path());
  EXPECT_FALSE(loadsfx(U"nothing.ogg", 0));
  // The upper-case name still finds mo.ogg, so the lookup ignores case. Both handles come from one
  // file and differ only in the loop flag.
  TSound once = loadsfx(U"MO.OGG", 0), looped = loadsfx(U"mo.ogg", 1);
  ASSERT_TRUE(once);
  ASSERT_TRUE(looped);
  TChannel a = PlaySound(once), b = PlaySound(looped);
  Mix(2000);
  EXPECT_EQ(ChannelPlaying(a), 0);
  EXPECT_EQ(ChannelPlaying(b), 1);
  StopChannel(b);
  SetProgramFolder(dir_->path());
}

// ---------------------------------------------------------------------------
// Effects

TEST_F(SoundTest, PlaysfxSetsVolumeFromTheSettingAndPanFromX) {
  // Volume is the setting times 0.0028571, close to 1/350, so 350 gives almost 1 and 280 about
  // 0.8. Pan is the distance from center_x times 0.00085: 612 - 512 = 100 gives 0.085, and 0 - 512
  // gives -0.4352. A setting of 10 or less starts nothing; 11 is the lowest that sounds.
  const struct {
    int sfx_volume;
    float x;
    float volume, pan;  // expected channel values; volume 0: nothing starts
  } cases[] = {
      {280, 512, 280 * 0.0028571f, 0},       {11, 512, 0.0314281f, 0},
      {10, 512, 0, 0},                       {0, 512, 0, 0},
      {350, 512, 0.999985f, 0},              {280, 612, 280 * 0.0028571f, 0.085f},
      {280, 0, 280 * 0.0028571f, -0.4352f},  {280, 1024, 280 * 0.0028571f, 0.4352f},
      {280, 412.5f, 280 * 0.0028571f, -0.0845750f},
  };
  Display.center_x = 512;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.sfx_volume << " x " << c.x);
    // Longer than the 8192 frames of level.wav, so the voice of the previous case has run out and
    // ActiveVoices counts this case alone.
    Mix(10000);
    Settings.sfx_volume = c.sfx_volume;
    SoundBank.sounds[3] = level_;
    SoundBank.played[3] = 0;
    playsfx(3, c.x);
    if (c.volume == 0) {
      EXPECT_EQ(ActiveVoices(), 0);
      EXPECT_EQ(SoundBank.played[3], 0);
      continue;
    }
    EXPECT_EQ(ActiveVoices(), 1);
    EXPECT_EQ(SoundBank.played[3], 1);
    std::vector<int16_t> out = Mix(64);
    // Panning weakens the far side and leaves the near side whole. At x 612 the pan is 0.085: the
    // left is multiplied by 0.915, the right by 1.
    const float left = c.volume * (c.pan > 0 ? 1 - c.pan : 1), right = c.volume * (c.pan < 0 ? 1 + c.pan : 1);
    EXPECT_NEAR(out[2 * 32], sample_ * left, 1.0);
    EXPECT_NEAR(out[2 * 32 + 1], sample_ * right, 1.0);
  }
}

TEST_F(SoundTest, PanFollowsTheScreenCentre) {
  Display.center_x = 320;  // a layout 640 wide
  SoundBank.sounds[4] = level_;
  // 100 to the right of the centre of 320, so the left side loses 0.085. With a centre fixed at
  // 512 the same x would count as left of it and weaken the right side.
  playsfx(4, 420);
  std::vector<int16_t> out = Mix(64);
  const float v = 280 * 0.0028571f;
  EXPECT_NEAR(out[64], sample_ * v * (1 - 0.085f), 1.0);
  EXPECT_NEAR(out[65], sample_ * v, 1.0);
}

TEST_F(SoundTest, EachIdStartsOncePerFrame) {
  for (int id : {2, 5, 9}) SoundBank.sounds[id] = level_;
  playsfx(2, 100);
  playsfx(2, 900);
  playsfx(5, 100);
  // The second start of id 2 is refused, even at another x, because played[2] is set. No Mix runs
  // in this test, so voices never end and the count only grows.
  EXPECT_EQ(ActiveVoices(), 2);
  updatemusic();  // the next frame
  playsfx(2, 100);
  playsfx(2, 100);
  playsfx(9, 100);
  EXPECT_EQ(ActiveVoices(), 4);
  // The splash pages leave the flags alone: no id starts twice there.
  ScreenState.screen_id = SCREEN_SPLASH;
  updatemusic();
  playsfx(2, 100);
  playsfx(9, 100);
  EXPECT_EQ(ActiveVoices(), 4);
  // Id 5 has not started since the flags were last cleared, so one start is allowed; the
  // updatemusic that follows on the splash page does not free it again.
  playsfx(5, 100);
  playsfx(5, 100);
  updatemusic();
  playsfx(5, 100);
  EXPECT_EQ(ActiveVoices(), 5);
}

TEST_F(SoundTest, NothingStartsWhilePausedOrForAbsentOrUnknownIds) {
  SoundBank.sounds[6] = level_;
  AppState.pause_state = 1;
  playsfx(6, 512);
  EXPECT_EQ(ActiveVoices(), 0);
  EXPECT_EQ(SoundBank.played[6], 0) << "a paused start does not use up the frame";
  AppState.pause_state = -1;
  for (int id : {0, -1, 71, 1000, 30, 41, 7}) playsfx(id, 512);
  EXPECT_EQ(ActiveVoices(), 0);
  playsfx(6, 512);
  EXPECT_EQ(ActiveVoices(), 1);
}

TEST_F(SoundTest, AtMostThirtyTwoEffectsPlayAtOnce) {
  for (int id = 1; id <= 40; ++id) SoundBank.sounds[id] = level_;
  // Different ids are needed, since one id starts at most once a frame. The first 32 take the
  // voices and the last 8 are refused.
  for (int id = 1; id <= 40; ++id) playsfx(id, 512);
  EXPECT_EQ(ActiveVoices(), 32);
  // The music is not an effect: it still starts.
  playmusic(U"/music/loop.ogg");
  updatemusic();
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 1);
  EXPECT_EQ(ActiveVoices(), 33);
}

// ---------------------------------------------------------------------------
// Music

TEST_F(SoundTest, RampMovesByFiveTowardTheSetting) {
  // Upward, a step of 5 is taken only if it does not pass the setting: 280 stays 280 for a setting
  // of 283. Downward it may pass: 283 toward 280 becomes 278. A setting under 10 skips the ramp,
  // so 200 toward 9 is 0 after one frame, while a setting of 10 still climbs from 0 to 5.
  const struct {
    int setting, start, frames, end;
  } cases[] = {
      {350, 0, 70, 350}, {350, 0, 69, 345}, {350, 0, 200, 350}, {283, 280, 1, 280}, {283, 280, 20, 280},
      {0, 350, 70, 0},   {100, 350, 10, 300}, {9, 200, 1, 0},   {9, 0, 5, 0},       {10, 0, 1, 5},
      {12, 10, 3, 10},   {280, 283, 1, 278},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " toward " << c.setting << " for " << c.frames);
    Settings.music_volume = c.setting;
    SoundBank.music_current_volume = c.start;
    for (int i = 0; i < c.frames; ++i) updatemusic();
    EXPECT_EQ(SoundBank.music_current_volume, c.end);
    EXPECT_NEAR(ChannelVolume(SoundBank.music_channel), c.end * 0.0028571f, 1e-6);
  }
  // Nothing moves on the splash pages.
  ScreenState.screen_id = SCREEN_SPLASH;
  Settings.music_volume = 350;
  SoundBank.music_current_volume = 100;
  SetChannelVolume(SoundBank.music_channel, 0.5f);
  updatemusic();
  EXPECT_EQ(SoundBank.music_current_volume, 100);
  EXPECT_EQ(ChannelVolume(SoundBank.music_channel), 0.5f);
}

TEST_F(SoundTest, AMusicSettingBeyondTheSliderRampsNoHigherThanFull) {
  // A hand-edited 999: the ramp stops at 350 as for the slider's top.
  Settings.music_volume = 999;
  SoundBank.music_current_volume = 0;
  // Full is reached at frame 70, since 70 * 5 = 350; the other 130 frames show that it stays
  // there.
  for (int frame = 1; frame <= 200; ++frame) {
    updatemusic();
    ASSERT_EQ(SoundBank.music_current_volume, std::min(350, 5 * frame)) << "frame " << frame;
  }
  // The screen fade still darkens the music by its full factor.
  ScreenState.fade_level = 64;
  updatemusic();
  EXPECT_EQ(SoundBank.music_current_volume, 350);
  EXPECT_NEAR(ChannelVolume(SoundBank.music_channel), 350 * 0.0028571f * 0.25f, 1e-6);
  // Lowered in the options, it falls from full at once: 250 units in 50 frames.
  ScreenState.fade_level = 256;
  Settings.music_volume = 100;
  for (int i = 0; i < 50; ++i) updatemusic();
  EXPECT_EQ(SoundBank.music_current_volume, 100);
  // Below the range it is silent, like any setting under 10.
  Settings.music_volume = -40;
  updatemusic();
  EXPECT_EQ(SoundBank.music_current_volume, 0);
  EXPECT_EQ(ChannelVolume(SoundBank.music_channel), 0);
}

TEST_F(SoundTest, MusicFollowsTheFadeExceptBetweenMenuAndMap) {
  const float full = 350 * 0.0028571f;
  // The fade factor is fade_level / 256, held at 0 for negative levels. It is left out on the menu
  // when the target or previous screen is the map, and on the map when either is the menu, except
  // that the map going to the story fades: 32 / 256 = 0.125.
  const struct {
    int screen, target, previous, fade;
    float volume;
  } cases[] = {
      {SCREEN_GAME, SCREEN_MAP, SCREEN_MAP, 128, full * 0.5f},
      {SCREEN_GAME, SCREEN_MENU, SCREEN_MENU, 0, 0},
      {SCREEN_GAME, SCREEN_GAME, SCREEN_MAP, 256, full},
      {SCREEN_MENU, SCREEN_MAP, SCREEN_LOADING, 64, full},
      {SCREEN_MENU, SCREEN_GAME, SCREEN_MAP, 64, full},
      {SCREEN_MENU, SCREEN_GAME, SCREEN_GAME, 64, full * 0.25f},
      {SCREEN_MENU, SCREEN_STORY, SCREEN_MAP, 32, full},
      {SCREEN_MAP, SCREEN_MENU, SCREEN_GAME, 32, full},
      {SCREEN_MAP, SCREEN_GAME, SCREEN_MENU, 32, full},
      {SCREEN_MAP, SCREEN_STORY, SCREEN_MENU, 32, full * 0.125f},
      {SCREEN_MAP, SCREEN_GAME, SCREEN_GAME, 192, full * 0.75f},
      {SCREEN_STORY, SCREEN_MAP, SCREEN_MENU, 128, full * 0.5f},
      {SCREEN_TENT, SCREEN_MENU, SCREEN_MAP, 128, full * 0.5f},
      {SCREEN_GAME, SCREEN_MAP, SCREEN_MAP, -16, 0},
  };
  Settings.music_volume = 350;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " target " << c.target << " previous "
                                    << c.previous << " fade " << c.fade);
    // Already equal to the setting, so the ramp does not move and the volume shows the fade alone.
    SoundBank.music_current_volume = 350;
    ScreenState.screen_id = c.screen;
    ScreenState.target_screen = c.target;
    ScreenState.previous_screen = c.previous;
    ScreenState.fade_level = c.fade;
    updatemusic();
    EXPECT_NEAR(ChannelVolume(SoundBank.music_channel), c.volume, 1e-6);
  }
}

TEST_F(SoundTest, PlaymusicCuesTheTrackAndTheMusicStepStartsItWhenNotPaused) {
  Settings.music_volume = 350;
  // Short of the setting, so the check below shows that playmusic takes over the current ramp
  // value and not the setting.
  SoundBank.music_current_volume = 200;
  TChannel old = SoundBank.music_channel;
  AppState.pause_state = 1;
  playmusic(U"/music/loop.ogg");
  ASSERT_TRUE(SoundBank.music_sound);
  EXPECT_NE(SoundBank.music_channel, old);
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0) << "cued, not playing";
  EXPECT_NEAR(ChannelVolume(SoundBank.music_channel), 200 * 0.0028571f, 1e-6);
  updatemusic();
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0) << "paused: the track waits";
  AppState.pause_state = -1;
  updatemusic();
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 1);
  // The track loops: a tenth of a second played for a whole one.
  std::vector<int16_t> out = Mix(44100);
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 1);
  int loud = 0;
  // Index 2 * 40000 is frame 40000, long after a single pass of 4410 frames has ended, so loud
  // samples there can only come from a repeat.
  for (size_t i = 2 * 40000; i < out.size(); ++i) loud += std::abs(out[i]) > 1000;
  EXPECT_GT(loud, 1000);

  // A loss of focus pauses the channel; it resumes once the pause ends.
  PauseChannel(SoundBank.music_channel);
  AppState.pause_state = 1;
  updatemusic();
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0);
  AppState.pause_state = -1;
  updatemusic();
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 1);

  // A new track replaces the old one and its channel.
  TChannel first = SoundBank.music_channel;
  playmusic(U"/music/loop.ogg");
  EXPECT_EQ(ChannelPlaying(first), 0);
  updatemusic();
  EXPECT_EQ(ActiveVoices(), 1);
}

TEST_F(SoundTest, StopmusicIsFinalUntilTheNextTrack) {
  playmusic(U"/music/loop.ogg");
  updatemusic();
  ASSERT_EQ(ChannelPlaying(SoundBank.music_channel), 1);
  stopmusic();
  // updatemusic starts a cued track on its own, so several frames are run to show that it does not
  // bring a stopped one back.
  for (int i = 0; i < 5; ++i) {
    updatemusic();
    Mix(1000);
  }
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0);
  EXPECT_EQ(ActiveVoices(), 0);
  playmusic(U"/music/loop.ogg");
  updatemusic();
  EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 1);
}

TEST_F(SoundTest, AMissingOrBrokenTrackLeavesASilentIdleChannel) {
  for (const char32_t* track : {U"/music/none.ogg", U"/music/broken.ogg", U"/music/empty.ogg", U"/music/cut.ogg"}) {
    SCOPED_TRACE(ToUtf8(track));
    // A good track plays first, so that a failed load can be seen to stop it and not just leave
    // the channel as it was.
    playmusic(U"/music/loop.ogg");
    updatemusic();
    TChannel playing = SoundBank.music_channel;
    harness::StdoutCapture capture;
    playmusic(track);
    const auto lines = harness::split_lines(capture.take());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "error LoadSound data\\" + ToUtf8(track));
    EXPECT_FALSE(SoundBank.music_sound);
    ASSERT_TRUE(SoundBank.music_channel);
    EXPECT_EQ(ChannelPlaying(playing), 0) << "the old track stops";
    for (int i = 0; i < 3; ++i) updatemusic();
    EXPECT_EQ(ChannelPlaying(SoundBank.music_channel), 0);
    EXPECT_EQ(ActiveVoices(), 0);
    // The channel still takes the ramped volume.
    EXPECT_NEAR(ChannelVolume(SoundBank.music_channel), SoundBank.music_current_volume * 0.0028571f, 1e-6);
    stopmusic();
  }
}

TEST_F(SoundTest, TheMusicChannelsVolumeIsTheRampedVolume) {
  // A screen that zeroes the volume before its track gets a fade-in.
  Settings.music_volume = 100;
  SoundBank.music_current_volume = 0;
  playmusic(U"/music/loop.ogg");
  EXPECT_EQ(ChannelVolume(SoundBank.music_channel), 0);
  // 100 is reached at frame 20; the last five frames check that the volume holds. The climb comes
  // from updatemusic alone, since playmusic left the channel at 0.
  for (int frame = 1; frame <= 25; ++frame) {
    updatemusic();
    EXPECT_NEAR(ChannelVolume(SoundBank.music_channel), std::min(100, 5 * frame) * 0.0028571f, 1e-6);
  }
}

}  // namespace
