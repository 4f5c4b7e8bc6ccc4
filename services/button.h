// The immediate-mode button: called once per frame for each visible button.
#pragma once
#include "platform/image.h"
#include "platform/text.h"

constexpr int BUTTON_IDS = 300;
constexpr int BUTTON_STYLES = 16;
constexpr int BUTTON_HOVER_MAX = 8;

// ButtonResult
constexpr int BUTTON_IDLE = 0, BUTTON_HOVERED = 2, BUTTON_CLICKED = 3, BUTTON_HELD = 4;

struct ButtonWidgetsRecord {
  int active_layer = 1;                   // 1 screen buttons, 2 popup buttons
  int hover[BUTTON_IDS + 1] = {};         // 0..8 per button id
  TImage style_images[BUTTON_STYLES + 1]; // per ButtonStyle; style 4 has none
};
extern ButtonWidgetsRecord ButtonWidgets;

// Draws button id (1..300) of the style (1..16) centred at (x, y) and returns
// its ButtonResult; a left click it takes is cleared for the rest of the frame.
int button(int id, float x, float y, int style, int layer, const Text& label);
void reset_button_hover();
// The style pictures, in style order, with centred handles.
void loadbuttonstyles();
