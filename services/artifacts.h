// The 21 artifacts' pictures: the reveal pictures (kept for the whole run) and
// the tent's pictures (loaded on entering the tent, and by story chapter 5).
#pragma once
#include "platform/image.h"

constexpr int ARTIFACT_COUNT = 21;
// ArtifactState: 0 not found, 1..300 its reveal running, then found but not
// yet looked at in the tent, and looked at.
constexpr int ARTIFACT_REVEAL_FRAMES = 300;
constexpr int ARTIFACT_FOUND = 301, ARTIFACT_SEEN = 302;

struct ArtifactImagesRecord {
  TImage reveal[ARTIFACT_COUNT + 1];
  TImage tent;
  TImage tent_overlay;
  TImage hat;
  TImage tent_items[ARTIFACT_COUNT + 1];
};
extern ArtifactImagesRecord ArtifactImages;

// Where artifact i (1..21) stands in the tent scene, in scene coordinates.
inline constexpr int TENT_ARTIFACT_X[ARTIFACT_COUNT + 1] = {0,   828, 1316, 1270, 222,  1196, 813, 1044, 700, 1161, 398,
                                            724, 575, 165,  100,  958,  522,  1123, 542, 699, 1314, 1024};
inline constexpr int TENT_ARTIFACT_Y[ARTIFACT_COUNT + 1] = {0,   847, 412, 486, 726, 445, 613, 752, 804, 554, 958,
                                            567, 770, 476, 426, 456, 368, 440, 628, 464, 568, 492};

void loadartifacts();
