// Pictures as other tools write them: CMYK and YCCK JPEGs, as print-minded
// editors write them (inverted inks behind an Adobe marker) and as plain
// libjpeg writes them without one, in the colours other decoders show;
// Adam7-interlaced PNGs. Black is masked in the same pass as the decoding.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/image.h"
#include "tests/support/pictures.h"
#include "tools/sampledata/picture.h"

namespace {

struct Inks {
  int c, m, y, k;  // 0 no ink, 255 full ink
};

// Flat 8 x 8 blocks side by side, one per ink mix, so each decodes to its
// colour. stored_inverted writes 255 - ink, as the editors that add the
// Adobe marker do; adobe false leaves the marker out.
std::vector<uint8_t> CmykJpeg(const std::vector<Inks>& blocks, J_COLOR_SPACE space, bool adobe, bool stored_inverted) {
  const int w = 8 * static_cast<int>(blocks.size()), h = 8;
  std::vector<uint8_t> samples(static_cast<size_t>(w) * h * 4);
  for (size_t p = 0; p < static_cast<size_t>(w) * h; ++p) {
    const Inks& b = blocks[p % w / 8];
    const int v[4] = {b.c, b.m, b.y, b.k};
    for (int i = 0; i < 4; ++i) samples[p * 4 + i] = static_cast<uint8_t>(stored_inverted ? 255 - v[i] : v[i]);
  }
  return sampledata::encode_jpeg_samples(w, h, 4, JCS_CMYK, samples, [&](jpeg_compress_struct& c) {
    jpeg_set_colorspace(&c, space);
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    c.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&c, 100, TRUE);
  });
}

// The colour an ink mix shows: each ink takes its share of the light, the
// black ink of all three.
uint32_t Shown(const Inks& i) {
  auto part = [&](int ink) { return ((255 - ink) * (255 - i.k) + 127) / 255; };
  return testpics::argb(part(i.c), part(i.m), part(i.y));
}

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

const std::vector<Inks> kBlocks = {
    {0, 0, 0, 0},       // paper white
    {255, 0, 0, 0},     // cyan
    {0, 255, 0, 0},     // magenta
    {0, 0, 255, 0},     // yellow
    {0, 255, 255, 0},   // red
    {0, 0, 0, 128},     // half black
    {64, 128, 192, 32}, // a mix
    {0, 0, 0, 255},     // black
};

TEST(CmykJpeg, InksShowTheColoursOtherDecodersShow) {
  const struct {
    const char* name;
    J_COLOR_SPACE space;
    bool adobe, inverted;
    int tolerance;  // lossy at quality 100: YCCK also goes through YCbCr
  } cases[] = {
      {"CMYK behind an Adobe marker, inks inverted", JCS_CMYK, true, true, 2},
      {"YCCK (Adobe transform 2), inks inverted", JCS_YCCK, true, true, 3},
      {"CMYK without an Adobe marker", JCS_CMYK, false, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels px;
    ASSERT_TRUE(DecodePictureBytes(CmykJpeg(kBlocks, c.space, c.adobe, c.inverted), px));
    ASSERT_EQ(px.width, 8 * static_cast<int>(kBlocks.size()));
    ASSERT_EQ(px.height, 8);
    EXPECT_FALSE(px.has_alpha);
    for (size_t b = 0; b < kBlocks.size(); ++b) {
      SCOPED_TRACE(testing::Message() << "block " << b);
      const uint32_t want = Shown(kBlocks[b]);
      for (int y : {1, 4, 6}) {
        const uint32_t got = px.rgba[static_cast<size_t>(y) * px.width + 8 * b + 4];
        EXPECT_EQ(got >> 24, 255u);
        for (int shift : {16, 8, 0}) EXPECT_NEAR(Channel(got, shift), Channel(want, shift), c.tolerance) << shift;
      }
    }
  }
}

TEST(CmykJpeg, BlackInkIsMaskedAsBlackInAnyJpeg) {
  testpics::TempDir dir;
  SetProgramFolder(dir.path());
  ASSERT_TRUE(testpics::write_bytes(dir.path() / "cmyk.jpg", CmykJpeg(kBlocks, JCS_CMYK, true, true)));
  const TImage image = LoadImage(U"cmyk.jpg");
  ASSERT_TRUE(image);
  ASSERT_TRUE(testpics::write_png_rgba(dir.path() / "dot.png", 2, 2, testpics::filled(2, 2, testpics::argb(9, 9, 9))));
  const TImage dot = LoadImage(U"dot.png");
  ASSERT_TRUE(dot);
  // Only the full black block (the last) is see-through.
  for (size_t b = 0; b < kBlocks.size(); ++b) {
    EXPECT_EQ(ImagesCollide(image, 0, 0, 0, dot, static_cast<float>(8 * b + 3), 3, 0), b + 1 < kBlocks.size() ? 1 : 0)
        << "block " << b;
  }
}

// An RGB PNG written in Adam7's seven passes.
std::vector<uint8_t> InterlacedPng(int w, int h, const testpics::Argb& px) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[static_cast<size_t>(y) * w + x];
      rows[y].insert(rows[y].end(), {static_cast<png_byte>(p >> 16), static_cast<png_byte>(p >> 8), static_cast<png_byte>(p)});
    }
    pointers.push_back(rows[y].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(InterlacedPng, DecodesWholeWithBlackMaskedWhenAsked) {
  const int w = 13, h = 11;  // not a multiple of the passes' 8 x 8 grid
  testpics::Argb px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); ++i)
    px[i] = i % 3 == 0 ? testpics::argb(0, 0, 0) : testpics::argb(static_cast<int>(i % 256), 7, 200);
  const std::vector<uint8_t> file = InterlacedPng(w, h, px);
  ASSERT_FALSE(file.empty());
  for (bool mask : {false, true}) {
    SCOPED_TRACE(mask);
    Pixels out;
    ASSERT_TRUE(DecodePictureBytes(file, out, mask));
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    for (size_t i = 0; i < px.size(); ++i) ASSERT_EQ(out.rgba[i], mask && i % 3 == 0 ? 0u : px[i]) << i;
  }
}

}  // namespace
