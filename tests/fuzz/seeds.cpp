// tolvaro-fuzz-seeds FOLDER: the seed corpus of every fuzz target, made from
// the sample data: FOLDER/<target>/ holds the files that reader opens in a
// real run, plus JPEG and DIB forms of sample pictures (the sample data has
// none) and save files written by the game's own writers.
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "frame/settings.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/icon.h"
#include "platform/system.h"
#include "services/profiles.h"
#include "tests/support/soundfiles.h"
#include "tools/sampledata/picture.h"
#include "tools/sampledata/sampledata.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

fs::path g_out;
int g_count = 0;

void seed(const std::string& target, const std::string& name, const Bytes& bytes) {
  const fs::path dir = g_out / target;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ++g_count;
}

Bytes read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A flat name for a file below the data folder.
std::string flat(const fs::path& rel) {
  std::string s = rel.generic_string();
  std::replace(s.begin(), s.end(), '/', '_');
  return s;
}

// The JPEG forms of a picture: colour, grey, or four inks (CMYK with
// inverted inks behind an Adobe marker, as editors write them, or YCCK).
enum class Form { kRgb, kGrey, kCmyk, kYcck };

Bytes jpeg(const Pixels& px, Form form, bool progressive) {
  const bool inks = form == Form::kCmyk || form == Form::kYcck;
  const int components = form == Form::kGrey ? 1 : inks ? 4 : 3;
  std::vector<uint8_t> samples(px.rgba.size() * components);
  for (size_t p = 0; p < px.rgba.size(); ++p) {
    const uint8_t r = px.rgba[p] >> 16, g = px.rgba[p] >> 8, b = px.rgba[p];
    uint8_t* out = &samples[p * components];
    if (form == Form::kGrey) {
      out[0] = static_cast<uint8_t>((r * 30 + g * 59 + b * 11) / 100);
    } else if (inks) {
      // Black ink for what all three lack; stored inverted, 255 no ink.
      const int k = 255 - std::max({r, g, b});
      out[0] = static_cast<uint8_t>(r + k);
      out[1] = static_cast<uint8_t>(g + k);
      out[2] = static_cast<uint8_t>(b + k);
      out[3] = static_cast<uint8_t>(255 - k);
    } else {
      out[0] = r;
      out[1] = g;
      out[2] = b;
    }
  }
  const int space = form == Form::kGrey ? JCS_GRAYSCALE : inks ? JCS_CMYK : JCS_RGB;
  return sampledata::encode_jpeg_samples(px.width, px.height, components, space, samples,
                                         [&](jpeg_compress_struct& c) {
                                           if (form == Form::kYcck) jpeg_set_colorspace(&c, JCS_YCCK);
                                           jpeg_set_quality(&c, 80, TRUE);
                                           if (progressive) jpeg_simple_progression(&c);
                                         });
}

