// Our own software blits against SDL's, pixel for pixel, on random pictures
// over random back buffers; and which renderers are replaced by software.
#include "platform/blit.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "platform/video.h"

namespace {

// One modulation under test. The four numbers go to our blits as a BlitMod and to SDL as its
// colour and alpha modulation, so both sides start from the same input; the name shows up only in
// failure traces.
struct Look {
  const char* name;
  BlitMod mod;
};

const Look kLooks[] = {
    {"plain", {255, 255, 255, 255}},  {"fade", {160, 160, 160, 255}},        {"tint", {100, 200, 30, 255}},
    {"alpha", {255, 255, 255, 128}},  {"tint and alpha", {1, 254, 128, 77}}, {"black", {0, 0, 0, 255}},
    {"no alpha", {255, 255, 255, 0}},
};

// Pairs our operation with the SDL blend mode that must give the same pixels. Both blit tests loop
// over the table, so a pair added there is covered by both.
struct Op {
  BlitOp op;
  SDL_BlendMode sdl;
};
const Op kOps[] = {
    {BlitOp::kCopy, SDL_BLENDMODE_NONE}, {BlitOp::kBlend, SDL_BLENDMODE_BLEND}, {BlitOp::kAdd, SDL_BLENDMODE_ADD}};

// Pictures with every kind of alpha: clear, opaque, soft, in runs and mixed.
std::vector<uint32_t> RandomPicture(std::mt19937& rng, int n) {
  std::vector<uint32_t> px(n);
  for (int i = 0; i < n; ++i) {
    // Drawn even where the run overrides it below, so each pixel uses up two random numbers
    // whatever its kind.
    uint32_t a = rng() & 255;
    // The pattern repeats every 32 pixels: 0-7 clear, 8-15 opaque, 16-31 with random alpha. It
    // counts through the whole picture, not per row: with a width of 67, row 1 starts at pixel 67,
    // three pixels into a clear run.
    const int run = (i / 8) % 4;  // whole groups of four alike, as the loops take them
    if (run == 0) a = 0;
    if (run == 1) a = 255;
    // Clear pixels keep a random colour, so a blend that lets the colour of an alpha 0 pixel
    // through shows up as a difference.
    px[i] = (a << 24) | (rng() & 0xFFFFFFu);
  }
  return px;
}

TEST(OwnBlits, GiveSdlsPixelsForEveryModeAndModulation) {
  // Odd widths: the four-pixel steps and the pixel-by-pixel ends both run.
  const int w = 67, h = 9;
  // A fixed seed repeats the same pixels on each run, so a reported pixel index can be looked up
  // again.
  std::mt19937 rng(12);
  const std::vector<uint32_t> src = RandomPicture(rng, w * h);
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    for (const Op& op : kOps) {
      for (const Look& look : kLooks) {
        SCOPED_TRACE(testing::Message() << SDL_GetPixelFormatName(format) << " mode " << static_cast<int>(op.op) << " "
                                        << look.name);
        std::vector<uint32_t> below(static_cast<size_t>(w) * h);
        for (uint32_t& p : below) p = rng();
        std::vector<uint32_t> sdl = below;
        // SDL wraps the vectors' memory here instead of copying it, so both vectors must outlive
        // the surfaces. The source is only read by the blit, which is why the const can be cast
        // away.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(src.data()), w, h, 32, w * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        SDL_Surface* d = SDL_CreateRGBSurfaceWithFormatFrom(sdl.data(), w, h, 32, w * 4, format);
        ASSERT_TRUE(s && d);
        // Set even for plain copying: SDL turns blending on by default for a surface whose format
        // has alpha, and kCopy would then be compared with a blend.
        SDL_SetSurfaceBlendMode(s, op.sdl);
        SDL_SetSurfaceColorMod(s, look.mod.r, look.mod.g, look.mod.b);
        SDL_SetSurfaceAlphaMod(s, look.mod.a);
        ASSERT_EQ(SDL_BlitSurface(s, nullptr, d, nullptr), 0);
        // Freeing the surfaces leaves the pixels alone; the result stays in the vector.
        SDL_FreeSurface(s);
        SDL_FreeSurface(d);
        for (const bool portable : {false, true}) {
          SCOPED_TRACE(portable ? "one pixel at a time" : "vector loop");
          // Each loop starts from the untouched background, so the second does not blend over the
          // first one's result.
          std::vector<uint32_t> ours = below;
          for (int y = 0; y < h; ++y)
            (portable ? BlitRowPortable : BlitRow)(op.op, look.mod, &src[y * w], &ours[y * w], w);
          int differ = 0;
          // The top byte is masked off because only colour is compared. The count goes up for each
          // mismatch, but only the first three are printed.
          for (size_t i = 0; i < ours.size(); ++i)
            if ((ours[i] & 0xFFFFFFu) != (sdl[i] & 0xFFFFFFu) && differ++ < 3)
              ADD_FAILURE() << "pixel " << i << ": source " << std::hex << src[i] << " below " << below[i] << " SDL "
                            << sdl[i] << " ours " << ours[i];
          EXPECT_EQ(differ, 0);
        }
      }
    }
  }
}

