// The sound effects: one short tone a file, each with its own pitch, shape
// and length so that a listener can tell them apart.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sampledata/audio.h"
#include "tools/sampledata/writers.h"

namespace sampledata {

namespace {

// Files of the effect ids 1..70 ("" for the ids without a file); ids 7 and
// 28 share "bell1.ogg".
const char* const kEffectFiles[71] = {
    "",
    "selectPU.ogg", "stonecrack.ogg", "mark1.ogg", "mark2.ogg", "turnup.ogg",                        // 1-5
    "turndown.ogg", "bell1.ogg", "shootkaro.ogg", "hint.ogg", "failure.ogg",                        // 6-10
    "gamebutt1.ogg", "mo.ogg", "click.ogg", "bomb.ogg", "liane.ogg",                                // 11-15
    "pucollect.ogg", "colorer.ogg", "flash.ogg", "match.ogg", "puready.ogg",                        // 16-20
    "mapstar.ogg", "pucollect2.ogg", "contact.ogg", "alarm.ogg", "explosion.ogg",                   // 21-25
    "logoappear.ogg", "lose.ogg", "bell1.ogg", "puhit.ogg", "",                                     // 26-30
    "buildcrystal.ogg", "levelselection.ogg", "buildsuperstone.ogg", "pustart.ogg", "stone2.ogg",   // 31-35
    "butt.ogg", "karocrash.ogg", "lettercontact.ogg", "lightning2.ogg", "moss2.ogg",                // 36-40
    "", "scratch.ogg", "logogem.ogg", "startimeout.ogg", "ballburn.ogg",                            // 41-45
    "templedoor.ogg", "artifactunlock.ogg", "ball1.ogg", "ball2.ogg", "select.ogg",                 // 46-50
    "match3.ogg", "match4.ogg", "match5.ogg", "match6.ogg", "match7.ogg",                           // 51-55
    "match8.ogg", "superstoneexplosion.ogg", "lightning.ogg", "winstar1.ogg", "winstar2.ogg",       // 56-60
    "winstar3.ogg", "winstar4.ogg", "winstar5.ogg", "winstrike.ogg", "templedoorfinished.ogg",      // 61-65
    "balleat.ogg", "ballappear.ogg", "mapliane.ogg", "granite1.ogg", "granite2.ogg",                // 66-70
};

const float kPi = 3.14159265f;

bool is_noisy(const std::string& name) {
  for (const char* word : {"explo", "bomb", "crack", "crash", "scratch", "lightning", "burn", "granite"})
    if (name.find(word) != std::string::npos) return true;
  return false;
}

// Effect number i (0, 1, 2, ... in file order). Pitch and shape come from i
// by steps that never repeat the same pair within the bank.
std::vector<float> effect(int i, const std::string& name) {
  const bool noisy = is_noisy(name);
  const float seconds = noisy ? 0.28f + 0.03f * static_cast<float>(i % 4) : 0.15f + 0.05f * static_cast<float>(i % 5);
  const int n = static_cast<int>(seconds * kRate);
  const float f0 = 220.0f * std::pow(2.0f, static_cast<float>((i * 7) % 36) / 12.0f);
  const int shape = i % 5;
  std::vector<float> out(static_cast<size_t>(n));
  Noise noise{static_cast<uint32_t>(i) * 977u + 1u};
  float low = 0.0f, phase = 0.0f;
  const float cutoff = 0.05f + 0.04f * static_cast<float>(i % 6);
  for (int k = 0; k < n; ++k) {
    float t = static_cast<float>(k) / kRate, u = static_cast<float>(k) / static_cast<float>(n);
    float v;
    if (noisy) {
      low += cutoff * (noise.next() - low);
      phase += 2.0f * kPi * f0 * 0.25f * (1.0f - 0.5f * u) / kRate;
      v = 2.5f * low * std::exp(-5.0f * u) + 0.4f * std::sin(phase) * std::exp(-8.0f * u);
    } else {
      float f = f0;
      if (shape == 2) f = f0 * (1.0f + u);                 // rising
      if (shape == 3) f = f0 * (2.0f - u);                 // falling
      if (shape == 4 && u >= 0.5f) f = f0 * 1.5f;          // two notes, a fifth apart
      phase += 2.0f * kPi * f / kRate;
      if (shape == 1)
        v = std::sin(phase) + std::sin(3.0f * phase) / 3.0f + std::sin(5.0f * phase) / 5.0f;  // hollow
      else
        v = std::sin(phase) + 0.3f * std::sin(2.0f * phase);
      v *= shape == 0 ? std::exp(-6.0f * u) : 1.0f - 0.7f * u;
    }
    // Short fades at both ends so no effect starts or stops with a click.
    float fade = std::min(1.0f, std::min(t / 0.004f, (static_cast<float>(n - k) / kRate) / 0.01f));
    out[static_cast<size_t>(k)] = v * fade;
  }
  normalise(out, 0.6f);
  return out;
}

}  // namespace

bool write_sounds(const std::filesystem::path& data) {
  std::vector<std::string> done;
  for (int id = 1; id <= 70; ++id) {
    std::string name = kEffectFiles[id];
    if (name.empty()) continue;
    bool seen = false;
    for (const std::string& d : done) seen = seen || d == name;
    if (seen) continue;
    std::vector<uint8_t> ogg =
        encode_ogg(effect(static_cast<int>(done.size()), name), 0.2f, 0x5eed0000u + static_cast<uint32_t>(id));
    if (ogg.empty()) {
      std::printf("sampledata: the Vorbis encoder refused %s\n", name.c_str());
      return false;
    }
    if (!write_bytes(data / "sound" / name, ogg)) return false;
    done.push_back(name);
  }
  return true;
}

}  // namespace sampledata
