// The sounds of each frame of the adventure map, taken right after the map's
// show routine (the music step frees them later in the frame).
#pragma once
#include <vector>

namespace mapsounds {

// Wraps the map's show routine with the recorder and forgets what it held.
void record();
// The map frames in which the sound started, in order.
std::vector<int> frames_of(int sound);

}  // namespace mapsounds
