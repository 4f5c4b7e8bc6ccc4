/*
 * Shows the loading screen with the title logo and a bar that slides in, fills and leaves again.
 * instload sets it up once and showload then runs it frame by frame until it enters the main menu.
 * LoadScreen.frame drives it all: the fill follows elapsed frames and does not measure any
 * loading.
 */
#include "frontend/loading.h"

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/session.h"
#include "frontend/logo.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "services/backgrounds.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"

LoadScreenRecord LoadScreen;

namespace {

constexpr int kBarStartY = 818;     // below the layout
constexpr int kBarAboveBottom = 80;
constexpr int kBarSlideFrom = 150;  // the bar slides in and fills after this frame
constexpr int kBarLeaveAfter = 300;
constexpr int kFillMax = 378;

void draw_load_bar() {
  const float cx = static_cast<float>(Display.center_x);
  const float y = static_cast<float>(LoadScreen.bar_y);
  draw_im(LogoImages.load_bar, cx, y);

  // Three units per frame after frame 150, held within 0..378: nothing up to 150, 150 at frame
  // 200, full from 276.
  int w = (LoadScreen.frame - kBarSlideFrom) * 3;
  if (w < 0) w = 0;
  if (w > kFillMax) w = kFillMax;
  const int left = Display.center_x - 190;
  draw_im(LogoImages.load_fill_end, static_cast<float>(left), y);
  SetScale(-1, 1);
  draw_im(LogoImages.load_fill_end, static_cast<float>(left + w), y);
  SetScale(1, 1);
  // Wide pieces cover the tens and narrow ones the rest: a width of 378 takes 37 wide pieces and 8
  // narrow ones.
  const int tens = w / 10;
  for (int k = 0; k < tens; ++k) draw_im(LogoImages.load_fill_10, static_cast<float>(left + 10 * k), y);
  for (int k = tens * 10; k < w; ++k) draw_im(LogoImages.load_fill_1, static_cast<float>(left + k), y);

  const Text label = menu_text(11, 1);
  drawtext(2, label, cx + 1, y + 3, ALIGN_CENTRE, 1, 1, 1, 1);
  drawtext(2, label, cx, y + 2, ALIGN_CENTRE, 1, 0.3f, 0.2f, 0.1f);
  SetAlpha(1);
}

}  // namespace

void loadloadstuff_dynamic() {
  SetAutoMidHandle(1);
  for (int i = 1; i <= LOGO_PARTS; ++i)
    LogoImages.letters[i] = LoadIm(U"data\\logo\\l" + IntToString(i) + U"s.png");
  LogoImages.load_bar = LoadIm(U"data\\ui\\loadbar.png");
  LogoImages.load_fill_end = LoadIm(U"data\\ui\\loadfillleft.png");
  // Replaces the automatic middle handle. The two filler strips get x handle 0, so each starts at
  // its given x and they join without gaps. A picture that failed to load is skipped.
  if (LogoImages.load_fill_end) SetImageHandle(LogoImages.load_fill_end, 20, 34);
  LogoImages.load_fill_10 = LoadIm(U"data\\ui\\loadfillp10.png");
  if (LogoImages.load_fill_10) SetImageHandle(LogoImages.load_fill_10, 0, 34);
  LogoImages.load_fill_1 = LoadIm(U"data\\ui\\loadfillp1.png");
  if (LogoImages.load_fill_1) SetImageHandle(LogoImages.load_fill_1, 0, 34);
}

// Lets go of the bar's pictures only; the logo letters loaded with them are kept.
void deleteloadstuff_dynamic() {
  LogoImages.load_bar = nullptr;
  LogoImages.load_fill_end = nullptr;
  LogoImages.load_fill_10 = nullptr;
  LogoImages.load_fill_1 = nullptr;
}

void instload() {
  HideMouse();
  LoadScreen.bar_y = kBarStartY;
  LoadScreen.frame = 0;
  release_other_screens(SCREEN_LOADING);
  loadloadstuff_dynamic();
  loadgamebg_dynamic(0);
  EffectPool.layer_alpha = 1;
  // The title music fades in from silence.
  SoundBank.music_current_volume = 0;
  playmusic(U"/music/title.ogg");
  ScreenState.screen_id = SCREEN_LOADING;
  fade_in_start();
}

void showload() {
  SetBlend(ALPHABLEND);
  draw_gamebg(static_cast<float>(InputState.mouse_x));
  SetAlpha(1);

  LoadScreen.frame += 1;
  draw_title_logo();

  const int frame = LoadScreen.frame;
  if (frame > kBarSlideFrom && frame <= kBarLeaveAfter) {
    const int target = Display.screen_height - kBarAboveBottom;
    const float y = static_cast<float>(LoadScreen.bar_y);
    // Each frame covers a twentieth of the remaining way. The cast cuts off the fraction, so a bar
    // below its target rises by at least one unit and does reach it: with the target at 688, 818
    // goes to 811, and 689 to 688.
    LoadScreen.bar_y = static_cast<int>(y - static_cast<float>(LoadScreen.bar_y - target) * 0.05f);
  } else if (frame > kBarLeaveAfter) {
    LoadScreen.bar_y += 5;
  }
  draw_load_bar();

  if (frame == LOAD_SCREEN_FRAMES) {
    GameSession.lost_counter = 0;
    // Straight on, without a fade: the menu starts at full brightness.
    enter_screen(SCREEN_MENU, 0);
  }
  if (InputState.key_f3 == 1) AppState.developer_mode = 1;
}
