// The artifacts' pictures are drawn by one hand: as the tent shows them and
// as the minigames reveal them.
#pragma once
#include "tools/sampledata/picture.h"

namespace sampledata {

// Artifact i (1..21) alone, large, cut to its shape with a clear margin.
Picture revealed_artifact(int i);

}  // namespace sampledata
