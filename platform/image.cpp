#include "platform/image.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "platform/file.h"
#include "platform/graphics.h"
#include "platform/picture.h"
#include "platform/placement.h"

namespace {

// Per thread: start-up loaders run side by side, each switching it as it needs.
thread_local bool g_auto_mid_handle = false;

// Pictures beyond this are refused rather than allocated. 16 M pixels is
// twice a strip of seven full-width 1366 x 768 pages, and already 64 MB and
// a third of a second to load; the file stating it may be a few kilobytes.
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxPixels = 16u * 1024u * 1024u;

// Both the side limit and the pixel limit must hold: 16384 x 1024 is exactly 16777216 pixels and
// passes, 16384 x 1025 is refused although each side is allowed. Zero sides are refused too.
bool SizeOk(uint32_t w, uint32_t h) {
  return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide &&
         static_cast<uint64_t>(w) * h <= kMaxPixels;
}

// Pictures are held as 0xAARRGGBB words. The decoders write those words
// straight into the picture's own pixels, in the byte order of this
// machine, and make black transparent in the same pass when asked.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// Pure black, in a picture without an alpha channel, is the see-through
// colour. Written without a branch, so it runs at the speed of memory.
void MaskBlack(uint32_t* px, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = px[i];
    px[i] = (p & 0x00FFFFFFu) != 0 ? p : 0;
  }
}

// ---- PNG ---------------------------------------------------------------

struct PngJob {
  const uint8_t* data = nullptr;
  size_t size = 0, pos = 0;
  bool mask = false;
  Pixels* out = nullptr;
  std::vector<png_bytep> rows;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  // pos never exceeds size, so the subtraction cannot wrap. png_error does not return; it ends in
  // the longjmp of PngError, and the copy below is not reached.
  if (job->size - job->pos < n) png_error(png, "truncated");
  std::memcpy(out, job->data + job->pos, n);
  job->pos += n;
}

