/*
 * Puts a recorder in place of the map screen's show routine: it runs the real routine, then logs
 * each sound id flagged as played with the current map frame, for frames_of() to filter.
 */
#include "tests/support/mapsounds.h"

#include <utility>

#include "frame/screens.h"
#include "frontend/map.h"
#include "services/sound.h"

namespace mapsounds {

namespace {

std::vector<std::pair<int, int>> g_sounds;  // map frame, sound id

void show_map_recording() {
  showadventuremap();
  for (int id = 1; id <= 70; ++id)
    if (SoundBank.played[id] == 1) g_sounds.emplace_back(MapState.map_frame, id);
}

}  // namespace

void record() {
  g_sounds.clear();
  screen_routine(SCREEN_MAP)->show = show_map_recording;
}

std::vector<int> frames_of(int sound) {
  std::vector<int> frames;
  for (const auto& s : g_sounds)
    if (s.second == sound) frames.push_back(s.first);
  return frames;
}

}  // namespace mapsounds
