// The 21 artifacts' pictures: the reveal pictures (kept for the whole run) and
// the tent's pictures (loaded on entering the tent, and by story chapter 5).
#pragma once
#include "platform/image.h"

constexpr int ARTIFACT_COUNT = 21;

struct ArtifactImagesRecord {
  TImage reveal[ARTIFACT_COUNT + 1];
  TImage tent;
  TImage tent_overlay;
  TImage hat;
  TImage tent_items[ARTIFACT_COUNT + 1];
};
extern ArtifactImagesRecord ArtifactImages;

void loadartifacts();
