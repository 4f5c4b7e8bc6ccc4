/*
 * Loads the numbered reveal pictures into ArtifactImages, from index 1; index 0 stays unused.
 */
#include "services/artifacts.h"

#include "platform/text.h"
#include "services/images.h"

ArtifactImagesRecord ArtifactImages;

void loadartifacts() {
  for (int n = 1; n <= ARTIFACT_COUNT; ++n)
    ArtifactImages.reveal[n] = LoadIm(U"data\\artifacts\\a" + IntToString(n) + U".png");
}
