/*
 * Loads a level's background and draws it each frame, with the weather and small creatures that
 * live between its layers. loadgamebg_dynamic fills GameBackground and must run before
 * draw_gamebg, which eases the parallax position, draws the layers from back to front and after
 * each one hands over to life_after_layer. Insects and butterflies sit in fixed pools whose slots
 * count from 1, where kind 0 marks a free slot. The draw functions for creatures, rain and
 * lightning also advance their state, so a second call in a frame would make things run faster.
 */
#include "services/backgrounds.h"

#include <algorithm>
#include <cmath>

#include "frame/display.h"
#include "frame/records.h"
#include "frame/settings.h"
#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/rand.h"
#include "services/effects.h"
#include "services/images.h"
#include "services/sound.h"

GameBackgroundRecord GameBackground;
InsectPoolRecord InsectPool;
ButterflyPoolRecord ButterflyPool;

namespace {

// Must not be 0, or the slot would still count as free.
constexpr int kInsectKind = 7;
constexpr int kLightningSound = 58, kFlashSound = 39;
// Wing cells 0..6 and back, by age mod 12.
constexpr int kWingCells[12] = {0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1};

Text folder_of(int number) { return U"data\\bg\\bg" + IntToString(number) + U"\\"; }

// Layers are drawn from their centre, whatever the loader's handle setting.
TImage load_centred(const Text& path) {
  // The handle setting is global to the loader, so it is put back for whoever loads next.
  const int before = GetAutoMidHandle();
  SetAutoMidHandle(1);
  TImage image = LoadIm(path);
  SetAutoMidHandle(before);
  return image;
}

// Other backgrounds keep all offsets at 0, so their layers stand still in the centre.
bool has_parallax(int number) { return (number >= 0 && number <= 4) || number == 11; }

float width() { return static_cast<float>(Display.screen_width); }
float height() { return static_cast<float>(Display.screen_height); }

// The margins differ: 10 pixels above and at both sides, none below. On a screen 800 wide, x = 810
// is still on and 811 is off.
bool off_screen(float x, float y) { return y < -10 || y > height() || x < -10 || x > width() + 10; }

// The strength of a bolt or flash by its timer: up over 30 frames, then gone.
float flash_strength(int timer) {
  // Timer 29 gives about 0.967, 30 gives 0.001, and from 31 on the clamp holds 0, so the second
  // half of a 60-frame run is dark.
  if (timer < 30) return std::min(static_cast<float>(timer) * 0.03333f, 1.0f);
  return std::max(1.0f - static_cast<float>(timer) * 0.0333f, 0.0f);
}

// One frame's chance of a new insect or butterfly on either side.
template <class Spawn>
void spawn_both_sides(Spawn spawn) {
  // One distance serves both sides, so two creatures born in the same frame start as mirror
  // images: with a = 120 on a screen 1000 wide, at 120 and 880.
  const int a = Rand(1, 400);
  const int y = Display.screen_height - 150;
  if (Rand(1, 5) == 1) spawn(a, y, Rand(800, 2000));
  if (Rand(1, 5) == 1) spawn(Display.screen_width - a, y, Rand(800, 2000));
}

void insects_after_layer(float parallax) {
  spawn_both_sides([](int x, int y, int life) { spawn_insect(x, y, life, kInsectKind); });
  draw_insects(1, parallax);
}

void butterflies_after_layer(float parallax) {
  spawn_both_sides([](int x, int y, int life) { spawn_butterfly(x, y, life); });
  draw_butterflies(1, parallax);
}

// The ambient life drawn right after layer i of the current background.
void life_after_layer(int layer, const float offset[]) {
  // Each creature call gets the offset of the layer just drawn, so the creatures shift along with
  // it, and later layers cover them.
  switch (GameBackground.number) {
    case 0:
      if (layer == 3) insects_after_layer(offset[3]);
      break;
    case 1:
      if (layer == 2) insects_after_layer(offset[2]);
      if (layer == 3) draw_swinging_glow(offset[3]);
      break;
    case 2:
      if (layer == 3) butterflies_after_layer(offset[3]);
      break;
    case 3:
      if (layer == 2) insects_after_layer(offset[2]);
      break;
    case 4:
      if (layer == 1) draw_lightning(offset[1]);
      // The smaller, slower drops 1 to 30 fall behind layer 3, the larger ones in front of it,
      // which gives the rain depth.
      if (layer == 2) draw_rain(1, 30);
      if (layer == 3) draw_rain(31, 60);
      break;
    default:
      break;
  }
}

}  // namespace

void deletegamebg_dynamic() {
  for (TImage& layer : GameBackground.layers) layer = nullptr;
  GameBackground.full_image = nullptr;
  GameBackground.light_image = nullptr;
}

