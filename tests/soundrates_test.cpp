// Sounds at every rate a file may have, mono and stereo, decoded whole or
// as they play, against the same file resampled in one piece; chained Ogg
// files whose links change rate or channels; an Ogg file with a long
// damaged tail.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/file.h"
#include "tests/support/pictures.h"
#include "tests/support/soundfiles.h"

namespace ts = testsounds;

namespace {

constexpr int kMixRate = 44100;
constexpr double kMinSnr = 60.0;

int64_t AtMixRate(int64_t frames, int rate) { return std::llround(static_cast<double>(frames) * kMixRate / rate); }

ts::Pcm Mix(int frames) {
  ts::Pcm out(2 * static_cast<size_t>(frames), 12345);
  MixAudio(out.data(), frames);
  return out;
}

bool Silent(const ts::Pcm& p) {
  for (int16_t s : p)
    if (s != 0) return false;
  return true;
}

// A tone on each side (440 Hz left, 1 kHz right when stereo) of the given
// length; with a level that the mixer hands out below full scale.
std::vector<float> Tones(int frames, int rate, int channels) {
  std::vector<std::vector<float>> sides = {ts::sine(frames, rate, 440, 0.5)};
  if (channels == 2) sides.push_back(ts::sine(frames, rate, 1000, 0.4));
  return ts::interleave(sides);
}

// What the mixer should give for a file: each run of links at one rate
// resampled in one piece (the mixer starts over only where the rate changes).
std::vector<float> Reference(const std::vector<ts::Link>& links) {
  std::vector<float> out, run;
  for (size_t i = 0; i < links.size(); ++i) {
    run.insert(run.end(), links[i].stereo.begin(), links[i].stereo.end());
    if (i + 1 == links.size() || links[i + 1].rate != links[i].rate) {
      const std::vector<float> r = ts::resample_whole(run, links[i].rate);
      out.insert(out.end(), r.begin(), r.end());
      run.clear();
    }
  }
  return out;
}

// A looping track plays as one stream around its wrap: the file twice over,
// as far as the mixer has got.
std::vector<float> Looped(const std::vector<ts::Link>& links, size_t frames) {
  std::vector<ts::Link> twice = links;
  twice.insert(twice.end(), links.begin(), links.end());
  std::vector<float> out = Reference(twice);
  out.resize(2 * frames);
  return out;
}

class SoundRates : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(dir_.path());
    CloseAudio();
    SetManualMix(true);
  }
  void TearDown() override {
    SetManualMix(false);
    CloseAudio();
    EXPECT_EQ(OpenOggDecoders(), 0);
  }

  void Put(const std::string& name, const ts::Bytes& bytes) { ASSERT_TRUE(testpics::write_bytes(dir_.path() / name, bytes)); }

  // Plays the sound from its start and checks it against want: level and
  // phase on both sides (signal to noise), its length and, for a one-shot,
  // that it ends there.
  void ExpectPlays(const TSound& sound, const std::vector<float>& want, bool one_shot) {
    ASSERT_NE(sound, nullptr);
    const int frames = static_cast<int>(want.size() / 2);
    EXPECT_EQ(SoundFrames(sound), frames);
    const TChannel ch = PlaySound(sound);
    const ts::Pcm out = Mix(frames);
    for (int side : {0, 1}) EXPECT_GE(ts::snr_db(want, out, side), kMinSnr) << "side " << side;
    if (one_shot) {
      EXPECT_EQ(ChannelPlaying(ch), 0) << "ends at its length";
      EXPECT_TRUE(Silent(Mix(1000)));
    }
    StopChannel(ch);
  }

  testpics::TempDir dir_;
};

