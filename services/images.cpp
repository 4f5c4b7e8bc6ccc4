/*
 * Loads the interface pictures and draws pictures, passing over those that are absent. The loaders
 * print an error when a load fails and still return the empty image, and the draw helpers test for
 * it, so a missing file leaves a gap on the screen. loaduistuff fills the shared UiImages registry
 * and has to run before those pictures can show.
 */
#include "services/images.h"

#include <cmath>

#include "frame/display.h"
#include "platform/file.h"
#include "platform/graphics.h"

UiImagesRecord UiImages;

TImage LoadIm(const Text& path) {
  TImage image = LoadImage(path, -1);
  if (!image) Print(U"error LoadIm " + path);
  return image;
}

TImage LoadAnimIm(const Text& path, int cell_w, int cell_h, int count) {
  TImage image = LoadAnimImage(path, cell_w, cell_h, 0, count, -1);
  if (!image) Print(U"error LoadAnimIm " + path);
  return image;
}

void draw_im(const TImage& image, float x, float y) {
  if (image) DrawImage(image, x, y, 0);
}

// Takes the picture as centred on (x, y) and leaves rotation out of account. With a width of 100
// and a scale of 0.5, hw is 25, so it is drawn while x lies above -25 and below the screen width
// plus 25.
void draw_im_culled(const TImage& image, float x, float y) {
  if (!image) return;
  float sx = 1, sy = 1;
  GetScale(sx, sy);
  // A mirrored picture (negative scale) covers as much as an upright one.
  // Truncated in float: a wild scale must not overflow an int.
  const float hw = std::trunc(static_cast<float>(ImageWidth(image) / 2) * std::fabs(sx));
  const float hh = std::trunc(static_cast<float>(ImageHeight(image) / 2) * std::fabs(sy));
  if (x + hw > 0 && x - hw < Display.screen_width && y + hh > 0 && y - hh < Display.screen_height)
    DrawImage(image, x, y, 0);
}

void draw_im_frame(const TImage& image, float x, float y, int frame, int max_frame) {
  if (image && frame >= 0 && frame <= max_frame) DrawImage(image, x, y, frame);
}

void reset_draw_state() {
  SetBlend(ALPHABLEND);
  SetScale(1, 1);
  SetAlpha(1);
  SetViewport(0, 0, Display.screen_width, Display.screen_height);
  SetRotation(0);
}

// The empty image is static because the returned reference must outlive the call.
const TImage& lent(const TImage* image) {
  static const TImage none;
  return image ? *image : none;
}

const TImage& lent(const TImage* table, int index) { return table ? table[index] : lent(nullptr); }

// NaN fails the comparison and comes out as 1; in clamp_min0 it comes out as 0.
float clamp_max1(float x) { return x <= 1 ? x : 1.0f; }

float clamp_min0(float x) { return x >= 0 ? x : 0.0f; }

void loaduistuff() {
  // The probes mark the mouse with their top-left corner.
  SetAutoMidHandle(0);
  UiImages.coll = LoadIm(U"data\\ui\\coll.png");
  UiImages.coll2 = LoadIm(U"data\\ui\\coll2.png");
  SetAutoMidHandle(1);
  UiImages.popup_background = LoadIm(U"data\\ui\\popup.png");
  UiImages.row_line = LoadIm(U"data\\ui\\line.png");
  UiImages.options_track = LoadIm(U"data\\ui\\optionstrack.png");
  UiImages.options_track_fill = LoadIm(U"data\\ui\\optionstrackfill.png");
  // Replaces the automatic centre handle, so it has to follow the load.
  if (UiImages.options_track_fill) SetImageHandle(UiImages.options_track_fill, 25, 43);
  UiImages.check_box = LoadIm(U"data\\ui\\cb.png");
  UiImages.tick = LoadIm(U"data\\ui\\h.png");
  UiImages.portraits[1] = LoadIm(U"data\\ui\\char1.png");
  UiImages.portraits[2] = LoadIm(U"data\\ui\\char2.png");
  UiImages.puzzle_help_tile = LoadIm(U"data\\ui\\puzzlehelptile.png");
  UiImages.select_bar = LoadIm(U"data\\ui\\bar.png");
}
