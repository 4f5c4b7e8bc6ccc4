// A small mixer of our own: sounds are stereo float at the mixer rate, or Ogg
// bytes decoded in the callback for long tracks; channels are mixed in the
// device callback (or by MixAudio in manual mode). All channel state is
// guarded by the device lock, since the callback runs on SDL's audio thread.
#include "platform/audio.h"

#include <SDL.h>
#include <samplerate.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/file.h"
#include "platform/video.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOLVARO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVARO_LEAK_CHECKED 1
#endif
#endif
#ifdef TOLVARO_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 2 * static_cast<int>(sizeof(float));
constexpr int kChunk = 1024;              // frames mixed per pass
constexpr double kStreamSeconds = 10.0;   // longer Ogg tracks stream
constexpr int kMaxEffectVoices = 32;
// Rates of real recordings; far lower ones only blow a few bytes up into
// minutes at the mixer rate.
constexpr int kMinRate = 4000, kMaxRate = 192000;
// A sound decoded whole may give at most a minute at the mixer rate (21 MB
// of stereo float), far above any effect (Ogg files over 10 s stream). A
// damaged file that decodes on past that is refused.
constexpr int64_t kMaxDecodedFrames = int64_t{60} * kRate;
// Loaded samples are finite and within this, so the resampler's sums are too.
constexpr float kMaxSample = 1000.0f;

enum class ChannelState { Idle, Cued, Playing, Paused, Stopped, Finished };

// ---------------------------------------------------------------------------
// Ogg Vorbis from memory, converted to stereo float at the mixer rate.

struct MemReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
};

size_t MemRead(void* ptr, size_t size, size_t nmemb, void* source) {
  auto* r = static_cast<MemReader*>(source);
  if (size == 0) return 0;
  size_t left = r->size - r->pos;
  size_t n = std::min(nmemb, left / size);
  if (n) std::memcpy(ptr, r->data + r->pos, n * size);
  r->pos += n * size;
  return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<MemReader*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(r->pos);
  else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(r->size);
  else if (whence != SEEK_SET) return -1;
  ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(r->size)) return -1;
  r->pos = static_cast<size_t>(to);
  return 0;
}

long MemTell(void* source) { return static_cast<long>(static_cast<MemReader*>(source)->pos); }

const ov_callbacks kMemCallbacks = {MemRead, MemSeek, nullptr, MemTell};

std::atomic<int> g_open_decoders{0};

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// NaN and infinities (garbled float files) become silence; the rest is
// bounded. Every decoded sample passes here before it is converted.
float Sample(float v) {
  if (!std::isfinite(v)) return 0.0f;
  return std::clamp(v, -kMaxSample, kMaxSample);
}

// Stereo float at a file's rate to the mixer's, continuous however the input
// arrives: one resampler state runs over the whole sound, so a sound fed a
// packet at a time gives what it gives resampled in one piece. The output
// is cut (or, by a frame or so, filled) to the length the input implies, and
// starts with the input's first frame: no shift. At the mixer rate the
// samples pass unchanged.
class Resampler {
 public:
  Resampler() = default;
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;
  ~Resampler() {
    if (state_) src_delete(state_);
  }

  // Starts over at rate, forgetting what was held.
  bool Open(int rate) {
    if (rate < kMinRate || rate > kMaxRate) return false;
    rate_ = rate;
    finished_ = false;
    in_frames_ = out_frames_ = limit_ = 0;
    in_.clear();
    in_pos_ = 0;
    if (rate == kRate) return true;
    if (state_) return src_reset(state_) == 0;
    int error = 0;
    state_ = src_new(kConverter, 2, &error);
    return state_ != nullptr;
  }

  int Rate() const { return rate_; }

