// The music tracks: a few seconds each, built so that the last sample leads
// into the first (every note ends inside the loop, every held tone makes a
// whole number of periods, noise is filtered around the loop), and the win
// fanfare as a WAV.
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/sampledata/audio.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

const float kPi = 3.14159265f;

float note_hz(int semitones_from_a4) { return 440.0f * std::pow(2.0f, static_cast<float>(semitones_from_a4) / 12.0f); }

// A plucked note from start for length samples, silent at both ends.
void add_note(std::vector<float>& out, float hz, size_t start, size_t length, float level) {
  for (size_t k = 0; k < length && start + k < out.size(); ++k) {
    float t = static_cast<float>(k) / kRate;
    float u = static_cast<float>(k) / static_cast<float>(length);
    float env = std::min(1.0f, t / 0.01f) * std::exp(-4.0f * u) * std::sin(kPi * std::min(1.0f, (1.0f - u) * 8.0f) * 0.5f);
    float w = 2.0f * kPi * hz * t;
    out[start + k] += level * env * (std::sin(w) + 0.25f * std::sin(2.0f * w));
  }
}

// A tone held through the whole loop, its pitch moved to a whole number of
// periods.
void add_drone(std::vector<float>& out, float hz, float level) {
  const float seconds = static_cast<float>(out.size()) / kRate;
  const float cycles = std::round(hz * seconds);
  for (size_t k = 0; k < out.size(); ++k) {
    float phase = 2.0f * kPi * cycles * static_cast<float>(k) / static_cast<float>(out.size());
    out[k] += level * (std::sin(phase) + 0.2f * std::sin(3.0f * phase));
  }
}

// Noise through a one-pole low-pass run twice around the loop, so the
// filter's state at the end matches the start. swell: loudness follows one
// slow wave over the loop; bright: keep the high part instead.
void add_noise(std::vector<float>& out, uint32_t seed, float cutoff, float level, float swell, bool bright) {
  const size_t n = out.size();
  std::vector<float> white(n);
  Noise noise{seed};
  for (float& w : white) w = noise.next();
  float low = 0.0f;
  for (size_t pass = 0; pass < 2; ++pass)
    for (size_t k = 0; k < n; ++k) {
      low += cutoff * (white[k] - low);
      if (pass == 0) continue;
      float v = bright ? white[k] - low : low * 3.0f;
      float gain = 1.0f - swell * 0.5f * (1.0f + std::cos(2.0f * kPi * static_cast<float>(k) / static_cast<float>(n)));
      out[k] += level * gain * v;
    }
}

struct Track {
  const char* file;
  float seconds;
  int notes_per_loop;
  std::vector<int> melody;  // semitones from A4, repeated over the loop
  float drone_hz;
  int noise;                // 0 none, 1 surf, 2 rain
};

const Track kTracks[] = {
    {"title.ogg", 4.0f, 16, {-9, -5, -2, 3, -9, -5, -2, 3, -7, -4, 0, 5, -7, -4, 0, 5}, 65.41f, 0},
    {"ocean.ogg", 6.0f, 6, {-12, -5, -9, -12, -2, -9}, 55.0f, 1},
    {"game1.ogg", 4.0f, 20, {0, 3, 5, 7, 10, 7, 5, 3, 0, 3, 5, 7, 12, 10, 7, 5, 3, 0, -2, 0}, 110.0f, 0},
    {"game2.ogg", 4.0f, 12, {-7, -4, 0, 2, 5, 2, 0, -4, -7, -5, -2, 0}, 73.42f, 0},
    {"game3.ogg", 4.0f, 8, {-5, -4, -1, -4, -5, -8, -9, -8}, 82.41f, 0},
    {"rain.ogg", 6.0f, 6, {-14, -9, -7, -14, -10, -7}, 61.74f, 2},
};

std::vector<float> render(const Track& track) {
  std::vector<float> out(static_cast<size_t>(track.seconds * kRate), 0.0f);
  const size_t step = out.size() / static_cast<size_t>(track.notes_per_loop);
  for (int i = 0; i < track.notes_per_loop; ++i) {
    int semis = track.melody[static_cast<size_t>(i) % track.melody.size()];
    add_note(out, note_hz(semis), static_cast<size_t>(i) * step, step, 0.5f);
  }
  add_drone(out, track.drone_hz, 0.12f);
  if (track.noise == 1) add_noise(out, 7u, 0.02f, 0.5f, 0.8f, false);
  if (track.noise == 2) add_noise(out, 11u, 0.3f, 0.12f, 0.2f, true);
  normalise(out, 0.7f);
  return out;
}

// Rising notes and a held chord that dies away before the end.
std::vector<float> fanfare() {
  std::vector<float> out(static_cast<size_t>(2.5f * kRate), 0.0f);
  const int run[] = {3, 7, 10, 15};
  const size_t step = kRate / 6;
  for (size_t i = 0; i < 4; ++i) add_note(out, note_hz(run[i]), i * step, step * 2, 0.5f);
  for (int semis : {3, 7, 10, 15}) add_note(out, note_hz(semis), 4 * step, out.size() - 4 * step, 0.3f);
  normalise(out, 0.7f);
  return out;
}

}  // namespace

bool write_music(const std::filesystem::path& data) {
  uint32_t serial = 0x70c0u;
  for (const Track& track : kTracks) {
    std::vector<uint8_t> ogg = encode_ogg(render(track), 0.3f, serial++);
    if (ogg.empty()) {
      std::printf("sampledata: the Vorbis encoder refused %s\n", track.file);
      return false;
    }
    if (!write_bytes(data / "music" / track.file, ogg)) return false;
  }
  return write_bytes(data / "music" / "win.wav", encode_wav(fanfare()));
}

}  // namespace sampledata
