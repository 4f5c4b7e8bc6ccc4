// The generated data folder read back with the libraries the game uses
// (every sound decodes, the font sheets have their exact cell grids, the
// text tables have their markers and texts, the level files are whole) and
// with the game's own start-up loaders, which must find every file they ask
// for without printing a failure line.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/body.h"
#include "frame/records.h"
#include "frame/screens.h"
#include "frontend/loading.h"
#include "frontend/logo.h"
#include "frontend/splash.h"
#include "gameplay/match3/pictures.h"
#include "platform/audio.h"
#include "platform/file.h"
#include "platform/image.h"
#include "services/button.h"
#include "services/effects.h"
#include "services/fonts.h"
#include "services/images.h"
#include "services/sound.h"
#include "services/texts.h"
#include "tests/support/harness.h"
#include "tools/sampledata/glyphs.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file byte for byte; binary mode keeps CR LF pairs and zero bytes as they stand.
// A file that cannot be opened gives an empty vector instead of an error, so callers check the
// size before they index into the result.
std::vector<uint8_t> file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A decoded picture as 8-bit RGBA, row by row without padding. alpha() does no range check. In a
// sheet 28 wide, pixel (3, 2) has its alpha at (2 * 28 + 3) * 4 + 3 = 239.
struct Rgba {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> px;
  bool loaded = false;
  bool has_alpha_channel = false;
  uint8_t alpha(unsigned x, unsigned y) const { return px[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

// Uses libpng's two-step simplified reader and has it convert whatever the file holds to RGBA.
// loaded is set last, so a failure in either step leaves it false with width and height still 0;
// callers assert it before they touch a pixel.
Rgba read_png(const fs::path& file) {
  Rgba out;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, file.string().c_str())) return out;
  // The file's own format has to be read before the next line overwrites it; after that every
  // picture would seem to have an alpha channel.
  out.has_alpha_channel = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  img.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on img.format, so the buffer is sized only after the switch to RGBA: a
  // 32 x 32 picture needs 4096 bytes.
  out.px.resize(PNG_IMAGE_SIZE(img));
  // A row stride of 0 asks for tightly packed rows, which is the layout alpha() counts on.
  if (!png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr)) return out;
  out.width = img.width;
  out.height = img.height;
  out.loaded = true;
  return out;
}

// pcm holds signed 16-bit samples, interleaved if there is more than one channel. ok is true only
// when the stream was read to its end; rate and channels may be filled in even when it is false.
struct Decoded {
  bool ok = false;
  long rate = 0;
  int channels = 0;
  std::vector<int16_t> pcm;
};

// Decodes the complete stream into memory by calling ov_read until it reports the end. Once the
// file is open, both ways out go through ov_clear, which also closes it.
Decoded decode_ogg(const fs::path& file) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(file.string().c_str(), &vf) != 0) return d;
  vorbis_info* info = ov_info(&vf, -1);
  d.rate = info->rate;
  d.channels = info->channels;
  char buf[8192];
  int section = 0;
  for (;;) {
    // The arguments after the size ask for little-endian, two-byte, signed samples. The return
    // value is a count of bytes, often fewer than the buffer holds, so only the first n bytes are
    // used.
    long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    // A negative count is a gap or damage in the stream. Players may skip over it, but here it
    // fails the file: ok stays false although pcm keeps what was read so far.
    if (n < 0) {
      ov_clear(&vf);
      return d;
    }
    if (n == 0) break;
    // Joins two bytes to a sample, low byte first: 0x34, 0x12 gives 0x1234. The casts to uint8_t
    // matter because char may be signed; a low byte of 0x80 would otherwise extend its sign over
    // the high byte.
    for (long i = 0; i + 1 < n; i += 2)
      d.pcm.push_back(static_cast<int16_t>(static_cast<uint8_t>(buf[i]) | (static_cast<uint8_t>(buf[i + 1]) << 8)));
  }
  ov_clear(&vf);
  d.ok = true;
  return d;
}

// The effect files by id; 30 and 41 have none, 7 and 28 share one.
const char* const kSoundIds[71] = {
    "", "selectPU.ogg", "stonecrack.ogg", "mark1.ogg", "mark2.ogg", "turnup.ogg", "turndown.ogg", "bell1.ogg",
    "shootkaro.ogg", "hint.ogg", "failure.ogg", "gamebutt1.ogg", "mo.ogg", "click.ogg", "bomb.ogg", "liane.ogg",
    "pucollect.ogg", "colorer.ogg", "flash.ogg", "match.ogg", "puready.ogg", "mapstar.ogg", "pucollect2.ogg",
    "contact.ogg", "alarm.ogg", "explosion.ogg", "logoappear.ogg", "lose.ogg", "bell1.ogg", "puhit.ogg", "",
    "buildcrystal.ogg", "levelselection.ogg", "buildsuperstone.ogg", "pustart.ogg", "stone2.ogg", "butt.ogg",
    "karocrash.ogg", "lettercontact.ogg", "lightning2.ogg", "moss2.ogg", "", "scratch.ogg", "logogem.ogg",
    "startimeout.ogg", "ballburn.ogg", "templedoor.ogg", "artifactunlock.ogg", "ball1.ogg", "ball2.ogg",
    "select.ogg", "match3.ogg", "match4.ogg", "match5.ogg", "match6.ogg", "match7.ogg", "match8.ogg",
    "superstoneexplosion.ogg", "lightning.ogg", "winstar1.ogg", "winstar2.ogg", "winstar3.ogg", "winstar4.ogg",
    "winstar5.ogg", "winstrike.ogg", "templedoorfinished.ogg", "balleat.ogg", "ballappear.ogg", "mapliane.ogg",
    "granite1.ogg", "granite2.ogg",
};

// Only builds a path and creates nothing. The process id keeps cases that ctest runs at the same
// time out of each other's files; the callers remove what they put there.
fs::path temp_folder(const std::string& tag) {
  return fs::temp_directory_path() / ("tolvaro-sampledata-" + tag + "-" + std::to_string(getpid()));
}