  void Put(const float* in, int frames) {
    if (frames <= 0 || finished_) return;
    if (in_pos_ > 0 && in_pos_ * 2 >= in_.size()) {  // keep the queue short
      in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(in_pos_));
      in_pos_ = 0;
    }
    in_.insert(in_.end(), in, in + 2 * static_cast<size_t>(frames));
    in_frames_ += frames;
  }

  // No more input: what is held back comes out, up to the input's length.
  void Finish() {
    if (finished_) return;
    finished_ = true;
    limit_ = std::max(OutFrames(in_frames_, rate_), out_frames_);
  }

  // True once everything the input implies has come out.
  bool Done() const { return finished_ && out_frames_ >= limit_; }

  // Up to frames stereo frames; fewer when more input is needed or all is out.
  int Get(float* out, int frames) {
    if (finished_) frames = static_cast<int>(std::min<int64_t>(frames, limit_ - out_frames_));
    int done = 0;
    if (rate_ == kRate) {
      done = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(frames, 0)), Pending()));
      std::copy_n(in_.data() + in_pos_, 2 * static_cast<size_t>(done), out);
      in_pos_ += 2 * static_cast<size_t>(done);
    } else {
      while (done < frames) {
        static const float kNothing[2] = {0.0f, 0.0f};
        SRC_DATA d{};
        d.data_in = Pending() ? in_.data() + in_pos_ : kNothing;
        d.input_frames = static_cast<long>(Pending());
        d.data_out = out + 2 * done;
        d.output_frames = frames - done;
        d.src_ratio = static_cast<double>(kRate) / rate_;
        d.end_of_input = finished_ ? 1 : 0;
        if (src_process(state_, &d) != 0) break;
        in_pos_ += 2 * static_cast<size_t>(d.input_frames_used);
        done += static_cast<int>(d.output_frames_gen);
        if (d.input_frames_used == 0 && d.output_frames_gen == 0) break;
      }
      // The filter's tail may fall a frame short of the implied length.
      if (finished_ && done < frames && Pending() == 0) {
        std::fill(out + 2 * done, out + 2 * frames, 0.0f);
        done = frames;
      }
    }
    out_frames_ += done;
    return done;
  }

  // Frames at the mixer rate that in frames at rate give.
  // Saturates far beyond any bound, for the lengths damaged files state.
  static int64_t OutFrames(int64_t in, int rate) {
    const double out = static_cast<double>(in) * kRate / rate;
    return out < 1e15 ? static_cast<int64_t>(std::llround(out)) : int64_t{1000000000000000};
  }

 private:
  // libsamplerate's middle quality: 97 dB, flat to 90 % of the band; a
  // stream costs the mixer about half a percent of a core.
  static constexpr int kConverter = SRC_SINC_MEDIUM_QUALITY;

  size_t Pending() const { return (in_.size() - in_pos_) / 2; }

  SRC_STATE* state_ = nullptr;
  int rate_ = kRate;
  bool finished_ = false;
  int64_t in_frames_ = 0, out_frames_ = 0, limit_ = 0;
  std::vector<float> in_;  // stereo input not yet taken by the resampler
  size_t in_pos_ = 0;
};

// Where the pages of an Ogg file end. Pages are found as libogg finds them
// (capture pattern and checksum), and bytes that are no page are skipped;
// but more of them in a row than two pages of the largest size can hold end
// the search: from there the file is damaged or carries a foreign tail, and
// nothing after it is read or decoded, however long it is.
class OggPageEnd {
 public:
  OggPageEnd() { ogg_sync_init(&sync_); }
  ~OggPageEnd() { ogg_sync_clear(&sync_); }
  OggPageEnd(const OggPageEnd&) = delete;
  OggPageEnd& operator=(const OggPageEnd&) = delete;

  // The next bytes of the file; false once the search has ended.
  bool Take(const uint8_t* data, size_t n) {
    char* buf = ogg_sync_buffer(&sync_, static_cast<long>(n));
    if (!buf) return false;
    std::memcpy(buf, data, n);
    ogg_sync_wrote(&sync_, static_cast<long>(n));
    ogg_page page;
    for (long r; (r = ogg_sync_pageseek(&sync_, &page)) != 0;) {
      if (r > 0) {
        at_ += static_cast<size_t>(r);
        end_ = at_;
        junk_ = 0;
      } else {
        at_ += static_cast<size_t>(-r);
        junk_ += static_cast<size_t>(-r);
        if (junk_ > kMostJunk) return false;
      }
    }
    return true;
  }

