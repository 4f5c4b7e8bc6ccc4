// Sounds (Ogg Vorbis, WAV) loaded as effects and as music, then mixed: the
// streamed ones decode in the mixer.
#include <algorithm>
#include <vector>

#include "platform/audio.h"
#include "tests/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool manual = (SetManualMix(true), true);
  (void)manual;
  fuzz::put("sound.ogg", data, size);
  std::vector<int16_t> out(2 * 4096);
  for (int flags : {0, 1}) {
    const TSound sound = LoadSound(U"sound.ogg", flags);
    if (!sound) continue;
    fuzz::check(SoundFrames(sound) >= 0, "a length of at least 0");
    if (!SoundStreamed(sound)) fuzz::check(SoundFrames(sound) <= 60 * 44100, "at most a minute decoded whole");
    const TChannel channel = flags ? CueSound(sound) : PlaySound(sound);
    ResumeChannel(channel);
    // A second at most; a one-shot stops at its end.
    for (int mixed = 0; mixed < 44100 && ChannelPlaying(channel); mixed += 4096) {
      MixAudio(out.data(), 4096);
      fuzz::check(std::all_of(out.begin(), out.end(), [](int16_t v) { return v >= -32768 && v <= 32767; }),
                  "16-bit output");
    }
    StopChannel(channel);
  }
  fuzz::check(OpenOggDecoders() == 0, "every decoder opened is closed");
  return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Mostly with the checksums made right; now and then as mutated.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, max_size);
  if (seed % 8 != 0) fuzz::fix_ogg_crcs(data, size);
  return size;
}
