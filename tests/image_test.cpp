// Picture loading (PNG of every colour type, JPEG, broken files), the black
// mask, cells, filtering and the pixel-exact overlap test.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <zlib.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/picture.h"
#include "services/images.h"
#include "tests/support/harness.h"
#include "tests/support/pictures.h"
#include "tools/sampledata/picture.h"

using testpics::argb;
namespace fs = std::filesystem;

namespace {

// Channels are ints so that they print as numbers, and the defaulted comparison is what EXPECT_EQ
// uses.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

// GoogleTest finds this by argument lookup and prints a failed pixel as (255,0,0) instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// Every test gets a 100 x 100 back buffer, a known draw state and a folder of its own pictures.
// The helpers draw through the real renderer and read the result back, so the tests judge what
// would be seen on the screen.
class ImageTest : public ::testing::Test {
 protected:
  // Runs once for each suite, and so again for CollideTest, which inherits it. The driver hint has
  // to be set before OpenGraphics() for the software renderer to be picked.
  static void SetUpTestSuite() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    dir_ = new testpics::TempDir();
    testpics::write_png_rgba(dir_->path() / "white.png", 100, 100, testpics::filled(100, 100, argb(255, 255, 255)));
  }
  static void TearDownTestSuite() {
    delete dir_;
    // Cleared so that the pointer does not dangle between this suite and the next, which makes a
    // new folder.
    dir_ = nullptr;
  }

  void SetUp() override {
    // The tests load by bare name, so names must resolve in the folder that File() writes to.
    SetProgramFolder(dir_->path());
    SetAutoMidHandle(0);
    ASSERT_EQ(OpenGraphics(100, 100, 0), 1);
    // Tests change colour, blend, scale and rotation through free functions, outside the fixture
    // object, so each test starts by setting them all again.
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetBlend(ALPHABLEND);
    SetScale(1, 1);
    SetRotation(0);
    Cls();
  }

  void TearDown() override {
    SetScale(1, 1);
    SetRotation(0);
  }

  static fs::path File(const std::string& name) { return dir_->path() / name; }

  // Red everywhere, then the picture at the origin.
  void DrawOverRed(const TImage& image, int frame = 0) {
    // White tinted with (255,0,0) gives pure red, and the 100 x 100 picture covers the whole
    // buffer as long as scale is 1 and rotation 0. Afterwards red shows wherever the tested
    // picture is transparent.
    SetBlend(SOLIDBLEND);
    SetColor(255, 0, 0);
    DrawImage(white_or_load(), 0, 0);
    SetBlend(ALPHABLEND);
    SetColor(255, 255, 255);
    DrawImage(image, 0, 0, frame);
  }

  TImage white_or_load() {
    // Loaded on first use, when SetUp() has opened the graphics. GoogleTest makes a new fixture
    // object for each test, so the picture is not carried over to the next one.
    if (!white_) white_ = LoadImage(U"white.png");
    return white_;
  }

  // Reads the whole back buffer for each call, then picks one pixel from the rows, top first. The
  // alpha is dropped. at() catches an index past the buffer, but an x beyond the width would land
  // in the next row.
  Rgb At(int x, int y) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadBackBuffer(px, w, h));
    const uint32_t p = px.at(static_cast<size_t>(y) * w + x);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255), static_cast<int>(p & 255)};
  }

  // Static because SetUpTestSuite() runs before any fixture object exists.
  static testpics::TempDir* dir_;
  TImage white_;
};

testpics::TempDir* ImageTest::dir_ = nullptr;

constexpr Rgb kShowsRed{255, 0, 0};  // transparent over the red ground

// Four pixels in a row of each picture, drawn over red: what each shows.
struct MaskCase {
  // The name also steers the test: "jpeg" changes where pixels are sampled, and a name that starts
  // with "rgba" or contains "alpha" or "tRNS" skips the check without the mask. Renaming a case
  // can change what it checks.
  const char* name;
  std::function<bool(const fs::path&)> write;
  Rgb want[4];
};