  // One past the last whole page found.
  size_t End() const { return end_; }

 private:
  static constexpr size_t kMostJunk = 2 * 65307;

  ogg_sync_state sync_;
  size_t at_ = 0, end_ = 0, junk_ = 0;
};

std::atomic<int64_t> g_ogg_bytes_read{0};

class OggDecoder {
 public:
  OggDecoder() = default;
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;
  ~OggDecoder() {
    if (open_) {
      ov_clear(&vf_);
      --g_open_decoders;
    }
  }

  bool Open(Bytes bytes) {
    bytes_ = std::move(bytes);
    reader_.data = bytes_->data();
    reader_.size = bytes_->size();
    reader_.pos = 0;
    if (!OpenFile()) return false;  // a failed open leaves nothing open
    open_ = true;
    ++g_open_decoders;
    // Every link of a chained file plays at its own rate.
    const long links = ov_streams(&vf_);
    if (links < 1) return false;
    for (long i = 0; i < links; ++i) {
      vorbis_info* info = ov_info(&vf_, static_cast<int>(i));
      if (!info || info->channels < 1 || info->rate < kMinRate || info->rate > kMaxRate) return false;
      const ogg_int64_t total = ov_pcm_total(&vf_, static_cast<int>(i));
      if (total < 0) {
        seconds_ = -1;
      } else {
        if (seconds_ >= 0) seconds_ += static_cast<double>(total) / info->rate;
        stated_ += Resampler::OutFrames(total, static_cast<int>(info->rate));
      }
    }
    // libvorbisfile 1.3.7 leaves a chained file at its last link after
    // opening it: back to the start, or the links before would be skipped.
    if (links > 1 && ov_raw_seek(&vf_, 0) != 0) return false;
    interleaved_.resize(2 * kReadFrames);
    return rs_.Open(static_cast<int>(ov_info(&vf_, 0)->rate));
  }

  // Seconds of audio in the file, or -1 when unknown.
  double Seconds() const { return seconds_; }
  // The length the file states, at the mixer rate.
  int64_t StatedFrames() const { return stated_; }

  // Fills up to frames stereo frames; fewer means the sound has ended.
  int Read(float* out, int frames, bool loop) {
    int done = 0;
    while (done < frames) {
      done += rs_.Get(out + 2 * done, frames - done);
      if (done == frames) break;
      if (rs_.Done()) {
        // The next link changes the rate: its first packet waits in interleaved_.
        if (next_rate_ == 0 || !rs_.Open(next_rate_)) break;
        next_rate_ = 0;
        rs_.Put(interleaved_.data(), held_);
        continue;
      }
      if (ended_ || !Feed(loop)) {
        ended_ = true;
        rs_.Finish();
      }
    }
    return done;
  }

 private:
  static constexpr int kReadFrames = 1024;

  bool OpenFile() {
#ifdef TOLVARO_LEAK_CHECKED
    // libvorbisfile 1.3.7 itself leaks some of what it allocates when an
    // open fails on a damaged file; the leak checker overlooks what this
    // one call allocates. An open that succeeds hands all of it to vf_,
    // which ov_clear frees: OpenOggDecoders counts the decoders not cleared,
    // and what reading allocates is still checked.
    __lsan::ScopedDisabler not_ours;
#endif
    return ov_open_callbacks(&reader_, &vf_, nullptr, 0, kMemCallbacks) == 0;
  }

