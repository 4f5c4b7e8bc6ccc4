/*
 * Plays one story chapter at a time: a backdrop, two portraits and a dialog panel whose lines
 * follow a clock kept in StoryState. inststory builds the timeline, swaps the pictures and resets
 * the counters, and must run before showstory, which draws and advances one frame per call. When
 * the last line ends, leave_timer counts up to 20 and the game screen follows, except after
 * chapter 8, where an end card runs first and leads to the map. An open popup holds the line
 * clock, the leave counter and the end card, while drawing goes on.
 */
#include "frontend/story.h"

#include <algorithm>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frontend/logo.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/artifacts.h"
#include "services/backgrounds.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/numbers.h"
#include "services/popups.h"
#include "services/sound.h"
#include "services/textdraw.h"
#include "services/texts.h"

StoryStateRecord StoryState;
StoryImagesRecord StoryImages;

namespace {

// Serves both as the leave mark and as the length of the blackout under the end card. The blackout
// multiplies by 0.05, which is 1 / 20, so the two have to change together.
constexpr int kLeaveAt = 20;
constexpr int kTentChapter = 5;
constexpr int kLastChapter = STORY_CHAPTERS;
constexpr int kTentSceneArtifacts = 12;
constexpr float kTextR = 0.15f, kTextG = 0.11f, kTextB = 0.1f;

// A chapter's script: the speaking side of each line (1 left, 2 right) and
// when the right-hand portrait appears: 0 at line clock 100, else 25 frames
// before the end of that timeline entry.
struct Script {
  int lines;
  // Indexed from 1, so entry 0 is filler and 12 lines are the most that fit.
  int side[13];
  int portrait_entry;
};
constexpr Script kScripts[STORY_CHAPTERS + 1] = {
    {0, {}, 0},
    {12, {0, 1, 1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, 3},
    {9, {0, 1, 2, 1, 2, 2, 2, 2, 1, 2}, 0},
    {5, {0, 1, 2, 1, 2, 1}, 1},
    {5, {0, 1, 2, 1, 2, 1}, 1},
    {4, {0, 1, 2, 1, 2}, 0},
    {4, {0, 1, 2, 1, 2}, 0},
    {4, {0, 2, 1, 2, 1}, 0},
    {7, {0, 1, 1, 2, 1, 2, 1, 2}, 2},
};

// The chapter 5 pictures of the artifacts are the story's to free only
// when the story loaded them.
bool g_tent_items_loaded = false;

// While a dialog is open over the chapter (the quit dialog), the chapter
// stands still: no line moves on, no click skips one, and nothing leaves the
// screen behind the dialog.
bool held_by_popup() { return PopupState.level > 0; }

// Gives 0.5 at end card frame 10 and stays at 0 from frame 20 on, so panel, portraits, text and
// buttons vanish together with the backdrop.
float endcard_alpha() {
  return std::max(0.0f, static_cast<float>(kLeaveAt - StoryState.endcard_frame) * 0.05f);
}

void set_fade_colour() {
  const int fade = ScreenState.fade_level;
  SetColor(fade, fade, fade);
}

// Scale and vertical offset of the tent scene by the layout width.
void tent_layout(float& s, float& yo) {
  // Each scale is the layout width divided by the picture's 1366, as in 1280 / 1366 = 0.93704.
  switch (Display.screen_width) {
    case 1366: s = 1.0f, yo = -128.0f; break;
    case 1280: s = 0.93704f, yo = -96.0f; break;
    case 1024: s = 0.74963f, yo = 0.0f; break;
    default: s = 1.0f, yo = 0.0f; break;  // as the tent screen has it
  }
}

// Drawn back to front: the opaque picture, the butterflies, the overlay with its transparent
// parts, then the artifacts. Moving the butterflies after the overlay would put them in front of
// the tent.
void draw_tent_scene() {
  float s, yo;
  tent_layout(s, yo);
  SetBlend(SOLIDBLEND);
  SetAlpha(1);
  SetScale(s, s);
  draw_im(StoryImages.tent_picture, 350 * s, yo + 400);
  SetBlend(ALPHABLEND);
  if (Rand(1, 20) == 1) {
    const int x = static_cast<int>(450 * s + static_cast<float>(Rand(-50, 50)));
    const int life = Rand(800, 2000);
    spawn_butterfly(x, static_cast<int>(yo + 600), life);
  }
  draw_butterflies(1, 0);
  // Set again so that the overlay does not depend on the scale draw_butterflies leaves behind.
  SetScale(s, s);
  draw_im(StoryImages.background, 0, 2 * yo);
  // The first twelve artifacts, whatever the player has found, where the
  // tent screen shows them.
  for (int i = 1; i <= kTentSceneArtifacts; ++i)
    draw_im(ArtifactImages.tent_items[i], static_cast<float>(TENT_ARTIFACT_X[i]) * s,
            static_cast<float>(TENT_ARTIFACT_Y[i]) * s + 2 * yo);
  SetScale(1, 1);
}

// One frame of a chapter. The clock advances before anything is drawn, and every line is offered
// to draw_story_line, which returns at once unless the clock is inside that line's span, so at
// most one line shows.
void run_script(int chapter) {
  const Script& script = kScripts[chapter];
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  const bool held = held_by_popup();
  if (!held) StoryState.line_timer += 1;
  // With portrait_entry 1 and a first line of 30 characters, entry 1 is 170 + 150 + 120 = 440, so
  // the portrait starts after clock 415.
  const int portrait_start =
      script.portrait_entry == 0 ? 100 : StoryState.timeline[script.portrait_entry] - 25;
  // Portrait numbers run against the side numbers: portrait 2 stands on the left, where side 1
  // speaks, and portrait 1 on the right.
  draw_story_portrait(2, 100, 0.6f, cx - 400, cy + 170);
  draw_story_portrait(1, portrait_start, 0.62f, cx + 400, cy + 160);
  draw_story_dialog(150);
  for (int k = 1; k <= script.lines; ++k) draw_story_line(k, script.side[k]);
  // The clock stays past the last entry, so without the test for 0 leave_timer would be set back
  // to 1 every frame and never reach its mark.
  if (!held && StoryState.line_timer >= StoryState.timeline[script.lines] && StoryState.leave_timer == 0)
    StoryState.leave_timer = 1;
  SetAlpha(1);
}

// A chapter outside 1..8 runs no script, so its line clock stands still and no leave starts by
// itself.
void run_chapter_script() {
  switch (StoryState.chapter) {
    case 1: story1_script(); break;
    case 2: story2_script(); break;
    case 3: story3_script(); break;
    case 4: story4_script(); break;
    case 5: story5_script(); break;
    case 6: story6_script(); break;
    case 7: story7_script(); break;
    case 8: story8_script(); break;
    default: break;
  }
}

void story_buttons() {
  const float w = static_cast<float>(Display.screen_width), h = static_cast<float>(Display.screen_height);
  SetAlpha(StoryState.endcard_frame > 0 ? endcard_alpha() : 1.0f);
  if (button(1, 100, h - 40, 3, 1, story_text(0, 1)) == BUTTON_CLICKED) goto_screen(SCREEN_MENU, 0);
  // Once the chapter is leaving, the second button moves to layer 0, a value showstory never makes
  // the active layer.
  const int layer = StoryState.leave_timer == 0 && StoryState.endcard_frame == 0 ? 1 : 0;
  const Text label = story_text(0, StoryState.chapter == kLastChapter ? 4 : 3);
  // showstory adds one later in the same frame, so 19 becomes 20 and the chapter leaves at once
  // instead of counting up from 1.
  if (button(2, w - 100, h - 40, 3, layer, label) == BUTTON_CLICKED) StoryState.leave_timer = kLeaveAt - 1;
}

}  // namespace

void preparestory(int chapter) {
  Print(U"preparestory(a:" + IntToString(chapter) + U")");
  StoryState.chapter = chapter;
  // A line lasts 150 frames plus 4 a character; the first starts at 170.
  StoryState.timeline[0] = 170;
  // All entries are filled, whatever the script's length, and each lies at least 150 after the one
  // before. A first line of 40 characters ends at 170 + 150 + 160 = 480.
  for (int k = 1; k <= STORY_TIMELINE; ++k)
    StoryState.timeline[k] =
        StoryState.timeline[k - 1] + 150 + 4 * static_cast<int>(story_text(chapter, k).size());
  // Chapters 2 to 7 entered from a screen other than the game request no music here.
  if (chapter == 1 || chapter == kLastChapter)
    playmusic(U"/music/ocean.ogg");
  else if (ScreenState.previous_screen == SCREEN_GAME)
    playmusic(U"/music/title.ogg");
  ScreenShake.counter = 0;
  StoryState.endcard_frame = 0;
}

// Releases the previous chapter's pictures first, so a field this chapter does not load ends up
// empty. The automatic centre handle is switched on before the loads because it applies to images
// loaded afterwards.
void loadstorystuff_dynamic(int chapter) {
  deletestorystuff_dynamic();
  SetAutoMidHandle(1);
  switch (chapter) {
    case 1: StoryImages.background = LoadIm(U"data\\bg\\story\\bg1.jpg"); break;
    case 2:
    case 6: StoryImages.background = LoadIm(U"data\\bg\\bg1\\full.jpg"); break;
    case 3:
    case 7: StoryImages.background = LoadIm(U"data\\bg\\bg2\\full.jpg"); break;
    case 4: StoryImages.background = LoadIm(U"data\\bg\\bg3\\full.jpg"); break;
    case kTentChapter:
      StoryImages.background = LoadIm(U"data\\artifacts\\tent1366.png");
      // draw_tent_scene places the overlay at x 0 by its top-left corner, so the centre handle has
      // to be undone for this picture.
      if (StoryImages.background) SetImageHandle(StoryImages.background, 0, 0);
      break;
    case kLastChapter: StoryImages.background = LoadIm(U"data\\bg\\story\\bg2.jpg"); break;
    default: break;
  }
  if (chapter == kTentChapter) {
    StoryImages.tent_picture = LoadIm(U"data\\artifacts\\tent1366.jpg");
    for (int i = 1; i <= ARTIFACT_COUNT; ++i)
      ArtifactImages.tent_items[i] = LoadIm(U"data\\artifacts\\sh" + IntToString(i) + U".png");
    g_tent_items_loaded = true;
  }
  StoryImages.dialog_panel = LoadIm(U"data\\ui\\dialog.png");
  StoryImages.speaker_marker = LoadIm(U"data\\ui\\speaker.png");
}

// May be called repeatedly: the flag is cleared with the first release, so a later call leaves
// alone any items the tent screen has loaded into the shared slots since.
void deletestorystuff_dynamic() {
  StoryImages = StoryImagesRecord{};
  if (g_tent_items_loaded) {
    for (int i = 1; i <= ARTIFACT_COUNT; ++i) ArtifactImages.tent_items[i] = nullptr;
    g_tent_items_loaded = false;
  }
}

void inststory(int chapter) {
  // The music is chosen by the screen the story is entered from.
  ScreenState.previous_screen = ScreenState.screen_id;
  preparestory(chapter);
  deletegamebg_dynamic();
  // Other screens are released before the load because chapter 5 fills item slots shared with the
  // tent; clearing the tent afterwards would empty them.
  release_other_screens(SCREEN_STORY);
  loadstorystuff_dynamic(chapter);
  StoryState.story_frame = 0;
  StoryState.line_timer = 0;
  StoryState.leave_timer = 0;
  PopupState.level = 0;
  PopupState.id = 0;
  // Starts the panel below the screen, from where draw_story_dialog slides it up.
  StoryState.panel_y = static_cast<float>(Display.screen_height + 100);
  ScreenState.screen_id = SCREEN_STORY;
  fade_in_start();
}

void showstory() {
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  // At end card frame 10 with a fade level of 255, the backdrop is drawn with 255 * 10 * 0.05, cut
  // to 127.
  if (StoryState.endcard_frame == 0) {
    set_fade_colour();
  } else {
    // The scene goes black within 20 frames of the end card.
    const int c = static_cast<int>(static_cast<float>(ScreenState.fade_level) *
                                   static_cast<float>(std::max(0, kLeaveAt - StoryState.endcard_frame)) * 0.05f);
    SetColor(c, c, c);
  }

  SetBlend(SOLIDBLEND);
  if (StoryState.chapter == kTentChapter)
    draw_tent_scene();
  else
    draw_im(StoryImages.background, cx, cy);
  EffectPool.layer_alpha = 1;
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
  SetAlpha(1);

  StoryState.story_frame += 1;
  run_chapter_script();

  const bool held = held_by_popup();
  // Both story buttons use layer 1 or 0, so neither is on the active layer while a popup is open
  // or the chapter is leaving.
  ButtonWidgets.active_layer = held || StoryState.leave_timer > 0 ? 2 : 1;
  story_buttons();

  SetAlpha(1);
  // The leave and the end of the end card each happen once, in the frame
  // their counter reaches its mark.
  if (StoryState.leave_timer > 0 && !held) {
    // Keeps counting past 20 under the end card. The test below is for equality, so the end card
    // is not started a second time.
    StoryState.leave_timer += 1;
    if (StoryState.leave_timer == kLeaveAt) {
      if (StoryState.chapter == kLastChapter)
        StoryState.endcard_frame = 1;
      else
        goto_screen(SCREEN_GAME, 0);
    }
  }
  if (StoryState.endcard_frame > 0) {
    // Brings back the normal fade colour, since the scene's blackout would otherwise darken the
    // end card too.
    set_fade_colour();
    bool ended = false;
    if (!held) {
      StoryState.endcard_frame += 1;
      ended = StoryState.endcard_frame == STORY_ENDCARD_FRAMES;
    }
    draw_story_endcard(10, STORY_ENDCARD_FRAMES);
    if (ended) goto_screen(SCREEN_MAP, 0);
  }

  draweff();
  show_popup();
}

// With start 150 the panel first shows at story frame 151 and is opaque at 170, the clock value at
// which the first line begins if no popup has held the clock.
void draw_story_dialog(int start) {
  if (StoryState.story_frame <= start) return;
  SetAlpha(StoryState.endcard_frame > 0 ? endcard_alpha()
                                        : std::min(1.0f, static_cast<float>(StoryState.story_frame - start) * 0.05f));
  const float rest = static_cast<float>(Display.screen_height - 90);
  // Covers a tenth of the remaining way each frame: the 190 pixels from the starting place shrink
  // to 171, then 153.9.
  StoryState.panel_y -= (StoryState.panel_y - rest) * 0.1f;
  draw_im(StoryImages.dialog_panel, static_cast<float>(Display.center_x), StoryState.panel_y);
}

// The fade-in takes 25 frames, so a portrait started 25 before a timeline entry is fully visible
// just as the next line begins.
void draw_story_portrait(int portrait, int start, float scale, float x, float y) {
  if (StoryState.line_timer <= start || portrait < 1 || portrait > 2) return;
  SetAlpha(StoryState.endcard_frame > 0
               ? endcard_alpha()
               : std::min(1.0f, static_cast<float>(StoryState.line_timer - start) * 0.04f));
  SetScale(scale, scale);
  draw_im(UiImages.portraits[portrait], x, y);
  SetScale(1, 1);
}

// A line owns the span from entry line - 1 up to but not including entry line, so neighbouring
// lines never overlap. The range check keeps both lookups inside the table.
void draw_story_line(int line, int side) {
  if (line < 1 || line > STORY_TIMELINE) return;
  const int t1 = StoryState.timeline[line - 1], t2 = StoryState.timeline[line];
  // A reference, so a click that skips ahead moves the clock for the whole chapter. Clicks count
  // from 50 frames into the line until 20 before its end; a later one would turn the clock back
  // and restart the fade-out.
  int& clock = StoryState.line_timer;
  if (clock < t1 || clock >= t2) return;
  // A click moves straight to the line's fade-out; it is left for the buttons.
  if (InputState.mouse_hit_1 == 1 && !held_by_popup() && clock >= t1 + 50 && clock < t2 - 20) clock = t2 - 20;

  float alpha = std::min(1.0f, static_cast<float>(clock - t1) * 0.05f);
  // At t2 - 20 the text is still opaque, so a click that lands there starts the fade without a
  // jump; at t2 - 10 alpha is 0.5.
  if (clock > t2 - 20) alpha = std::max(0.0f, static_cast<float>(t2 - clock) * 0.05f);
  if (StoryState.endcard_frame > 0) alpha = endcard_alpha();
  SetAlpha(alpha);

  const float cx = static_cast<float>(Display.center_x), py = StoryState.panel_y;
  drawtext_wrapped(2, story_text(StoryState.chapter, line), cx - 255, py - 70, 520, 30, ALIGN_LEFT, 1.0f, kTextR,
                   kTextG, kTextB);
  if (side == 1) {
    draw_im(StoryImages.speaker_marker, cx - 50, py - 125);
  } else {
    // A negative x scale mirrors the marker for the right-hand speaker.
    SetScale(-1, 1);
    draw_im(StoryImages.speaker_marker, cx + 50, py - 125);
  }
  SetScale(1, 1);
  SetAlpha(1);
}

// Each chapter function only selects its row of kScripts.
void story1_script() { run_script(1); }
void story2_script() { run_script(2); }
void story3_script() { run_script(3); }
void story4_script() { run_script(4); }
void story5_script() { run_script(5); }
void story6_script() { run_script(6); }
void story7_script() { run_script(7); }
void story8_script() { run_script(8); }

// Both bounds are exclusive. The caller's alpha scales the emblem's fade-in and is restored at the
// end.
void draw_story_endcard(int first, int last) {
  const int e = StoryState.endcard_frame;
  if (e <= first || e >= last) return;
  const float before = GetAlpha();
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  // The emblem shrinks from double size into place, and fades before the end.
  const float p = std::min(1.0f, static_cast<float>(e - first) * 0.03f);
  // p reaches 1 at 34 frames after first, when the scale has come down from near 2 to 1. With last
  // at 300, the fade-out gives 0.96 at frame 251 and 0 from 275 on.
  float alpha = p * before;
  if (e > last - 50) alpha = std::max(0.0f, static_cast<float>(last - e - 25) * 0.04f);
  SetAlpha(alpha);
  SetScale(2 - p, 2 - p);
  draw_im(LogoImages.letters[3], cx + ScreenShake.x, cy + ScreenShake.y);
  SetScale(1, 1);
  update_screen_shake();
  drawtext_slam(3, story_text(0, 5), cx + ScreenShake.x, cy + ScreenShake.y + 20, ALIGN_CENTRE, 1.0f, e, first + 25,
                last - 25, 0, 1, 1, 0.5f);
  SetAlpha(before);
}
