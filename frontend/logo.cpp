/*
 * Animates the title logo on the loading screen and after it. draw_title_logo sets everything up
 * on loading frame 1, moves the common base, then lets draw_logo_letter advance each part by one
 * frame. Parts fade in after their own delays, and the falling ones shrink until they hit and
 * start a shake. The state stays in TitleLogo, so the next screen carries on from the finished
 * logo and only eases its base to a new place and size.
 */
#include "frontend/logo.h"

#include "frame/display.h"
#include "frame/screens.h"
#include "frontend/loading.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/sound.h"

LogoImagesRecord LogoImages;
TitleLogoRecord TitleLogo;

namespace {

constexpr int kSoundLogoAppear = 26;
constexpr int kSoundTurnUp = 5;
constexpr int kSoundLetterContact = 38;
constexpr int kFirstFallingPart = 4;

struct PartSetUp {
  float x, y;
  int delay;
  float scale;
};
// Offsets at base scale 1; the falling parts start three times their size.
const PartSetUp kParts[LOGO_PARTS + 1] = {
    {0, 0, 0, 1},
    {-10, 90, 180, 1},    {-160, -180, 210, 1}, {0, -60, 50, 1},     {-196, -73, 90, 3},
    {-90, -73, 100, 3},   {12, -73, 110, 3},    {104, -73, 120, 3},  {190, -73, 130, 3},
};

// Smoke and leaves where a falling part hits.
void land_dust(float x, float y) {
  for (int n = 0; n < 3; ++n) {
    const int sx = Rand(-40, 40);
    const int sy = Rand(-60, 60);
    addeff(x + static_cast<float>(sx), y + static_cast<float>(sy), EffectKind::smoke + 1, 0, 0);
    const int lx = Rand(-40, 40);
    const int ly = Rand(-60, 60);
    const float vx = static_cast<float>(Rand(-50, 50)) * 0.1f;
    const float vy = static_cast<float>(Rand(-50, 50)) * 0.1f;
    addeff(x + static_cast<float>(lx), y + static_cast<float>(ly), EffectKind::leaf, vx, vy);
  }
}

// The reach grows with the square of shake, 0.05 * shake * shake: up to 4.05 units at 9, 0.05 at
// 1, and none at 0.
float shake_offset(int shake) {
  return static_cast<float>(shake * Rand(-10 * shake, 10 * shake)) * 0.005f;
}

}  // namespace

void init_logo_letter(int part, int delay, float x, float y, float scale) {
  if (part < 1 || part > LOGO_PARTS) return;
  // Counts up to zero while the part is hidden. With a delay of 50, fifty calls draw nothing and
  // the next one, at timer 1, shows the part and plays its sound if it has one.
  TitleLogo.timer[part] = static_cast<float>(-delay);
  TitleLogo.x[part] = x;
  TitleLogo.y[part] = y;
  TitleLogo.scale[part] = scale;
  TitleLogo.alpha[part] = 0;
  TitleLogo.landed[part] = 0;
}

void init_title_logo() {
  for (int i = 1; i <= LOGO_PARTS; ++i)
    init_logo_letter(i, kParts[i].delay, kParts[i].x, kParts[i].y, kParts[i].scale);
  TitleLogo.base_x = static_cast<float>(Display.center_x);
  TitleLogo.base_y = static_cast<float>(Display.center_y - 80);
  TitleLogo.base_scale = 1.5f;
  TitleLogo.shake = 0;
  TitleLogo.shake_x = 0;
  TitleLogo.shake_y = 0;
}

void draw_logo_letter(int i) {
  if (i < 1 || i > LOGO_PARTS) return;
  TitleLogoRecord& t = TitleLogo;
  t.timer[i] += 1;
  if (t.timer[i] <= 0) return;
  t.alpha[i] = t.timer[i] * 0.04f;
  if (t.alpha[i] > 1) t.alpha[i] = 1;

  // Leaves base_scale out, unlike the drawing position below. For the dust this hardly shows: the
  // first part lands about 110 frames in, when base_scale is down to about 1.006.
  const float at_x = t.x[i] + t.base_x;
  if (t.timer[i] == 1) {
    if (i == LOGO_EMBLEM) playsfx(kSoundLogoAppear, static_cast<float>(static_cast<int>(t.base_x)));
    if (i >= kFirstFallingPart) playsfx(kSoundTurnUp, static_cast<float>(static_cast<int>(at_x)));
  }

  if (i >= kFirstFallingPart) {
    if (t.scale[i] > 1) t.scale[i] -= 0.1f;
    // landed lets the impact happen once, as the scale stays at 1 on the frames that follow.
    // Starting at 3, a part gets here after about 20 frames, before it is fully opaque.
    if (t.scale[i] <= 1 && t.landed[i] == 0) {
      t.scale[i] = 1;
      t.landed[i] = 1;
      t.shake = 10;
      playsfx(kSoundLetterContact, static_cast<float>(static_cast<int>(at_x)));
      land_dust(at_x, t.y[i] + t.base_y);
    }
  } else {
    t.scale[i] = 1;
  }

  const float s = t.scale[i] * t.base_scale;
  SetScale(s, s);
  SetRotation(0);
  SetAlpha(t.alpha[i]);
  draw_im(LogoImages.letters[i], t.base_x + t.x[i] * t.base_scale + t.shake_x,
          t.base_y + t.y[i] * t.base_scale + t.shake_y);
  SetScale(1, 1);
  SetAlpha(1);
  SetRotation(0);
  SetBlend(ALPHABLEND);
}

void draw_title_logo() {
  TitleLogoRecord& t = TitleLogo;
  const bool loading = ScreenState.screen_id == SCREEN_LOADING;
  if (loading && LoadScreen.frame == 1) init_title_logo();
  if (loading) {
    t.base_scale -= (t.base_scale - 1) * 0.04f;
    // Lowered before the parts are drawn, so a landing that sets 10 is first felt on the next
    // frame, with 9.
    if (t.shake > 0) t.shake -= 1;
    t.shake_x = shake_offset(t.shake);
    t.shake_y = shake_offset(t.shake);
  } else {
    t.base_x = static_cast<float>(Display.center_x);
    t.base_y -= (t.base_y - t.menu_y) * 0.05f;
    t.base_scale -= (t.base_scale - 0.82f) * 0.02f;
  }
  for (int i = 1; i <= LOGO_PARTS; ++i) {
    draw_logo_letter(i);
    // Dust and leaves lie over the emblem and under the falling parts.
    if (i == LOGO_EMBLEM) draweff();
  }
}
