// Mono 44100 Hz sample buffers and their Ogg Vorbis and WAV forms.
#pragma once
#include <cstdint>
#include <vector>

namespace sampledata {

constexpr int kRate = 44100;

// quality is libvorbisenc's VBR quality (-0.1..1); serial names the Ogg
// stream, fixed so that every run writes the same bytes.
std::vector<uint8_t> encode_ogg(const std::vector<float>& samples, float quality, uint32_t serial);
// RIFF PCM, 16-bit mono.
std::vector<uint8_t> encode_wav(const std::vector<float>& samples);

// Deterministic white noise in -1..1.
struct Noise {
  uint32_t state;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

// Scales the buffer so its loudest sample is peak.
void normalise(std::vector<float>& samples, float peak);

}  // namespace sampledata
