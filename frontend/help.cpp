/*
 * Draws the animated help popup. Each call of show_help advances help_anim by one and hands it as
 * k to the current page's demonstration, which works out most positions directly from k. HelpDemo
 * carries what k cannot give: the random group of page 2 and the moving items and cursor of page
 * 11, both set up at frame 1. Bursts are spawned on single frames and then live on in the effects
 * system. The pictures of the game modes come through HelpSources, which the program has to fill
 * beforehand.
 */
#include "frontend/help.h"

#include <algorithm>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/session.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/glows.h"
#include "services/images.h"
#include "services/popups.h"
#include "services/spawners.h"
#include "services/textdraw.h"
#include "services/texts.h"

HelpDemoRecord HelpDemo;
// constinit makes the compiler insist on constant initialisation, so the null pointers are in
// place before any start-up code runs and cannot overwrite pointers set by such code.
constinit HelpSourcesRecord HelpSources;

namespace {

constexpr int kTextSection = 13;
constexpr int kButtonStyle = 15, kPopupLayer = 2;
constexpr float kStoneScale = 0.5f;  // a stone then covers 36 units
constexpr float kFall = 4;           // a falling stone's step per frame
constexpr float kTextR = 0.15f, kTextG = 0.11f, kTextB = 0.1f;
constexpr float kHeadR = 0.4f, kHeadG = 0.2f, kHeadB = 0.1f;

// Indexed by page, with entry 0 unused. The counter returns to 0 after this frame is drawn and is
// raised before the next one, so page 1 runs through k = 1 to 251.
constexpr int kLastFrame[HELP_PAGES + 1] = {0, 251, 151, 140, 400, 330, 330, 330, 330, 301, 301, 301};
// The frame a demonstration has faded out by, 0 for pages that do not fade.
constexpr int kFadeEnd[HELP_PAGES + 1] = {0, 250, 150, 0, 400, 330, 330, 330, 330, 0, 0, 300};
constexpr bool kFadesIn[HELP_PAGES + 1] = {false, false, true, false, true, true,
                                           true,  true,  true, false, false, true};
// Page 2's group colours.
constexpr int kGroupColour[6] = {0, 1, 2, 5, 7, 8};

float cx() { return static_cast<float>(Display.center_x); }
float cy() { return static_cast<float>(Display.center_y); }

// Gives a factor from 0 to 1. A page that fades in has 0.1 at frame 1 and 0.9 at frame 9. Page 1,
// with its end at 250, has 0.9 at frame 241 and 0 at 250; the max keeps frame 251 from going
// negative.
float fade(int page, int k) {
  if (kFadesIn[page] && k < 10) return 0.1f * static_cast<float>(k);
  const int end = kFadeEnd[page];
  if (end > 0 && k > end - 10) return std::max(0.0f, 0.1f * static_cast<float>(end - k));
  return 1;
}

// A falling stone that leaves y0 at frame `from`.
float fallen(float y0, int k, int from) { return y0 + kFall * static_cast<float>(k - from); }

// Leaves its scale set, and some callers rely on it: chain draws the chain picture at the half
// size left by the stone before it. demonstration puts the scale back to 1 at the end.
void stone(int colour, float x, float y, float scale = kStoneScale) {
  SetScale(scale, scale);
  draw_im(lent(HelpSources.stones, colour), x, y);
}

void picture(const TImage& image, float x, float y, float sx = kStoneScale, float sy = kStoneScale) {
  SetScale(sx, sy);
  draw_im(image, x, y);
}

// Does nothing while no spawner has been supplied, so the page still plays without the fire.
void fire_bow(int x, int y, int timer) {
  if (HelpSources.spawn_firebow) HelpSources.spawn_firebow(x, y, timer);
}

void text_line(int line, float dy) {
  drawtext_wrapped(2, game_text(kTextSection, line), cx(), cy() + dy, 460, 24, ALIGN_CENTRE, 1.0f, kTextR, kTextG,
                   kTextB);
}

void page_texts(int page) {
  if (page >= 9) {
    drawtext(2, game_text(kTextSection, 6 * page - 1), cx(), cy() - 125, ALIGN_CENTRE, 1.0f, kHeadR, kHeadG, kHeadB);
    text_line(6 * page, -90);
    text_line(6 * page + 1, 130);
    return;
  }
  text_line(6 * page, -140);
  constexpr float kSecondLine[9] = {0, 135, 0, 0, 150, 150, 100, 150, 135};
  if (kSecondLine[page] != 0) text_line(6 * page + 1, kSecondLine[page]);
}

void aiming(int k) {
  // One full sine sweep in 180 frames: 90 units to the right at frame 45, 90 to the left at 135.
  // At 180 the sine is back at 0, so the switch to the fixed centre shows no jump.
  const float x = k < 180 ? cx() + 90 * SinDeg(static_cast<float>(2 * k)) : cx();
  picture(lent(HelpSources.light), x, cy() - 115, 0.5f, 0.33f);
  stone(1, x, k <= 199 ? cy() - 92 : fallen(cy() - 92, k, 199));
}

void group_of_three(int k) {
  if (k == 1) HelpDemo.group_pick = Rand(1, 5);
  // Keeps the index within the tables even if the stored pick is out of range.
  const int r = std::clamp(HelpDemo.group_pick, 1, 5);
  const int u = kGroupColour[r];
  picture(lent(HelpSources.light), cx(), cy() - 80, 0.5f, 0.33f);
  // The group is gone from frame 95; its dirt goes on moving.
  if (k >= 95) {
    draweff();
    return;
  }
  const float rest = cy() + 115;
  // The fall meets the resting height without a jump: at frame 93 it would have covered 43 steps
  // of 4, from cy - 57 to cy + 115, which is rest.
  const float fy = k <= 49 ? cy() - 57 : (k <= 92 ? fallen(cy() - 57, k, 50) : rest);
  // The two resting stones, beside or on top of the landing place.
  constexpr float kRest[6][4] = {
      {}, {-36, 0, 36, 0}, {-36, 0, -72, 0}, {36, 0, 72, 0}, {-36, 0, -36, -36}, {36, 0, 36, -36}};
  const float points[3][2] = {{cx(), fy},
                              {cx() + kRest[r][0], rest + kRest[r][1]},
                              {cx() + kRest[r][2], rest + kRest[r][3]}};
  // All three burst at frame 94, while they are still drawn, so the dirt is already there when
  // they vanish at 95.
  for (const auto& p : points) {
    stone(u, p[0], p[1]);
    if (k == 94) spawn_dirt_burst(p[0], p[1], u);
  }
  draweff();
}

void next_stone(int k) {
  // Stone 1 (the current) and stone 2 (the next) change places and back.
  int steps = 0;
  // steps climbs from 1 to 20 over frames 50 to 69, holds until 119 and then counts back down.
  // Twenty steps move 80 units, the whole distance between the stones, and change the scale by
  // 0.5, so each ends in the other's place and size.
  if (k >= 50 && k <= 69) steps = k - 49;
  if (k >= 70 && k <= 119) steps = 20;
  if (k >= 120) steps = 20 - (k - 119);
  const float moved = kFall * static_cast<float>(steps), grown = 0.025f * static_cast<float>(steps);
  stone(1, cx(), cy() - 40 + moved, 0.5f + grown);
  stone(2, cx(), cy() + 40 - moved, 1.0f - grown);
}

void bomb(int k, float alpha) {
  const float row = cy() + 70;
  const float xs[5] = {cx() - 72, cx() - 36, cx(), cx() + 36, cx() + 72};
  // The middle place stays empty until the falling stone fills it. It leaves at frame 50 and
  // covers 160 units in 40 frames, reaching the row at 90, when the five burst. The later pair
  // falls for 40 frames as well, and the second arrival, at 320, sets off the explosion.
  if (k <= 90) {
    for (int i : {0, 1, 3, 4}) stone(1, xs[i], row);
    stone(1, cx(), k <= 49 ? cy() - 90 : fallen(cy() - 90, k, 50));
  }
  if (k == 90) {
    for (float x : xs) spawn_dirt_burst(x, row, 1);
    addeff(cx(), row, EffectKind::stone_flame + 1, 0, 0);
  }
  if (k >= 91 && k <= 319) {
    stone(1, cx(), row);
    const float eyes[2] = {cx() - 11, cx() + 11};
    for (float ex : eyes) {
      draw_im(EffectImages.glb[1], ex, cy() + 65);
      if (Rand(1, 5) == 1) spawn_glow(static_cast<int>(ex), static_cast<int>(cy() + 65), 100, 1);
    }
  }
  if (k >= 140 && k <= 189) stone(1, cx() - 36, cy() - 90);
  if (k >= 190 && k <= 229) stone(1, cx() - 36, fallen(cy() - 90, k, 190));
  if (k >= 230 && k <= 319) stone(1, cx() - 36, row);
  if (k >= 230 && k <= 279) stone(1, cx() + 36, cy() - 90);
  if (k >= 280 && k <= 319) stone(1, cx() + 36, fallen(cy() - 90, k, 280));
  const int lower[5] = {2, 5, 7, 8, 9};
  const float low = cy() + 106;
  if (k <= 320)
    for (int i = 0; i < 5; ++i) stone(lower[i], xs[i], low);
  if (k == 320) {
    for (float x : {cx() - 36, cx() + 36, cx()}) spawn_dirt_burst(x, row, 1);
    for (int i = 0; i < 5; ++i) spawn_dirt_burst(xs[i], low, lower[i]);
    spawn_explosion(cx(), row, 1);
  }
  draweff();
  // The glows take the faded alpha as an argument, which is why bomb is handed it while the other
  // demonstrations are not.
  draw_glows(alpha);
}

void chain(int k) {
  const float rest = cy() + 80;
  stone(1, cx(), rest);
  if (k < 210) draw_im(lent(HelpSources.chain), cx(), rest);
  if (k >= 31 && k <= 79) stone(1, cx() - 36, cy() - 80);
  // From cy - 80 at 4 units a frame the stone reaches rest at frame 120. The second one leaves at
  // 170 and lands at 210, the frame on which the chain breaks; the middle stone stays.
  if (k >= 80 && k <= 120) stone(1, cx() - 36, fallen(cy() - 80, k, 80));
  if (k >= 121 && k <= 210) stone(1, cx() - 36, rest);
  if (k >= 140 && k <= 169) stone(1, cx() + 36, cy() - 80);
  if (k >= 170 && k <= 210) stone(1, cx() + 36, fallen(cy() - 80, k, 170));
  if (k == 210) {
    spawn_dirt_burst(cx() - 36, cy() + 70, 1);
    spawn_dirt_burst(cx() + 36, cy() + 70, 1);
    spawn_chain_burst_small(cx(), cy() + 70);
  }
  draweff();
}

// The left half of the bar is always full; only the part right of the centre changes, with n as
// its length. The cap of 92 holds it still until frame 17, then it shrinks by one every two frames
// to 5 at frame 190. After that it grows by 3 a frame and is full again at 221.
void time_bar(int k) {
  const float y = cy() + 50;
  picture(lent(HelpSources.timer), cx(), y);
  picture(lent(HelpSources.timer_fill_end), cx() - 95, y);
  for (int j = 1; j <= 19; ++j) picture(lent(HelpSources.timer_fill_10), cx() - 100 + 5.0f * static_cast<float>(j), y);
  // It runs down while the row waits and fills up again after the fire.
  const int n = std::min(92, k <= 190 ? 100 - k / 2 : 3 * (k - 190));
  SetScale(1, 0.5f);
  for (int j = 0; j <= n; ++j) draw_im(lent(HelpSources.timer_fill_1), cx() + static_cast<float>(j), y);
  SetScale(-1, 0.5f);
  draw_im(lent(HelpSources.timer_fill_end), cx() + static_cast<float>(n + 1), y);
}

void supergem(int k) {
  const float top = cy() - 70, row = cy() + 2;
  SetScale(kStoneScale, kStoneScale);
  // The animation shows each of its 8 cells for two frames.
  const int cell = (FrameClock.frame_count / 2) % 8;
  if (k < 170) {
    draw_im_frame(lent(HelpSources.supergem), cx(), top, cell, 8);
    if (Rand(1, 3) == 1) {
      const int gx = static_cast<int>(cx()) + Rand(-30, 30);
      const int gy = static_cast<int>(cy()) - 50 + Rand(-30, 30);
      spawn_glow(gx, gy, 100, 7);
    }
  } else if (k >= 171 && k <= 189) {
    draw_im_frame(lent(HelpSources.supergem), cx(), fallen(top, k, 171), cell, 8);
  }
  if (k >= 101 && k <= 150) stone(1, cx() - 36, top);
  if (k >= 151 && k <= 169) stone(1, cx() - 36, fallen(top, k, 151));
  if (k < 170) {
    stone(1, cx(), cy() - 34);
    stone(1, cx(), row);
  }
  if (k == 170) {
    spawn_dirt_burst(cx(), cy() - 34, 1);
    spawn_dirt_burst(cx(), row, 1);
  }
  // The row burns from the middle outward.
  struct RowStone {
    float dx;
    int colour, burns_at;
  };
  // Places 0 and -36 are missing here because the colour 1 stones drawn above occupy them. Each 36
  // units further out burns two frames later: 36 at 198, 72 at 200, 108 at 202 and 144 at 204.
  constexpr RowStone kRow[7] = {{36, 5, 198},   {-72, 2, 200}, {72, 8, 200}, {-108, 5, 202},
                                {108, 9, 202},  {-144, 7, 204}, {144, 7, 204}};
  for (const RowStone& s : kRow) {
    if (k < s.burns_at) stone(s.colour, cx() + s.dx, row);
    if (k == s.burns_at) spawn_dirt_burst(cx() + s.dx, row, s.colour);
  }
  if (k == 190) {
    spawn_explosion(cx(), row, 7);
    const int y = static_cast<int>(row), x = static_cast<int>(cx());
    // The timers step by -2 for each 36 units outward, the same two-frame spacing as burns_at. The
    // outermost bows get -8.
    fire_bow(x, y, 0);
    for (int i = 1; i <= 4; ++i) {
      fire_bow(x - 36 * i, y, -2 * i);
      fire_bow(x + 36 * i, y, -2 * i);
    }
  }
  time_bar(k);
  // time_bar ends with a mirrored, half-height scale, which has to be undone before the effects
  // are drawn.
  SetScale(1, 1);
  draweff();
  if (HelpSources.draw_firebows) HelpSources.draw_firebows(1);
}

void granite(int k) {
  const float base = cy() + 80;
  int crack = 0;
  if (k < 110) crack = 1;
  else if (k < 160) crack = 2;
  else if (k <= 210) crack = 3;
  if (crack > 0) picture(lent(HelpSources.granite, crack), cx(), base);
  // Each drop waits, falls for 30 frames and hits as the next crack stage begins. Drop 0 waits
  // from 51, falls from 80 and hits at 110; the others follow 50 frames apart, at 160 and 210.
  // After the third hit the granite is no longer drawn.
  for (int drop = 0; drop < 3; ++drop) {
    const int wait = 51 + 50 * drop, from = 80 + 50 * drop;
    if (k >= wait && k < from) stone(1, cx(), cy() - 70);
    if (k >= from && k < from + 30) stone(1, cx(), fallen(cy() - 70, k, from));
  }
  if (k == 110 || k == 160) spawn_granite_chips_small(cx(), cy() + 44);
  if (k == 210) spawn_granite_chips(cx(), cy() + 44);
  draweff();
}

void colourer(int k) {
  const float mid = cy() + 60;
  if (k < 240) picture(lent(HelpSources.colourer), cx(), mid);
  if (k >= 51 && k <= 105) stone(1, cx() - 36, cy() - 76);
  if (k >= 104 && k <= 139) stone(1, cx() - 36, fallen(cy() - 76, k, 106));
  if (k >= 140 && k <= 239) stone(1, cx() - 36, mid);
  if (k >= 151 && k <= 205) stone(1, cx() + 36, cy() - 76);
  if (k >= 204 && k <= 239) stone(1, cx() + 36, fallen(cy() - 76, k, 206));
  const int before[5] = {5, 7, 2, 8, 9};
  const float low = cy() + 96;
  // From frame 240, when the second stone has reached mid, the whole lower row is drawn in colour
  // 1, the colour of the stones beside the colourer.
  for (int i = 0; i < 5; ++i) stone(k < 240 ? before[i] : 1, cx() - 72 + 36.0f * static_cast<float>(i), low);
  if (k == 240) {
    spawn_explosion(cx(), mid, 1);
    spawn_dirt_burst(cx() - 36, mid, 1);
    spawn_dirt_burst(cx() + 36, mid, 1);
    for (int i = 0; i < 5; ++i) spawn_hit_flash(cx() - 72 + 36.0f * static_cast<float>(i), low, 1);
  }
  draweff();
}

void tile_puzzle() {
  SetScale(0.7f, 0.7f);
  SetRotation(45);
  draw_im(UiImages.puzzle_help_tile, cx(), cy() + 40);
  SetRotation(0);
  SetScale(1, 1);
  draw_im(UiImages.cursor, cx() + 20, cy() + 60);
}

void ball_game() {
  const float row = cy() + 5;
  SetScale(0.5f, 0.5f);
  draw_im(lent(HelpSources.shift_line), cx(), row);
  // Leaving out 105 makes an opening on each side of the line; the cursor is drawn near the right
  // one.
  for (float dx : {35.0f, 70.0f, 140.0f}) {
    draw_im(lent(HelpSources.shift_stone), cx() - dx, row);
    draw_im(lent(HelpSources.shift_stone), cx() + dx, row);
  }
  draw_im(lent(HelpSources.ball), cx(), cy() + 20);
  draw_im(lent(HelpSources.bowl_head), cx(), cy() + 58);
  draw_im(lent(HelpSources.bowl_mouth), cx(), cy() + 80);
  draw_im(ButtonWidgets.style_images[1], cx() + 180, row);
  draw_im(ButtonWidgets.style_images[2], cx() - 180, row);
  SetScale(1, 1);
  draw_im(UiImages.cursor, cx() + 100, cy());
}

void match3_swap(int k) {
  HelpDemoRecord& d = HelpDemo;
  const float y = cy() + 40;
  const float cells[5] = {0, cx() - 105, cx() - 35, cx() + 35, cx() + 105};
  SetScale(1, 1);
  for (int i = 1; i <= 4; ++i) draw_im(lent(HelpSources.cell), cells[i], y);
  // Later frames change these values step by step, so this page depends on starting at frame 1,
  // which turn_page and the wrap-around in show_help both bring about.
  if (k == 1) {
    for (int i = 1; i <= 4; ++i) {
      d.item_x[i] = cells[i];
      d.item_scale[i] = 1;
    }
    d.cursor_x = cx();
    d.cursor_y = cy() + 30;
  }
  // The cursor goes to the first item, then to its neighbour; the two swap
  // and the three alike vanish.
  if (k >= 61 && k <= 120) {
    // Each half of the walk lasts 30 frames and covers a tenth of the remaining distance per
    // frame. About 4 percent is left at the end, some 4 of the 105 units to the first item.
    const float tx = k <= 90 ? d.item_x[1] : d.item_x[2];
    d.cursor_x += (tx - d.cursor_x) * 0.1f;
    d.cursor_y += (y - d.cursor_y) * 0.1f;
  }
  if (k >= 121 && k <= 129) d.item_scale[1] += 0.02f, d.item_scale[2] += 0.02f;
  // 14 frames of 5 units make 70, exactly the distance between two cells, so the items end in each
  // other's place. Changing the spacing of the cells means changing this too.
  if (k >= 131 && k <= 144) d.item_x[1] += 5, d.item_x[2] -= 5;
  if (k >= 145 && k <= 153) d.item_scale[1] -= 0.02f, d.item_scale[2] -= 0.02f;
  // Ten frames of 0.1 shrink the three alike to nothing. For item 1 this runs alongside the line
  // above, which takes back the growth from frames 121 to 129.
  if (k >= 145 && k <= 154) {
    d.item_scale[1] -= 0.1f;
    d.item_scale[3] -= 0.1f;
    d.item_scale[4] -= 0.1f;
  }
  if (k == 145)
    for (int i = 2; i <= 4; ++i) spawn_tile_fountain(static_cast<int>(cells[i]), static_cast<int>(y), 4);
  draw_im(lent(HelpSources.tile_mark), cells[1], y);
  if (k < 144)
    for (int i = 2; i <= 4; ++i) draw_im(lent(HelpSources.tile_mark), cells[i], y);
  // Items 1, 3 and 4 are alike and item 2 is the odd one, so moving item 1 into the second cell
  // completes the row of three.
  constexpr int kItemType[5] = {0, 1, 2, 1, 1};
  for (int i = 1; i <= 4; ++i) {
    // A vanished item stays gone rather than coming back mirrored.
    const float s = clamp_min0(d.item_scale[i]);
    SetScale(s, s);
    draw_im(lent(HelpSources.items, kItemType[i]), d.item_x[i], y);
  }
  SetScale(1, 1);
  draw_im(UiImages.cursor, d.cursor_x, d.cursor_y);
}

// Draws one page and then restores scale, rotation, blend and alpha, so the demonstrations may
// leave them changed. The default case is page 11, as show_help has already limited page to 1..11.
void demonstration(int page, int k, float a0) {
  const float alpha = a0 * fade(page, k);
  SetAlpha(page == 9 || page == 10 ? a0 : alpha);
  switch (page) {
    case 1: aiming(k); break;
    case 2: group_of_three(k); break;
    case 3: next_stone(k); break;
    case 4: bomb(k, alpha); break;
    case 5: chain(k); break;
    case 6: supergem(k); break;
    case 7: granite(k); break;
    case 8: colourer(k); break;
    case 9: tile_puzzle(); break;
    case 10: ball_game(); break;
    default: match3_swap(k); break;
  }
  SetScale(1, 1);
  SetRotation(0);
  SetBlend(ALPHABLEND);
  SetAlpha(a0);
}

// Setting the counter to 0 makes the new page's first drawn frame k = 1, the frame on which pages
// 2 and 11 set up their state.
void turn_page(int by) {
  PopupState.help_page = std::clamp(PopupState.help_page + by, 1, HELP_PAGES);
  PopupState.help_anim = 0;
}

void page_buttons() {
  const int page = PopupState.help_page;
  bool previous, next;
  if (PopupState.help_all_pages == 1) {
    previous = page >= 2;
    next = page <= HELP_PAGES - 1;
  } else {
    // Opened by a level: the first level's chain of three, else one page.
    previous = page == 2 || page == 3;
    next = page == 1 || page == 2;
  }
  const float y = cy() + 218;
  if (previous && button(11, cx() - 165, y, kButtonStyle, kPopupLayer, game_text(kTextSection, 4)) == BUTTON_CLICKED)
    turn_page(-1);
  if (next && button(12, cx() + 165, y, kButtonStyle, kPopupLayer, game_text(kTextSection, 3)) == BUTTON_CLICKED)
    turn_page(1);
  if (button(13, cx(), y, kButtonStyle, kPopupLayer, game_text(kTextSection, 2)) == BUTTON_CLICKED ||
      InputState.key_esc == 1)
    PopupState.direction = 2;
}

}  // namespace

