// Icon entries of every depth the .ico format allows, byte for byte as icon
// editors write them: 1, 4 and 8 bits through a palette, 16 bits (5-5-5 and
// 5-6-5 fields), 24 and 32 bits, each with its AND mask, and PNG entries.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/icon.h"
#include "platform/image.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first, so Le(b, 0x0102, 2) adds 02 01. n may be at most 4,
// since a shift by 32 is undefined.
void Le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One icon entry as a DIB: values are palette indices (1 to 8 bits), packed
// pixels (16 and 32 bits) or 0xRRGGBB (24 bits), top row first; mask 1 is
// transparent. fields gives BI_BITFIELDS masks after the 40-byte header.
struct Entry {
  // values and mask must each hold w * h elements: Dib() indexes both without a check.
  int w, h, bits;
  std::vector<uint32_t> palette = {};  // 0xRRGGBB
  std::vector<uint32_t> values = {};
  std::vector<int> mask = {};
  std::vector<uint32_t> fields = {};   // red, green, blue
  // Goes into the header's colour count, where 0 stands for the full palette of the depth. A
  // shorter palette has to state its length here, as the case with three colours does.
  uint32_t colours_used = 0;
};

// Writes the parts in the order the format fixes: header, field masks, palette, colour rows, mask
// rows. The mask is always written, even where the decoder is expected to pass over it.
Bytes Dib(const Entry& e) {
  Bytes b;
  Le(b, 40, 4);
  Le(b, static_cast<uint32_t>(e.w), 4);
  // The header counts the colour rows and the mask rows together, so a picture 2 rows high states
  // 4.
  Le(b, static_cast<uint32_t>(e.h * 2), 4);
  Le(b, 1, 2);
  Le(b, static_cast<uint32_t>(e.bits), 2);
  Le(b, e.fields.empty() ? 0 : 3, 4);
  // Image size and the two resolutions, which may all be 0 in an uncompressed DIB.
  for (int i = 0; i < 3; ++i) Le(b, 0, 4);
  Le(b, e.colours_used, 4);
  Le(b, 0, 4);
  for (uint32_t f : e.fields) Le(b, f, 4);
  for (uint32_t c : e.palette) Le(b, c, 4);  // B, G, R, 0
  // Rows are padded to whole 32-bit words. Three pixels of 24 bits take 72 bits: (72 + 31) / 32 =
  // 3 words, so 12 bytes for 9 bytes of colour.
  const size_t stride = ((static_cast<size_t>(e.w) * e.bits + 31) / 32) * 4;
  // DIB rows are stored from the bottom up while values runs from the top down, hence the walk
  // backwards.
  for (int y = e.h - 1; y >= 0; --y) {
    Bytes row(stride, 0);
    for (int x = 0; x < e.w; ++x) {
      const uint32_t v = e.values[static_cast<size_t>(y) * e.w + x];
      if (e.bits < 8) {
        const size_t bit = static_cast<size_t>(x) * e.bits;
        // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by 4 and pixel
        // 1 by 0; at 1 bit, pixel 2 is shifted by 5. An index too big for the depth would spill
        // into its neighbour.
        row[bit / 8] |= static_cast<uint8_t>(v << (8 - e.bits - bit % 8));
      } else {
        // Low byte first, so 0xRRGGBB is stored as B, G, R. At 24 bits the top byte of the value
        // is dropped.
        for (int i = 0; i < e.bits / 8; ++i) row[static_cast<size_t>(x) * (e.bits / 8) + i] = static_cast<uint8_t>(v >> (8 * i));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  // The mask has 1 bit a pixel whatever the colour depth, padded the same way: 3 pixels take 4
  // bytes.
  const size_t mstride = ((static_cast<size_t>(e.w) + 31) / 32) * 4;
  for (int y = e.h - 1; y >= 0; --y) {
    Bytes row(mstride, 0);
    for (int x = 0; x < e.w; ++x)
      if (e.mask[static_cast<size_t>(y) * e.w + x]) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// The icon file around one entry.
Bytes Ico(const Bytes& image, int bits) {
  Bytes b;
  Le(b, 0, 2);
  Le(b, 1, 2);
  Le(b, 1, 2);
  // The directory states 16 x 16 for every picture, while the tests expect the true size, so the
  // size has to come from the image itself.
  b.insert(b.end(), {16, 16, 0, 0});
  Le(b, 1, 2);
  Le(b, static_cast<uint32_t>(bits), 2);
  // These four bytes lie at offset 6 + 8 of the file; the test of damaged entries patches them
  // there.
  Le(b, static_cast<uint32_t>(image.size()), 4);
  // The image starts right after the 6-byte file header and this single 16-byte directory entry.
  Le(b, 22, 4);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// The length counts the data alone, but the CRC covers the type and the data, which is why both
// are first joined in body. PNG numbers are big-endian, so Le() is of no use here.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  const uint32_t n = static_cast<uint32_t>(data.size());
  png.insert(png.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                         static_cast<uint8_t>(n)});
  png.insert(png.end(), body.begin(), body.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
  png.insert(png.end(), {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                         static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)});
}

// A palette PNG (colour type 3, 2 bits) with a tRNS chunk, as icon
// editors write small PNG entries.
Bytes PalettePng(int w, int h, const std::vector<uint32_t>& palette, const std::vector<uint8_t>& alphas,
                 const std::vector<uint8_t>& indices) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  // Only the low two bytes of each size are written, which limits a side to 65535.
  for (int v : {w, h}) ihdr.insert(ihdr.end(), {0, 0, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
  // Depth 2, colour type 3 (palette), then the standard compression and filter methods and no
  // interlacing.
  ihdr.insert(ihdr.end(), {2, 3, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Bytes plte;
  for (uint32_t c : palette)
    plte.insert(plte.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
  Chunk(png, "PLTE", plte);
  // One alpha for each palette entry in order; entries past the end of the list are opaque. The
  // chunk has to stand after PLTE and before IDAT.
  Chunk(png, "tRNS", alphas);
  Bytes raw;
  for (int y = 0; y < h; ++y) {
    // Each row begins with its filter type; 0 leaves the bytes as they are.
    raw.push_back(0);
    Bytes row(static_cast<size_t>((w * 2 + 7) / 8), 0);
    // Four pixels share a byte, the leftmost in the top two bits: pixel 2 is shifted by 6 - 2 * 2
    // = 2.
    for (int x = 0; x < w; ++x) row[x / 4] |= static_cast<uint8_t>(indices[static_cast<size_t>(y) * w + x] << (6 - 2 * (x % 4)));
    raw.insert(raw.end(), row.begin(), row.end());
  }
  // compress() needs room for the worst case and then sets zlen to the length really written, to
  // which the buffer is cut.
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(zlen);
  compress(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()));
  z.resize(zlen);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

TEST(IconDepths, EveryDepthGivesThePixelsItStores) {
  // Rows of 3 pixels, 2 rows: wide enough to show the row padding, tall
  // enough to show the bottom-up order.
  const std::vector<int> no_mask(6, 0), corners = {1, 0, 0, 0, 0, 1};
  // All 256 entries are present because the 8-bit case leaves colours_used at 0. Index 0 stays
  // black.
  std::vector<uint32_t> palette256(256, 0x000000);
  palette256[1] = 0x808080;
  palette256[2] = 0xFFFFFF;
  palette256[7] = 0xFEDCBA;
  palette256[200] = 0x336699;
  palette256[255] = 0x010203;
  // A masked pixel keeps its colour and loses only its alpha: red under the mask is wanted as
  // 0x00FF0000. Narrow fields widen to the full 8 bits: 0x4210 holds 16 of 31 in each field, which
  // becomes 0x84, and 0x0400 holds 32 of 63 in green, which becomes 0x82.
  const struct {
    const char* name;
    Entry entry;
    std::vector<uint32_t> want;  // 0xAARRGGBB, top row first
  } cases[] = {
      {"1 bit, black and white",
       {3, 2, 1, {0x000000, 0xFFFFFF}, {0, 1, 1, 1, 0, 0}, corners},
       {0x00000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0x00000000}},
      {"1 bit, a palette of two colours",
       {3, 2, 1, {0x123456, 0xABCDEF}, {1, 0, 1, 0, 1, 0}, no_mask},
       {0xFFABCDEF, 0xFF123456, 0xFFABCDEF, 0xFF123456, 0xFFABCDEF, 0xFF123456}},
      {"4 bits, sixteen colours",
       {3, 2, 4,
        {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0xFF0000,
         0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF},
        {9, 10, 12, 15, 7, 0}, corners},
       {0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFC0C0C0, 0x00000000}},
      {"4 bits, fewer colours used",
       {3, 2, 4, {0x102030, 0x405060, 0x708090}, {2, 1, 0, 0, 1, 2}, no_mask, {}, 3},
       {0xFF708090, 0xFF405060, 0xFF102030, 0xFF102030, 0xFF405060, 0xFF708090}},
      {"8 bits",
       {3, 2, 8, palette256, {200, 7, 255, 0, 1, 2}, corners},
       {0x00336699, 0xFFFEDCBA, 0xFF010203, 0xFF000000, 0xFF808080, 0x00FFFFFF}},
      {"16 bits, 5-5-5",
       {3, 2, 16, {}, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x4210, 0x0000}, corners},
       {0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF848484, 0x00000000}},
      {"16 bits, 5-6-5 fields",
       {3, 2, 16, {}, {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0400, 0x0841}, no_mask, {0xF800, 0x07E0, 0x001F}},
       {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF008200, 0xFF080808}},
      {"24 bits",
       {3, 2, 24, {}, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x0A141E}, corners},
       {0x00FF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x000A141E}},
      {"32 bits with alpha: the mask is not used",
       {3, 2, 32, {}, {0x80102030, 0xFF405060, 0x00708090, 0x01A0B0C0, 0xFFFFFFFF, 0x7F000000}, corners},
       {0x80102030, 0xFF405060, 0x00708090, 0x01A0B0C0, 0xFFFFFFFF, 0x7F000000}},
      {"32 bits with no alpha at all take the mask",
       {3, 2, 32, {}, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xFFFFFF, 0x000000}, corners},
       {0x00102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFFFFFFF, 0x00000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels out;
    ASSERT_TRUE(DecodeIconBytes(Ico(Dib(c.entry), c.entry.bits), out));
    EXPECT_EQ(out.width, 3);
    EXPECT_EQ(out.height, 2);
    EXPECT_EQ(out.rgba, c.want);
  }
}

TEST(IconDepths, WideRowsAndBigIconsOfEveryDepth) {
  // 37 pixels a row pads every depth's rows differently; 256 x 256 is the
  // largest size editors write.
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    for (int side : {37, 256}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << side << " wide");
      Entry e{side, side, bits, {}, {}, {}};
      if (bits <= 8) e.palette = std::vector<uint32_t>(1u << bits, 0x000000);
      if (bits <= 8) e.palette.back() = 0x4080C0;
      // The highest index of the palette (1, 15 or 255), white in 5-5-5, or the colour itself. At
      // 24 bits Dib() drops the leading FF; at 32 bits it is the alpha.
      const uint32_t on = bits <= 8 ? (1u << bits) - 1 : bits == 16 ? 0x7FFF : 0xFF4080C0;
      const uint32_t shown = bits == 16 ? 0xFFFFFFFF : 0xFF4080C0;
      std::vector<uint32_t> want;
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          // Both patterns shift from one row to the next, so a wrong stride or row order moves
          // pixels away from where want has them.
          const bool lit = (x + 2 * y) % 3 == 0, hole = (x * 7 + y) % 5 == 0;
          e.values.push_back(lit ? on : 0);
          e.mask.push_back(bits == 32 ? 0 : hole);
          // At 32 bits the lit pixels carry alpha, so the alpha counts for the whole picture and
          // an unlit 0 stays fully transparent. At the other depths it is opaque black.
          const uint32_t colour = lit ? shown : bits == 32 ? 0x00000000 : 0xFF000000;
          want.push_back(bits != 32 && hole ? colour & 0x00FFFFFF : colour);
        }
      Pixels out;
      ASSERT_TRUE(DecodeIconBytes(Ico(Dib(e), bits), out));
      ASSERT_EQ(out.width, side);
      ASSERT_EQ(out.rgba, want);
    }
  }
}

TEST(IconDepths, APngEntryOfAnyColourType) {
  // Index 3 has no alpha of its own and must come out opaque; index 2 has alpha 0 and keeps its
  // blue.
  const Bytes png = PalettePng(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {255, 128, 0},
                               {0, 1, 2, 3, 2, 1});
  Pixels out;
  // The directory says 32 bits although the PNG has 2, so that depth must not decide how a PNG is
  // read.
  ASSERT_TRUE(DecodeIconBytes(Ico(png, 32), out));
  EXPECT_EQ(out.rgba, (std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF, 0x000000FF, 0x8000FF00}));
}

TEST(IconDepths, DamagedEntriesOfEveryDepthAreRefused) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(testing::Message() << bits << " bits");
    Entry e{8, 8, bits, std::vector<uint32_t>(bits <= 8 ? 1u << bits : 0, 0x112233),
            std::vector<uint32_t>(64, 1), std::vector<int>(64, 0)};
    const Bytes good = Ico(Dib(e), bits);
    Pixels out;
    // The undamaged entry has to load first, so that the refusals below can only come from the
    // damage.
    ASSERT_TRUE(DecodeIconBytes(good, out));
    // Cut inside the colour rows (the mask alone may be missing: then all is seen).
    const size_t mask_bytes = 8 * 4;
    // The mask takes 8 rows of 4 bytes; one byte more takes the last byte of the colour rows.
    Bytes cut(good.begin(), good.end() - static_cast<std::ptrdiff_t>(mask_bytes) - 1);
    // The entry's stated size must not reach past the file either.
    cut[6 + 8] = static_cast<uint8_t>(cut.size() - 22);
    // Two bytes are enough, as these entries are far below 64 KB. At 32 bits the image shrinks
    // from 328 to 295 bytes, stored as 27 01.
    cut[6 + 9] = static_cast<uint8_t>((cut.size() - 22) >> 8);
    EXPECT_FALSE(DecodeIconBytes(cut, out));
    // out still held the good picture, 8 wide, so a refusal has to clear it.
    EXPECT_EQ(out.width, 0);
    if (bits <= 8) {
      // A palette longer than the depth allows.
      Bytes more = good;
      // Offset 32 of the DIB header is the colour count. The two bytes make it 257, one more than
      // even 8 bits can index.
      more[22 + 32] = 0x01;
      more[22 + 33] = 0x01;
      EXPECT_FALSE(DecodeIconBytes(more, out));
    }
  }
  // Depths no icon has.
  for (int bits : {0, 2, 7, 48}) {
    Entry e{2, 2, 24, {}, std::vector<uint32_t>(4, 1), std::vector<int>(4, 0)};
    Bytes b = Ico(Dib(e), 24);
    // Offset 14 of the DIB header is the depth. The directory entry keeps saying 24, so the
    // refusal has to come from the DIB's own field.
    b[22 + 14] = static_cast<uint8_t>(bits);
    Pixels out;
    EXPECT_FALSE(DecodeIconBytes(b, out)) << bits;
  }
}

}  // namespace