// libpng's own handlers print to stderr; a bad picture is reported by the caller.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// Kept apart from DecodePng so no C++ object of the frame that calls
// setjmp changes between setjmp and a longjmp.
bool RunPng(png_structp png, png_infop info, PngJob* job) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, job, PngRead);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, color = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &color, nullptr, nullptr, nullptr);
  if (!SizeOk(width, height)) return false;
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  const bool has_alpha = (color & PNG_COLOR_MASK_ALPHA) != 0 || trns;

  if (depth == 16) png_set_strip_16(png);
  if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (trns) png_set_tRNS_to_alpha(png);
  if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // B, G, R, A in memory is 0xAARRGGBB on a little-endian machine.
  if constexpr (kLittleEndian) {
    png_set_bgr(png);
    if (!has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    if (!has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    else png_set_swap_alpha(png);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return false;

  Pixels& out = *job->out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.has_alpha = has_alpha;
  out.rgba.resize(static_cast<size_t>(width) * height);
  const bool mask = job->mask && !has_alpha;
  if (passes == 1) {
    // Each row masked as soon as libpng has written it, while in the cache.
    for (png_uint_32 y = 0; y < height; ++y) {
      uint32_t* row = out.rgba.data() + static_cast<size_t>(y) * width;
      png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
      if (mask) MaskBlack(row, width);
    }
  } else {
    // Interlaced rows are whole only after the last pass.
    job->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
      job->rows[y] = reinterpret_cast<png_bytep>(out.rgba.data() + static_cast<size_t>(y) * width);
    png_read_image(png, job->rows.data());
    if (mask) MaskBlack(out.rgba.data(), out.rgba.size());
  }
  png_read_end(png, nullptr);
  return true;
}

bool DecodePng(const std::vector<uint8_t>& bytes, bool mask, Pixels& out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  auto job = std::make_unique<PngJob>();
  job->data = bytes.data();
  job->size = bytes.size();
  job->mask = mask;
  job->out = &out;
  const bool ok = RunPng(png, info, job.get());
  png_destroy_read_struct(&png, &info, nullptr);
  return ok;
}

// ---- JPEG --------------------------------------------------------------

// Real progressive pictures have about ten scans, and every scan is a pass
// over the whole picture: a small file of hundreds of scans over a big
// picture would take minutes. More scans, or more scans than a hundred of a
// 2048 x 2048 picture's worth, count as a damaged picture.
constexpr uint64_t kMaxScans = 100;
// For big pictures this product is the tighter limit: at 4096 x 4096, 25 scans just reach it and
// the 26th is refused, while small pictures may use the full 100.
constexpr uint64_t kMaxScanPixels = kMaxScans * 2048 * 2048;

struct JpegJob {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  bool created = false;
  bool damaged = false;
  bool mask = false;
  Pixels* out = nullptr;
  std::vector<JSAMPLE> cmyk;  // rows of ink, for CMYK and YCCK pictures
};

// A libjpeg error must not end the process: jump back to the decoder.
void JpegErrorExit(j_common_ptr c) {
  auto* job = static_cast<JpegJob*>(c->client_data);
  std::longjmp(job->jump, 1);
}

// Warnings about damaged data (cut off, broken entropy codes) make the
// picture count as unreadable, at once rather than after decoding the rest;
// harmless ones are ignored. Nothing is printed.
void JpegMessage(j_common_ptr c, int level) {
  // Negative levels are warnings about the data; zero and above are trace messages.
  if (level >= 0) return;
  auto* job = static_cast<JpegJob*>(c->client_data);
  switch (c->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_ARITH_BAD_CODE:
      job->damaged = true;
      std::longjmp(job->jump, 1);
    default:
      break;
  }
}

// Called while the scans are read.
void JpegProgress(j_common_ptr c) {
  auto* job = static_cast<JpegJob*>(c->client_data);
  const uint64_t scans = static_cast<uint64_t>(std::max(0, job->cinfo.input_scan_number));
  const uint64_t pixels = static_cast<uint64_t>(job->cinfo.image_width) * job->cinfo.image_height;
  if (scans > kMaxScans || scans * pixels > kMaxScanPixels) {
    job->damaged = true;
    std::longjmp(job->jump, 1);
  }
}

void JpegOutput(j_common_ptr) {}

// a * b / 255, rounded.
inline uint32_t Ink(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

// CMYK as libjpeg gives it (it turns YCCK into CMYK itself) to colours.
// Pictures with an Adobe marker hold their inks inverted, as the editors
// that write them do: 255 is no ink. Without one, 255 is full ink.
void CmykToPixels(const JSAMPLE* ink, uint32_t* px, size_t n, bool inverted) {
  for (size_t i = 0; i < n; ++i, ink += 4) {
    uint32_t c = ink[0], m = ink[1], y = ink[2], k = ink[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    px[i] = 0xFF000000u | (Ink(c, k) << 16) | (Ink(m, k) << 8) | Ink(y, k);
  }
}

bool RunJpeg(JpegJob* job, const std::vector<uint8_t>& bytes) {
  if (setjmp(job->jump)) return false;
  jpeg_decompress_struct& cinfo = job->cinfo;
  jpeg_create_decompress(&cinfo);
  job->created = true;
  job->progress.progress_monitor = JpegProgress;
  cinfo.progress = &job->progress;  // after the create, which clears it
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!SizeOk(cinfo.image_width, cinfo.image_height)) return false;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // Colour pictures come out as 0xAARRGGBB words (alpha 255).
  cinfo.out_color_space = cmyk ? JCS_CMYK : kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 4) return false;
  const uint32_t width = cinfo.output_width, height = cinfo.output_height;
  if (!SizeOk(width, height)) return false;
  Pixels& out = *job->out;
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.has_alpha = false;
  out.rgba.resize(static_cast<size_t>(width) * height);
  // A few rows a call, each finished (inks, mask) while in the cache.
  constexpr int kRows = 16;
  if (cmyk) job->cmyk.resize(static_cast<size_t>(width) * 4 * kRows);
  JSAMPROW rows[kRows];
  while (cinfo.output_scanline < height) {
    const uint32_t first = cinfo.output_scanline;
    const int want = static_cast<int>(std::min<uint32_t>(kRows, height - first));
    for (int r = 0; r < want; ++r) {
      rows[r] = cmyk ? job->cmyk.data() + static_cast<size_t>(r) * width * 4
                     : reinterpret_cast<JSAMPROW>(out.rgba.data() + static_cast<size_t>(first + r) * width);
    }
    const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(want));
    if (got == 0) return false;
    uint32_t* px = out.rgba.data() + static_cast<size_t>(first) * width;
    const size_t n = static_cast<size_t>(got) * width;
    if (cmyk) CmykToPixels(job->cmyk.data(), px, n, cinfo.saw_Adobe_marker != 0);
    if (job->mask) MaskBlack(px, n);
  }
  jpeg_finish_decompress(&cinfo);
  return !job->damaged;
}

bool DecodeJpeg(const std::vector<uint8_t>& bytes, bool mask, Pixels& out) {
  auto job = std::make_unique<JpegJob>();
  job->cinfo.err = jpeg_std_error(&job->err);
  job->cinfo.client_data = job.get();
  job->err.error_exit = JpegErrorExit;
  job->err.emit_message = JpegMessage;
  job->err.output_message = JpegOutput;
  job->mask = mask;
  job->out = &out;
  const bool ok = RunJpeg(job.get(), bytes);
  if (job->created) jpeg_destroy_decompress(&job->cinfo);
  return ok;
}

bool IsPng(const std::vector<uint8_t>& b) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return b.size() >= 8 && std::memcmp(b.data(), kSig, 8) == 0;
}

