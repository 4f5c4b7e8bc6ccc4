// Sound effects and the looping music track.
#pragma once
#include "platform/audio.h"
#include "platform/text.h"

// Shared sound state with two arrays of 71 entries, indexed 0 to 70, beside a single music sound
// and its channel.
struct SoundBankRecord {
  TSound sounds[71];
  int played[71] = {};
  TChannel music_channel;
  TSound music_sound;
  int music_current_volume = 0;
};
extern SoundBankRecord SoundBank;

void initsound();
TSound loadsfx(const Text& file, int loop);
void playsfx(int id, float x);
void updatemusic();
void playmusic(const Text& path);
void stopmusic();