// The cases read the copy the harness writes once per build of this binary
// (ctest runs each case in a process of its own); the determinism case
// writes a fresh one beside it.
class SampleData : public ::testing::Test {
 protected:
  // An empty path stands for a failed write. It is turned into a failure in SetUp, once for each
  // case.
  static void SetUpTestSuite() { folder_ = harness::shared_sample_data(); }
  // A fatal failure in SetUp keeps the test body from running, so data() is not used with an empty
  // folder_, where it would mean a folder "data" under the working directory.
  void SetUp() override { ASSERT_FALSE(folder_.empty()) << "the sample data could not be written"; }

  // icon32.ico lies beside this folder, not in it, so the cases that need the icon go through
  // folder_ itself.
  static fs::path data() { return folder_ / "data"; }

  static fs::path folder_;
};

fs::path SampleData::folder_;

// Decodes each file named in the table once and keeps its samples under the file name, which lets
// the end of the case compare all the tones with each other.
TEST_F(SampleData, EverySoundEffectOfTheTableDecodesAsAShortDistinctTone) {
  std::map<std::string, std::vector<int16_t>> seen;
  for (int id = 1; id <= 70; ++id) {
    std::string name = kSoundIds[id];
    if (name.empty() || seen.count(name)) continue;
    SCOPED_TRACE(name);
    Decoded d = decode_ogg(data() / "sound" / name);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, 44100);
    EXPECT_EQ(d.channels, 1);
    // With one channel the sample count divided by the rate is the length: 22050 samples are the
    // longest allowed half second.
    const double seconds = static_cast<double>(d.pcm.size()) / 44100.0;
    EXPECT_GE(seconds, 0.1);
    EXPECT_LE(seconds, 0.5);
    int16_t peak = 0;
    for (int16_t s : d.pcm) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_GT(peak, 8000) << "audible";
    seen[name] = d.pcm;
  }
  // 70 ids less the two without a file and the one name that occurs twice make 67 files.
  EXPECT_EQ(seen.size(), 67u);
  // Equal sample vectors collapse into one entry of the set, so it comes out smaller than the map
  // as soon as two files hold the same sound.
  std::set<std::vector<int16_t>> distinct;
  for (const auto& entry : seen) distinct.insert(entry.second);
  EXPECT_EQ(distinct.size(), seen.size()) << "two effects sound the same";
}

TEST_F(SampleData, MusicTracksDecodeAndJoinAtTheLoop) {
  for (const char* name : {"title.ogg", "ocean.ogg", "game1.ogg", "game2.ogg", "game3.ogg", "rain.ogg"}) {
    SCOPED_TRACE(name);
    Decoded d = decode_ogg(data() / "music" / name);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, 44100);
    const double seconds = static_cast<double>(d.pcm.size()) / 44100.0;
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 10.0);
    // The step from the last sample back to the first is no bigger than
    // the steps inside the track, so the loop does not click.
    int biggest_step = 0;
    // The samples are promoted to int before the subtraction, so even a jump from -32768 to 32767
    // does not overflow. With steps of up to 900 inside the track, a last sample of 300 followed
    // by a first of -400 passes, since that jump is 700.
    for (size_t i = 1; i < d.pcm.size(); ++i) biggest_step = std::max(biggest_step, std::abs(d.pcm[i] - d.pcm[i - 1]));
    EXPECT_LE(std::abs(d.pcm.front() - d.pcm.back()), biggest_step);
  }
}

// Checks the fields at the fixed offsets of the plain 44-byte header, so a file with an extra
// chunk before the samples fails even if it is a valid wave.
TEST_F(SampleData, WinFanfareIsA16BitPcmWave) {
  std::vector<uint8_t> wav = file_bytes(data() / "music" / "win.wav");
  // Must be fatal: the offsets below reach up to byte 43.
  ASSERT_GE(wav.size(), 44u);
  // Reads n bytes as a little-endian number: 44 AC 00 00 in hex gives 0xAC44, which is 44100.
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint32_t>(wav[at + i]) << (8 * i);
    return v;
  };
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size leaves out the first eight bytes, the tag and the size field itself.
  EXPECT_EQ(le(4, 4), wav.size() - 8);
  // Eight bytes cover two tags at once: the form type and the format chunk that must follow it
  // directly.
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le(20, 2), 1u);      // PCM
  EXPECT_EQ(le(22, 2), 1u);      // mono
  EXPECT_EQ(le(24, 4), 44100u);
  EXPECT_EQ(le(34, 2), 16u);
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  // The sample chunk has to run exactly to the end of the file, so nothing may follow it.
  EXPECT_EQ(le(40, 4), wav.size() - 44);
  // A mono sample takes two bytes, so 88200 bytes are one second.
  EXPECT_GT(le(40, 4), 44100u * 2) << "longer than a second";
  // It has died away at the end, so looping it does not click.
  EXPECT_LE(std::abs(static_cast<int16_t>(le(wav.size() - 2, 2))), 200);
}

// One font sheet and what its grid should hold. Cells are counted from 0, row by row from the top
// left.
struct SheetCase {
  const char* file;
  unsigned cell_w, cell_h, per_row, cells;
  // For the big sheets this includes 110 and 111: the 110 listed cells fill 8 rows of 14 only up
  // to cell 109, and the last two places stay empty.
  std::set<unsigned> blank_cells;  // positions without a character, spaces, cells past the list
  unsigned h_cell;                 // the cell of the letter H
  // The row inside the cell at which the glyph is hung, counted from the cell's top.
  unsigned handle_y;
  bool handle_on_baseline;         // else the handle sits in the middle of the capitals
};

