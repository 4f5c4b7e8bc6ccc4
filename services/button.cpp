/*
 * Draws a button and evaluates the mouse on it in the same call, so a button exists only in the
 * frames that call it. The hover counter kept per id is the one thing remembered between calls; it
 * drives the growing, sinking or brightening. loadbuttonstyles has to run first, because the hit
 * area is taken from the loaded picture's size. Scale and blend are put back to plain values and
 * alpha to the caller's.
 */
#include "services/button.h"

#include "frame/records.h"
#include "frame/screens.h"
#include "platform/graphics.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/sound.h"
#include "services/textdraw.h"

ButtonWidgetsRecord ButtonWidgets;

namespace {

enum class Hover { grow, press, highlight };

struct Style {
  const char32_t* picture;  // "" for none
  Hover hover;
  int font;                 // 0: no label
  float label_scale;
  float label_y;
  float press_step;         // pixels down per hover unit
};

// The row index is the style number, so row order matters: loadbuttonstyles fills style_images by
// the same index, and kStyleSliderKnob and kStyleMapPage name rows 5 and 12. Row 0 only fills the
// place below style 1.
const Style kStyles[BUTTON_STYLES + 1] = {
    {U"", Hover::press, 0, 1.0f, 0, 0},
    {U"data\\map\\arrowright.png", Hover::grow, 0, 1.0f, 0, 0},       // 1
    {U"data\\map\\arrowleft.png", Hover::grow, 0, 1.0f, 0, 0},        // 2
    {U"data\\ui\\button3.png", Hover::press, 2, 1.0f, 0, 0.5f},       // 3 popup button
    {U"", Hover::press, 0, 1.0f, 0, 0},                               // 4
    {U"data\\ui\\button5.png", Hover::press, 0, 1.0f, 0, 0},          // 5 slider knob
    {U"data\\ui\\blackbutton1.png", Hover::press, 2, 1.0f, 3, 0.5f},  // 6-9 main menu
    {U"data\\ui\\blackbutton2.png", Hover::press, 2, 1.0f, 3, 0.5f},
    {U"data\\ui\\blackbutton3.png", Hover::press, 2, 1.0f, 3, 0.5f},
    {U"data\\ui\\blackbutton4.png", Hover::press, 2, 1.0f, 3, 0.5f},
    {U"data\\ui\\button10.png", Hover::press, 2, 1.0f, 2, 0.5f},      // 10 map, lose panel, tent
    {U"data\\ui\\button11.png", Hover::press, 2, 0.7f, 1, 0.35f},     // 11 change player
    {U"data\\map\\nav.png", Hover::highlight, 0, 1.0f, 0, 0},         // 12 map pages
    {U"data\\map\\level1.png", Hover::highlight, 0, 1.0f, 0, 0},      // 13 map levels
    {U"data\\map\\level2.png", Hover::highlight, 0, 1.0f, 0, 0},      // 14 every fifth level
    {U"data\\ui\\button6.png", Hover::press, 2, 1.0f, 0, 0.5f},       // 15 help pages
    {U"data\\ui\\pause.png", Hover::highlight, 0, 1.0f, 0, 0},        // 16 in-game pause
};

constexpr int kStyleSliderKnob = 5;
constexpr int kStyleMapPage = 12;
constexpr int kClickSound = 13;

}  // namespace

int button(int id, float x, float y, int style, int layer, const Text& label) {
  if (id < 1 || id > BUTTON_IDS || style < 1 || style > BUTTON_STYLES) return BUTTON_IDLE;
  const Style& st = kStyles[style];
  const TImage& picture = ButtonWidgets.style_images[style];
  const float alpha = GetAlpha();

  // With no picture both halves are 0, and the strict comparisons below then match no point, so
  // such a button can't be hovered or clicked.
  const int half_h = picture ? ImageHeight(picture) / 2 : 0;
  int half_w = picture ? ImageWidth(picture) / 2 : 0;
  // The page buttons' picture has a margin that is not part of the button.
  if (style == kStyleMapPage) half_w -= 10;

  const float mx = static_cast<float>(InputState.mouse_x), my = static_cast<float>(InputState.mouse_y);
  const bool hovered = mx > x - half_w && mx < x + half_w && my > y - half_h && my < y + half_h &&
                       layer == ButtonWidgets.active_layer && ScreenState.fade_state == 1 &&
                       AppState.pause_state == -1;

  // Moves one step per call, up to 8 while hovered and back to 0 otherwise, so the effect eases in
  // and out. It stands still while the button isn't drawn.
  int& h = ButtonWidgets.hover[id];
  int result = BUTTON_IDLE;
  if (hovered) {
    result = BUTTON_HOVERED;
    if (h < BUTTON_HOVER_MAX) ++h;
    if (InputState.mouse_hit_1 == 1) {
      // Clearing the hit keeps a button drawn later in this frame, perhaps overlapping, from
      // taking the same click.
      InputState.mouse_hit_1 = 0;
      playsfx(kClickSound, static_cast<float>(static_cast<int>(x)));
      result = BUTTON_CLICKED;
    }
    // The options sliders drag while the knob is held.
    if (PopupState.id == POPUP_OPTIONS && InputState.mouse_down_1 == 1 && style == kStyleSliderKnob)
      result = BUTTON_HELD;
  }

  SetScale(1, 1);
  if (result == BUTTON_IDLE && h > 0) --h;

  if (st.hover == Hover::grow) {
    const float s = 1.0f + static_cast<float>(h) * 0.015f;
    SetScale(s, s);
  } else if (st.hover == Hover::press) {
    // Changes y itself so that the label sinks with the picture: at full hover a step of 0.5 moves
    // both down 4 pixels.
    y += static_cast<float>(h) * st.press_step;
  }
  draw_im(picture, x, y);
  SetScale(1, 1);
  if (st.hover == Hover::highlight) {
    // Adds the picture over itself, at 0.8 of the caller's alpha when h is 8.
    SetBlend(LIGHTBLEND);
    SetAlpha(alpha * static_cast<float>(h) * 0.1f);
    draw_im(picture, x, y);
    SetBlend(ALPHABLEND);
    SetAlpha(alpha);
  }

  if (!label.empty() && st.font != 0)
    drawtext(st.font, label, x, y + st.label_y, ALIGN_CENTRE, st.label_scale, 1, 1, 1);

  SetScale(1, 1);
  SetAlpha(alpha);
  return result;
}

void reset_button_hover() {
  for (int id = 1; id <= BUTTON_IDS; ++id) ButtonWidgets.hover[id] = 0;
}

void loadbuttonstyles() {
  // The hit test reaches half a size either way from (x, y), which fits the drawn picture only
  // with centred handles.
  SetAutoMidHandle(1);
  for (int style = 1; style <= BUTTON_STYLES; ++style) {
    const Text picture = kStyles[style].picture;
    ButtonWidgets.style_images[style] = picture.empty() ? nullptr : LoadIm(picture);
  }
}
