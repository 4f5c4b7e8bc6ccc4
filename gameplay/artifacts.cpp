/*
 * Holds the shared artifact pictures; loadartifacts itself loads nothing.
 */
#include "gameplay/artifacts.h"

ArtifactImagesRecord ArtifactImages;

void loadartifacts() {}