TEST_F(SampleData, FontSheetsHaveTheirCellGridsWithOneGlyphInEachCell) {
  const SheetCase cases[] = {
      {"font2.png", 92, 166, 14, 110, {55, 92, 110, 111}, 7, 145, true},
      {"efffont2.png", 92, 166, 14, 110, {55, 92, 110, 111}, 7, 100, false},
      {"font_ME_28_white.png", 28, 36, 10, 260, {93, 143, 144, 169, 258, 259}, 7, 20, false},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.file);
    Rgba sheet = read_png(data() / "texts" / c.file);
    ASSERT_TRUE(sheet.loaded);
    EXPECT_TRUE(sheet.has_alpha_channel);
    // Rounds up to whole rows: (110 + 13) / 14 is 8 and (260 + 9) / 10 is 26.
    const unsigned rows = (c.cells + c.per_row - 1) / c.per_row;
    ASSERT_EQ(sheet.width, c.cell_w * c.per_row);
    ASSERT_EQ(sheet.height, c.cell_h * rows);
    // Goes over the places past the end of the list too, so stray ink there is caught.
    for (unsigned cell = 0; cell < c.per_row * rows; ++cell) {
      // Top-left corner of the cell. Cell 55 of a sheet with 14 to a row is column 13 of row 3, at
      // (13 * 92, 3 * 166) = (1196, 498).
      const unsigned x0 = (cell % c.per_row) * c.cell_w, y0 = (cell / c.per_row) * c.cell_h;
      bool ink = false, ink_on_edge = false;
      for (unsigned y = 0; y < c.cell_h; ++y)
        for (unsigned x = 0; x < c.cell_w; ++x)
          if (sheet.alpha(x0 + x, y0 + y) > 0) {
            ink = true;
            if (x == 0 || y == 0 || x == c.cell_w - 1 || y == c.cell_h - 1) ink_on_edge = true;
          }
      // Works both ways: a listed blank must have no ink, and every other cell must have some. Any
      // alpha above 0 counts, so faint edges and shadows are ink as well.
      EXPECT_EQ(ink, c.blank_cells.count(cell) == 0) << "cell " << cell;
      EXPECT_FALSE(ink_on_edge) << "cell " << cell << " would bleed into its neighbour";
    }
    // Where the handle lands on the letter H: on its foot for font 1, in
    // its middle for fonts 2 and 3.
    const unsigned x0 = (c.h_cell % c.per_row) * c.cell_w, y0 = (c.h_cell / c.per_row) * c.cell_h;
    // Finds the first and last row of the H with more than half opacity; soft edges would shift
    // the measured height. top stays -1 if there is no such pixel, which the assertion below
    // catches.
    int top = -1, bottom = -1;
    for (unsigned y = 0; y < c.cell_h; ++y)
      for (unsigned x = 0; x < c.cell_w; ++x)
        if (sheet.alpha(x0 + x, y0 + y) > 127) {
          if (top < 0) top = static_cast<int>(y);
          bottom = static_cast<int>(y);
        }
    ASSERT_GE(top, 0);
    const int expected = static_cast<int>(c.handle_y);
    // On the baseline the handle is the row just under the foot, so a last row of 144 means 145.
    // In the middle, rows 5 to 35 give 20. The looser tolerance of 2 is for the middle case.
    const int at = c.handle_on_baseline ? bottom + 1 : (top + bottom) / 2;
    EXPECT_NEAR(at, expected, c.handle_on_baseline ? 1 : 2) << "H spans rows " << top << ".." << bottom;
  }
}