  // Decodes one packet's worth into the resampler; false at the end.
  bool Feed(bool loop) {
    float** pcm = nullptr;
    int link = 0;
    long n = ov_read_float(&vf_, &pcm, kReadFrames, &link);
    if (n > 0) {
      errors_ = 0;
      vorbis_info* info = ov_info(&vf_, link);
      if (!info || info->channels < 1 || info->rate < kMinRate || info->rate > kMaxRate) return false;
      const int channels = info->channels;
      produced_ += n;
      for (long i = 0; i < n; ++i) {
        float l, r;
        if (channels == 1) {
          l = r = pcm[0][i];
        } else if (channels == 2) {
          l = pcm[0][i];
          r = pcm[1][i];
        } else {
          float sum = 0;
          for (int c = 0; c < channels; ++c) sum += pcm[c][i];
          l = r = sum / channels;
        }
        interleaved_[2 * i] = Sample(l);
        interleaved_[2 * i + 1] = Sample(r);
      }
      if (info->rate != rs_.Rate()) {
        // A link at another rate: what the last one holds comes out first.
        next_rate_ = static_cast<int>(info->rate);
        held_ = static_cast<int>(n);
        rs_.Finish();
      } else {
        rs_.Put(interleaved_.data(), static_cast<int>(n));
      }
      return true;
    }
    if (n == OV_HOLE) return ++errors_ < 64;
    if (n == 0 && loop && produced_ > 0) {
      produced_ = 0;
      return ov_pcm_seek(&vf_, 0) == 0;
    }
    return false;
  }

  Bytes bytes_;
  MemReader reader_;
  OggVorbis_File vf_{};
  bool open_ = false;
  Resampler rs_;
  double seconds_ = 0;
  int64_t stated_ = 0;
  bool ended_ = false;
  int next_rate_ = 0;  // the rate the resampler takes once drained
  int held_ = 0;       // frames of the next link waiting in interleaved_
  int errors_ = 0;
  long produced_ = 0;  // frames since the last start, so an empty loop cannot spin
  std::vector<float> interleaved_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Sounds and channels

struct PlatformSound {
  bool loop = false;
  std::vector<float> pcm;  // stereo frames at the mixer rate, when decoded whole
  Bytes ogg;               // the file, when streamed
  int frames = 0;          // length at the mixer rate
};

struct PlatformChannel {
  ChannelState state = ChannelState::Idle;
  TSound sound;
  size_t pos = 0;  // next frame of a decoded sound
  float volume = 1.0f;
  float pan = 0.0f;
  bool effect = false;  // started by PlaySound: counts against the voice limit
  std::unique_ptr<OggDecoder> stream;
};

namespace {

SDL_AudioDeviceID g_device = 0;
bool g_inited_subsystem = false;
bool g_manual = false;
std::vector<TChannel> g_active;  // channels the mixer may touch

// The device lock when a device is open; without one only the main thread mixes.
class MixLock {
 public:
  MixLock() : dev_(g_device) {
    if (dev_) SDL_LockAudioDevice(dev_);
  }
  ~MixLock() {
    if (dev_) SDL_UnlockAudioDevice(dev_);
  }
  MixLock(const MixLock&) = delete;
  MixLock& operator=(const MixLock&) = delete;

