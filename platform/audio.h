// Sounds and channels, mixed in the audio device's callback.
#pragma once
#include <cstdint>
#include <memory>
#include "platform/text.h"

struct PlatformSound;
struct PlatformChannel;
using TSound = std::shared_ptr<PlatformSound>;
using TChannel = std::shared_ptr<PlatformChannel>;

void OpenAudio();
void CloseAudio();
int AudioAvailable();

// Ogg Vorbis or WAV, told apart by content; flags 1 loops when played.
// Nothing when missing or undecodable (also a track that decodes to no
// sample). Any rate from 4 kHz to 192 kHz is resampled to the mixer's, in
// one continuous pass however it is decoded; each link of a chained Ogg
// file plays at its own rate. Looping Ogg tracks (the music) and
// any over 10 s stream: their bytes stay in memory and each channel decodes
// as it plays.
TSound LoadSound(const Text& path, int flags = 0);
// Length in frames at the mixer rate (0 for nothing).
int SoundFrames(const TSound& sound);
// 1 when the sound decodes as it plays.
int SoundStreamed(const TSound& sound);
// Without a device (and outside manual mixing) channels exist but never play.
// At most 32 channels started by PlaySound sound at once; more start stopped.
TChannel AllocChannel();
TChannel PlaySound(const TSound& sound, const TChannel& channel = nullptr);
TChannel CueSound(const TSound& sound, const TChannel& channel = nullptr);
void StopChannel(const TChannel& channel);
void PauseChannel(const TChannel& channel);
void ResumeChannel(const TChannel& channel);
int ChannelPlaying(const TChannel& channel);
// Volume 0..1 is a linear gain. Pan -1..1 is a balance: the far side fades
// out linearly, the near side keeps the volume (centre plays both at full).
void SetChannelVolume(const TChannel& channel, float volume);
void SetChannelPan(const TChannel& channel, float pan);
float ChannelVolume(const TChannel& channel);
float ChannelPan(const TChannel& channel);

// Tests: stop the device callback and mix by hand (interleaved stereo, 16 bit,
// at AudioRate); works with or without a device.
void SetManualMix(bool manual);
void MixAudio(int16_t* out, int frames);
int AudioRate();
int ActiveVoices();
// Ogg decoders open now (each loading sound or streaming channel holds one).
int OpenOggDecoders();
// Bytes read from Ogg files so far: a file is read up to the end of its
// pages, not through a damaged tail.
int64_t OggBytesRead();