void loadgamebg_dynamic(int number) {
  // A reload (a retried level, the options dialog) replaces what is there.
  deletegamebg_dynamic();
  GameBackground.number = number;
  GameBackground.number_copy = number;
  const Text folder = folder_of(number);
  if (Settings.layered_background == 1) {
    for (int i = 1; i <= BACKGROUND_LAYERS; ++i) {
      const Text png = folder + IntToString(i) + U".png";
      const Text jpg = folder + IntToString(i) + U".jpg";
      // A .png wins over a .jpg of the same number. A layer with neither stays null, as
      // deletegamebg_dynamic left it.
      if (FileExists(png)) GameBackground.layers[i] = load_centred(png);
      else if (FileExists(jpg)) GameBackground.layers[i] = load_centred(jpg);
    }
  } else {
    GameBackground.full_image = load_centred(folder + U"full.jpg");
  }
  GameBackground.parallax_pos = 0;
  // Butterflies appear on background 2 alone, so their pool needs emptying only here; the insects
  // serve several backgrounds and are cleared on every load.
  if (number == 2) clear_butterflies();
  GameBackground.lightning_timer = 0;
  GameBackground.flash_timer = 0;
  for (int i = 1; i <= RAIN_DROPS; ++i) {
    GameBackground.rain_y[i] = static_cast<float>(Rand(0, Display.screen_width));
    GameBackground.rain_x[i] = static_cast<float>(Rand(-200, Display.screen_width));
    // Drop 7 gets size 15 and drop 37 gets 19. draw_rain computes the same formula again, so the
    // two must be changed together.
    GameBackground.rain_size[i] = (i % 10) + (i <= 30 ? 8 : 12);
  }
  if (number == 4) {
    GameBackground.light_image = LoadIm(U"data\\bg\\bg4\\light.png");
    // The handle is the point of the picture that lands on the draw position, so this pairs with
    // the x that draw_lightning uses for the light.
    if (GameBackground.light_image) SetImageHandle(GameBackground.light_image, 1238, 0);
  }
  clear_insects();
}

void draw_gamebg(float target_x) {
  const float cx = static_cast<float>(Display.center_x), cy = static_cast<float>(Display.center_y);
  // Loading fills either the layers or full_image, never both, so a change of this setting needs a
  // reload before the next draw. The single picture gets no creatures, rain or lightning.
  if (Settings.layered_background != 1) {
    draw_im(GameBackground.full_image, cx, cy);
    return;
  }
  float& pos = GameBackground.parallax_pos;
  // Each frame covers a tenth of the remaining way: from 0 towards 500 the position goes 50, 95,
  // 135.5.
  pos -= (pos - target_x) * 0.1f;
  const float d = cx - pos;
  float offset[BACKGROUND_LAYERS + 1] = {0, 0, 0, 0, 0};
  if (has_parallax(GameBackground.number)) {
    // Nearer layers shift more. With pos 100 left of the centre, d is 100 and layers 2, 3 and 4
    // move right by 1.5, 5 and 9 pixels; layer 1 never moves.
    offset[2] = 0.015f * d;
    offset[3] = 0.05f * d;
    offset[4] = 0.09f * d;
  }
  for (int i = 1; i <= BACKGROUND_LAYERS; ++i) {
    // The back layer covers the screen: nothing to blend with.
    SetBlend(i == 1 ? SOLIDBLEND : ALPHABLEND);
    draw_im(GameBackground.layers[i], cx + offset[i], cy);
    // Set before the life is drawn, because rain, butterflies and the glow choose no blend of
    // their own.
    SetBlend(ALPHABLEND);
    life_after_layer(i, offset);
  }
  SetBlend(ALPHABLEND);
}

void clear_insects() {
  for (int s = 1; s <= INSECT_SLOTS; ++s) InsectPool.kind[s] = 0;
}

// Takes the first free slot. With the pool full nothing is spawned and the result is INSECT_SLOTS
// + 1, which is not a slot.
int spawn_insect(int x, int y, int life, int kind) {
  for (int s = 1; s <= INSECT_SLOTS; ++s) {
    if (InsectPool.kind[s] != 0) continue;
    InsectPool.kind[s] = kind;
    InsectPool.x[s] = static_cast<float>(x);
    InsectPool.y[s] = static_cast<float>(y);
    InsectPool.speed[s] = Rand(2, 30);
    // The life asked for is an upper limit: 1000 gives a random value between 200 and 1000 frames.
    InsectPool.life[s] = Rand(static_cast<int>(static_cast<float>(life) * 0.2f), life);
    InsectPool.age[s] = 0;
    return s;
  }
  return INSECT_SLOTS + 1;
}