TEST_F(SoundRates, EveryRateMatchesTheWholeFileResampledInOnePiece) {
  const int rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 96000, 192000};
  for (int rate : rates) {
    for (int channels : {1, 2}) {
      SCOPED_TRACE(testing::Message() << rate << " Hz, " << channels << " channel(s)");
      // Ogg: long enough for many packets; decoded whole as an effect and
      // as it plays as music.
      const ts::Bytes ogg = ts::encode_ogg(Tones(rate * 6 / 5, rate, channels), channels, rate);
      Put("tone.ogg", ogg);
      const std::vector<ts::Link> links = ts::decode_ogg(ogg);
      ASSERT_EQ(links.size(), 1u);
      const std::vector<float> want = Reference(links);
      ASSERT_EQ(static_cast<int64_t>(want.size() / 2), AtMixRate(static_cast<int64_t>(links[0].stereo.size() / 2), rate));
      {
        SCOPED_TRACE("ogg decoded whole");
        const TSound s = LoadSound(U"tone.ogg", 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(SoundStreamed(s), 0);
        ExpectPlays(s, want, true);
      }
      {
        SCOPED_TRACE("ogg streamed");
        const TSound s = LoadSound(U"tone.ogg", 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(SoundStreamed(s), 1);
        ExpectPlays(s, Looped(links, want.size() / 2), false);
      }
      // WAV: over two seconds, so several of the pieces it is converted in.
      const std::vector<float> tones = Tones(rate * 21 / 10, rate, channels);
      ts::Pcm pcm;
      for (float v : tones) pcm.push_back(static_cast<int16_t>(std::lround(v * 32767)));
      Put("tone.wav", ts::wav16(pcm, channels, rate));
      std::vector<float> stereo;
      for (size_t i = 0; i < pcm.size(); i += channels) {
        stereo.push_back(pcm[i] / 32768.0f);
        stereo.push_back(pcm[i + channels - 1] / 32768.0f);
      }
      {
        SCOPED_TRACE("wav");
        ExpectPlays(LoadSound(U"tone.wav", 0), ts::resample_whole(stereo, rate), true);
      }
    }
  }
}

TEST_F(SoundRates, ChainedLinksPlayEachAtItsOwnRateForTheirStatedLength) {
  struct LinkSpec {
    int rate, channels;
  };
  const struct {
    const char* name;
    std::vector<LinkSpec> links;
  } cases[] = {
      {"44.1 kHz mono, then 16 kHz stereo", {{44100, 1}, {16000, 2}}},
      {"48 kHz stereo, then 22.05 kHz mono, then 48 kHz stereo", {{48000, 2}, {22050, 1}, {48000, 2}}},
      {"48 kHz mono, then 48 kHz stereo", {{48000, 1}, {48000, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ts::Bytes file;
    int serial = 100;
    for (const LinkSpec& l : c.links) {
      const ts::Bytes link = ts::encode_ogg(Tones(l.rate / 2, l.rate, l.channels), l.channels, l.rate, serial++);
      file.insert(file.end(), link.begin(), link.end());
    }
    Put("chained.ogg", file);
    const std::vector<ts::Link> links = ts::decode_ogg(file);
    ASSERT_EQ(links.size(), c.links.size());
    const std::vector<float> want = Reference(links);
    {
      SCOPED_TRACE("decoded whole");
      ExpectPlays(LoadSound(U"chained.ogg", 0), want, true);
    }
    {
      SCOPED_TRACE("streamed, looping");
      const TSound music = LoadSound(U"chained.ogg", 1);
      const size_t frames = want.size() / 2;
      ExpectPlays(music, Looped(links, frames), false);
      // Round again: the first link at its own rate once more.
      const TChannel ch = CueSound(music);
      ResumeChannel(ch);
      Mix(static_cast<int>(frames));
      const ts::Pcm again = Mix(kMixRate / 10);
      const std::vector<float> looped = Looped(links, frames + kMixRate / 10);
      const std::vector<float> start(looped.begin() + 2 * frames, looped.end());
      EXPECT_GE(ts::snr_db(start, again, 0), kMinSnr);
      EXPECT_EQ(ChannelPlaying(ch), 1);
      StopChannel(ch);
    }
  }
}

TEST_F(SoundRates, ALongDamagedTailIsNeitherReadNorDecoded) {
  const ts::Bytes clean = ts::encode_ogg(Tones(48000, 48000, 1), 1, 48000);
  Put("clean.ogg", clean);
  // A random tail holds a stray capture pattern now and then; one of zeros
  // is what a device file gives.
  ts::Bytes random(8 << 20), zeros(8 << 20, 0);
  uint32_t state = 12345;
  for (uint8_t& b : random) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  for (size_t at = 1000; at + 4 < random.size(); at += 777777) std::copy_n("OggS", 4, random.begin() + at);
  for (const ts::Bytes* tail : {&random, &zeros}) {
    SCOPED_TRACE(tail == &random ? "random tail" : "zero tail");
    ts::Bytes file = clean;
    file.insert(file.end(), tail->begin(), tail->end());
    Put("tail.ogg", file);
    for (int flags : {0, 1}) {
      SCOPED_TRACE(flags);
      const TSound reference = LoadSound(U"clean.ogg", flags);
      ASSERT_NE(reference, nullptr);
      const int64_t before = OggBytesRead();
      const TSound s = LoadSound(U"tail.ogg", flags);
      const int64_t read = OggBytesRead() - before;
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(SoundFrames(s), SoundFrames(reference));
      EXPECT_LT(read, static_cast<int64_t>(clean.size()) + (256 << 10)) << "of " << file.size();
      // The same samples as the file without its tail.
      const TChannel a = PlaySound(s), b = PlaySound(reference);
      SetChannelPan(a, -1);
      SetChannelPan(b, 1);
      const ts::Pcm out = Mix(SoundFrames(reference));
      for (int i = 0; i < SoundFrames(reference); ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
      StopChannel(a);
      StopChannel(b);
    }
  }
}

}  // namespace