TEST_F(ImageTest, BlackIsTransparentOnlyInPicturesWithoutAlpha) {
  // Only exact black may turn transparent, so (1,0,0) stands right next to it as the nearest
  // colour that must stay.
  const testpics::Argb row = {argb(0, 0, 0), argb(1, 0, 0), argb(10, 20, 30), argb(255, 255, 255)};
  // Opaque black must stay black here, while blue with alpha 0 must let the red through: the
  // stored alpha decides, not the colour.
  const testpics::Argb alpha_row = {argb(0, 0, 0), argb(0, 0, 255, 0), argb(10, 20, 30), argb(0, 0, 0, 255)};
  const MaskCase cases[] = {
      {"rgb png", [&](const fs::path& f) { return testpics::write_png_rgb(f, 4, 1, row); },
       {kShowsRed, {1, 0, 0}, {10, 20, 30}, {255, 255, 255}}},
      {"rgb png 16-bit", [&](const fs::path& f) { return testpics::write_png_rgb(f, 4, 1, row, 16); },
       {kShowsRed, {1, 0, 0}, {10, 20, 30}, {255, 255, 255}}},
      {"jpeg", [&](const fs::path& f) {
         // Flat 8 x 8 blocks, so each decodes to exactly its colour.
         testpics::Argb big(32 * 8);
         // x / 8 spreads the four colours over blocks of 8 pixels; x 17 falls into block 2 and
         // gets (10,20,30).
         for (int y = 0; y < 8; ++y)
           for (int x = 0; x < 32; ++x) big[y * 32 + x] = row[x / 8];
         return testpics::write_jpeg(f, 32, 8, big);
       },
       {kShowsRed, {255, 0, 0}, {10, 20, 30}, {255, 255, 255}}},  // (1,0,0) is not kept by JPEG: see below
      {"grey png", [&](const fs::path& f) { return testpics::write_png_grey(f, 4, 1, {0, 1, 100, 255}); },
       {kShowsRed, {1, 1, 1}, {100, 100, 100}, {255, 255, 255}}},
      {"grey png 2-bit", [&](const fs::path& f) { return testpics::write_png_grey(f, 4, 1, {0, 85, 170, 255}, 2); },
       {kShowsRed, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
      {"palette png", [&](const fs::path& f) { return testpics::write_png_palette(f, 4, 1, {0, 1, 2, 3}, row, false); },
       {kShowsRed, {1, 0, 0}, {10, 20, 30}, {255, 255, 255}}},
      // With alpha the colour black is just a colour.
      {"rgba png", [&](const fs::path& f) { return testpics::write_png_rgba(f, 4, 1, alpha_row); },
       {{0, 0, 0}, kShowsRed, {10, 20, 30}, {0, 0, 0}}},
      {"rgba png 16-bit", [&](const fs::path& f) { return testpics::write_png_rgba(f, 4, 1, alpha_row, 16); },
       {{0, 0, 0}, kShowsRed, {10, 20, 30}, {0, 0, 0}}},
      {"palette png with tRNS", [&](const fs::path& f) {
         return testpics::write_png_palette(f, 4, 1, {0, 1, 2, 3}, alpha_row, true);
       },
       {{0, 0, 0}, kShowsRed, {10, 20, 30}, {0, 0, 0}}},
      {"grey+alpha png", [&](const fs::path& f) {
         // Two black pixels that differ only in alpha: the first must show black, the second the
         // red behind it.
         return testpics::write_png_grey_alpha(f, 4, 1, {0, 0, 100, 255}, {255, 0, 255, 255});
       },
       {{0, 0, 0}, kShowsRed, {100, 100, 100}, {255, 255, 255}}},
  };
  int n = 0;
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "mask" + std::to_string(n++) + ".pic";  // found by content, not by name
    ASSERT_TRUE(c.write(File(name)));
    TImage image = LoadImage(FromLatin1(name));
    ASSERT_TRUE(image);
    const bool jpeg = std::string(c.name) == "jpeg";
    Cls();
    DrawOverRed(image);
    for (int i = 0; i < 4; ++i) {
      if (jpeg && i == 1) continue;  // lossy: (1,0,0) need not survive exactly
      // A JPEG pixel is taken from the middle of its block, so i 2 reads x 20.
      const int x = jpeg ? i * 8 + 4 : i;
      EXPECT_EQ(At(x, 0), c.want[i]) << "pixel " << i;
    }
    // Without the mask flag black stays black.
    if (!std::string(c.name).starts_with("rgba") && std::string(c.name).find("alpha") == std::string::npos &&
        std::string(c.name).find("tRNS") == std::string::npos) {
      // Only files without alpha get here. Giving a flag replaces the default set, and with
      // filtering alone the black mask is off.
      TImage unmasked = LoadImage(FromLatin1(name), FILTEREDIMAGE);
      ASSERT_TRUE(unmasked);
      Cls();
      DrawOverRed(unmasked);
      EXPECT_EQ(At(jpeg ? 4 : 0, 0), (Rgb{0, 0, 0}));
    }
  }
}

TEST_F(ImageTest, DecodingReportsAlphaAndKeepsRawPixels) {
  // Black in a file without alpha decodes as opaque black. The mask belongs to loading, not to
  // decoding, so the raw pixels must not show it.
  ASSERT_TRUE(testpics::write_png_rgb(File("d.png"), 2, 1, {argb(0, 0, 0), argb(7, 8, 9)}));
  ASSERT_TRUE(testpics::write_png_rgba(File("da.png"), 2, 1, {argb(0, 0, 0, 0), argb(7, 8, 9, 200)}));
  // At 1 bit the two grey levels have to widen to 0 and 255, not to 0 and 1.
  ASSERT_TRUE(testpics::write_png_grey(File("dg.png"), 3, 1, {0, 255, 0}, 1));
  Pixels px;
  ASSERT_TRUE(DecodePictureFile(U"d.png", px));
  EXPECT_EQ(px.width, 2);
  EXPECT_EQ(px.height, 1);
  EXPECT_FALSE(px.has_alpha);
  EXPECT_EQ(px.rgba, (std::vector<uint32_t>{argb(0, 0, 0), argb(7, 8, 9)}));
  // px is used again without clearing, so each decode has to replace the size, the pixels and the
  // alpha flag of the one before.
  ASSERT_TRUE(DecodePictureFile(U"DA.PNG", px));  // names match without regard to case
  EXPECT_TRUE(px.has_alpha);
  EXPECT_EQ(px.rgba, (std::vector<uint32_t>{argb(0, 0, 0, 0), argb(7, 8, 9, 200)}));
  ASSERT_TRUE(DecodePictureFile(U"dg.png", px));
  EXPECT_EQ(px.rgba, (std::vector<uint32_t>{argb(0, 0, 0), argb(255, 255, 255), argb(0, 0, 0)}));
  const std::vector<uint8_t> bytes = testpics::read_bytes(File("da.png"));
  // The same file from memory takes the way that does not depend on a name or folder.
  ASSERT_TRUE(DecodePictureBytes(bytes, px));
  EXPECT_EQ(px.width, 2);
}

TEST_F(ImageTest, BrokenOrMissingFilesGiveAnAbsentPicture) {
  testpics::Argb pic(64 * 64);
  // Channels that run at different steps keep the picture from compressing to almost nothing, so
  // that the cuts and the changed byte below fall into real image data. The size checks guard
  // that.
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = argb(i % 251, (i * 7) % 253, (i * 13) % 255);
  ASSERT_TRUE(testpics::write_png_rgb(File("good.png"), 64, 64, pic));
  ASSERT_TRUE(testpics::write_jpeg(File("good.jpg"), 64, 64, pic, 90));
  const std::vector<uint8_t> png = testpics::read_bytes(File("good.png"));
  const std::vector<uint8_t> jpg = testpics::read_bytes(File("good.jpg"));
  ASSERT_GT(png.size(), 100u);
  ASSERT_GT(jpg.size(), 100u);

  std::vector<uint8_t> png_bad_crc = png;
  // The chunk's CRC no longer fits its content after this change.
  png_bad_crc[png.size() / 2] ^= 0x55;  // inside the image data
  std::vector<uint8_t> garbage(500);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  // The 8 bytes are the whole PNG signature: the type is recognised, but no chunk follows.
  std::vector<uint8_t> png_sig_only(png.begin(), png.begin() + 8);
  std::vector<uint8_t> jpg_head_only(jpg.begin(), jpg.begin() + 4);
  const std::string text = "not a picture\r\n";

  // The cuts differ in what is left. Taking 12 bytes off the PNG removes just the IEND chunk
  // (length, type and CRC of 4 bytes each, no data), so all pixels are there and the file must
  // still be refused. A JPEG that lacks its last 40 bytes must not load as a partly filled picture
  // either.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"garbage", garbage},
      {"text", std::vector<uint8_t>(text.begin(), text.end())},
      {"png signature only", png_sig_only},
      {"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
      {"png without its end", std::vector<uint8_t>(png.begin(), png.end() - 12)},
      {"png with damaged data", png_bad_crc},
      {"jpeg header only", jpg_head_only},
      {"jpeg cut in half", std::vector<uint8_t>(jpg.begin(), jpg.begin() + jpg.size() / 2)},
      {"jpeg cut before its end", std::vector<uint8_t>(jpg.begin(), jpg.end() - 40)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file, named .png even when it holds JPEG data.
    const std::string name = "broken" + std::to_string(n++) + ".png";
    ASSERT_TRUE(testpics::write_bytes(File(name), c.bytes));
    EXPECT_FALSE(LoadImage(FromLatin1(name)));
    // The cell loader has to refuse the same files; it must not fall back to empty frames.
    EXPECT_FALSE(LoadAnimImage(FromLatin1(name), 8, 8, 0, 4));
    Pixels px;
    EXPECT_FALSE(DecodePictureFile(FromLatin1(name), px));
    // Decoding from memory must agree with decoding from the file.
    EXPECT_FALSE(DecodePictureBytes(c.bytes, px));
  }
  EXPECT_FALSE(LoadImage(U"missing.png"));
  EXPECT_FALSE(LoadImage(U"nofolder/missing.jpg"));
  // Still running, and sound files still load.
  EXPECT_TRUE(LoadImage(U"good.png"));
  // The undamaged files load after all the failures, so a failed decode leaves nothing behind that
  // stops the next one.
  EXPECT_TRUE(LoadImage(U"good.jpg"));
  // An absent picture may be asked for its size: it answers 0.
  EXPECT_EQ(ImageWidth(nullptr), 0);
  EXPECT_EQ(ImageFrames(nullptr), 0);
}

// A w x h RGBA PNG of one colour, deflated row by row.
std::vector<uint8_t> FlatPng(uint32_t w, uint32_t h) {
  // Written by hand because the sizes wanted are far too big to hold as pixels first: only one row
  // is ever in memory, and it is fed to zlib h times.
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Appends length, type, data and CRC to png. The CRC covers type and data but not the length.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(n >> (8 * i)));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  };
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {w, h})
    for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<uint8_t>(v >> (8 * i)));
  // 8 bits a channel, colour type 6 (RGBA), no interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  // One filter byte, left at 0 for no filter, and then 4 bytes a pixel.
  std::vector<uint8_t> row(1 + 4 * static_cast<size_t>(w));
  // Because of the filter byte, pixel bytes start at index 1, so every index divisible by 4 is an
  // alpha: bytes 1 to 3 are 40 and byte 4 is 255.
  for (size_t i = 1; i < row.size(); ++i) row[i] = (i % 4 == 0) ? 255 : 40;
  std::vector<uint8_t> z(1 << 16), idat;
  // Zeroed fields make zlib use its own allocator.
  z_stream zs{};
  deflateInit(&zs, 9);
  // One turn more than there are rows: at y == h there is no input left and Z_FINISH writes out
  // what zlib still holds.
  for (uint32_t y = 0; y <= h; ++y) {
    zs.next_in = y < h ? row.data() : nullptr;
    zs.avail_in = y < h ? static_cast<uInt>(row.size()) : 0;
    int ret;
    // A full output buffer means that more may be waiting, so the call is repeated. The last turn
    // also has to go on until zlib reports the end of the stream, or the data would be cut short.
    do {
      zs.next_out = z.data();
      zs.avail_out = static_cast<uInt>(z.size());
      ret = deflate(&zs, y < h ? Z_NO_FLUSH : Z_FINISH);
      // Only the part of z that this call filled is taken.
      idat.insert(idat.end(), z.data(), z.data() + (z.size() - zs.avail_out));
    } while (zs.avail_out == 0 || (y == h && ret != Z_STREAM_END));
  }
  deflateEnd(&zs);
  chunk("IDAT", idat);
  chunk("IEND", {});
  return png;
}