 private:
  SDL_AudioDeviceID dev_;
};

// Whether channels advance at all: a device, or the tests mixing by hand.
bool Live() { return g_device != 0 || g_manual; }

bool Active(ChannelState s) {
  return s == ChannelState::Cued || s == ChannelState::Playing || s == ChannelState::Paused;
}

// Moves out the channels the mixer no longer needs; their decoders and
// sounds are released by the caller after the lock is gone. A cued or
// paused channel nobody else holds can never be resumed, so it goes too.
void PruneLocked(std::vector<TChannel>& dead) {
  auto keep = [](const TChannel& ch) {
    if (ch->state == ChannelState::Playing) return true;
    return Active(ch->state) && ch.use_count() > 1;
  };
  auto it = std::stable_partition(g_active.begin(), g_active.end(), keep);
  for (auto i = it; i != g_active.end(); ++i) dead.push_back(std::move(*i));
  g_active.erase(it, g_active.end());
}

void Release(std::vector<TChannel>& dead) {
  for (auto& ch : dead) {
    if (Active(ch->state)) ch->state = ChannelState::Stopped;
    ch->stream.reset();
    ch->sound.reset();
  }
  dead.clear();
}

void StopAll() {
  std::vector<TChannel> dead;
  {
    MixLock lock;
    for (auto& ch : g_active) {
      if (Active(ch->state)) ch->state = ChannelState::Stopped;
    }
    dead.swap(g_active);
  }
  Release(dead);
}

int EffectVoicesLocked() {
  int n = 0;
  for (auto& ch : g_active) {
    if (ch->effect && (ch->state == ChannelState::Playing || ch->state == ChannelState::Paused)) ++n;
  }
  return n;
}

// Balance pan: the far side fades out linearly, the near side stays at the
// channel volume, so a centred sound plays at its own level on both sides.
void Gains(const PlatformChannel& ch, float& gl, float& gr) {
  gl = ch.volume * (ch.pan > 0 ? 1.0f - ch.pan : 1.0f);
  gr = ch.volume * (ch.pan < 0 ? 1.0f + ch.pan : 1.0f);
}

// Adds every playing channel into out (frames <= kChunk stereo frames).
void MixChunkLocked(float* out, int frames) {
  float scratch[2 * kChunk];
  for (auto& ch : g_active) {
    if (ch->state != ChannelState::Playing || !ch->sound) continue;
    float gl, gr;
    Gains(*ch, gl, gr);
    const PlatformSound& s = *ch->sound;
    if (ch->stream) {
      int got = ch->stream->Read(scratch, frames, s.loop);
      for (int i = 0; i < got; ++i) {
        out[2 * i] += scratch[2 * i] * gl;
        out[2 * i + 1] += scratch[2 * i + 1] * gr;
      }
      if (got < frames) ch->state = ChannelState::Finished;
      continue;
    }
    size_t total = s.pcm.size() / 2;
    int done = 0;
    while (done < frames) {
      if (ch->pos >= total) {
        if (s.loop && total > 0) {
          ch->pos = 0;
        } else {
          ch->state = ChannelState::Finished;
          break;
        }
      }
      int n = static_cast<int>(std::min<size_t>(total - ch->pos, frames - done));
      const float* src = s.pcm.data() + 2 * ch->pos;
      float* dst = out + 2 * done;
      for (int i = 0; i < n; ++i) {
        dst[2 * i] += src[2 * i] * gl;
        dst[2 * i + 1] += src[2 * i + 1] * gr;
      }
      ch->pos += n;
      done += n;
    }
    // A one-shot that ended exactly on the chunk's last frame is done now.
    if (!s.loop && ch->pos >= total) ch->state = ChannelState::Finished;
  }
}

void MixLocked(float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  for (int at = 0; at < frames; at += kChunk) {
    MixChunkLocked(out + 2 * at, std::min(kChunk, frames - at));
  }
}

// The mix clipped to full scale; NaN, which a plain clamp lets through, is silence.
float Clip(float v) {
  if (std::isnan(v)) return 0.0f;
  return std::clamp(v, -1.0f, 1.0f);
}

void SDLCALL AudioCallback(void*, Uint8* stream, int len) {
  // SDL holds the device lock around this call.
  auto* out = reinterpret_cast<float*>(stream);
  int frames = len / kFrameBytes;
  MixLocked(out, frames);
  for (int i = 0; i < 2 * frames; ++i) out[i] = Clip(out[i]);
}

bool StartsWith(const std::vector<uint8_t>& b, const char* magic) {
  return b.size() >= 4 && std::memcmp(b.data(), magic, 4) == 0;
}

// Converts a whole buffer of any SDL format to stereo float at the mixer
// rate, a piece at a time, so that only the result is held whole. SDL
// changes the format and the channels only (sample by sample, so the
// pieces join exactly); the resampler changes the rate.
bool ConvertAll(SDL_AudioFormat format, int channels, int rate, const uint8_t* data, int bytes,
                std::vector<float>& out) {
  if (channels < 1 || channels > 8) return false;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_F32SYS, 2, rate) < 0) return false;
  Resampler rs;
  if (!rs.Open(rate)) return false;
  const int frame_bytes = SDL_AUDIO_BITSIZE(format) / 8 * channels;
  if (frame_bytes <= 0) return false;
  out.clear();
  out.reserve(2 * static_cast<size_t>(Resampler::OutFrames(bytes / frame_bytes, rate)) + 2);
  auto drain = [&] {
    float piece[2 * kChunk];
    for (int n; (n = rs.Get(piece, kChunk)) > 0;) out.insert(out.end(), piece, piece + 2 * n);
  };
  const int piece_frames = 16384;
  std::vector<uint8_t> buf(static_cast<size_t>(piece_frames) * frame_bytes * std::max(1, cvt.len_mult));
  for (int at = 0; at + frame_bytes <= bytes; at += piece_frames * frame_bytes) {
    const int len = std::min(piece_frames * frame_bytes, (bytes - at) / frame_bytes * frame_bytes);
    std::memcpy(buf.data(), data + at, static_cast<size_t>(len));
    cvt.buf = buf.data();
    cvt.len = len;
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
    const int converted = cvt.needed ? cvt.len_cvt : len;
    rs.Put(reinterpret_cast<const float*>(buf.data()), converted / kFrameBytes);
    drain();
  }
  rs.Finish();
  drain();
  return true;
}

