/*
 * Shows the tent scene with the artifacts of the current profile and a tooltip for the one under
 * the mouse. instartifacts turns the saved artifact states into appear counters, and showartifacts
 * then draws one frame per call. Within a frame draw_artifacts must come before draw_tooltip,
 * because it sets the hovered artifact and its anchor in TentState. The back button leads to the
 * map, or to story chapter 8 when the last level has just been won.
 */
#include "frontend/tent.h"

#include <algorithm>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frame/settings.h"
#include "frame/session.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/levels.h"
#include "services/popups.h"
#include "services/profiles.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"

TentStateRecord TentState;

namespace {

constexpr int kSoundAppear = 47;
constexpr int kGlowPicture = 7, kGlowLife = 200;
constexpr int kBackButtonStyle = 10;
constexpr int kTooltipHalf = 340;        // half the tooltip plate's width
constexpr int kTooltipHalfHeight = 315;  // and its height

// Scale, scene offset and hat height by the layout width; the scene is
// 1366 x 1024 and is shown scaled to the layout's width.
struct Layout {
  float s, yo, hat_y;
};

// The scale is the layout width over 1366, as in 1024 / 1366 = 0.74963. yo is counted once for the
// picture behind the tent and twice for the overlay and the artifacts, while hat_y is a final
// screen position that is not scaled again.
Layout layout() {
  switch (Display.screen_width) {
    case 1366: return {1.0f, -128.0f, 160.0f};
    case 1280: return {0.93704f, -96.0f, 180.0f};
    case 1024: return {0.74963f, 0.0f, 300.0f};
    default: return {1.0f, 0.0f, 0.0f};
  }
}

// A new find starts at 1 and fades in, one already seen starts fully shown, and any other state
// stays hidden.
int appear_for_state(int state) {
  if (state >= 1 && state <= ARTIFACT_FOUND) return 1;
  if (state == ARTIFACT_SEEN) return TENT_APPEAR_FULL;
  return 0;
}

void draw_scene(const Layout& l) {
  SetBlend(SOLIDBLEND);
  SetAlpha(1);
  SetScale(l.s, l.s);
  draw_im(ArtifactImages.tent, 350 * l.s, l.yo + 400);
  SetBlend(ALPHABLEND);
  // Butterflies pass the tent's entrance, between the view and the tent.
  if (Rand(1, 20) == 1) {
    const int x = static_cast<int>(450 * l.s + static_cast<float>(Rand(-50, 50)));
    const int life = Rand(800, 2000);
    spawn_butterfly(x, static_cast<int>(l.yo + 600), life);
  }
  draw_butterflies(1, 0);
  SetScale(l.s, l.s);
  // Drawn from its top-left corner. At width 1366 the 1024-pixel scene starts at -256, so its
  // bottom edge lies at 768.
  draw_im(ArtifactImages.tent_overlay, 0, 2 * l.yo);
  SetScale(1, 1);
}

void draw_artifacts(const Layout& l) {
  // Cleared every frame, so the tooltip goes away as soon as the mouse leaves.
  TentState.hovered = 0;
  SetScale(l.s, l.s);
  for (int i = 1; i <= ARTIFACT_COUNT; ++i) {
    int& appear = TentState.appear[i];
    if (appear <= 0) continue;
    const float x = static_cast<float>(TENT_ARTIFACT_X[i]) * l.s;
    const float y = static_cast<float>(TENT_ARTIFACT_Y[i]) * l.s + 2 * l.yo;
    // An artifact still waiting for its fade-in is drawn with this alpha, so it stays invisible.
    SetAlpha(0);
    // The first step comes at frame 51 with appear 2 and alpha 0.1; appear reaches 20 at frame 69.
    if (appear < TENT_APPEAR_FULL && TentState.frame > TENT_APPEAR_WAIT) {
      appear += 1;
      // The counter passes 2 once per fade-in, so the sound plays once for each new artifact.
      if (appear == 2) playsfx(kSoundAppear, static_cast<float>(static_cast<int>(x)));
      const int gy = static_cast<int>(y + static_cast<float>(Rand(-20, 20)));
      const int gx = static_cast<int>(x + static_cast<float>(Rand(-20, 20)));
      spawn_glow(gx, gy, kGlowLife, kGlowPicture);
      SetAlpha(static_cast<float>(appear) * 0.05f);
    }
    if (appear >= TENT_APPEAR_FULL) SetAlpha(1);
    const TImage& picture = ArtifactImages.tent_items[i];
    draw_im(picture, x, y);
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    // The picture is tested first so that an item that failed to load is not passed to the
    // collision check.
    if (picture && ImagesCollide(picture, static_cast<float>(ix), static_cast<float>(iy), 0, UiImages.coll2,
                                 static_cast<float>(InputState.mouse_x), static_cast<float>(InputState.mouse_y),
                                 0)) {
      // The loop goes on after a hit, so where artifacts overlap the highest number wins, which is
      // also the one drawn on top.
      TentState.hovered = i;
      TentState.anchor_x = ix;
      TentState.anchor_y = iy;
    }
  }
  SetScale(1, 1);
  SetAlpha(1);
}

void draw_hat(const Layout& l) {
  float angle = 0;
  int& t = TentState.hat_timer;
  if (t > 0) {
    t += 1;
    if (t >= TENT_HAT_SWING) t = 0;
    // The swing's reach shrinks from about 36 degrees to 0 while the sine makes two full turns in
    // 180 frames. On the last frame t is already back at 0 and so is the sine, which leaves the
    // hat at rest.
    angle = static_cast<float>(t - TENT_HAT_SWING) * 0.2f * SinDeg(static_cast<float>(4 * t));
  }
  // A resting hat has one chance in 800 per frame to start again.
  if (t == 0 && Rand(1, 800) == 1) t = 1;
  SetRotation(angle);
  draw_im(ArtifactImages.hat, static_cast<float>(static_cast<int>(580 * l.s)), l.hat_y);
  SetRotation(0);
}

void draw_tooltip() {
  const int i = TentState.hovered;
  // Resetting the fade here makes the next tooltip start from transparent. Moving straight from
  // one artifact to another keeps the fade reached so far.
  if (i < 1 || i > ARTIFACT_COUNT) {
    TentState.tooltip_fade = 0;
    return;
  }
  TentState.tooltip_fade = std::min(TentState.tooltip_fade + 1, TENT_TOOLTIP_FULL);
  SetAlpha(static_cast<float>(TentState.tooltip_fade) * 0.05f);
  // The plate goes towards the middle of the screen, its near edge level with the artifact's
  // anchor.
  int x = TentState.anchor_x < Display.center_x ? TentState.anchor_x + kTooltipHalf
                                                : TentState.anchor_x - kTooltipHalf;
  int y = TentState.anchor_y;
  // Keeps the whole plate on screen: at height 768 its centre stays within 315..453, so an anchor
  // at 100 gives 315.
  y = std::min(std::max(y, kTooltipHalfHeight), Display.screen_height - kTooltipHalfHeight);
  x = std::min(std::max(x, kTooltipHalf), Display.screen_width - kTooltipHalf);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  draw_im(UiImages.popup_background, fx, fy);
  // Titles and descriptions alternate from entry 3 on: artifact 1 uses 3 and 4, artifact 2 uses 5
  // and 6.
  drawtext(1, game_text(14, 2 * i + 1), fx, fy - 110, ALIGN_CENTRE, 0.4f, 0.4f, 0.2f, 0.1f);
  drawtext_wrapped(2, game_text(14, 2 * i + 2), fx, fy - 45, 450, 30, ALIGN_CENTRE, 1.0f, 0, 0, 0);
  SetAlpha(1);
}

void back_button() {
  ButtonWidgets.active_layer = PopupState.level > 0 ? 2 : 1;
  const float y = static_cast<float>(Display.screen_height - 50);
  if (button(1, 120, y, kBackButtonStyle, 1, menu_text(25, 1)) != BUTTON_CLICKED) return;
  // The ending follows the win of the last level, once: the tent entered
  // later from the map, or after another minigame, leads back to the map.
  const bool last_level_won = ScreenState.previous_screen == SCREEN_GAME &&
                              GameSession.running_level >= MAP_LEVELS &&
                              PlayerProfile.highest_level[current_slot()] > MAP_LEVELS;
  if (last_level_won)
    goto_screen(SCREEN_STORY, 8);
  else
    goto_screen(SCREEN_MAP, 0);
}

}  // namespace

