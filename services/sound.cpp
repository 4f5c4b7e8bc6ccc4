#include "services/sound.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "platform/file.h"
#include "platform/worker.h"

namespace {

constexpr int kSoundCount = 70;
// One unit of the 0..350 volume settings as a channel volume.
constexpr float kVolumeUnit = 0.0028571f;
// Threads that decode the effects at start-up.
constexpr int kLoadThreads = 4;

// The file of each effect id; 30 and 41 have none, 7 and 28 share one.
const char32_t* const kSoundFiles[kSoundCount + 1] = {
    U"",
    U"selectPU.ogg", U"stonecrack.ogg", U"mark1.ogg", U"mark2.ogg", U"turnup.ogg",                      // 1-5
    U"turndown.ogg", U"bell1.ogg", U"shootkaro.ogg", U"hint.ogg", U"failure.ogg",                      // 6-10
    U"gamebutt1.ogg", U"mo.ogg", U"click.ogg", U"bomb.ogg", U"liane.ogg",                              // 11-15
    U"pucollect.ogg", U"colorer.ogg", U"flash.ogg", U"match.ogg", U"puready.ogg",                      // 16-20
    U"mapstar.ogg", U"pucollect2.ogg", U"contact.ogg", U"alarm.ogg", U"explosion.ogg",                 // 21-25
    U"logoappear.ogg", U"lose.ogg", U"bell1.ogg", U"puhit.ogg", U"",                                   // 26-30
    U"buildcrystal.ogg", U"levelselection.ogg", U"buildsuperstone.ogg", U"pustart.ogg", U"stone2.ogg", // 31-35
    U"butt.ogg", U"karocrash.ogg", U"lettercontact.ogg", U"lightning2.ogg", U"moss2.ogg",              // 36-40
    U"", U"scratch.ogg", U"logogem.ogg", U"startimeout.ogg", U"ballburn.ogg",                          // 41-45
    U"templedoor.ogg", U"artifactunlock.ogg", U"ball1.ogg", U"ball2.ogg", U"select.ogg",               // 46-50
    U"match3.ogg", U"match4.ogg", U"match5.ogg", U"match6.ogg", U"match7.ogg",                         // 51-55
    U"match8.ogg", U"superstoneexplosion.ogg", U"lightning.ogg", U"winstar1.ogg", U"winstar2.ogg",     // 56-60
    U"winstar3.ogg", U"winstar4.ogg", U"winstar5.ogg", U"winstrike.ogg", U"templedoorfinished.ogg",    // 61-65
    U"balleat.ogg", U"ballappear.ogg", U"mapliane.ogg", U"granite1.ogg", U"granite2.ogg",              // 66-70
};

// The menu and the map share the title track: a change between them keeps
// it at full volume through the fade, except on the way into a story.
bool music_ignores_fade() {
  const int screen = ScreenState.screen_id, target = ScreenState.target_screen,
            previous = ScreenState.previous_screen;
  if (screen == SCREEN_MENU) return target == SCREEN_MAP || previous == SCREEN_MAP;
  if (screen == SCREEN_MAP) {
    if (target == SCREEN_STORY) return false;
    return target == SCREEN_MENU || previous == SCREEN_MENU;
  }
  return false;
}

}  // namespace

TSound loadsfx(const Text& file, int loop) { return LoadSound(U"data\\sound\\" + file, loop); }

void initsound() {
  // Without a device every channel stays silent and the game runs on.
  OpenAudio();
  SoundBank.music_channel = AllocChannel();
  const bool probe = loadsfx(U"click.ogg", 1) != nullptr;
  for (int id = 1; id <= kSoundCount; ++id) {
    SoundBank.played[id] = 0;
    SoundBank.sounds[id] = nullptr;
  }
  if (!probe) return;
  // Decoded side by side, each into its own slot; loading prints nothing.
  std::atomic<int> next{1};
  auto load = [&next] {
    for (int id; (id = next++) <= kSoundCount;) {
      const Text file = kSoundFiles[id];
      if (!file.empty()) SoundBank.sounds[id] = loadsfx(file, 0);
    }
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < kLoadThreads; ++i) helpers.push_back(WorkerThread(load));
  load();
  for (std::thread& helper : helpers) helper.join();
}

void playsfx(int id, float x) {
  if (id < 1 || id > kSoundCount) return;
  if (AppState.pause_state != -1 || !SoundBank.sounds[id]) return;
  if (Settings.sfx_volume <= 10 || SoundBank.played[id] == 1) return;
  // Volume and pan go on before the start, so no part of the sound plays at
  // full level.
  TChannel channel = AllocChannel();
  SetChannelVolume(channel, static_cast<float>(Settings.sfx_volume) * kVolumeUnit);
  SetChannelPan(channel, (x - static_cast<float>(Display.center_x)) * 0.0017f * 0.5f);
  PlaySound(SoundBank.sounds[id], channel);
  SoundBank.played[id] = 1;
}

void updatemusic() {
  if (ScreenState.screen_id == SCREEN_SPLASH) return;

  int& current = SoundBank.music_current_volume;
  // A hand-edited setting beyond the slider's range must not push the ramp
  // past full volume, where the fade factor could no longer bring it down.
  const int setting = std::clamp(Settings.music_volume, 0, VOLUME_MAX);
  if (current < setting) current += 5;
  if (current > setting) current -= 5;
  if (setting < 10) current = 0;

  float volume = static_cast<float>(current) * kVolumeUnit;
  if (!music_ignores_fade()) volume *= static_cast<float>(ScreenState.fade_level) * 0.00390625f;

  for (int id = 1; id <= kSoundCount; ++id) SoundBank.played[id] = 0;

  SetChannelVolume(SoundBank.music_channel, volume);
  // Starts a cued track and resumes one paused by a loss of focus; a stopped
  // channel does not come back.
  if (AppState.pause_state == -1 && ChannelPlaying(SoundBank.music_channel) == 0)
    ResumeChannel(SoundBank.music_channel);
}

void playmusic(const Text& path) {
  stopmusic();
  const Text file = U"data\\" + path;
  SoundBank.music_sound = LoadSound(file, 1);
  if (SoundBank.music_sound) {
    SoundBank.music_channel = CueSound(SoundBank.music_sound);
  } else {
    // A silent, idle channel keeps the music step working.
    Print(U"error LoadSound " + file);
    SoundBank.music_channel = AllocChannel();
  }
  SetChannelVolume(SoundBank.music_channel, static_cast<float>(SoundBank.music_current_volume) * kVolumeUnit);
}

void stopmusic() { StopChannel(SoundBank.music_channel); }