// Float samples of a WAV made finite and bounded in place; false for a
// float layout we do not read.
bool SanitizeFloats(SDL_AudioFormat format, Uint8* data, Uint32 len) {
  if (!SDL_AUDIO_ISFLOAT(format)) return true;
  if (format != AUDIO_F32SYS) return false;
  for (Uint32 at = 0; at + sizeof(float) <= len; at += sizeof(float)) {
    float v;
    std::memcpy(&v, data + at, sizeof v);
    v = Sample(v);
    std::memcpy(data + at, &v, sizeof v);
  }
  return true;
}

// SDL allocates each chunk it reads at the length the chunk states, before
// reading it: a few bytes stating 4 GB would get 4 GB. A chunk can hold no
// more than the bytes left in the file, so that is what it is made to state.
void ClampWavChunks(std::vector<uint8_t>& b) {
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t len = static_cast<uint32_t>(b[at + 4]) | (static_cast<uint32_t>(b[at + 5]) << 8) |
                   (static_cast<uint32_t>(b[at + 6]) << 16) | (static_cast<uint32_t>(b[at + 7]) << 24);
    const size_t left = b.size() - at - 8;
    if (len > left) {
      len = static_cast<uint32_t>(left);
      for (int i = 0; i < 4; ++i) b[at + 4 + i] = static_cast<uint8_t>(len >> (8 * i));
    }
    at += 8 + static_cast<size_t>(len) + (len & 1);
  }
}

TSound LoadWav(std::vector<uint8_t>& bytes) {
  ClampWavChunks(bytes);
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &buf, &len)) return nullptr;
  auto sound = std::make_shared<PlatformSound>();
  const int frame_bytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  // The length at the mixer rate is known before converting: a file over
  // the bound is refused without making it.
  bool ok = len > 0 && len <= static_cast<Uint32>(INT32_MAX) && frame_bytes > 0 && spec.freq >= kMinRate &&
            spec.freq <= kMaxRate &&
            Resampler::OutFrames(len / frame_bytes, spec.freq) <= kMaxDecodedFrames &&
            SanitizeFloats(spec.format, buf, len) &&
            ConvertAll(spec.format, spec.channels, spec.freq, buf, static_cast<int>(len), sound->pcm);
  SDL_FreeWAV(buf);
  if (!ok || sound->pcm.empty()) return nullptr;
  sound->frames = static_cast<int>(sound->pcm.size() / 2);
  return sound;
}