// The game lays glyphs out by the width tables built into it; the sheets
// must keep each glyph's ink inside that advance (from its pen point, the
// cell's left edge), or neighbours touch. The big fonts' digits also serve
// the HUD counters, which set them at a fixed pitch: there they must share
// one middle, or a counter reads "00:1 8".
TEST_F(SampleData, GlyphsFitTheirAdvancesAndTheHudDigitsShareOneMiddle) {
  const struct {
    const char* file;
    unsigned cell_w, cell_h, per_row;
    std::span<const GlyphEntry> list;
    int advance_less;  // advance = list width - this
    int overhang;      // what the ink may reach past the advance
  } cases[] = {
      {"font2.png", 92, 166, 14, sampledata::big_glyphs(), 7, 2},
      {"efffont2.png", 92, 166, 14, sampledata::big_glyphs(), 7, 2},
      {"font_ME_28_white.png", 28, 36, 10, sampledata::small_glyphs(), 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Rgba sheet = read_png(data() / "texts" / c.file);
    ASSERT_TRUE(sheet.loaded);
    std::map<int, float> digit_middle;
    // Positions count from 1 and cells from 0, hence the p - 1 below; the messages show the
    // position.
    for (size_t p = 1; p <= c.list.size(); ++p) {
      const GlyphEntry& g = c.list[p - 1];
      // These entries are passed over before the ink is measured, because a cell without ink, such
      // as a space, would fail the assertion on left.
      if (g.code <= ' ' || g.code >= 1500) continue;
      const unsigned cell = static_cast<unsigned>(p - 1);
      const unsigned x0 = (cell % c.per_row) * c.cell_w, y0 = (cell / c.per_row) * c.cell_h;
      int left = -1, right = -1;
      // Scans column by column and leaves a column at its first inked pixel, so left keeps the
      // first such column and right ends at the last.
      for (unsigned x = 0; x < c.cell_w; ++x)
        for (unsigned y = 0; y < c.cell_h; ++y)
          if (sheet.alpha(x0 + x, y0 + y) > 0) {
            if (left < 0) left = static_cast<int>(x);
            right = static_cast<int>(x);
            break;
          }
      ASSERT_GE(left, 0) << "position " << p;
      // A list width of 47 in a big font gives an advance of 40, columns 0 to 39, and with the
      // overhang of 2 the ink may reach column 41.
      const int advance = g.width - c.advance_less;
      EXPECT_LE(right, advance - 1 + c.overhang) << "U+" << std::hex << g.code << std::dec << " reaches column "
                                                 << right << " of an advance of " << advance;
      // Halves are kept: ink in columns 10 to 29 has its middle at 19.5.
      if (g.code >= '0' && g.code <= '9') digit_middle[g.code] = (left + right) * 0.5f;
    }
    // The value 7 doubles as the mark of the big fonts. If their advance_less changes, this test
    // has to change with it, or the digit check is silently left out.
    if (c.advance_less != 7) continue;
    ASSERT_EQ(digit_middle.size(), 10u);
    // Compares each digit with '0'. The '1' may sit up to 5 pixels off, the others 1.5.
    for (const auto& [code, middle] : digit_middle)
      EXPECT_NEAR(middle, digit_middle['0'], code == '1' ? 5.0f : 1.5f) << static_cast<char>(code);
  }
}

// A text table as the game reads it: line n (from 1), markers, columns 14 on.
struct Table {
  // Line n is at index n - 1, without its CR LF.
  std::vector<std::string> lines;
  // Section number to the line of its marker, counted from 1.
  std::map<int, int> marker_line;

  std::string text(int section, int line) const {
    auto m = marker_line.find(section);
    if (m == marker_line.end()) return "";
    size_t n = static_cast<size_t>(m->second + line);
    if (n < 1 || n > lines.size()) return "";
    const std::string& s = lines[n - 1];
    if (s.size() < 14) return "";
    // Drops the first 13 columns, then the blanks and tabs at both ends. If nothing but blanks is
    // left, a is npos and must not be used as a start.
    std::string t = s.substr(13);
    size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
    return a == std::string::npos ? "" : t.substr(a, b - a + 1);
  }
};

// Splits the file into lines, finds the markers and checks the form of both on the way. It uses
// EXPECT throughout because gtest's fatal assertions need a function that returns void; a bad
// table is therefore reported and still returned.
Table read_table(const fs::path& file, int first_section, int last_section, size_t max_lines) {
  Table t;
  std::vector<uint8_t> bytes = file_bytes(file);
  EXPECT_FALSE(bytes.empty()) << file;
  // A line is stored only when its LF arrives, so text after the last LF would be lost; this check
  // makes such a file fail.
  EXPECT_TRUE(bytes.size() >= 2 && bytes[bytes.size() - 2] == '\r' && bytes.back() == '\n') << file;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      EXPECT_TRUE(!line.empty() && line.back() == '\r') << file << " line " << t.lines.size() + 1 << " lacks CR LF";
      if (!line.empty() && line.back() == '\r') line.pop_back();
      t.lines.push_back(line);
      line.clear();
    } else {
      EXPECT_NE(bytes[i], 0) << file;
      line += static_cast<char>(bytes[i]);
    }
  }
  EXPECT_LE(t.lines.size(), max_lines) << file << ": lines past the end are never read";
  for (size_t n = 1; n <= t.lines.size(); ++n) {
    const std::string& s = t.lines[n - 1];
    // A marker is three dashes, a three-digit number and three dashes at the start of a line.
    // "---010---" is section 10, as stoi reads decimal despite the leading zero.
    if (s.size() >= 9 && s.compare(0, 3, "---") == 0 && s.compare(6, 3, "---") == 0) {
      int section = std::stoi(s.substr(3, 3));
      // A repeated marker would replace the first one's line and move all texts of that section.
      EXPECT_EQ(t.marker_line.count(section), 0u) << file << " repeats marker " << section;
      t.marker_line[section] = static_cast<int>(n);
    }
  }
  int previous = 0;
  for (int s = first_section; s <= last_section; ++s) {
    EXPECT_EQ(t.marker_line.count(s), 1u) << file << " lacks marker " << s;
    EXPECT_GT(t.marker_line[s], previous) << file << " marker " << s << " out of order";
    previous = t.marker_line[s];
  }
  return t;
}

