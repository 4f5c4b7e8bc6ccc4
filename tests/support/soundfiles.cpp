/*
 * Builds sound files in memory and measures how closely played sound matches what it should be.
 * Float samples go through libvorbisenc into Ogg pages, or integer samples go behind a
 * hand-written RIFF header. For the reference, decode_ogg() reads such bytes back through
 * callbacks on a memory reader, resample_whole() brings a link to 44100 Hz, and snr_db() compares
 * the result with the output under test. Failures come back as empty containers, so callers must
 * check for them.
 */
#include "tests/support/soundfiles.h"

#include <samplerate.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace testsounds {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Appends the low n bytes of v, lowest first: 44100 in 4 bytes becomes 44 AC 00 00.
void le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void tag(Bytes& b, const char* t) { b.insert(b.end(), t, t + std::strlen(t)); }

// Borrows the bytes, so they must outlive the reader. pos stays within 0 and the size, which
// read_cb() relies on when it subtracts.
struct Reader {
  const Bytes* bytes;
  size_t pos = 0;
};

// Hands out whole items, as fread does: with 10 bytes left and a size of 4 it copies 8 bytes and
// returns 2. The test for size 0 guards the division.
size_t read_cb(void* ptr, size_t size, size_t nmemb, void* source) {
  auto* r = static_cast<Reader*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(nmemb, (r->bytes->size() - r->pos) / size);
  std::memcpy(ptr, r->bytes->data() + r->pos, n * size);
  r->pos += n * size;
  return n;
}

int seek_cb(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(source);
  const ogg_int64_t base = whence == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                           : whence == SEEK_END ? static_cast<ogg_int64_t>(r->bytes->size())
                                                : 0;
  const ogg_int64_t to = base + offset;
  // The position just past the last byte is allowed, since libvorbisfile seeks to the end to learn
  // the length. A refused seek leaves pos as it was.
  if (to < 0 || to > static_cast<ogg_int64_t>(r->bytes->size())) return -1;
  r->pos = static_cast<size_t>(to);
  return 0;
}

long tell_cb(void* source) { return static_cast<long>(static_cast<Reader*>(source)->pos); }

}  // namespace

std::vector<float> sine(int frames, int rate, double hz, double amp) {
  std::vector<float> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<float>(amp * std::sin(2 * kPi * hz * i / rate));
  return s;
}

// The first channel sets the frame count, so a shorter one after it would be read past its end.
// {1, 2} and {3, 4} give 1, 3, 2, 4.
std::vector<float> interleave(const std::vector<std::vector<float>>& channels) {
  std::vector<float> out;
  if (channels.empty()) return out;
  const size_t frames = channels[0].size();
  out.reserve(frames * channels.size());
  for (size_t i = 0; i < frames; ++i)
    for (const auto& c : channels) out.push_back(c[i]);
  return out;
}

OggPages encode_ogg_pages(const std::vector<float>& interleaved, int channels, int rate, bool page_per_packet,
                          int serial) {
  OggPages pages;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Base quality 0.4. Settings the encoder refuses give empty pages, and only vi needs clearing at
  // this point.
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return pages;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_page og;
  ogg_packet op;
  // Copies the page out, because og points into the stream's own memory, which later calls reuse.
  auto page = [&]() {
    Bytes b(og.header, og.header + og.header_len);
    b.insert(b.end(), og.body, og.body + og.body_len);
    return b;
  };
  ogg_packet h1, h2, h3;
  vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
  ogg_stream_packetin(&os, &h1);
  ogg_stream_packetin(&os, &h2);
  ogg_stream_packetin(&os, &h3);
  // Flushing closes the header pages even when not full, so the first audio packet starts on a
  // fresh page, as Vorbis requires.
  while (ogg_stream_flush(&os, &og)) {
    const Bytes b = page();
    pages.head.insert(pages.head.end(), b.begin(), b.end());
  }
  // Takes each block the encoder has ready through analysis and bitrate management into packets,
  // then pages. It runs after every write, so finished audio does not pile up in the encoder.
  auto drain = [&]() {
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Flush forces a page out after each packet; pageout waits until enough data has gathered
        // for a normal page.
        if (page_per_packet) {
          while (ogg_stream_flush(&os, &og)) pages.audio.push_back(page());
        } else {
          while (ogg_stream_pageout(&os, &og)) pages.audio.push_back(page());
        }
      }
    }
  };
  const size_t frames = interleaved.size() / channels;
  for (size_t at = 0; at < frames; at += 1024) {
    // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
    const int n = static_cast<int>(std::min<size_t>(1024, frames - at));
    float** buf = vorbis_analysis_buffer(&vd, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) buf[c][i] = interleaved[(at + i) * channels + c];
    vorbis_analysis_wrote(&vd, n);
    drain();
  }
  // Writing 0 samples marks the end of the stream. Without it the encoder would hold back the
  // tail, and the last packet would lack its end flag.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og)) pages.audio.push_back(page());
  // Torn down in reverse order of set-up, as the block refers to vd and vd refers to vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return pages;
}

