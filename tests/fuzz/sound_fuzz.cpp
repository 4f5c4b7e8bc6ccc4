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
    // A second at most (streamed sounds decode here, in the mixer); a
    // one-shot decoded whole ends at its length.
    const bool one_shot = flags == 0 && !SoundStreamed(sound);
    int mixed = 0;
    while (mixed < 44100 && ChannelPlaying(channel)) {
      const int n = one_shot ? std::min(4096, SoundFrames(sound) - mixed) : 4096;
      if (n <= 0) break;
      MixAudio(out.data(), n);
      mixed += n;
    }
    if (one_shot && mixed == SoundFrames(sound))
      fuzz::check(ChannelPlaying(channel) == 0, "a one-shot ends at its length");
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