// Clears the old pictures first, then switches on the centre handle before loading, since it
// applies to images loaded afterwards.
void loadartifactstuff_dynamic() {
  deleteartifactstuff_dynamic();
  SetAutoMidHandle(1);
  ArtifactImages.tent = LoadIm(U"data\\artifacts\\tent1366.jpg");
  ArtifactImages.tent_overlay = LoadIm(U"data\\artifacts\\tent1366.png");
  if (ArtifactImages.tent_overlay) SetImageHandle(ArtifactImages.tent_overlay, 0, 0);
  ArtifactImages.hat = LoadIm(U"data\\artifacts\\hat.png");
  // The handle is also the point the hat turns about when draw_hat rotates it.
  if (ArtifactImages.hat) SetImageHandle(ArtifactImages.hat, 20, 20);
  for (int i = 1; i <= ARTIFACT_COUNT; ++i)
    ArtifactImages.tent_items[i] = LoadIm(U"data\\artifacts\\sh" + IntToString(i) + U".png");
}

void deleteartifactstuff_dynamic() {
  // Story chapter 5 fills the same item slots; whoever releases them clears
  // them, so a second release finds nothing left to free.
  ArtifactImages.tent = nullptr;
  ArtifactImages.tent_overlay = nullptr;
  ArtifactImages.hat = nullptr;
  for (int i = 1; i <= ARTIFACT_COUNT; ++i) ArtifactImages.tent_items[i] = nullptr;
}