std::string upper(std::string s) {
  // toupper is undefined for negative values, and a plain char beyond ASCII may be negative, hence
  // the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// What the two glyph lists can draw (ASCII part; the rest stays unused).
bool big_font_draws(char c) {
  // There are no lower-case letters in this set; texts pass through upper() before they are tested
  // against it.
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::string(" !\"%&/()=?,.-+:*").find(c) != std::string::npos;
}
bool small_font_draws(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::string(" !\"%&/()=?,.-#+;:_'*~<>|{[]}\\$@").find(c) != std::string::npos;
}

// Lines of one section that share a font: {5, {1, 5}, true} means texts 5.1 and 5.5 in a big font.
struct Use {
  int section;
  std::vector<int> lines;
  bool big_font;  // drawn in font 1 or 3
};

// Each listed text must exist and consist only of characters its font can draw. Lower case in the
// file is accepted for both fonts, since the text is put in capitals first.
void expect_texts(const Table& t, const char* table, const std::vector<Use>& uses) {
  for (const Use& u : uses)
    for (int l : u.lines) {
      std::string s = upper(t.text(u.section, l));
      EXPECT_FALSE(s.empty()) << table << " text " << u.section << "." << l;
      for (char c : s)
        EXPECT_TRUE(u.big_font ? big_font_draws(c) : small_font_draws(c))
            << table << " text " << u.section << "." << l << " has '" << c << "', which its font cannot draw";
    }
}

// Both ends are included: range(2, 5) is 2, 3, 4, 5. With b below a it is empty.
std::vector<int> range(int a, int b) {
  std::vector<int> v;
  for (int i = a; i <= b; ++i) v.push_back(i);
  return v;
}

// The lists of sections and lines below are written out by hand. A screen that starts to show
// another line needs an entry here, otherwise a missing text goes unnoticed.
TEST_F(SampleData, TextTablesHoldEverySectionAndLineTheScreensShow) {
  Table menu = read_table(data() / "texts" / "menutexts.txt", 1, 27, 300);
  Table game = read_table(data() / "texts" / "gametexts.txt", 1, 27, 300);
  Table story = read_table(data() / "texts" / "storytexts.txt", 0, 27, 1000);

  EXPECT_EQ(upper(menu.text(10, 1)), "GAME PAUSED");
  EXPECT_EQ(upper(menu.text(10, 2)), "CLICK TO CONTINUE PLAYING.");

  expect_texts(menu, "menu",
               {{1, {1}, true}, {1, range(2, 5), false}, {2, {1}, true}, {2, range(2, 6), false},
                {3, {1}, true}, {3, range(2, 5), false}, {4, {1}, true}, {4, {2, 4, 5, 6, 7, 13}, false},
                {5, {1, 5}, true}, {5, range(2, 4), false}, {6, {1}, true}, {6, range(2, 4), false},
                {7, {1}, true}, {7, {2, 3}, false}, {7, range(6, 15), false}, {8, {2, 3}, true}, {8, {1}, false},
                {10, {1}, true}, {10, {2}, false}, {11, {1}, false}, {12, {1, 2, 3, 5}, false},
                {13, {1, 2}, true}, {13, range(3, 8), false}, {14, {4, 6, 7, 8}, false}, {19, {1}, true},
                {19, {4, 5, 6, 7, 10}, false}, {24, {1}, true}, {24, range(2, 5), false}, {25, {1}, false}});

  std::vector<int> help;
  for (int p = 1; p <= 11; ++p) {
    if (p >= 9) help.push_back(6 * p - 1);
    help.push_back(6 * p);
    if (p != 2 && p != 3) help.push_back(6 * p + 1);
  }
  expect_texts(game, "game",
               {{1, {1, 4, 5, 6}, true}, {1, {7}, false}, {2, {1, 2, 3}, true}, {2, {4, 5}, false},
                {3, {3}, true}, {4, {1}, true}, {4, {2}, false}, {4, range(8, 11), true}, {6, range(1, 3), false},
                {13, {1}, true}, {13, range(2, 4), false}, {13, help, false}, {14, {1}, true},
                {14, range(2, 44), false}});

  // Each chapter's script speaks exactly its lines; the next one is empty.
  const int chapter_lines[9] = {0, 12, 9, 5, 5, 4, 4, 4, 7};
  expect_texts(story, "story", {{0, {1, 3, 4}, false}, {0, {5}, true}});
  for (int n = 1; n <= 8; ++n) {
    expect_texts(story, "story", {{n, range(1, chapter_lines[n]), false}});
    EXPECT_EQ(story.text(n, chapter_lines[n] + 1), "") << "chapter " << n;
  }
}

// A level file is 201 records of two little-endian 32-bit numbers, a stone code and a chain count,
// 1608 bytes with no header.
TEST_F(SampleData, LevelFilesAreWholeBoardsOfKnownStones) {
  // Built once by a lambda called on the spot: -1, 0 to 28, 60 to 68 and 70 to 72. 69 is not a
  // known code.
  const std::set<int> codes = [] {
    std::set<int> s = {-1, 60, 61, 62, 63, 64, 65, 66, 67, 68, 70, 71, 72};
    for (int c = 0; c <= 28; ++c) s.insert(c);
    return s;
  }();
  for (int n = 1; n <= 84; ++n) {
    SCOPED_TRACE(n);
    std::vector<uint8_t> bytes = file_bytes(data() / "levelz" / ("lvla" + std::to_string(n) + ".lvl"));
    ASSERT_EQ(bytes.size(), 201u * 8u);
    auto le = [&](size_t at) {
      // The top byte is made unsigned before the shift by 24, which could overflow an int. Four
      // bytes of FF come out as -1, a value both fields may hold.
      return static_cast<int32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                  (static_cast<uint32_t>(bytes[at + 3]) << 24));
    };
    int colour_stones = 0;
    for (size_t k = 0; k < 201; ++k) {
      // Record 200, the last, starts at byte 1600 and its chain count ends at byte 1607.
      int code = le(8 * k), chains = le(8 * k + 4);
      EXPECT_EQ(codes.count(code), 1u) << "record " << k << " code " << code;
      EXPECT_TRUE(chains >= -1 && chains <= 2) << "record " << k;
      if (code >= 0 && code <= 8) ++colour_stones;
    }
    EXPECT_GE(colour_stones, 10);
  }
}