void draw_insects(float alpha, float parallax) {
  const bool glowworms = GameBackground.number == 3;
  const int frame = FrameClock.frame_count;
  const float cx = static_cast<float>(Display.center_x);
  SetBlend(LIGHTBLEND);
  for (int s = 1; s <= INSECT_SLOTS; ++s) {
    if (InsectPool.kind[s] == 0) continue;
    const float speed = static_cast<float>(InsectPool.speed[s]);
    int& life = InsectPool.life[s];
    int& age = InsectPool.age[s];
    float f = 1;
    // Fades out over the last 50 frames and in over the first 5; the fade-in is tested last, so it
    // wins for an insect whose life is short from the start.
    if (life < 50) f = static_cast<float>(life) * 0.02f;
    if (age < 5) f = static_cast<float>(age) * 0.2f;
    SetAlpha(alpha * speed * 0.033f * f * 3);
    // The last factor swings between 0 and 0.3 every 180 frames, so the insect pulses. Speed also
    // stands for nearness: faster insects are larger and brighter.
    const float size = speed * 0.033f * 0.3f * f * (0.15f + 0.15f * SinDeg(static_cast<float>(2 * life)));

    float& x = InsectPool.x[s];
    float& y = InsectPool.y[s];
    if (glowworms) {
      // Glowworms only sway about their place. The 33 degrees per slot keep neighbours out of
      // step.
      x += speed * 0.01f * SinDeg(static_cast<float>(2 * frame + 33 * s));
    } else {
      float v = 0.1f * CosDeg(static_cast<float>(frame + 33 * s));
      // Near the end of its life an insect heads for the nearer side.
      if (life < 200) v = x < cx ? -0.1f : 0.1f;
      v += 0.03f * SinDeg(static_cast<float>(3 * frame + 33 * s));
      x += speed * v;
    }
    // The bracket runs from -0.1 to 0.5, so insects mostly rise and sink a little now and then: at
    // speed 30 up to 0.75 pixels up or 0.15 down per frame.
    y -= speed * 0.05f * (0.2f + 0.3f * SinDeg(static_cast<float>(life)));
    age += 1;
    life -= 1;

    // Parallax is added for drawing only; stored in x it would pile up frame after frame. Speed 30
    // follows 0.99 of the layer's offset, speed 2 only 0.066.
    const float draw_x = x + parallax * speed * 0.033f;
    if (glowworms) {
      SetScale(1.5f * size, 1.5f * size);
      draw_im(EffectImages.glowworm, draw_x, y);
    } else {
      SetScale(size, size);
      draw_im(EffectImages.insect, draw_x, y);
    }
    if (off_screen(x, y) || life <= 0) InsectPool.kind[s] = 0;
  }
  SetRotation(0);
  SetAlpha(alpha);
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
}

void clear_butterflies() {
  for (int s = 1; s <= BUTTERFLY_SLOTS; ++s) ButterflyPool.kind[s] = 0;
}

// Works like spawn_insect, except that the kind is random and picks the picture.
int spawn_butterfly(int x, int y, int life) {
  for (int s = 1; s <= BUTTERFLY_SLOTS; ++s) {
    if (ButterflyPool.kind[s] != 0) continue;
    ButterflyPool.kind[s] = Rand(1, 4);
    ButterflyPool.x[s] = static_cast<float>(x);
    ButterflyPool.y[s] = static_cast<float>(y);
    ButterflyPool.speed[s] = Rand(2, 30);
    ButterflyPool.life[s] = Rand(static_cast<int>(static_cast<float>(life) * 0.2f), life);
    ButterflyPool.age[s] = 0;
    return s;
  }
  return BUTTERFLY_SLOTS + 1;
}

void draw_butterflies(float alpha, float parallax) {
  const int frame = FrameClock.frame_count;
  const float cx = static_cast<float>(Display.center_x);
  SetAlpha(1);
  for (int s = 1; s <= BUTTERFLY_SLOTS; ++s) {
    const int kind = ButterflyPool.kind[s];
    if (kind == 0) continue;
    const float speed = static_cast<float>(ButterflyPool.speed[s]);
    const float size = speed * 0.033f * 0.3f;
    int& age = ButterflyPool.age[s];
    // In C++ a negative age would leave a negative remainder; adding 12 keeps the index in 0..11,
    // so -1 gives 11.
    const int cell = kWingCells[((age % 12) + 12) % 12];
    float& x = ButterflyPool.x[s];
    float& y = ButterflyPool.y[s];

    float h = 0.1f * CosDeg(static_cast<float>(frame + 33 * s));
    // The end of its life does not free a butterfly. It heads for the nearer side, and the slot
    // becomes free once it is off the screen.
    if (ButterflyPool.life[s] < 0) h = x < cx ? -0.1f : 0.1f;
    h += 0.03f * SinDeg(static_cast<float>(4 * frame + 33 * s));
    x += speed * h;
    // The bracket swings between -0.7 and 1.1 every 120 frames, so the flight bobs up and down
    // while gaining height on the whole.
    y -= speed * 0.05f * (0.2f + 0.9f * SinDeg(static_cast<float>(3 * age)));
    age += 1;
    ButterflyPool.life[s] -= 1;

    // It leans into its flight.
    SetScale(size, size);
    // The largest h, 0.13, gives a rotation of 65.
    SetRotation(h * 500);
    const TImage& picture = kind >= 1 && kind <= 4 ? EffectImages.butterfly[kind] : EffectImages.butterfly[0];
    draw_im_frame(picture, x + speed * parallax * 0.033f, y, cell, 8);
    if (off_screen(x, y)) ButterflyPool.kind[s] = 0;
  }
  SetRotation(0);
  SetAlpha(alpha);
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
}