bool IsJpeg(const std::vector<uint8_t>& b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

// ---- Pictures ----------------------------------------------------------

// A frame of w x h at (x0, y0) of the picture's pixels, as a view.
PictureFrame ViewFrame(const PlatformImage& image, int across, int x0, int y0) {
  PictureFrame f;
  f.px = image.pixels.data() + static_cast<size_t>(y0) * across + x0;
  f.pitch = across;
  f.cover = Measure(f.px, image.width, image.height, f.pitch);
  f.opaque = f.cover.opaque_y0 == 0 && f.cover.opaque_y1 == image.height;
  return f;
}

// One pass from the file to the pixels a picture keeps.
bool LoadPixels(const Text& path, int flags, Pixels& px) {
  const bool masked = (flags & MASKEDIMAGE) != 0;
  bool decoded = false;
  if (TakeDecodedAhead(path, masked, px, decoded)) return decoded;
  std::vector<uint8_t> bytes;
  return ReadFileBytes(path, bytes) && DecodePictureBytes(bytes, px, masked);
}

TImage MakeImage(Pixels& px, int cell_w, int cell_h, int first, int count, int flags) {
  auto image = std::make_shared<PlatformImage>();
  image->width = cell_w;
  image->height = cell_h;
  image->filtered = (flags & FILTEREDIMAGE) != 0;
  if (g_auto_mid_handle) {
    image->handle_x = cell_w / 2.0f;
    image->handle_y = cell_h / 2.0f;
  }
  const int across = px.width / cell_w;
  // The picture is kept as decoded; only rows of cells no frame uses are
  // left out when they are many.
  const int row0 = first / across, rows = (first + count - 1) / across + 1 - row0;
  const size_t used = static_cast<size_t>(rows) * cell_h * px.width;
  if (used * 4 < px.rgba.size() * 3) {
    const auto from = px.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(row0) * cell_h * px.width);
    image->pixels.assign(from, from + static_cast<std::ptrdiff_t>(used));
  } else {
    image->pixels = std::move(px.rgba);
  }
  image->frames.reserve(count);
  for (int k = 0; k < count; ++k) {
    const int cell = first + k;
    image->frames.push_back(
        ViewFrame(*image, px.width, (cell % across) * cell_w, (cell / across - row0) * cell_h));
  }
  return image;
}

// The frame's overlap mask, made on first use.
const std::vector<uint8_t>& SolidMask(const PlatformImage& image, PictureFrame& f) {
  if (f.solid.empty()) {
    f.solid.resize(static_cast<size_t>(image.width) * image.height);
    Measure(f.px, image.width, image.height, f.pitch, f.solid.data());
  }
  return f.solid;
}

}  // namespace

bool DecodePictureBytes(const std::vector<uint8_t>& bytes, Pixels& out, bool mask_black) {
  // out is left as it was when the picture cannot be decoded.
  Pixels px;
  bool ok = false;
  if (IsPng(bytes)) ok = DecodePng(bytes, mask_black, px);
  else if (IsJpeg(bytes)) ok = DecodeJpeg(bytes, mask_black, px);
  if (ok) out = std::move(px);
  return ok;
}

bool DecodePictureFile(const Text& path, Pixels& out) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes)) return false;
  return DecodePictureBytes(bytes, out);
}

TImage LoadImage(const Text& path, int flags) {
  Pixels px;
  if (!LoadPixels(path, flags, px)) return nullptr;
  return MakeImage(px, px.width, px.height, 0, 1, flags);
}

TImage LoadAnimImage(const Text& path, int cell_w, int cell_h, int first, int count, int flags) {
  if (cell_w <= 0 || cell_h <= 0 || first < 0 || count <= 0) return nullptr;
  Pixels px;
  if (!LoadPixels(path, flags, px)) return nullptr;
  // Only whole cells count: 128 x 64 with 32 x 32 cells gives 8, so first 6 with count 2 fits and
  // count 3 returns null. The sum is 64-bit so that large arguments cannot overflow it.
  const long long cells = static_cast<long long>(px.width / cell_w) * (px.height / cell_h);
  if (static_cast<long long>(first) + count > cells) return nullptr;
  return MakeImage(px, cell_w, cell_h, first, count, flags);
}

void SetAutoMidHandle(int on) { g_auto_mid_handle = on != 0; }
int GetAutoMidHandle() { return g_auto_mid_handle ? 1 : 0; }