TSound LoadOgg(std::vector<uint8_t>&& file, bool loop) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(file));
  OggDecoder dec;
  if (!dec.Open(bytes)) return nullptr;
  auto sound = std::make_shared<PlatformSound>();
  const int64_t stated = dec.StatedFrames();
  // Looping tracks are music, started by a screen within its frame: they
  // stream whatever their length, so loading one costs no decoding beyond
  // its first samples; a track that gives none is refused.
  if (loop || dec.Seconds() > kStreamSeconds) {
    float first[2];
    if (dec.Read(first, 1, false) != 1) return nullptr;
    sound->ogg = bytes;
    sound->frames = static_cast<int>(std::min<int64_t>(stated, INT32_MAX));
    return sound;
  }
  // The stated length is at most ten seconds here, but a damaged file may
  // decode far past it: room for what it states, then no further than the bound.
  std::vector<float>& pcm = sound->pcm;
  pcm.reserve(2 * static_cast<size_t>(std::min<int64_t>(stated + kChunk, kMaxDecodedFrames)));
  float buf[2 * kChunk];
  for (;;) {
    int got = dec.Read(buf, kChunk, false);
    const int64_t frames = static_cast<int64_t>(pcm.size() / 2) + got;
    if (frames > kMaxDecodedFrames) return nullptr;
    if (2 * static_cast<size_t>(frames) > pcm.capacity())  // doubling, but never past the bound
      pcm.reserve(2 * static_cast<size_t>(std::min<int64_t>(2 * frames, kMaxDecodedFrames)));
    pcm.insert(pcm.end(), buf, buf + 2 * got);
    if (got < kChunk) break;
  }
  if (pcm.empty()) return nullptr;
  sound->frames = static_cast<int>(pcm.size() / 2);
  return sound;
}

// An Ogg file's bytes up to the end of its pages (see OggPageEnd), read a
// piece at a time: a long damaged tail is never read. Anything else whole,
// through the file layer. False when the file cannot be read.
bool ReadSoundFile(const Text& path, std::vector<uint8_t>& out) {
  const std::filesystem::path file = ResolvePath(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  constexpr size_t kPiece = 65536;
  out.clear();
  OggPageEnd pages;
  bool ogg = false;
  for (;;) {
    const size_t at = out.size();
    out.resize(at + kPiece);
    in.read(reinterpret_cast<char*>(out.data() + at), static_cast<std::streamsize>(kPiece));
    const size_t got = static_cast<size_t>(std::max<std::streamsize>(0, in.gcount()));
    out.resize(at + got);
    if (at == 0) {
      ogg = StartsWith(out, "OggS");
      if (!ogg) return ReadFileBytes(path, out);
    }
    g_ogg_bytes_read += static_cast<int64_t>(got);
    if (got == 0 || !pages.Take(out.data() + at, got) || got < kPiece) break;
  }
  out.resize(std::min(out.size(), pages.End()));
  out.shrink_to_fit();
  return true;
}

// Puts sound on channel (a new one when none is given), playing or cued.
TChannel Start(const TSound& sound, const TChannel& channel, bool play) {
  TChannel ch = channel ? channel : std::make_shared<PlatformChannel>();
  bool live = Live();
  std::unique_ptr<OggDecoder> dec;
  if (sound && live && sound->ogg) {
    dec = std::make_unique<OggDecoder>();
    if (!dec->Open(sound->ogg)) dec.reset();
  }
  std::vector<TChannel> dead;
  std::unique_ptr<OggDecoder> old;
  TSound old_sound;
  {
    MixLock lock;
    old = std::move(ch->stream);
    old_sound = std::move(ch->sound);
    ch->state = ChannelState::Stopped;
    ch->pos = 0;
    ch->effect = play;
    bool ready = sound && live && (!sound->ogg || dec);
    if (ready && !(play && EffectVoicesLocked() >= kMaxEffectVoices)) {
      ch->sound = sound;
      ch->stream = std::move(dec);
      ch->state = play ? ChannelState::Playing : ChannelState::Cued;
      if (std::find(g_active.begin(), g_active.end(), ch) == g_active.end()) g_active.push_back(ch);
    }
    PruneLocked(dead);
  }
  Release(dead);
  return ch;
}

// Applies a state change under the lock, then drops what the mixer no longer needs.
template <class F>
void Change(const TChannel& channel, F f) {
  if (!channel) return;
  std::vector<TChannel> dead;
  {
    MixLock lock;
    f(*channel);
    PruneLocked(dead);
  }
  Release(dead);
}

}  // namespace

void OpenAudio() {
  if (g_device) return;
  PlatformSetHints();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    g_inited_subsystem = true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = AudioCallback;
  // No changes allowed: SDL converts to whatever the hardware wants.
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    if (g_inited_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_inited_subsystem = false;
    return;
  }
  g_device = dev;
  SDL_PauseAudioDevice(g_device, g_manual ? 1 : 0);
}

