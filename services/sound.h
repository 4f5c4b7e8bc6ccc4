// Sound effects and the looping music track.
#pragma once
#include "frame/records.h"
#include "platform/audio.h"
#include "platform/text.h"

void initsound();
TSound loadsfx(const Text& file, int loop);
void playsfx(int id, float x);
void updatemusic();
void playmusic(const Text& path);
void stopmusic();