// The handle belongs to the shared image, so every holder of the same TImage sees the change.
void SetImageHandle(const TImage& image, float x, float y) {
  if (!image) return;
  image->handle_x = x;
  image->handle_y = y;
}

float ImageHandleX(const TImage& image) { return image ? image->handle_x : 0.0f; }
float ImageHandleY(const TImage& image) { return image ? image->handle_y : 0.0f; }
int ImageWidth(const TImage& image) { return image ? image->width : 0; }
int ImageHeight(const TImage& image) { return image ? image->height : 0; }
int ImageFrames(const TImage& image) { return image ? static_cast<int>(image->frames.size()) : 0; }

int ImagesCollide(const TImage& a, float ax, float ay, int aframe, const TImage& b, float bx, float by,
                  int bframe) {
  if (!a || !b) return 0;
  if (aframe < 0 || aframe >= ImageFrames(a) || bframe < 0 || bframe >= ImageFrames(b)) return 0;
  float sx = 1, sy = 1;
  GetScale(sx, sy);
  const float rot = GetRotation();
  // Placed in layout units, as DrawImage places them before the virtual resolution.
  const Placement pa = PlaceFrame(a->width, a->height, a->handle_x, a->handle_y, ax, ay, sx, sy, rot, 1, 1);
  const Placement pb = PlaceFrame(b->width, b->height, b->handle_x, b->handle_y, bx, by, sx, sy, rot, 1, 1);
  if (pa.w <= 0 || pa.h <= 0 || pb.w <= 0 || pb.h <= 0) return 0;

  float a0x, a0y, a1x, a1y, b0x, b0y, b1x, b1y;
  PlacementBounds(pa, a0x, a0y, a1x, a1y);
  PlacementBounds(pb, b0x, b0y, b1x, b1y);
  const float lo_x = std::max(a0x, b0x), hi_x = std::min(a1x, b1x);
  const float lo_y = std::max(a0y, b0y), hi_y = std::min(a1y, b1y);
  if (!(lo_x < hi_x && lo_y < hi_y)) return 0;  // apart (or not numbers)
  constexpr float kFar = 1e8f;
  if (!(lo_x > -kFar && hi_x < kFar && lo_y > -kFar && hi_y < kFar)) return 0;

  // Every layout pixel whose centre lies in both boxes; frames blown up
  // beyond any screen are sampled more coarsely so the test stays quick.
  const int x_start = static_cast<int>(std::ceil(lo_x - 0.5f));
  const int x_end = static_cast<int>(std::ceil(hi_x - 0.5f));
  const int y_start = static_cast<int>(std::ceil(lo_y - 0.5f));
  const int y_end = static_cast<int>(std::ceil(hi_y - 0.5f));
  constexpr double kMaxSamples = 4.0 * 1024 * 1024;
  const double area = static_cast<double>(x_end - x_start) * (y_end - y_start);
  const int step = area > kMaxSamples ? static_cast<int>(std::ceil(std::sqrt(area / kMaxSamples))) : 1;
  const std::vector<uint8_t>& sa = SolidMask(*a, a->frames[aframe]);
  const std::vector<uint8_t>& sb = SolidMask(*b, b->frames[bframe]);
  const FrameMap ma = InvertPlacement(pa, a->width, a->height);
  const FrameMap mb = InvertPlacement(pb, b->width, b->height);
  const double aw = a->width, ah = a->height, bw = b->width, bh = b->height;
  const double sau = ma.u_x * step, sav = ma.v_x * step, sbu = mb.u_x * step, sbv = mb.v_x * step;
  for (int y = y_start; y < y_end; y += step) {
    // Step along the row: both maps are affine.
    const double cx = x_start + 0.5, cy = y + 0.5;
    double au = ma.u_x * cx + ma.u_y * cy + ma.u_0, av = ma.v_x * cx + ma.v_y * cy + ma.v_0;
    double bu = mb.u_x * cx + mb.u_y * cy + mb.u_0, bv = mb.v_x * cx + mb.v_y * cy + mb.v_0;
    for (int x = x_start; x < x_end; x += step, au += sau, av += sav, bu += sbu, bv += sbv) {
      if (!(au >= 0 && au < aw && av >= 0 && av < ah)) continue;
      if (!sa[static_cast<size_t>(av) * a->width + static_cast<size_t>(au)]) continue;
      if (!(bu >= 0 && bu < bw && bv >= 0 && bv < bh)) continue;
      if (sb[static_cast<size_t>(bv) * b->width + static_cast<size_t>(bu)]) return 1;
    }
  }
  return 0;
}