void CloseAudio() {
  StopAll();
  if (g_device) {
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
  }
  if (g_inited_subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_inited_subsystem = false;
  }
}

int AudioAvailable() { return g_device != 0 ? 1 : 0; }

int AudioRate() { return kRate; }

TSound LoadSound(const Text& path, int flags) {
  std::vector<uint8_t> bytes;
  if (!ReadSoundFile(path, bytes) || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  TSound sound;
  if (StartsWith(bytes, "OggS")) sound = LoadOgg(std::move(bytes), (flags & 1) != 0);
  else if (StartsWith(bytes, "RIFF")) sound = LoadWav(bytes);
  if (sound) sound->loop = (flags & 1) != 0;
  return sound;
}

int SoundFrames(const TSound& sound) { return sound ? sound->frames : 0; }

int SoundStreamed(const TSound& sound) { return sound && sound->ogg ? 1 : 0; }

TChannel AllocChannel() { return std::make_shared<PlatformChannel>(); }

TChannel PlaySound(const TSound& sound, const TChannel& channel) { return Start(sound, channel, true); }

TChannel CueSound(const TSound& sound, const TChannel& channel) { return Start(sound, channel, false); }

void StopChannel(const TChannel& channel) {
  Change(channel, [](PlatformChannel& ch) {
    if (ch.state != ChannelState::Finished) ch.state = ChannelState::Stopped;
  });
}

void PauseChannel(const TChannel& channel) {
  Change(channel, [](PlatformChannel& ch) {
    if (ch.state == ChannelState::Playing) ch.state = ChannelState::Paused;
  });
}

void ResumeChannel(const TChannel& channel) {
  if (!Live()) return;
  Change(channel, [](PlatformChannel& ch) {
    if (ch.state == ChannelState::Cued || ch.state == ChannelState::Paused) ch.state = ChannelState::Playing;
  });
}

int ChannelPlaying(const TChannel& channel) {
  if (!channel || !Live()) return 0;
  MixLock lock;
  return channel->state == ChannelState::Playing ? 1 : 0;
}

void SetChannelVolume(const TChannel& channel, float volume) {
  if (!channel) return;
  if (!(volume > 0.0f)) volume = 0.0f;  // also NaN
  if (volume > 1.0f) volume = 1.0f;
  MixLock lock;
  channel->volume = volume;
}

void SetChannelPan(const TChannel& channel, float pan) {
  if (!channel) return;
  if (std::isnan(pan)) pan = 0.0f;
  pan = std::clamp(pan, -1.0f, 1.0f);
  MixLock lock;
  channel->pan = pan;
}

float ChannelVolume(const TChannel& channel) {
  if (!channel) return 0.0f;
  MixLock lock;
  return channel->volume;
}

float ChannelPan(const TChannel& channel) {
  if (!channel) return 0.0f;
  MixLock lock;
  return channel->pan;
}

void SetManualMix(bool manual) {
  g_manual = manual;
  if (g_device) SDL_PauseAudioDevice(g_device, manual ? 1 : 0);
  else if (!manual) StopAll();  // nothing would ever advance them again
}

void MixAudio(int16_t* out, int frames) {
  if (!out || frames <= 0) return;
  float buf[2 * kChunk];
  MixLock lock;
  for (int at = 0; at < frames; at += kChunk) {
    int n = std::min(kChunk, frames - at);
    MixLocked(buf, n);
    for (int i = 0; i < 2 * n; ++i) {
      float v = std::round(Clip(buf[i]) * 32768.0f);
      out[2 * at + i] = static_cast<int16_t>(std::min(v, 32767.0f));
    }
  }
}

int OpenOggDecoders() { return g_open_decoders; }

int64_t OggBytesRead() { return g_ogg_bytes_read; }

int ActiveVoices() {
  if (!Live()) return 0;
  MixLock lock;
  int n = 0;
  for (auto& ch : g_active) {
    if (ch->state == ChannelState::Playing) ++n;
  }
  return n;
}
