// The artifact tent: the found artifacts at their places in the tent scene,
// with a tooltip naming the one under the mouse.
#pragma once
#include "services/artifacts.h"

// Artifacts found since the last visit fade in over these frames of appear.
constexpr int TENT_APPEAR_FULL = 20;
constexpr int TENT_APPEAR_WAIT = 50;     // frames on the screen before they start
constexpr int TENT_TOOLTIP_FULL = 20;
constexpr int TENT_HAT_SWING = 180;

struct TentStateRecord {
  int frame = 0;                            // frames since the tent was entered
  int appear[ARTIFACT_COUNT + 1] = {};      // 0 not shown, 1..19 appearing, 20 shown
  int hovered = 0;                          // artifact under the mouse this frame, 0 none
  int tooltip_fade = 0;                     // 0..20
  int hat_timer = 0;                        // 0 resting, else the frame of its wobble
  int anchor_x = 0, anchor_y = 0;           // where the hovered artifact stands
};
extern TentStateRecord TentState;

void loadartifactstuff_dynamic();
void deleteartifactstuff_dynamic();
void instartifacts();
void showartifacts();