TEST_F(ImageTest, PicturesBeyondSixteenMegapixelsAreRefused) {
  // A few kilobytes of PNG may state any size: 32 M pixels once took 0.7 s
  // and 260 MB to load.
  const struct {
    // Two limits are tested at their edges. 16384 x 1024 is exactly 16,777,216 pixels and loads;
    // one row more does not. 16385 x 1 has few pixels but a side above 16384, so it is refused for
    // its length alone.
    uint32_t w, h;
    bool loads;
  } cases[] = {
      {16384, 1024, true}, {16384, 1025, false}, {4096, 4097, false}, {16385, 1, false}, {1, 16385, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const std::vector<uint8_t> png = FlatPng(c.w, c.h);
    // Makes sure that the file is small, so a refusal has to come from the stated size and not
    // from the number of bytes.
    EXPECT_LT(png.size(), 200000u);
    Pixels px;
    ASSERT_EQ(DecodePictureBytes(png, px), c.loads);
    if (c.loads) {
      EXPECT_EQ(px.width, static_cast<int>(c.w));
      // The last pixel shows that the rows were decoded to the end.
      EXPECT_EQ(px.rgba.back(), argb(40, 40, 40));
    }
  }
}

// A progressive grey JPEG of mid grey with exactly `scans` scans (2 to
// 694): the DC scan, the AC coefficients in up to 63 bands, and successive
// approximation passes on the first bands for the rest.
std::vector<uint8_t> GreyJpegWithScans(int w, int h, int scans) {
  // Each entry lists the number of components, their indices, the first and last coefficient, and
  // the bit positions before and after the pass (Ah, Al).
  std::vector<jpeg_scan_info> script;
  script.push_back({1, {0}, 0, 0, 0, 0});
  // One scan goes to the DC coefficient and each band needs at least one of the 63 AC
  // coefficients. What is left over becomes refinement passes: 100 scans are 1 + 63 + 36.
  const int bands = std::min(scans - 1, 63);
  int extra = scans - 1 - bands;
  for (int b = 0; b < bands; ++b) {
    // The bands join without a gap, since each starts one past the end of the one before. With 50
    // bands the first is 1 to 1 and the last 62 to 63.
    const int ss = 1 + b * 63 / bands, se = (b + 1) * 63 / bands;
    const int passes = std::min(extra, 10);  // libjpeg allows Al up to 10
    extra -= passes;
    // The first pass leaves out the lowest bits, and each pass after it adds one bit until none is
    // missing. With 36 extra scans, three bands take 10 and the fourth takes 6.
    script.push_back({1, {0}, ss, se, 0, passes});
    for (int al = passes; al > 0; --al) script.push_back({1, {0}, ss, se, al, al - 1});
  }
  const std::vector<uint8_t> grey(static_cast<size_t>(w) * h, 128);
  return sampledata::encode_jpeg_samples(w, h, 1, JCS_GRAYSCALE, grey, [&script](jpeg_compress_struct& c) {
    // libjpeg keeps only the pointer, so script has to live until the encoding is done. It does,
    // as the call returns before this function ends.
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  });
}

TEST_F(ImageTest, AJpegWithMoreScansThanAnyRealPictureIsDamaged) {
  // Each scan is a pass over the whole picture: 600 scans over 16384 x 2048
  // took minutes. At most 100 scans, and at most 100 of a 2048 x 2048
  // picture's worth.
  const struct {
    // The budget is scans times pixels. 4096 x 2048 is twice 2048 x 2048, so 50 scans just fit and
    // 51 do not; one row above 2048 x 2048 already breaks 100 scans. Small pictures meet the plain
    // limit instead: 8 x 8 loads with 100 scans and fails with 101.
    int w, h, scans;
    bool loads;
  } cases[] = {
      {8, 8, 64, true},          {8, 8, 100, true},          {8, 8, 101, false}, {16, 16, 694, false},
      {2048, 2048, 100, true},   {2048, 2049, 100, false},   {4096, 2048, 50, true},
      {4096, 2048, 51, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.scans << " scans");
    const std::vector<uint8_t> bytes = GreyJpegWithScans(c.w, c.h, c.scans);
    Pixels px;
    ASSERT_EQ(DecodePictureBytes(bytes, px), c.loads);
    if (c.loads) {
      ASSERT_EQ(px.width, c.w);
      ASSERT_EQ(px.height, c.h);
      // First, middle and last pixel, with a small tolerance because JPEG is lossy.
      for (size_t i : {size_t{0}, px.rgba.size() / 2, px.rgba.size() - 1})
        EXPECT_NEAR(static_cast<int>(px.rgba[i] & 0xFF), 128, 2) << i;
    }
  }
  // Through the loader: a damaged picture, said so.
  ASSERT_TRUE(testpics::write_bytes(File("scans.jpg"), GreyJpegWithScans(8, 8, 101)));
  // Starts right before the load, so the text compared below is the output of that one call.
  harness::StdoutCapture capture;
  EXPECT_FALSE(LoadIm(U"scans.jpg"));
  EXPECT_EQ(capture.take(), "error LoadIm scans.jpg\n");
}

TEST_F(ImageTest, CellsAreNumberedRowByRowAndTooFewCellsFail) {
  // 4 x 2 cells of 16 x 16 plus a 6-pixel strip at the right and bottom that holds no cell.
  testpics::Argb sheet = testpics::filled(70, 38, argb(9, 9, 9));
  // The red channel carries the cell number. Cell 5 lies in column 1 of row 1, at (16,16), and has
  // red 20 + 50 = 70.
  for (int cell = 0; cell < 8; ++cell)
    testpics::fill_rect(sheet, 70, (cell % 4) * 16, (cell / 4) * 16, 16, 16, argb(20 + cell * 10, 100, 200));
  ASSERT_TRUE(testpics::write_png_rgba(File("sheet.png"), 70, 38, sheet));

  struct Case {
    // first counts from 0 and first + count may not pass the 8 whole cells: 2 + 6 fits, 2 + 7 does
    // not. No cells at all or a negative start also give an absent picture.
    int first, count;
    bool ok;
  } cases[] = {{0, 8, true}, {0, 9, false}, {2, 6, true}, {2, 7, false}, {7, 1, true}, {0, 0, false}, {-1, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
    TImage cells = LoadAnimImage(U"sheet.png", 16, 16, c.first, c.count);
    ASSERT_EQ(static_cast<bool>(cells), c.ok);
    if (!cells) continue;
    EXPECT_EQ(ImageFrames(cells), c.count);
    EXPECT_EQ(ImageWidth(cells), 16);
    EXPECT_EQ(ImageHeight(cells), 16);
    for (int k = 0; k < c.count; ++k) {
      Cls();
      DrawImage(cells, 0, 0, k);
      // Frame k is cell first + k, so with first 2 the frame 3 shows red 70.
      EXPECT_EQ(At(8, 8), (Rgb{20 + (c.first + k) * 10, 100, 200})) << "frame " << k;
      EXPECT_EQ(At(16, 8), (Rgb{0, 0, 0})) << "one cell only";
    }
  }
  // A cell wider than the sheet leaves no whole cell, and a cell of width 0 is refused as well.
  EXPECT_FALSE(LoadAnimImage(U"sheet.png", 71, 16, 0, 1));
  EXPECT_FALSE(LoadAnimImage(U"sheet.png", 0, 16, 0, 1));
  // A cell as large as the sheet is the upper edge that still works.
  TImage whole = LoadAnimImage(U"sheet.png", 70, 38, 0, 1);
  ASSERT_TRUE(whole);
  EXPECT_EQ(ImageWidth(whole), 70);
}

TEST_F(ImageTest, FilteringSmoothsScaledDrawsWithoutBleedingBetweenCells) {
  // Red and green cells side by side; the red one drawn four times its size.
  testpics::Argb two = testpics::filled(8, 4, argb(255, 0, 0));
  testpics::fill_rect(two, 8, 4, 0, 4, 4, argb(0, 255, 0));
  ASSERT_TRUE(testpics::write_png_rgba(File("two.png"), 8, 4, two));
  TImage cells = LoadAnimImage(U"two.png", 4, 4, 0, 2);
  ASSERT_TRUE(cells);
  // The red cell now covers 0 to 15. Its right edge is where smoothing could reach into the green
  // neighbour, so every pixel has to be pure red.
  SetScale(4, 4);
  DrawImage(cells, 0, 0, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At(x, y), (Rgb{255, 0, 0})) << x << "," << y;
  // Just past the cell the cleared ground shows: neither the green cell nor a soft edge of the red
  // one.
  EXPECT_EQ(At(16, 4), (Rgb{0, 0, 0}));

  // Filtered: the middle of a red|blue pair is a mix; unfiltered it is not.
  ASSERT_TRUE(testpics::write_png_rgba(File("rb.png"), 2, 1, {argb(255, 0, 0), argb(0, 0, 255)}));
  // Without flags a picture is filtered; naming MASKEDIMAGE alone leaves the filter out.
  TImage smooth = LoadImage(U"rb.png");
  TImage sharp = LoadImage(U"rb.png", MASKEDIMAGE);
  // Each of the two pixels becomes 16 wide, so they meet between x 15 and x 16, and x 15 is where
  // the mix is strongest on the red side.
  SetScale(16, 16);
  Cls();
  DrawImage(smooth, 0, 0);
  Rgb mid = At(15, 8);
  // The bounds are loose on purpose: the exact mix is the renderer's affair, and only the presence
  // of both colours matters.
  EXPECT_GT(mid.r, 60);
  EXPECT_GT(mid.b, 60);
  Cls();
  DrawImage(sharp, 0, 0);
  EXPECT_EQ(At(15, 8), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(16, 8), (Rgb{0, 0, 255}));
}

// Cells are views into their sheet: each must draw, in every way a picture
// is drawn, and collide exactly as the same pixels loaded as a picture of
// their own; the sheet's pixels are kept once and no mask is made before an
// overlap test reads it.
TEST_F(ImageTest, CellsOfASheetDrawAndCollideAsPicturesOfTheirOwn) {
  // The sheet is 35 x 19 for cells of 10 x 8, so its rows are longer than three cells. A view that
  // steps by cells instead of by the sheet's width would show wrong pixels.
  const int cw = 10, ch = 8, across = 3, down = 2, sw = cw * across + 5, sh = ch * down + 3;
  // The fixed seed gives the same sheet on every run.
  std::mt19937 rng(12);
  testpics::Argb sheet(static_cast<size_t>(sw) * sh);
  for (uint32_t& p : sheet) {
    // About a third of the pixels are clear, a third opaque and a third between 60 and 209, which
    // lies on both sides of the alpha of 128 that counts as solid in a collision.
    const uint32_t a = (rng() % 3 == 0) ? 0 : (rng() % 2 ? 255 : 60 + rng() % 150);
    p = (a << 24) | (rng() & 0xFFFFFFu);
  }
  ASSERT_TRUE(testpics::write_png_rgba(File("cells.png"), sw, sh, sheet));
  const int cells = across * down;
  std::vector<TImage> own;
  // Copies each cell out of the sheet and saves it as a file of its own. Cell 4 is column 1 of row
  // 1 and starts at x 10, y 8.
  for (int k = 0; k < cells; ++k) {
    testpics::Argb cell(static_cast<size_t>(cw) * ch);
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x)
        cell[static_cast<size_t>(y) * cw + x] =
            sheet[static_cast<size_t>((k / across) * ch + y) * sw + (k % across) * cw + x];
    const std::string name = "cell" + std::to_string(k) + ".png";
    ASSERT_TRUE(testpics::write_png_rgba(File(name), cw, ch, cell));
    own.push_back(LoadImage(FromLatin1(name)));
    ASSERT_TRUE(own.back());
  }
  TImage sheet_cells = LoadAnimImage(U"cells.png", cw, ch, 0, cells);
  ASSERT_TRUE(sheet_cells);
  EXPECT_EQ(sheet_cells->pixels.size(), sheet.size()) << "the sheet, once";
  // Has to stand before the collision loops below, which fill the masks.
  for (const PictureFrame& f : sheet_cells->frames) EXPECT_TRUE(f.solid.empty()) << "no mask before a test";

  // Draws one frame on a plain tinted ground and returns the whole buffer. The ground is opaque
  // and not black, so differences in alpha show in the result.
  auto drawn = [&](const TImage& image, int frame, const std::function<void()>& state) {
    Cls();
    SetBlend(SOLIDBLEND);
    SetColor(40, 90, 140);
    SetScale(1, 1);
    SetRotation(0);
    DrawImage(white_or_load(), 0, 0);
    SetBlend(ALPHABLEND);
    SetColor(255, 255, 255);
    // Comes after the ground is drawn, so that scale, turn, tint and blend touch only the picture
    // under test.
    state();
    DrawImage(image, 37.0f, 41.0f, frame);
    // Undoes whatever the look has set, so the next call does not inherit it.
    SetScale(1, 1);
    SetRotation(0);
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetBlend(ALPHABLEND);
    std::vector<uint32_t> px;
    int w, h;
    EXPECT_TRUE(ReadBackBuffer(px, w, h));
    return px;
  };
  const std::pair<const char*, std::function<void()>> looks[] = {
      {"one to one", [] {}},
      {"smoothed larger", [] { SetScale(2.5f, 2.5f); }},
      {"turned", [] { SetRotation(33); }},
      {"turned and tinted", [] { SetRotation(-70); SetColor(200, 120, 60); }},
      {"quarter turn, faded", [] { SetRotation(90); SetAlpha(0.5f); }},
      {"mirrored and added", [] { SetScale(-1.5f, 1); SetBlend(LIGHTBLEND); }},
  };
  // Compares whole buffers, which also catches stray pixels around the cell. Testing the bool
  // keeps a failure down to the cell and the look instead of two full lists of pixels.
  for (int k = 0; k < cells; ++k)
    for (const auto& look : looks)
      EXPECT_TRUE(drawn(sheet_cells, k, look.second) == drawn(own[static_cast<size_t>(k)], 0, look.second))
          << "cell " << k << ", " << look.first;

  // Tries every pair of cells, each with itself too, at five offsets across and 2 pixels down. The
  // answer for the views has to match that for the separate files.
  for (int a = 0; a < cells; ++a)
    for (int b = 0; b < cells; ++b)
      for (float dx : {-9.0f, -4.0f, 0.0f, 3.0f, 8.0f})
        EXPECT_EQ(ImagesCollide(sheet_cells, 20, 20, a, sheet_cells, 20 + dx, 22, b),
                  ImagesCollide(own[static_cast<size_t>(a)], 20, 20, 0, own[static_cast<size_t>(b)], 20 + dx, 22, 0))
            << a << " against " << b << " at " << dx;
  EXPECT_FALSE(sheet_cells->frames[0].solid.empty()) << "made by the tests";
}

TEST_F(ImageTest, PicturesDecodedAheadAreTakenOnceByTheirLoad) {
  // Pixel (1,1) lies inside the 4 x 4 pictures used here, so it tells which content was loaded.
  auto colour_of = [&](const TImage& image, int frame) {
    Cls();
    DrawImage(image, 0, 0, frame);
    return At(1, 1);
  };
  ASSERT_TRUE(testpics::write_png_rgba(File("ahead_red.png"), 4, 4, testpics::filled(4, 4, argb(255, 0, 0))));
  testpics::Argb two = testpics::filled(8, 4, argb(0, 0, 255));
  testpics::fill_rect(two, 8, 4, 0, 4, 4, argb(255, 255, 0));
  ASSERT_TRUE(testpics::write_png_rgba(File("ahead_two.png"), 8, 4, two));
  // One name has no file: decoding ahead must put up with it, and the load further down still
  // reports the picture as absent.
  DecodeAhead({U"ahead_red.png", U"ahead_two.png", U"ahead_missing.png"});
  // Taken in another order than given, and as cells, so a picture decoded ahead is found by its
  // name and serves both loaders.
  TImage cells = LoadAnimImage(U"ahead_two.png", 4, 4, 0, 2);
  TImage red = LoadImage(U"ahead_red.png");
  EXPECT_FALSE(LoadImage(U"ahead_missing.png"));
  ASSERT_TRUE(red && cells);
  EXPECT_EQ(ImageFrames(cells), 2);
  EXPECT_EQ(colour_of(cells, 1), (Rgb{255, 255, 0}));
  EXPECT_EQ(colour_of(red, 0), (Rgb{255, 0, 0}));
  // Taken once: the next load reads the file as it is now.
  ASSERT_TRUE(testpics::write_png_rgba(File("ahead_red.png"), 4, 4, testpics::filled(4, 4, argb(0, 255, 0))));
  // Red was handed out above; seeing green proves that the decoded picture was not kept for a
  // second load.
  EXPECT_EQ(colour_of(LoadImage(U"ahead_red.png"), 0), (Rgb{0, 255, 0}));
  // Calls add up; what nothing took is dropped, not kept for a later load.
  DecodeAhead({U"ahead_red.png"});
  // Does not replace the first list. The red file, green by now, is still waiting when
  // DropDecodedAhead() is called.
  DecodeAhead({U"ahead_two.png"});
  EXPECT_TRUE(LoadImage(U"ahead_two.png"));
  DropDecodedAhead();
  ASSERT_TRUE(testpics::write_png_rgba(File("ahead_red.png"), 4, 4, testpics::filled(4, 4, argb(0, 0, 255))));
  // If the waiting picture had survived the drop, this load would show green instead of blue.
  EXPECT_EQ(colour_of(LoadImage(U"ahead_red.png"), 0), (Rgb{0, 0, 255}));
}

// ---- ImagesCollide ----------------------------------------------------------

class CollideTest : public ImageTest {
 protected:
  // The base has to run first: it sets the folder and opens the graphics that the load at the end
  // relies on.
  void SetUp() override {
    ImageTest::SetUp();
    testpics::write_png_rgba(File("sq.png"), 10, 10, testpics::filled(10, 10, argb(255, 255, 255)));
    // This file and the next stand on either side of the alpha at which a pixel counts as solid.
    testpics::write_png_rgba(File("a127.png"), 10, 10, testpics::filled(10, 10, argb(255, 255, 255, 127)));
    testpics::write_png_rgba(File("a128.png"), 10, 10, testpics::filled(10, 10, argb(255, 255, 255, 128)));
    testpics::Argb ring = testpics::filled(10, 10, argb(255, 255, 255));
    // Leaves a clear hole from 2 to 7 both ways inside a solid border 2 pixels wide.
    testpics::fill_rect(ring, 10, 2, 2, 6, 6, argb(0, 0, 0, 0));
    testpics::write_png_rgba(File("ring.png"), 10, 10, ring);
    testpics::Argb half = testpics::filled(10, 10, argb(0, 0, 0, 0));
    // Opaque in columns 0 to 4 only, so that mirroring changes the outcome.
    testpics::fill_rect(half, 10, 0, 0, 5, 10, argb(255, 255, 255));
    testpics::write_png_rgba(File("lefthalf.png"), 10, 10, half);
    testpics::write_png_rgba(File("dot.png"), 2, 2, testpics::filled(2, 2, argb(255, 255, 255)));
    testpics::write_png_rgba(File("bar.png"), 20, 2, testpics::filled(20, 2, argb(255, 255, 255)));
    sq_ = LoadImage(U"sq.png");
    ASSERT_TRUE(sq_);
  }
  TImage sq_;
};

TEST_F(CollideTest, TouchingSquaresDoNotCollideOverlappingOnesDo) {
  struct Case {
    // The square is 10 wide, so 10 apart only touches and 9 apart shares one column. The two
    // fractions show rounding to whole pixels: 20 - 9.4 = 10.6 becomes 11 and still reaches column
    // 20, while 10.4 becomes 10 and ends at 19.
    float dx, dy;
    int want;
  } cases[] = {{10, 0, 0}, {9, 0, 1}, {0, 10, 0}, {0, -9, 1}, {10, 10, 0}, {9, 9, 1},
               {-10, 0, 0}, {-9.4f, 0, 1}, {-9.6f, 0, 0}, {0, 0, 1}, {30, 2, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ImagesCollide(sq_, 20, 20, 0, sq_, 20 + c.dx, 20 + c.dy, 0), c.want) << c.dx << "," << c.dy;
    // The answer must not depend on which picture is named first.
    EXPECT_EQ(ImagesCollide(sq_, 20 + c.dx, 20 + c.dy, 0, sq_, 20, 20, 0), c.want) << "swapped";
  }
  // Only opaque pixels count: a dot inside the ring's hole touches nothing.
  TImage ring = LoadImage(U"ring.png");
  // The dot is 2 x 2. At (4,4) it lies within the hole; at x 1 it covers columns 1 and 2, and
  // column 1 belongs to the border.
  TImage dot = LoadImage(U"dot.png");
  EXPECT_EQ(ImagesCollide(ring, 0, 0, 0, dot, 4, 4, 0), 0);
  EXPECT_EQ(ImagesCollide(ring, 0, 0, 0, dot, 1, 4, 0), 1);
  // Absent pictures and frames out of range never collide.
  EXPECT_EQ(ImagesCollide(nullptr, 0, 0, 0, sq_, 0, 0, 0), 0);
  // The square has a single frame, so 1 is already past the end.
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 1, sq_, 0, 0, 0), 0);
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 0, sq_, 0, 0, -1), 0);
}

