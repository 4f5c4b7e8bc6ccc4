#include "frontend/options.h"

#include <algorithm>
#include <cmath>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/settings.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/textdraw.h"
#include "services/texts.h"

namespace {

constexpr int kTextSection = 7;
constexpr int kKnobStyle = 5, kCloseStyle = 3, kPopupLayer = 2;
constexpr int kWindowMode = 3;  // the full-screen choice of the window's own layout
constexpr float kHeadR = 0.4f, kHeadG = 0.2f, kHeadB = 0.1f;
constexpr float kLabelR = 0.15f, kLabelG = 0.11f, kLabelB = 0.1f;

enum Item { kBestFull = 1, kFull1024, kWindow, kGameCursor, kSystemCursor, kLayered, kItems = kLayered };

float cx() { return static_cast<float>(Display.center_x); }
float cy() { return static_cast<float>(Display.center_y); }

bool dragging() { return PopupState.music_slider_drag == 1 || PopupState.sound_slider_drag == 1; }

bool best_item_shown() { return Display.mode_ok[1] == 1 || Display.mode_ok[2] == 1; }

// The full-screen mode each display choice leads to: a request below the
// best mode opens the best mode.
int best_full_mode() { return Display.best_mode; }
int full_1024_mode() { return std::max(kWindowMode, Display.best_mode); }

// A tick shows what is in use, so a ticked choice is the one a click would
// open already.
bool chosen(int item) {
  switch (item) {
    case kBestFull: return Settings.fullscreen == 1 && Settings.screen_mode == best_full_mode();
    case kFull1024: return Settings.fullscreen == 1 && Settings.screen_mode == full_1024_mode();
    case kWindow: return Settings.fullscreen == 0;
    case kGameCursor: return Settings.cursor_mode == 1;
    case kSystemCursor: return Settings.cursor_mode == -1;
    case kLayered: return Settings.layered_background == 1;
    default: return false;
  }
}

void act(int item) {
  switch (item) {
    case kBestFull:
      if (!chosen(item)) togglescreensize(Display.best_mode, 1);
      break;
    case kFull1024:
      if (!chosen(item)) togglescreensize(kWindowMode, 1);
      break;
    case kWindow:
      if (Settings.fullscreen != 0) togglescreensize(0, 0);
      break;
    case kGameCursor:
      Settings.cursor_mode = 1;
      HideMouse();
      break;
    case kSystemCursor:
      Settings.cursor_mode = -1;
      ShowMouse();
      break;
    case kLayered:
      Settings.layered_background = Settings.layered_background == 1 ? 0 : 1;
      // The background behind the dialog is drawn the new way at once.
      deletegamebg_dynamic();
      loadgamebg_dynamic(GameBackground.number_copy);
      break;
    default: break;
  }
}

void item_position(int item, float& x, float& y) {
  switch (item) {
    case kBestFull: x = cx() - 115, y = cy() + 5; break;
    case kFull1024: x = best_item_shown() ? cx() + 5 : cx() - 115, y = cy() + 5; break;
    case kWindow: x = cx() + 125, y = cy() + 5; break;
    case kGameCursor: x = cx() - 115, y = cy() + 65; break;
    case kSystemCursor: x = cx() + 5, y = cy() + 65; break;
    default: x = cx() - 115, y = cy() + 125; break;
  }
}

void draw_item(int item) {
  float x, y;
  item_position(item, x, y);
  draw_im(UiImages.check_box, x, y);
  drawtext(2, menu_text(kTextSection, 8 + item), x + 25, y, ALIGN_LEFT, 1.0f, kLabelR, kLabelG, kLabelB);
  // A drag passes over the boxes without touching them; a paused game takes
  // no clicks here either, so the click that ends the pause is not also a choice.
  const float mx = static_cast<float>(InputState.mouse_x), my = static_cast<float>(InputState.mouse_y);
  if (!dragging() && AppState.pause_state == -1 && std::fabs(mx - x) < 20 && std::fabs(my - y) < 20) {
    const int blend = GetBlend();
    SetBlend(LIGHTBLEND);
    draw_im(UiImages.check_box, x, y);
    SetBlend(blend);
    // The click is used up here, so a display change stays paused until the next one.
    if (InputState.mouse_hit_1 == 1) {
      InputState.mouse_hit_1 = 0;
      act(item);
    }
  }
  if (chosen(item)) draw_im(UiImages.tick, x, y);
}

// One volume slider; the drag takes the knob to the mouse, within the track.
void slider(int label_line, int& volume, int knob_id, int& drag, int other_drag, float y) {
  drawtext(2, menu_text(kTextSection, label_line), cx() - 250, y, ALIGN_LEFT, 1.0f, kHeadR, kHeadG, kHeadB);
  draw_im(UiImages.options_track, cx() + 55, y);
  volume = std::clamp(volume, 0, VOLUME_MAX);
  const float v = static_cast<float>(volume);
  SetScale(v / VOLUME_MAX, 1);
  draw_im(UiImages.options_track_fill, cx() - 121, y);
  SetScale(1, 1);
  // A closing dialog starts no drag, so none is left on once it is gone.
  if (button(knob_id, cx() - 120 + v, y, kKnobStyle, kPopupLayer, Text()) == BUTTON_HELD && other_drag == 0 &&
      PopupState.direction != 2)
    drag = 1;
  if (drag == 1) volume = std::clamp(InputState.mouse_x - Display.center_x + 120, 0, VOLUME_MAX);
}

void close_options() {
  savesettings(0);
  PopupState.music_slider_drag = 0;
  PopupState.sound_slider_drag = 0;
  PopupState.direction = 2;
}

}  // namespace

void show_options() {
  draw_popup_frame(Display.center_x, Display.center_y, 1.0f, menu_text(kTextSection, 1));
  for (float dy : {-85.0f, -25.0f, 35.0f, 95.0f, 155.0f}) draw_im(UiImages.row_line, cx(), cy() + dy);

  slider(2, Settings.music_volume, 12, PopupState.music_slider_drag, PopupState.sound_slider_drag, cy() - 115);
  slider(3, Settings.sfx_volume, 13, PopupState.sound_slider_drag, PopupState.music_slider_drag, cy() - 55);

  drawtext(2, menu_text(kTextSection, 6), cx() - 250, cy() + 5, ALIGN_LEFT, 1.0f, kHeadR, kHeadG, kHeadB);
  drawtext(2, menu_text(kTextSection, 8), cx() - 250, cy() + 65, ALIGN_LEFT, 1.0f, kHeadR, kHeadG, kHeadB);
  drawtext(2, menu_text(kTextSection, 7), cx() - 250, cy() + 125, ALIGN_LEFT, 1.0f, kHeadR, kHeadG, kHeadB);

  for (int item = best_item_shown() ? kBestFull : kFull1024; item <= kItems; ++item) draw_item(item);

  if (InputState.mouse_down_1 == 0) {
    PopupState.music_slider_drag = 0;
    PopupState.sound_slider_drag = 0;
  }

  const bool clicked = button(11, cx(), cy() + 200, kCloseStyle, kPopupLayer, menu_text(kTextSection, 15)) ==
                       BUTTON_CLICKED;
  if (clicked || InputState.key_esc == 1) close_options();
}