TEST(OwnBlits, PicturesSkipOnlyWhatCannotChange) {
  // A sprite with clear margins and an opaque band, placed partly outside a
  // clip: the drawn pixels are those of whole rows blended inside the clip.
  const int w = 12, h = 10, bw = 20, bh = 16;
  std::mt19937 rng(5);
  std::vector<uint32_t> pic(static_cast<size_t>(w) * h, 0);
  for (int y = 2; y < 8; ++y)
    for (int x = 3; x < 10; ++x)
      pic[static_cast<size_t>(y) * w + x] =
          ((y >= 4 && y < 6) ? 0xFF000000u : (rng() & 0xFF000000u)) | (rng() & 0xFFFFFFu);
  // Rows 4 and 5 become opaque over the full width. This widens the seen columns from 3-9 to 0-11
  // and makes these two the fully opaque rows.
  for (int x = 0; x < w; ++x) pic[4 * w + x] = pic[5 * w + x] = 0xFF000000u | (rng() & 0xFFFFFFu);  // opaque rows
  // The end values are exclusive: seen rows 2 to 8 means rows 2-7, opaque rows 4 to 6 means rows 4
  // and 5.
  const Coverage c = Measure(pic.data(), w, h, w);
  EXPECT_EQ(c.seen_x0, 0);
  EXPECT_EQ(c.seen_x1, w);
  EXPECT_EQ(c.seen_y0, 2);
  EXPECT_EQ(c.seen_y1, 8);
  EXPECT_EQ(c.opaque_y0, 4);
  EXPECT_EQ(c.opaque_y1, 6);
  for (const Op& op : kOps)
    for (const Look& look : kLooks) {
      SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(op.op) << " " << look.name);
      std::vector<uint32_t> ours(static_cast<size_t>(bw) * bh), want;
      for (uint32_t& p : ours) p = rng();
      want = ours;
      const int px = -2, py = 9;  // rows 7.. fall outside the buffer's bottom
      const BlitTarget t{ours.data(), bw, 1, 0, 15, bh};
      BlitPicture(t, pic.data(), w, w, h, c, px, py, op.op, look.mod);
      for (int y = 0; y < h; ++y) {
        const int by = py + y;
        if (by < 0 || by >= bh) continue;
        // The clip's columns 1 to 15, shifted into the sprite: with px -2, x0 is 3 and x1 is 12,
        // so sprite columns 3-11 land on buffer columns 1-9.
        const int x0 = std::max(0, 1 - px), x1 = std::min(w, 15 - px);
        BlitRow(op.op, look.mod, &pic[static_cast<size_t>(y) * w + x0], &want[static_cast<size_t>(by) * bw + px + x0],
                x1 - x0);
      }
      // Covers the whole buffer, not just the sprite's place, so a write outside the clip fails
      // too.
      for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i] & 0xFFFFFFu, want[i] & 0xFFFFFFu) << "pixel " << i;
    }
}

// Cutting a frame measures it with the same pass: the mask marks alpha 128
// and more, and the coverage is the one measured without a mask.
TEST(OwnBlits, TheMeasureMarksSolidPixelsFromAlpha128) {
  const int w = 4, h = 3;
  const std::vector<uint32_t> pic = {0x00FFFFFFu, 0x7F000000u, 0x80000000u, 0xFF000000u,
                                     0xFF102030u, 0xFFFFFFFFu, 0xFF000000u, 0xFF000001u,
                                     0x01000000u, 0x00000000u, 0xC0000000u, 0x00000000u};
  // Prefilled with 7, which is neither mask value, so an entry the pass leaves out fails the
  // comparison.
  std::vector<uint8_t> solid(pic.size(), 7);
  const Coverage with = Measure(pic.data(), w, h, w, solid.data());
  EXPECT_EQ(solid, (std::vector<uint8_t>{0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0}));
  const Coverage without = Measure(pic.data(), w, h, w);
  EXPECT_EQ(with.seen_x0, 0);
  EXPECT_EQ(with.seen_x1, 4);
  EXPECT_EQ(with.seen_y0, 0);
  // Row 2 counts as seen although its first pixel has only alpha 1: seen needs alpha above 0,
  // solid needs 128.
  EXPECT_EQ(with.seen_y1, 3);
  EXPECT_EQ(with.opaque_y0, 1);
  EXPECT_EQ(with.opaque_y1, 2);
  EXPECT_EQ(std::make_tuple(with.seen_x0, with.seen_y0, with.seen_x1, with.seen_y1, with.opaque_y0, with.opaque_y1),
            std::make_tuple(without.seen_x0, without.seen_y0, without.seen_x1, without.seen_y1, without.opaque_y0,
                            without.opaque_y1));
}

// The AMD case names LLVM as well, so a match on that word alone would wrongly replace a hardware
// driver. The upper-case LLVMPIPE must match too, and a null or empty name keeps the renderer.
TEST(RendererChoice, OnlyMesasCpuRasterisersAreReplaced) {
  struct Case {
    const char* gl_renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer (swrast)", true},
      {"Mesa X11 swrast", true},
      {"LLVMPIPE (LLVM 12.0.0, 128 bits)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UseSoftwareInstead(c.gl_renderer), c.software) << (c.gl_renderer ? c.gl_renderer : "(none)");
}

}  // namespace