void le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An ICO holding the picture as a bottom-up DIB with its AND mask: 32 or 24
// bits, 16 bits of 5-5-5, or 1, 4 or 8 bits through a palette of greys.
Bytes dib_icon(const Pixels& px, int bits) {
  const int w = px.width, h = px.height;
  const int stride = (w * bits + 31) / 32 * 4, mask_stride = (w + 31) / 32 * 4;
  Bytes dib;
  le(dib, 40, 4);
  le(dib, w, 4);
  le(dib, 2 * h, 4);
  le(dib, 1, 2);
  le(dib, bits, 2);
  for (int i = 0; i < 6; ++i) le(dib, 0, 4);
  if (bits <= 8) {
    const int n = 1 << bits;
    for (int i = 0; i < n; ++i) le(dib, (i * 255 / (n - 1)) * 0x010101u, 4);
  }
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(static_cast<size_t>(stride), 0);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px.rgba[static_cast<size_t>(y) * w + x];
      const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      uint8_t* q = row.data() + static_cast<size_t>(x) * bits / 8;
      if (bits <= 8) {
        const uint32_t index = ((r + g + b) / 3) >> (8 - bits);
        q[0] = static_cast<uint8_t>(q[0] | (index << (8 - bits - (x * bits) % 8)));
      } else if (bits == 16) {
        const uint32_t v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        q[0] = static_cast<uint8_t>(v);
        q[1] = static_cast<uint8_t>(v >> 8);
      } else {
        q[0] = static_cast<uint8_t>(b);
        q[1] = static_cast<uint8_t>(g);
        q[2] = static_cast<uint8_t>(r);
        if (bits == 32) q[3] = static_cast<uint8_t>(p >> 24);
      }
    }
    dib.insert(dib.end(), row.begin(), row.end());
  }
  for (int y = h - 1; y >= 0; --y) {
    Bytes row(mask_stride, 0);
    for (int x = 0; x < w; ++x)
      if ((px.rgba[static_cast<size_t>(y) * w + x] >> 24) < 128) row[x / 8] |= 0x80 >> (x % 8);
    dib.insert(dib.end(), row.begin(), row.end());
  }
  Bytes ico = {0, 0, 1, 0, 1, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(h), 0, 0, 1, 0};
  le(ico, bits, 2);
  le(ico, static_cast<uint32_t>(dib.size()), 4);
  le(ico, 22, 4);
  ico.insert(ico.end(), dib.begin(), dib.end());
  return ico;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tolvaro-fuzz-seeds FOLDER\n");
    return 2;
  }
  g_out = fs::absolute(argv[1]);  // save paths do not start from the working folder
  std::error_code ec;
  fs::remove_all(g_out, ec);
  const fs::path work = g_out / "sample";
  if (!write_sample_data(work)) return 1;

  // The data folder, by reader.
  const fs::path data = work / "data";
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  int pictures = 0;
  for (const fs::path& f : files) {
    const std::string ext = f.extension().string();
    const std::string name = flat(fs::relative(f, data));
    const Bytes bytes = read(f);
    if (ext == ".png") {
      seed("picture", name, bytes);
      // A few in JPEG form, baseline and progressive, colour and grey.
      Pixels px;
      if (pictures++ % 12 == 0 && DecodePictureBytes(bytes, px)) {
        seed("picture", name + ".jpg", jpeg(px, Form::kRgb, false));
        seed("picture", name + ".progressive.jpg", jpeg(px, Form::kRgb, true));
        seed("picture", name + ".grey.jpg", jpeg(px, Form::kGrey, true));
        seed("picture", name + ".cmyk.jpg", jpeg(px, Form::kCmyk, false));
        seed("picture", name + ".ycck.jpg", jpeg(px, Form::kYcck, true));
      }
    } else if (ext == ".ogg" || ext == ".wav") {
      seed("sound", name, bytes);
    } else if (ext == ".lvl") {
      seed("levels", name, bytes);
    } else if (ext == ".txt") {
      seed(f.filename() == "splashconfig.txt" ? "splash" : "texts", name, bytes);
      Bytes lines = {0x00};  // no reads named: lines only
      lines.insert(lines.end(), bytes.begin(), bytes.end());
      seed("stream", name, lines);
    }
  }

  // Sounds at other rates: a stereo 48 kHz tone, a chained file whose links
  // change rate and channels, a 16 kHz WAV.
  namespace ts = testsounds;
  const Bytes stereo48 = ts::encode_ogg(ts::interleave({ts::sine(24000, 48000, 440, 0.4), ts::sine(24000, 48000, 660, 0.4)}), 2, 48000, 1);
  seed("sound", "stereo48k.ogg", stereo48);
  Bytes chained = ts::encode_ogg(ts::sine(8000, 16000, 330, 0.4), 1, 16000, 2);
  chained.insert(chained.end(), stereo48.begin(), stereo48.end());
  seed("sound", "chained.ogg", chained);
  std::vector<int16_t> pcm;
  for (float v : ts::sine(8000, 16000, 550, 0.4)) pcm.push_back(static_cast<int16_t>(v * 32767));
  seed("sound", "tone16k.wav", ts::wav16(pcm, 1, 16000));

  // The window icon, and its picture as DIB icons.
  const Bytes icon = read(work / "icon32.ico");
  seed("icon", "icon32.ico", icon);
  Pixels px;
  if (DecodeIconBytes(icon, px)) {
    for (int bits : {32, 24, 16, 8, 4, 1}) seed("icon", "icon32-dib" + std::to_string(bits) + ".ico", dib_icon(px, bits));
  }

  // Save files as the game writes them.
  const fs::path save = work / "save";
  fs::create_directories(save);
  Settings.user_path = FromUtf8(save.string()) + PathSeparator();
  savesettings(1);
  seed("settings", "default.txt", read(save / "settings.txt"));
  Settings.current_player = 3;
  Settings.music_volume = 120;
  savesettings(0);
  seed("settings", "player3.txt", read(save / "settings.txt"));
  const std::string three = "0\r\n2\r\n350\r\n";
  seed("settings", "three_lines.txt", Bytes(three.begin(), three.end()));

  clearplayer(1);
  saveplayer(1);
  seed("profiles", "new.ppp", read(save / "players1.ppp"));
  PlayerProfile.name[1] = U"ANNA";
  PlayerProfile.highest_level[1] = 12;
  PlayerProfile.current_level[1] = 11;
  PlayerProfile.score[1] = 48210;
  for (int i = 1; i <= 11; i++) {
    PlayerProfile.level_stars[1][i] = 1 + i % 6;
    PlayerProfile.level_unlock[1][i] = 201;
  }
  for (int i = 1; i <= PROFILE_TILES; i++) PlayerProfile.tile_angle[1][i] = (i * 90) % 360;
  saveplayer(1);
  seed("profiles", "anna.ppp", read(save / "players1.ppp"));

  loadbesttimes(9999);  // a first run writes them empty
  seed("besttimes", "empty.ppp", read(save / "besttimes.ppp"));
  BestTimes.time[1] = 3125;
  BestTimes.name[1] = U"ANNA";
  BestTimes.time[7] = 99;
  BestTimes.name[7] = U"BO";
  savebesttimes();
  seed("besttimes", "two.ppp", read(save / "besttimes.ppp"));

  // Reads of lines and integers, on the save files (the first byte picks
  // the reads; see stream_fuzz.cpp).
  for (const char* f : {"settings.txt", "players1.ppp", "besttimes.ppp"}) {
    Bytes b = {0x04, 0x00, 0x01, 0x02, 0x83};
    const Bytes file = read(save / f);
    b.insert(b.end(), file.begin(), file.end());
    seed("stream", f, b);
  }

  fs::remove_all(work, ec);
  std::printf("%d seeds written to %s\n", g_count, g_out.string().c_str());
  return 0;
}
