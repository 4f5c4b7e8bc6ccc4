// Fixture sounds for the mixer tests: Ogg Vorbis files of any rate and
// channel count made with libvorbisenc, RIFF WAV files, and what the
// mixer's output is measured against: the file decoded whole by
// libvorbisfile and resampled to the mixer rate in one piece by
// libsamplerate at its best quality.
#pragma once
#include <cstdint>
#include <vector>

namespace testsounds {

using Bytes = std::vector<uint8_t>;
using Pcm = std::vector<int16_t>;  // interleaved stereo, as MixAudio gives it

// A sine of frames samples at rate.
std::vector<float> sine(int frames, int rate, double hz, double amp);
// Channels side by side, frame by frame (each the same length).
std::vector<float> interleave(const std::vector<std::vector<float>>& channels);

// The header pages and the audio pages of an encoded file; with
// page_per_packet every audio packet gets a page of its own.
struct OggPages {
  Bytes head;
  std::vector<Bytes> audio;
};
OggPages encode_ogg_pages(const std::vector<float>& interleaved, int channels, int rate, bool page_per_packet,
                          int serial = 4711);
Bytes encode_ogg(const std::vector<float>& interleaved, int channels, int rate, int serial = 4711);

// RIFF PCM 16-bit; data_len overrides the data chunk's stated size.
Bytes wav16(const std::vector<int16_t>& samples, int channels, int rate, int64_t data_len = -1);
// RIFF with any format tag (1 PCM, 3 IEEE float) around raw sample bytes.
Bytes wav(int tag, int channels, int rate, int bits, const Bytes& data);

// A file decoded whole by libvorbisfile: each link as stereo float (mono
// on both sides, as the mixer plays it) with its rate.
struct Link {
  int rate = 0;
  std::vector<float> stereo;
};
std::vector<Link> decode_ogg(const Bytes& file);

// Stereo float at rate resampled to 44100 Hz in one piece.
std::vector<float> resample_whole(const std::vector<float>& stereo, int rate);

// Signal to noise in dB of one side of mixed output against the stereo
// float it should be (times gain), over the frames of want.
double snr_db(const std::vector<float>& want, const Pcm& got, int side, double gain = 1.0);
// The same for float output (full scale 1), as the audio device gets it.
double snr_db(const std::vector<float>& want, const std::vector<float>& got, int side, double gain = 1.0);

}  // namespace testsounds