Bytes encode_ogg(const std::vector<float>& interleaved, int channels, int rate, int serial) {
  const OggPages pages = encode_ogg_pages(interleaved, channels, rate, false, serial);
  Bytes out = pages.head;
  for (const Bytes& p : pages.audio) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes wav16(const std::vector<int16_t>& samples, int channels, int rate, int64_t data_len) {
  const uint32_t len = static_cast<uint32_t>(samples.size() * 2);
  // Changes the sizes in the header but not the samples written: 100 samples with data_len 1000
  // state 1000 bytes, yet 200 follow.
  const uint32_t stated = data_len < 0 ? len : static_cast<uint32_t>(data_len);
  Bytes b;
  tag(b, "RIFF");
  // 36 counts what stands between this field and the samples: 4 for WAVE, 24 for the fmt chunk and
  // 8 for the data chunk's header.
  le(b, 36 + stated, 4);
  tag(b, "WAVEfmt ");
  le(b, 16, 4);
  le(b, 1, 2);
  le(b, static_cast<uint32_t>(channels), 2);
  le(b, static_cast<uint32_t>(rate), 4);
  le(b, static_cast<uint32_t>(rate * channels * 2), 4);
  le(b, static_cast<uint32_t>(channels * 2), 2);
  le(b, 16, 2);
  tag(b, "data");
  le(b, stated, 4);
  for (int16_t s : samples) le(b, static_cast<uint16_t>(s), 2);
  return b;
}

Bytes wav(int format_tag, int channels, int rate, int bits, const Bytes& data) {
  // Bytes of one frame over all channels: 2 channels of 24 bits make 6.
  const int block = channels * bits / 8;
  Bytes b;
  tag(b, "RIFF");
  le(b, 36 + static_cast<uint32_t>(data.size()), 4);
  tag(b, "WAVEfmt ");
  le(b, 16, 4);
  le(b, static_cast<uint32_t>(format_tag), 2);
  le(b, static_cast<uint32_t>(channels), 2);
  le(b, static_cast<uint32_t>(rate), 4);
  le(b, static_cast<uint32_t>(rate) * static_cast<uint32_t>(block), 4);
  le(b, static_cast<uint32_t>(block), 2);
  le(b, static_cast<uint32_t>(bits), 2);
  tag(b, "data");
  le(b, static_cast<uint32_t>(data.size()), 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

std::vector<Link> decode_ogg(const Bytes& file) {
  std::vector<Link> links;
  Reader reader{&file};
  // No close callback, as the reader is a local that owns nothing.
  const ov_callbacks callbacks = {read_cb, seek_cb, nullptr, tell_cb};
  OggVorbis_File vf;
  if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) return links;
  // After opening a chained file libvorbisfile stands at its last link.
  if (ov_raw_seek(&vf, 0) != 0) {
    ov_clear(&vf);
    return links;
  }
  int last = -1;
  for (;;) {
    float** pcm = nullptr;
    int link = 0;
    const long n = ov_read_float(&vf, &pcm, 1024, &link);
    // A hole is a gap in the data and decoding goes on after it. Any other error ends the loop
    // like the end of file, keeping what was decoded so far.
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    const vorbis_info* info = ov_info(&vf, link);
    if (link != last) {
      links.push_back({static_cast<int>(info->rate), {}});
      last = link;
    }
    for (long i = 0; i < n; ++i) {
      links.back().stereo.push_back(pcm[0][i]);
      // Mono repeats channel 0 on the right; channels beyond the second are dropped.
      links.back().stereo.push_back(pcm[info->channels > 1 ? 1 : 0][i]);
    }
  }
  ov_clear(&vf);
  return links;
}

std::vector<float> resample_whole(const std::vector<float>& stereo, int rate) {
  if (rate == 44100) return stereo;
  const long frames = static_cast<long>(stereo.size() / 2);
  const double ratio = 44100.0 / rate;
  // The exact length asked for: 1000 frames at 48000 Hz give 918.75, rounded to 919. The 64 extra
  // frames are room for the converter to write more than that.
  const long want = std::lround(frames * ratio);
  std::vector<float> out(2 * static_cast<size_t>(want + 64));
  SRC_DATA d{};
  d.data_in = stereo.data();
  d.input_frames = frames;
  d.data_out = out.data();
  d.output_frames = want + 64;
  d.src_ratio = ratio;
  if (src_simple(&d, SRC_SINC_BEST_QUALITY, 2) != 0) return {};
  // First cuts off any surplus, then pads with silence, so the result has want frames whichever
  // way the converter was off.
  out.resize(2 * static_cast<size_t>(std::min(want, d.output_frames_gen)));
  out.resize(2 * static_cast<size_t>(want), 0.0f);
  return out;
}

namespace {

// Walks the frames of want: samples missing from got count as 0 and surplus ones are ignored. An
// error a tenth of the signal's size gives 20 dB.
template <class Sample>
double snr(const std::vector<float>& want, const std::vector<Sample>& got, int side, double gain, double scale) {
  double signal = 0, noise = 0;
  const size_t frames = want.size() / 2;
  for (size_t i = 0; i < frames; ++i) {
    // Clipped before scaling, since output at full scale cannot go higher: 0.8 at gain 1.5 is
    // expected as 1.0, not 1.2.
    const double w = std::clamp(want[2 * i + side] * gain, -1.0, 1.0) * scale;
    const double g = 2 * i + side < got.size() ? static_cast<double>(got[2 * i + side]) : 0.0;
    signal += w * w;
    noise += (g - w) * (g - w);
  }
  // Stands for an exact match and avoids dividing by zero; an empty want ends here too.
  if (noise == 0) return 200.0;
  return 10 * std::log10(signal / noise);
}

}  // namespace

double snr_db(const std::vector<float>& want, const Pcm& got, int side, double gain) {
  return snr(want, got, side, gain, 32768.0);
}

double snr_db(const std::vector<float>& want, const std::vector<float>& got, int side, double gain) {
  return snr(want, got, side, gain, 1.0);
}

}  // namespace testsounds