TEST_F(CollideTest, AlphaMustBe128InBoth) {
  TImage a127 = LoadImage(U"a127.png");
  TImage a128 = LoadImage(U"a128.png");
  EXPECT_EQ(ImagesCollide(a127, 0, 0, 0, sq_, 5, 5, 0), 0);
  // Swapped, since both pictures have to pass the limit and not just the first.
  EXPECT_EQ(ImagesCollide(sq_, 5, 5, 0, a127, 0, 0, 0), 0);
  EXPECT_EQ(ImagesCollide(a128, 0, 0, 0, sq_, 5, 5, 0), 1);
  // The two share only the pixel (9,9), and 128 on both sides is enough.
  EXPECT_EQ(ImagesCollide(a128, 0, 0, 0, a128, 9, 9, 0), 1);
}

TEST_F(CollideTest, ScaleMirrorAndRotationPlaceFramesAsDrawn) {
  // Scale 2: squares 15 apart now overlap, 20 apart touch.
  SetScale(2, 2);
  // Scale enlarges the pictures but not their positions: the first covers 0 to 19, so 15 lies
  // inside it and 20 beside it.
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 0, sq_, 15, 0, 0), 1);
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 0, sq_, 20, 0, 0), 0);
  SetScale(0.5f, 0.5f);
  // At half scale the square covers 0 to 4, so 5 apart only touches.
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 0, sq_, 5, 0, 0), 0);
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 0, sq_, 4, 0, 0), 1);

  // Mirrored, the opaque left half of a picture at x 10 lies on 5..9.
  TImage half = LoadImage(U"lefthalf.png");
  TImage dot = LoadImage(U"dot.png");
  SetScale(1, 1);
  // Unmirrored, the opaque half covers 10 to 14 and the dot 7 to 8.
  EXPECT_EQ(ImagesCollide(half, 10, 0, 0, dot, 7, 0, 0), 0);
  SetScale(-1, 1);
  EXPECT_EQ(ImagesCollide(half, 10, 0, 0, dot, 7, 0, 0), 1);  // dot mirrored onto 5..6

  // A bar pointing right, turned a quarter, points down onto the dot.
  TImage bar = LoadImage(U"bar.png");
  SetScale(1, 1);
  // Unturned, the bar covers 50 to 69 across but only rows 50 and 51, far above the dot.
  EXPECT_EQ(ImagesCollide(bar, 50, 50, 0, dot, 49, 60, 0), 0);
  SetRotation(90);
  // Both turn about their own corners. The bar comes to lie on columns 48 and 49 from row 50 down,
  // the dot on columns 47 and 48, so they share column 48.
  EXPECT_EQ(ImagesCollide(bar, 50, 50, 0, dot, 49, 60, 0), 1);
  SetRotation(45);
  EXPECT_EQ(ImagesCollide(bar, 50, 50, 0, dot, 60, 60, 0), 1);  // the dot turns about its own corner
  // Positive angles turn clockwise, as y grows downwards: at 45 the bar runs down to the right and
  // misses a dot above it. At -45 the same dot is hit.
  EXPECT_EQ(ImagesCollide(bar, 50, 50, 0, dot, 60, 40, 0), 0);
  SetRotation(-45);
  EXPECT_EQ(ImagesCollide(bar, 50, 50, 0, dot, 60, 40, 0), 1);

  // Wild input stays quick and sane.
  SetRotation(0);
  // The square becomes 50,000 wide, so a test that walked all of its pixels would be slow.
  SetScale(5000, 5000);
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 0, sq_, 100, 100, 0), 1);
  SetScale(1, 1);
  // A position that is not a number, or is far outside the pixel range, counts as no collision,
  // even when both pictures share it.
  EXPECT_EQ(ImagesCollide(sq_, std::nanf(""), 0, 0, sq_, 0, 0, 0), 0);
  EXPECT_EQ(ImagesCollide(sq_, 1e30f, 0, 0, sq_, 1e30f, 0, 0), 0);

  // The virtual resolution does not move anything in layout units.
  SetRotation(0);
  // The window is 100 wide, so each unit across now covers two pixels. Squares of 10 still touch
  // at 10 and overlap at 9, just as without it.
  SetVirtualResolution(50, 100);
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 0, sq_, 10, 0, 0), 0);
  EXPECT_EQ(ImagesCollide(sq_, 0, 0, 0, sq_, 9, 0, 0), 1);
}