TEST_F(SampleData, PicturesHaveAlphaAndTheCellsTheirLoadersCut) {
  // A picture to check. cells stays 0 for a plain picture, and the grid check is then left out, so
  // the cell sizes are not used as divisors.
  struct Pic {
    fs::path file;
    unsigned cell_w = 0, cell_h = 0, cells = 0;
  };
  std::vector<Pic> pics = {{data() / "ui" / "cursor.png"}, {data() / "ui" / "popup.png"}};
  for (const char* f : {"arrowright.png", "arrowleft.png", "nav.png", "level1.png", "level2.png"})
    pics.push_back({data() / "map" / f});
  for (const char* f : {"button3.png", "button5.png", "blackbutton1.png", "blackbutton2.png", "blackbutton3.png",
                        "blackbutton4.png", "button10.png", "button11.png", "button6.png", "pause.png"})
    pics.push_back({data() / "ui" / f});
  const fs::path fx = data() / "effects";
  for (int i = 1; i <= 9; ++i)
    for (const char* f : {"glb", "glo", "dirt", "circle", "star"}) pics.push_back({fx / (f + std::to_string(i) + ".png")});
  for (int i = 1; i <= 9; ++i) pics.push_back({fx / ("dirt" + std::to_string(i) + "-2.png")});
  for (int i = 1; i <= 3; ++i) pics.push_back({fx / ("chainpart" + std::to_string(i) + ".png")});
  for (int i = 1; i <= 4; ++i) pics.push_back({fx / ("leaf" + std::to_string(i) + ".png")});
  for (int i = 1; i <= 4; ++i) pics.push_back({fx / ("butterfly" + std::to_string(i) + ".png"), 78, 54, 9});
  for (const char* f : {"cell2.png", "tile.png", "cellmark.png", "item1-1.png", "item1-2.png", "item1-3.png",
                        "item1-4.png", "item1-5.png", "item1-7.png", "item1-10.png", "arrow1.png", "arrow2.png",
                        "arrow3.png", "arrow4.png"})
    pics.push_back({data() / "minigames" / "match3" / f});
  pics.push_back({data() / "ui" / "helptileexpl.png"});
  for (const char* f : {"bombflare.png", "spikes.png", "firebow.png", "glowworm.png", "insect.png", "rain2.png",
                        "glower.png", "lightning.png", "fire.png", "tilepart.png"})
    pics.push_back({fx / f});
  pics.push_back({fx / "explosion.png", 128, 128, 16});
  pics.push_back({fx / "smoke1.png", 100, 100, 8});
  pics.push_back({fx / "roundfire1.png", 100, 100, 20});

  for (const Pic& p : pics) {
    SCOPED_TRACE(p.file.string());
    Rgba img = read_png(p.file);
    ASSERT_TRUE(img.loaded);
    // Without an alpha channel black would turn transparent.
    EXPECT_TRUE(img.has_alpha_channel);
    // Counts pixels of at least half opacity, so a picture that is completely clear or only a
    // faint haze fails.
    size_t visible = 0;
    for (unsigned y = 0; y < img.height; ++y)
      for (unsigned x = 0; x < img.width; ++x) visible += img.alpha(x, y) >= 128;
    EXPECT_GT(visible, 0u);
    if (p.cells > 0) {
      // Whole cells only, since both divisions round down. Sixteen cells of 128 x 128 fit a 512 x
      // 512 sheet, but one pixel less in width leaves room for 12.
      EXPECT_GE((img.width / p.cell_w) * (img.height / p.cell_h), p.cells);
    }
  }

  // The pictures drawn from a handle of their own hang from it.
  Rgba lightning = read_png(fx / "lightning.png"), fire = read_png(fx / "fire.png"), cursor = read_png(data() / "ui" / "cursor.png");
  ASSERT_TRUE(lightning.loaded && fire.loaded && cursor.loaded);
  EXPECT_GT(lightning.alpha(84, 0), 0);
  EXPECT_GT(lightning.height, 300u);
  EXPECT_GT(fire.alpha(18, 72), 0);
  EXPECT_GT(cursor.alpha(1, 1), 0) << "the tip marks the pointer";

  // The match-3 hit mask is solid or clear, with no edge in between, and
  // leaves a gap to the next cell's mask 70 pixels on.
  Rgba mask = read_png(data() / "minigames" / "match3" / "cellmask.png");
  ASSERT_TRUE(mask.loaded);
  EXPECT_EQ(mask.width, 70u);
  size_t solid = 0;
  for (unsigned y = 0; y < mask.height; ++y)
    for (unsigned x = 0; x < mask.width; ++x) {
      const uint8_t a = mask.alpha(x, y);
      EXPECT_TRUE(a == 0 || a == 255) << x << "," << y;
      solid += a == 255;
    }
  // More than 3600 solid pixels, so the clear border cannot eat up the area that reacts.
  EXPECT_GT(solid, 60u * 60u);
  // The OR of the two alphas is 0 only if the first and the last column are both clear in this
  // row.
  for (unsigned y = 0; y < mask.height; ++y) EXPECT_EQ(mask.alpha(0, y) | mask.alpha(69, y), 0) << y;
}

TEST_F(SampleData, IconIsOne32x32PngEntry) {
  std::vector<uint8_t> ico = file_bytes(folder_ / "icon32.ico");
  // A 6-byte header and one 16-byte entry come before the picture, and a PNG signature alone is 8
  // bytes.
  ASSERT_GE(ico.size(), 22u + 8u);
  // Reserved 0, type 1 for an icon, one entry, then that entry's width and height of 32, with the
  // 16-bit fields low byte first.
  const std::vector<uint8_t> header = {0, 0, 1, 0, 1, 0, 32, 32};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), ico.begin()));
  uint32_t size = ico[14] | (ico[15] << 8) | (ico[16] << 16) | (static_cast<uint32_t>(ico[17]) << 24);
  uint32_t offset = ico[18] | (ico[19] << 8) | (ico[20] << 16) | (static_cast<uint32_t>(ico[21]) << 24);
  // The picture has to end exactly where the file does. This must be fatal, because the two
  // numbers choose the bytes written out below.
  ASSERT_EQ(offset + size, ico.size());
  // The += appends to the file name without a separator; / would have made a path inside a folder
  // that does not exist.
  const fs::path png = temp_folder("icon-entry") += ".png";
  {
    // The stream lives in a block of its own so that it is flushed and closed before read_png
    // opens the file.
    std::ofstream out(png, std::ios::binary);
    out.write(reinterpret_cast<const char*>(ico.data() + offset), size);
  }
  Rgba img = read_png(png);
  // Removed before the checks, so a failing one leaves no file behind.
  fs::remove(png);
  ASSERT_TRUE(img.loaded);
  EXPECT_EQ(img.width, 32u);
  EXPECT_EQ(img.height, 32u);
}

// Another process wrote the shared copy; a run here gives the same bytes.
TEST_F(SampleData, ASecondRunWritesTheSameBytes) {
  const fs::path again = temp_folder("b");
  // Process ids are reused, so an earlier run that broke off may have left a folder of this name.
  fs::remove_all(again);
  ASSERT_TRUE(write_sample_data(again));
  // Paths are kept relative to each run's own root; otherwise no two of them would be equal.
  std::set<fs::path> first, second;
  for (const auto& e : fs::recursive_directory_iterator(data()))
    if (e.is_regular_file()) first.insert(fs::relative(e.path(), folder_));
  for (const auto& e : fs::recursive_directory_iterator(again / "data"))
    if (e.is_regular_file()) second.insert(fs::relative(e.path(), again));
  EXPECT_EQ(first, second);
  for (const fs::path& f : first)
    EXPECT_TRUE(file_bytes(folder_ / f) == file_bytes(again / f)) << f;
  // The icon lies outside data, so the walk above does not reach it.
  EXPECT_TRUE(file_bytes(folder_ / "icon32.ico") == file_bytes(again / "icon32.ico"));
  fs::remove_all(again);
}