void instartifacts() {
  // Must be saved before screen_id changes: the music choice below and the ending test in
  // back_button both read it.
  ScreenState.previous_screen = ScreenState.screen_id;
  release_other_screens(SCREEN_TENT);
  deletegamebg_dynamic();
  loadartifactstuff_dynamic();
  clear_butterflies();

  const int slot = current_slot();
  for (int i = 1; i <= ARTIFACT_COUNT; ++i) {
    // A reference into the profile, so marking a find as seen changes the profile itself. The
    // appear counter is taken first; after the change the artifact would show at once without its
    // fade.
    int& state = PlayerProfile.artifact_state[slot][i];
    // Slot 0 shows no artifacts and leaves the stored states untouched.
    TentState.appear[i] = slot > 0 ? appear_for_state(state) : 0;
    // Each find fades in on one visit only; the next save keeps that.
    if (slot > 0 && state == ARTIFACT_FOUND) state = ARTIFACT_SEEN;
  }

  clear_effects();
  clear_glows();
  TentState.hovered = 0;
  TentState.tooltip_fade = 0;
  TentState.frame = 0;
  TentState.hat_timer = 0;

  if (ScreenState.previous_screen == SCREEN_GAME) playmusic(U"/music/title.ogg");
  ScreenState.screen_id = SCREEN_TENT;
  fade_in_start();
}

void showartifacts() {
  const Layout l = layout();
  TentState.frame += 1;
  draw_scene(l);
  draw_artifacts(l);
  SetScale(1, 1);
  SetAlpha(1);
  draw_hat(l);
  draw_tooltip();
  draweff();
  draw_glows(1);
  back_button();
  SetAlpha(1);
  // Comes last so that a dialog lies over everything else.
  show_popup();
}
