// Ogg Vorbis through libvorbisenc, and plain WAV.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/sampledata/audio.h"

namespace sampledata {

namespace {

// libogg owns both buffers and may reuse them on a later stream call, so the page is copied out at
// once, header before body.
void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

void put_tag(std::vector<uint8_t>& out, const char* tag) {
  for (const char* c = tag; *c; ++c) out.push_back(static_cast<uint8_t>(*c));
}

// Lowest byte first, whatever the host's byte order: 44100 (0xAC44) in four bytes becomes 44 AC 00
// 00.
void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// Returns an empty vector when libvorbisenc rejects the settings. Otherwise samples pass through
// analysis blocks and packets into pages.
std::vector<uint8_t> encode_ogg(const std::vector<float>& samples, float quality, uint32_t serial) {
  std::vector<uint8_t> out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, kRate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, static_cast<int>(serial & 0x7fffffff));

  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  // A decoder needs these three headers first and in this order. Flushing them afterwards makes
  // the audio start on a fresh page.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);

  // Empties the encoder after each write. Pageout yields only pages that are full enough, so a
  // remainder stays in the stream until the final flush.
  auto drain = [&]() {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) append_page(out, page);
      }
    }
  };
  const size_t chunk = 4096;
  for (size_t at = 0; at < samples.size(); at += chunk) {
    // The last chunk may be short: 10000 samples go in as 4096, 4096 and 1808.
    size_t n = std::min(chunk, samples.size() - at);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    std::memcpy(buffer[0], samples.data() + at, n * sizeof(float));
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    drain();
  }
  // Writing zero samples marks the end of input; the drain after it collects the tail and the
  // end-of-stream packet.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);

  // Torn down in reverse order of setup, because the block refers to the dsp state and that refers
  // to info.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> encode_wav(const std::vector<float>& samples) {
  std::vector<uint8_t> out;
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  put_tag(out, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36. Three samples give 42.
  put_le(out, 36 + data_bytes, 4);
  put_tag(out, "WAVEfmt ");
  put_le(out, 16, 4);         // fmt chunk size
  put_le(out, 1, 2);          // PCM
  put_le(out, 1, 2);          // mono
  put_le(out, kRate, 4);
  put_le(out, kRate * 2, 4);  // bytes per second
  put_le(out, 2, 2);          // block align
  put_le(out, 16, 2);         // bits per sample
  put_tag(out, "data");
  put_le(out, data_bytes, 4);
  for (float s : samples) {
    // Clamping comes first, since a louder sample would wrap in the 16-bit cast. Full scale is
    // symmetric: -1 becomes -32767.
    long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    put_le(out, static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffffu, 2);
  }
  return out;
}

void normalise(std::vector<float>& samples, float peak) {
  float top = 0.0f;
  for (float s : samples) top = std::max(top, std::fabs(s));
  // An empty or silent buffer stays unchanged, which also avoids dividing by zero. Otherwise quiet
  // input is raised too: top 0.5 with peak 0.8 scales by 1.6.
  if (top <= 0.0f) return;
  for (float& s : samples) s *= peak / top;
}

}  // namespace sampledata