// ---------------------------------------------------------------------------
// The game's own loaders on the generated folder: a loader that asks for a
// file the generator does not write fails here.

// The sheets are drawn in the generator's glyph order and read in the game's.
TEST(SampleDataGlyphs, SheetsAreDrawnInTheOrderOfTheGamesGlyphLists) {
  const struct {
    const char* list;
    void (*fill)();
    std::span<const GlyphEntry> drawn;
  } cases[] = {
      {"big", fill_big_glyph_list, sampledata::big_glyphs()},
      {"small", fill_small_glyph_list, sampledata::small_glyphs()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // Both fill routines write to the same FontSet list, so each list is compared before the next
    // one is filled.
    c.fill();
    // Fatal, because the loop runs to list_count and uses it to index the generator's list.
    ASSERT_EQ(static_cast<size_t>(FontSet.list_count), c.drawn.size());
    for (int p = 1; p <= FontSet.list_count; ++p) {
      const Text& ch = FontSet.list_chars[p];
      // An entry without a character is expected to have code -1 in the generator's list.
      const int code = ch.empty() ? -1 : static_cast<int>(ch[0]);
      EXPECT_EQ(c.drawn[p - 1].code, code) << "position " << p;
      EXPECT_EQ(c.drawn[p - 1].width, FontSet.list_widths[p]) << "position " << p;
    }
  }
}

// Empties the shared records, runs the loaders with standard output captured, and then looks at
// what they left in the records. The silence and the filled records are both checked, as a picture
// could be missing without a message.
TEST_F(SampleData, TheStartUpLoadersFindEveryFileTheyAskFor) {
  SetProgramFolder(folder_);
  // The records are global. Emptying them first means that whatever is found afterwards was loaded
  // by the calls below.
  UiImages = UiImagesRecord{};
  EffectImages = EffectImagesRecord{};
  for (TImage& sheet : FontSet.fonts) sheet = nullptr;
  ButtonWidgets = ButtonWidgetsRecord{};
  SoundBank = SoundBankRecord{};
  TextTables = TextTablesRecord{};
  const Text tracks[] = {U"/music/title.ogg", U"/music/ocean.ogg", U"/music/game1.ogg", U"/music/game2.ogg",
                         U"/music/game3.ogg", U"/music/rain.ogg",  U"/music/win.wav"};
  std::vector<bool> track_loaded;

  // Has to start before the first loader, since the failure lines go to standard output.
  harness::StdoutCapture capture;
  SetAutoMidHandle(1);
  // Cursor, fonts, text tables, effects, menu pictures and button styles.
  loadmaingraphics();
  initsound();
  for (const Text& track : tracks) {
    playmusic(track);
    // There is one music_sound for all tracks, so the result is noted after each call, before the
    // next track takes its place.
    track_loaded.push_back(static_cast<bool>(SoundBank.music_sound));
  }
  stopmusic();
  EXPECT_EQ(capture.take(), "") << "a loader reported a file it could not load";

  // What a loaded picture should look like: one frame unless stated otherwise, and a cell size of
  // 0 where the size is not checked.
  struct Entry {
    std::string what;
    TImage image;
    int frames = 1;
    int cell_w = 0, cell_h = 0;  // 0: not a strip
  };
  std::vector<Entry> entries = {
      {"cursor", UiImages.cursor},
      {"coll", UiImages.coll},
      {"coll2", UiImages.coll2},
      {"popup", UiImages.popup_background},
      {"line", UiImages.row_line},
      {"optionstrack", UiImages.options_track},
      {"optionstrackfill", UiImages.options_track_fill},
      {"cb", UiImages.check_box},
      {"h", UiImages.tick},
      {"char1", UiImages.portraits[1]},
      {"char2", UiImages.portraits[2]},
      {"puzzlehelptile", UiImages.puzzle_help_tile},
      {"bar", UiImages.select_bar},
      {"font 1", FontSet.fonts[1], 110, 92, 166},
      {"font 2", FontSet.fonts[2], 260, 28, 36},
      {"font 3", FontSet.fonts[3], 110, 92, 166},
      {"bombflare", EffectImages.bomb_flare},
      {"spikes", EffectImages.spikes},
      {"explosion", EffectImages.explosion, 16, 128, 128},
      {"smoke1", EffectImages.smoke, 8, 100, 100},
      {"roundfire1", EffectImages.fire_anim, 20, 100, 100},
      {"firebow", EffectImages.fire_bow},
      {"glowworm", EffectImages.glowworm},
      {"insect", EffectImages.insect},
      {"rain2", EffectImages.rain},
      {"glower", EffectImages.glower},
      {"lightning", EffectImages.lightning},
      {"fire", EffectImages.fire},
      {"tilepart", EffectImages.tile_part},
  };
  for (int i = 1; i <= 9; ++i) {
    const std::string n = std::to_string(i);
    entries.push_back({"glb" + n, EffectImages.glb[i]});
    entries.push_back({"glo" + n, EffectImages.glo[i]});
    entries.push_back({"dirt" + n, EffectImages.dirt[i][1]});
    entries.push_back({"dirt" + n + "-2", EffectImages.dirt[i][2]});
    entries.push_back({"circle" + n, EffectImages.circle[i]});
    entries.push_back({"star" + n, EffectImages.star[i]});
  }
  for (int i = 1; i <= 3; ++i) entries.push_back({"chainpart" + std::to_string(i), EffectImages.chain_part[i]});
  for (int i = 1; i <= 4; ++i) entries.push_back({"leaf" + std::to_string(i), EffectImages.leaf[i]});
  for (int i = 1; i <= 4; ++i)
    entries.push_back({"butterfly" + std::to_string(i), EffectImages.butterfly[i], 9, 78, 54});
  // Style 4 is left out here and checked to be empty further down.
  for (int style = 1; style <= BUTTON_STYLES; ++style)
    if (style != 4) entries.push_back({"button style " + std::to_string(style), ButtonWidgets.style_images[style]});
  // Only the first element spells out std::pair; the braces after it take their type from that
  // one.
  for (const auto& [what, image] : {std::pair{"match-3 cell", Match3Images.cell}, {"tile", Match3Images.tile_mark},
                                    {"cellmask", Match3Images.cell_mask}, {"cellmark", Match3Images.cell_mark_flash},
                                    {"helptileexpl", UiImages.help_tile_expl}})
    entries.push_back({what, image});
  for (int t : {1, 2, 3, 4, 5, 7, 10}) entries.push_back({"item1-" + std::to_string(t), Match3Images.items[1][t]});
  for (int n = 1; n <= 4; ++n) entries.push_back({"arrow" + std::to_string(n), Match3Images.hint_arrows[n]});

  for (const Entry& e : entries) {
    SCOPED_TRACE(e.what);
    // Fatal, so the size and handle queries below are not made on a missing image.
    ASSERT_TRUE(e.image);
    EXPECT_EQ(ImageFrames(e.image), e.frames);
    if (e.cell_w > 0) {
      EXPECT_EQ(ImageWidth(e.image), e.cell_w);
      EXPECT_EQ(ImageHeight(e.image), e.cell_h);
    }
    // Handles set by hand (cursor, probes, slider fill, fonts, lightning,
    // fire) lie on the picture, so it is drawn where its users expect.
    const float hx = ImageHandleX(e.image), hy = ImageHandleY(e.image);
    EXPECT_TRUE(hx >= 0 && hx < ImageWidth(e.image) && hy >= 0 && hy < ImageHeight(e.image))
        << "handle (" << hx << ", " << hy << ") outside " << ImageWidth(e.image) << " x " << ImageHeight(e.image);
  }
  EXPECT_FALSE(ButtonWidgets.style_images[4]) << "style 4 has no picture";

  // Tests both directions: ids 30 and 41 must stay empty and each of the other 68 must hold a
  // sound.
  for (int id = 1; id <= 70; ++id)
    EXPECT_EQ(static_cast<bool>(SoundBank.sounds[id]), id != 30 && id != 41) << "sound " << id;
  for (size_t i = 0; i < std::size(tracks); ++i) EXPECT_TRUE(track_loaded[i]) << ToUtf8(tracks[i]);

  // Every section marker sits within the lines the readers take in.
  for (int s = 1; s <= 27; ++s) {
    EXPECT_GT(TextTables.menu_sections[s], 0) << "menu section " << s;
    EXPECT_GT(TextTables.game_sections[s], 0) << "game section " << s;
  }
  // The story table has a section 0, which the other two do not use, so it is checked in a loop of
  // its own.
  for (int s = 0; s <= 27; ++s) EXPECT_GT(TextTables.story_sections[s], 0) << "story section " << s;
  EXPECT_EQ(ToUtf8(menu_text(10, 1)), "GAME PAUSED");

  // The sound bank and the program folder outlive the case, so they are cleared here. The sounds
  // are let go while the audio is still open.
  SoundBank = SoundBankRecord{};
  CloseAudio();
  SetProgramFolder({});
}

// The whole start-up (window icon included), the splash pages, the loading
// screen and the main menu on the sample data.
TEST(SampleDataStartUp, TheGameStartsAndRunsWithoutAFailureLine) {
  harness::Harness game;
  ASSERT_TRUE(game.start());
  EXPECT_EQ(SplashPages.count, 2);
  for (int p = 1; p <= 2; ++p) {
    EXPECT_TRUE(SplashPages.images[p]) << "splash page " << p;
    EXPECT_EQ(SplashPages.skip[p], 1) << "splash page " << p;
  }
  game.step(100);
  int loading_pictures = 0;
  // The limit of 600 frames turns a start-up that never reaches the menu into a failure of the
  // assertion below instead of an endless run.
  for (int n = 0; n < 600 && ScreenState.screen_id != SCREEN_MENU; ++n) {
    game.step(1);
    // Counts the pictures only on the loading screen's frame 1. The expected total of 12 also
    // relies on this frame being met exactly once: never would give 0, twice 24.
    if (ScreenState.screen_id == SCREEN_LOADING && LoadScreen.frame == 1) {
      for (const TImage& part : LogoImages.letters) loading_pictures += part ? 1 : 0;
      for (const TImage* bar : {&LogoImages.load_bar, &LogoImages.load_fill_end, &LogoImages.load_fill_10,
                                &LogoImages.load_fill_1})
        loading_pictures += *bar ? 1 : 0;
    }
  }
  ASSERT_EQ(ScreenState.screen_id, SCREEN_MENU) << "the splash pages and the loading screen end";
  EXPECT_EQ(loading_pictures, 8 + 4) << "the logo parts and the load bar";
  EXPECT_TRUE(UiImages.welcome_plate);
  game.step(10);
  // Without any output the loop below would check nothing and still pass.
  ASSERT_FALSE(game.output().empty()) << "the save folder line at least";
  // Pictures, sounds and texts report "error ...", the window icon "... not loaded".
  for (const std::string& line : game.output()) {
    EXPECT_EQ(line.find("error"), std::string::npos) << line;
    EXPECT_EQ(line.find("not loaded"), std::string::npos) << line;
  }
}

// Puts an ordinary file where the folder should go, so creating the folder has to fail whatever
// rights the user has. The writer must both return false and print a line with its own prefix.
TEST(SampleDataFailure, AFolderThatCannotBeCreatedGivesFalse) {
  const fs::path blocker = temp_folder("blocked");
  fs::remove_all(blocker);
  { std::ofstream(blocker) << "not a folder"; }
  // Capturing starts only around the one call and is ended by GetCapturedStdout, which has to come
  // before another capture may begin.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(write_sample_data(blocker));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("sampledata: "), std::string::npos) << out;
  fs::remove(blocker);
}

}  // namespace