// Gives 0 for a page outside 1..11 instead of reading past the table.
int help_last_frame(int page) { return page >= 1 && page <= HELP_PAGES ? kLastFrame[page] : 0; }

void show_help() {
  // The alpha on entry is the base that the page fades are multiplied with, and it is handed back
  // unchanged on leaving.
  const float a0 = GetAlpha();
  // help_page also serves the ranking as a play mode, so it may hold a value that is no page. It
  // has to be in range before it indexes the tables.
  PopupState.help_page = std::clamp(PopupState.help_page, 1, HELP_PAGES);
  // The level waits at this frame while its own help is shown.
  if (PopupState.help_all_pages == 0) GameSession.game_frame = 31;
  // Bursts and set-up are tested with == on this counter, so it must advance by exactly one per
  // drawn frame; a skipped value would drop them.
  PopupState.help_anim += 1;
  const int page = PopupState.help_page, k = PopupState.help_anim;

  draw_popup_frame(Display.center_x, Display.center_y, 1.0f, game_text(kTextSection, 1));
  draw_im(UiImages.portraits[1], cx() + 400, cy() + 30);
  page_texts(page);
  demonstration(page, k, a0);

  // At least: a counter left beyond the end starts over as well.
  if (PopupState.help_anim >= kLastFrame[page]) PopupState.help_anim = 0;

  SetAlpha(a0);
  draweff();
  page_buttons();
  SetAlpha(a0);
}