TEST_F(CollideTest, AgreesWithTheDrawnPixels) {
  // Draw both frames additively in red and green; they collide exactly when
  // some pixel got both.
  SetAutoMidHandle(1);
  // The same file as sq_, loaded while the middle handle is on. The setting is off again before
  // anything is drawn, so what differs is what the picture took on at load time.
  TImage mid = LoadImage(U"sq.png");
  TImage ring = LoadImage(U"ring.png");
  SetAutoMidHandle(0);
  struct Pose {
    // Whole-number scales and quarter turns keep edges on whole pixels, so the drawn picture gives
    // a clear yes or no.
    float sx, sy, rotation;
  } poses[] = {{1, 1, 0}, {2, 2, 0}, {-1, 1, 0}, {1, 1, 90}, {2, 1, 180}};
  // 9 and 10 sit on either side of just touching for two unscaled squares, and 20 does the same at
  // scale 2.
  const float offsets[] = {-20, -10, -9, -5, 0, 5, 9, 10, 20};
  for (const TImage& a : {sq_, mid, ring}) {
    for (const Pose& pose : poses) {
      for (float dx : offsets) {
        for (float dy : {-10.0f, 0.0f, 9.0f, 10.0f}) {
          SetScale(pose.sx, pose.sy);
          SetRotation(pose.rotation);
          // Asked under the same scale and rotation as the two draws below; the state has to be
          // set before and left alone until both are done.
          const int said = ImagesCollide(a, 50, 50, 0, sq_, 50 + dx, 50 + dy, 0);
          Cls();
          // Adding red and green onto black keeps them in separate channels, so neither draw hides
          // the other.
          SetBlend(LIGHTBLEND);
          SetColor(255, 0, 0);
          DrawImage(a, 50, 50);
          SetColor(0, 255, 0);
          DrawImage(sq_, 50 + dx, 50 + dy);
          SetColor(255, 255, 255);
          SetBlend(ALPHABLEND);
          std::vector<uint32_t> px;
          int w, h;
          ASSERT_TRUE(ReadBackBuffer(px, w, h));
          int both = 0;
          // both ends up 0 or 1, like the result of ImagesCollide(), so the two can be compared
          // directly. 128 is the middle of the range and leaves room for small rounding in the
          // blend.
          for (uint32_t p : px) both |= ((p >> 16) & 255) >= 128 && ((p >> 8) & 255) >= 128;
          EXPECT_EQ(said, both) << "scale " << pose.sx << "," << pose.sy << " turn " << pose.rotation << " offset "
                                << dx << "," << dy;
        }
      }
    }
  }
}

}  // namespace