void draw_rain(int first, int last) {
  // Clamped so that no range asked for can leave the arrays. Ranges drawn in the same frame must
  // not overlap, or the shared drops would move twice.
  first = std::max(first, 1);
  last = std::min(last, RAIN_DROPS);
  for (int i = first; i <= last; ++i) {
    const int size = (i % 10) + (i <= 30 ? 8 : 12);
    GameBackground.rain_size[i] = size;
    float& x = GameBackground.rain_x[i];
    float& y = GameBackground.rain_y[i];
    // Drops fall two pixels for each one to the right, faster with size: size 10 moves 3 and 6 per
    // frame.
    x += static_cast<float>(size) * 0.3f;
    y += static_cast<float>(size) * 0.6f;
    if (y > height() + 100) {
      y = -100;
      // The range starts left of the screen because drops drift right as they fall.
      x = static_cast<float>(Rand(-300, Display.screen_width - 100));
    }
    const float scale = static_cast<float>(size) * 0.05f;
    SetScale(scale, scale);
    draw_im(EffectImages.rain, x, y);
  }
  SetScale(1, 1);
}

void draw_lightning(float parallax) {
  const float e = GetAlpha();
  // Over four frames this runs 0, 1, 0, -1, so the light flickers instead of glowing steadily.
  const float blink = SinDeg(static_cast<float>(90 * (FrameClock.frame_count % 4)));
  if (GameBackground.lightning_timer == 0 && Rand(400, 1) == 1) {
    GameBackground.lightning_timer = 1;
    GameBackground.lightning_x = Rand(Display.center_x, Display.screen_width - 50);
    GameBackground.lightning_mirrored = Rand(1, 2);
    playsfx(kLightningSound, static_cast<float>(GameBackground.lightning_x));
    // A bolt starts the flash over even if one is running, and without the flash's own sound,
    // which needs a timer of 0 below.
    GameBackground.flash_timer = 1;
  }
  if (GameBackground.lightning_timer > 0) {
    int& timer = GameBackground.lightning_timer;
    timer += 1;
    const float v = flash_strength(timer);
    if (timer >= 60) timer = 0;
    SetAlpha(v * blink * e);
    // A negative horizontal scale mirrors the picture, so one bolt image gives two shapes.
    SetScale(GameBackground.lightning_mirrored == 1 ? -1.0f : 1.0f, 1);
    draw_im(EffectImages.lightning, static_cast<float>(GameBackground.lightning_x), 0);
    SetScale(1, 1);
  }
  if (GameBackground.flash_timer == 0 && Rand(1, 400) == 1) {
    GameBackground.flash_timer = 1;
    playsfx(kFlashSound, static_cast<float>(Display.center_x));
  }
  if (GameBackground.flash_timer > 0) {
    int& timer = GameBackground.flash_timer;
    timer += 1;
    const float v = flash_strength(timer);
    if (timer >= 60) timer = 0;
    SetAlpha(v * blink * e * 0.7f);
    SetBlend(LIGHTBLEND);
    SetScale(1, 1);
    draw_im(GameBackground.light_image, static_cast<float>(Display.layout_x_offset + 1480) + parallax, 0);
  }
  // The alpha found on entry was part of every strength above and is restored for the layers that
  // follow.
  SetAlpha(e);
  SetScale(1, 1);
  SetBlend(ALPHABLEND);
}

void draw_swinging_glow(float parallax) {
  SetScale(7, 7);
  // The sine takes degrees, so a full swing between -50 and 50 lasts 3600 frames.
  SetRotation(50 * SinDeg(static_cast<float>(FrameClock.frame_count) * 0.1f));
  draw_im(EffectImages.glower, static_cast<float>(-200 - Display.layout_x_offset) + parallax, -200);
  SetRotation(0);
  SetScale(1, 1);
}
